#pragma once
// Turns ad placements into requests of the ad SDK wrapper, with the unit identifiers of the
// build's settings.
#include <functional>
#include <string>

#include "engine/sdk/ads_wrapper.h"

namespace ironhawk {

struct DrovanAdsHelperClass {
    // Everything the game shows, loaded once the wrapper is initialised.
    static void LoadAllAds();
    static void LoadSmartBanner();
    static void LoadRewardedVideo();
    static void LoadBanner(const std::string& bannerAdUnit, ih::BannerSize size,
                           ih::AdPosition position);
    static void ShowBanner(const std::string& bannerAdUnit);
    static void HideBanner(const std::string& adUnit);
    static void ShowSmartBanner();
    static void HideSmartBanner();
    static void LoadRectBanner();
    static void ShowRectBanner();
    static void HideRectangleAd();
    static void HideAllBannerAds();
    static void ShowVideoAd();
    static void ShowCpAd();
    static bool IsRewardedAvailable();
    static bool IsVideoAdLoaded();
    // A given action joins the wrapper's completion actions before the video is asked for.
    static void ShowRewardedVideo(std::function<void()> action = {});
    // The same with an action bound weakly: skipped when its target is gone by the reward.
    static void ShowRewardedVideo(ih::Callback<> action);

private:
    static ih::AdsWrapper* Wrapper();
};

}  // namespace ironhawk
