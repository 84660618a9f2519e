/*
 * Works out the splash time from the settings, traces the request and suspends the world for that
 * long, unless it is suspended already.
 */
#include "engine/sdk/splash_ad.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "engine/runtime/trace.h"

namespace ih {

namespace {
constexpr double kDefaultSplashSeconds = 2;
}

void SplashAd::Describe(TypeBuilder<SplashAd>& t) {
    // The cast picks the overload without parameters; the name alone would be ambiguous with the
    // static one.
    t.Op("ShowSplash", static_cast<void (SplashAd::*)()>(&SplashAd::ShowSplash));
}

double SplashAd::SplashSeconds(World& w) {
    Device* d = Device::Of(w);
    if (!d) return kDefaultSplashSeconds;
    const nlohmann::json& v = d->settings().Get("/ads/splashSeconds");
    if (v.is_null()) return kDefaultSplashSeconds;
    // Zero is accepted. A negative number, a string or a non-finite value falls through to the
    // warning and the default.
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0)
        return v.get<double>();
    log::Warning("settings /ads/splashSeconds: expected seconds >= 0, found {}; using {}", v.dump(),
                 kDefaultSplashSeconds);
    return kDefaultSplashSeconds;
}

void SplashAd::ShowSplash() {
    ShowSplash(world());
}

void SplashAd::ShowSplash(World& w) {
    // Read before Suspend, which would change the answer; a refused splash is still traced, with
    // shown false.
    const bool shown = !w.suspended();
    const double seconds = SplashSeconds(w);  // traced as written, not as a float
    TraceEvent(w, "ads", {{"op", "splash"}, {"shown", shown}, {"seconds", seconds}});
    if (shown) w.Suspend(float(seconds));
}

}  // namespace ih
