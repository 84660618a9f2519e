/*
 * Adds four ad and analytics types and two enums to the type registry.
 */
#include "engine/kits/sdk_types.h"

#include "engine/kits/ads_wrapper.h"
#include "engine/kits/analytics_sdk.h"
#include "engine/kits/splash_ad.h"

namespace ih {

void RegisterSdkTypes() {
    Types().Add<AdsSettings>();
    Types().Add<AdsWrapper>();
    Types().Add<SplashAd>();
    Types().Add<AnalyticsSdk>();
    // The pairs are written out by hand, so a value added to BannerSize or AdPosition needs its
    // own pair here to be registered with a name.
    Types().AddEnum<BannerSize>({{"Smart", BannerSize::Smart}, {"Standard", BannerSize::Standard}});
    Types().AddEnum<AdPosition>({{"Top", AdPosition::Top},
                                 {"Bottom", AdPosition::Bottom},
                                 {"TopLeft", AdPosition::TopLeft},
                                 {"TopRight", AdPosition::TopRight},
                                 {"BottomLeft", AdPosition::BottomLeft},
                                 {"BottomRight", AdPosition::BottomRight},
                                 {"Center", AdPosition::Center}});
}

}  // namespace ih
