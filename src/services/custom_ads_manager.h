#pragma once
// The placement facade the game calls: one persistent object, static operations by placement.
#include "engine/core/component.h"

namespace ironhawk {

class CustomAdsManager : public ih::Component {
    IH_OBJECT(CustomAdsManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<CustomAdsManager>&) {}

    static inline ih::Ref<CustomAdsManager> instance;
    // Set after every scenario completion; the main menu clears it and skips its placement.
    static inline bool showMainMenuAd = false;

    void OnCreate() override;

    // The end-of-gameplay interstitial (placement 6).
    static void ShowGPEndAd();
    // Menu placements: main menu (1), robot (2), bike (3) and eagle (4) selection, gameplay
    // start (5), level selection (8). Only the robot and level selection ones request an ad.
    static void ShowMainMenuAd();
    static void ShowRobotSelectioAd();
    static void ShowBikeSelectioAd();
    static void ShowEagleSelectionAd();
    static void ShowGPStartAdd();
    static void ShowLevelSelectioAd();
    static bool isRewardedVideoLoaded();
    // No completion action: callers act when they ask, not when the video ends.
    static void ShowRewardedVideo();
    bool CheckIfLevelCompleteAdAvaliable() const;
    // Loading is the wrapper's (at initialisation and after each close): these do nothing.
    static void LoadALLADS() {}
    static void LoadManinMenuAds() {}
    static void LoadGamePlayAds() {}
    static void ShowBanner() {}
};

}  // namespace ironhawk
