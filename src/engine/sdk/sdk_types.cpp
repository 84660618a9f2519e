/*
 * Enters the SDK's component types and enumerations in the type registry, one call for each.
 */
#include "engine/sdk/sdk_types.h"

#include "engine/sdk/ads_wrapper.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/splash_ad.h"

namespace ih {

void RegisterSdkTypes() {
    Types().Add<AdsSettings>();
    Types().Add<AdsWrapper>();
    Types().Add<SplashAd>();
    Types().Add<AnalyticsSdk>();
    // The strings are the names the registry is given for the values. A value added to either
    // enumeration needs its own pair here to be registered by name.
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
