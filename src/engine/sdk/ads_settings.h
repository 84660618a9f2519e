#pragma once
// What the build's settings (content/settings.json) say about ads: the ad-unit identifiers
// under "/ads", and how the stand-in network answers each unit under "/ads/network":
//   "ads": {"videoInterstial": "video-interstitial", ...,
//           "network": {"video-interstitial": {"fill": 0.5, "loadSeconds": 2,
//                                              "showSeconds": 5, "watchToReward": true}}}
// A unit not listed gets the defaults below. Values of the wrong kind are logged and replaced
// by the default.
#include <string>
#include <unordered_map>

#include "engine/core/reflection.h"

namespace ih {

class Settings;

struct AdsSettings {
    IH_RECORD(AdsSettings)
    static void Describe(TypeBuilder<AdsSettings>& t);

    std::string smartBannerAdUnitId = "smart-banner";
    std::string rewardedAdUnitId = "rewarded-video";
    std::string videoInterstial = "video-interstitial";
    std::string cpInterstial = "cp-interstitial";
    std::string rectangleAdUnitId = "rectangle";

    static AdsSettings From(const Settings& s);
};

// The stand-in network's answer for one unit. Times are real seconds.
struct AdNetworkUnit {
    float fill = 1;  // chance a load fills: 1 always, 0 never, else drawn from world.random()
    float loadSeconds = 1;      // from the load request to loaded (or no fill)
    float showSeconds = 3;      // on screen, with the game suspended
    bool watchToReward = true;  // a rewarded video shown is watched to its reward
};

class AdNetworkConfig {
public:
    static AdNetworkConfig From(const Settings& s);
    const AdNetworkUnit& Unit(const std::string& unitId) const;

private:
    std::unordered_map<std::string, AdNetworkUnit> units_;
    AdNetworkUnit defaults_;
};

}  // namespace ih
