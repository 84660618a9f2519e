#include "engine/sdk/ads_settings.h"

#include <cmath>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/runtime/settings.h"

namespace ih {

void AdsSettings::Describe(TypeBuilder<AdsSettings>& t) {
    t.Field("smartBannerAdUnitId", &AdsSettings::smartBannerAdUnitId)
        .Field("rewardedAdUnitId", &AdsSettings::rewardedAdUnitId)
        .Field("videoInterstial", &AdsSettings::videoInterstial)
        .Field("cpInterstial", &AdsSettings::cpInterstial)
        .Field("rectangleAdUnitId", &AdsSettings::rectangleAdUnitId);
}

namespace {

// `out` arrives holding the default. A null leaves it as it is without a warning; another wrong
// kind leaves it too, but is logged.
void ReadUnitId(const Settings& s, const char* key, std::string& out) {
    const std::string pointer = std::string("/ads/") + key;
    const nlohmann::json& v = s.Get(pointer);
    if (v.is_null()) return;
    if (v.is_string())
        out = v.get<std::string>();
    else
        log::Warning("settings {}: expected a string, found {}; using \"{}\"", pointer,
                     v.type_name(), out);
}

// A non-negative finite number of seconds, or the default with a warning.
void ReadSeconds(const nlohmann::json& obj, const std::string& where, const char* key, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // `out` changes only after both tests pass: a loadSeconds of -1 is logged and the default of 1
    // stays.
    if (float v = 0; JsonFloat(*it, v) && v >= 0) {
        out = v;
        return;
    }
    log::Warning("settings {}/{}: expected seconds >= 0, found {}; using {}", where, key,
                 it->dump(), out);
}

// `u` is a copy of the defaults, so a unit that lists only "fill": 0.5 still loads in 1 second and
// shows for 3.
AdNetworkUnit ReadUnit(const nlohmann::json& obj, const std::string& where, AdNetworkUnit u) {
    if (!obj.is_object()) {
        log::Warning("settings {}: expected an object, found {}; using the defaults", where,
                     obj.type_name());
        return u;
    }
    // A boolean is shorthand for the two ends, true for 1 and false for 0. A number outside the
    // range, such as 1.5, is refused rather than clamped.
    if (auto it = obj.find("fill"); it != obj.end()) {
        if (it->is_boolean())
            u.fill = it->get<bool>() ? 1.f : 0.f;
        else if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 1)
            u.fill = it->get<float>();
        else
            log::Warning(
                "settings {}/fill: expected true, false or a ratio 0..1, found {}; using {}", where,
                it->dump(), u.fill);
    }
    ReadSeconds(obj, where, "loadSeconds", u.loadSeconds);
    ReadSeconds(obj, where, "showSeconds", u.showSeconds);
    if (auto it = obj.find("watchToReward"); it != obj.end()) {
        if (it->is_boolean())
            u.watchToReward = it->get<bool>();
        else
            log::Warning("settings {}/watchToReward: expected true or false, found {}", where,
                         it->dump());
    }
    // Catches misspelt keys, which would otherwise leave a default in force unnoticed. A new key
    // read above must be added to this list too.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.key() != "fill" && it.key() != "loadSeconds" && it.key() != "showSeconds" &&
            it.key() != "watchToReward")
            log::Warning("settings {}: unknown key \"{}\" ignored", where, it.key());
    return u;
}

}  // namespace

AdsSettings AdsSettings::From(const Settings& s) {
    AdsSettings a;
    ReadUnitId(s, "smartBannerAdUnitId", a.smartBannerAdUnitId);
    ReadUnitId(s, "rewardedAdUnitId", a.rewardedAdUnitId);
    ReadUnitId(s, "videoInterstial", a.videoInterstial);
    ReadUnitId(s, "cpInterstial", a.cpInterstial);
    ReadUnitId(s, "rectangleAdUnitId", a.rectangleAdUnitId);
    return a;
}

AdNetworkConfig AdNetworkConfig::From(const Settings& s) {
    AdNetworkConfig c;
    const nlohmann::json& net = s.Get("/ads/network");
    if (net.is_null()) return c;
    if (!net.is_object()) {
        log::Warning("settings /ads/network: expected an object of ad units, found {}",
                     net.type_name());
        return c;
    }
    // Unit ids are object keys, not pointer tokens: they may hold '/' or '~'.
    for (auto it = net.begin(); it != net.end(); ++it)
        c.units_[it.key()] = ReadUnit(it.value(), "/ads/network/" + it.key(), c.defaults_);
    return c;
}

// The reference points into this object, so it must not be kept past the config's lifetime or a
// reassignment of it.
const AdNetworkUnit& AdNetworkConfig::Unit(const std::string& unitId) const {
    auto it = units_.find(unitId);
    return it == units_.end() ? defaults_ : it->second;
}

}  // namespace ih
