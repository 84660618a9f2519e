/*
 * Maps the game's ad placements to requests on DrovanAdsHelperClass. Gameplay end, robot selection
 * and level selection log their placement number and then ask for the video interstitial; the
 * other four placements only log. The show operations are static and do not touch `instance`, so
 * they do not depend on OnCreate having run.
 */
#include "services/custom_ads_manager.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "services/drovan_ads_helper_class.h"

namespace ironhawk {

namespace {
// The flag belongs to one run.
const bool kReset =
    (ih::RunStatics::OnReset([] { CustomAdsManager::showMainMenuAd = false; }), true);
}  // namespace

// A second facade removes only itself; the first keeps its object and the flag its value.
void CustomAdsManager::OnCreate() {
    // A repeated OnCreate on the registered object passes this test and registers it again, which
    // also clears the flag.
    if (instance && instance.get() != this) {
        world().Destroy(this);
        return;
    }
    instance = this;
    world().KeepAlive(entity());
    showMainMenuAd = false;
}

void CustomAdsManager::ShowGPEndAd() {
    ih::log::Info("CustomAdsManager: ad placement 6 (gameplay end)");
    DrovanAdsHelperClass::ShowVideoAd();
}

void CustomAdsManager::ShowMainMenuAd() {
    ih::log::Info("CustomAdsManager: ad placement 1 (main menu)");
}

void CustomAdsManager::ShowRobotSelectioAd() {
    ih::log::Info("CustomAdsManager: ad placement 2 (robot selection)");
    DrovanAdsHelperClass::ShowVideoAd();
}

void CustomAdsManager::ShowBikeSelectioAd() {
    ih::log::Info("CustomAdsManager: ad placement 3 (bike selection)");
}

void CustomAdsManager::ShowEagleSelectionAd() {
    ih::log::Info("CustomAdsManager: ad placement 4 (eagle selection)");
}

void CustomAdsManager::ShowGPStartAdd() {
    ih::log::Info("CustomAdsManager: ad placement 5 (gameplay start)");
}

void CustomAdsManager::ShowLevelSelectioAd() {
    ih::log::Info("CustomAdsManager: ad placement 8 (level selection)");
    DrovanAdsHelperClass::ShowVideoAd();
}

bool CustomAdsManager::isRewardedVideoLoaded() {
    return DrovanAdsHelperClass::IsRewardedAvailable();
}

// Picks the std::function overload through its empty default, so no completion action is added.
void CustomAdsManager::ShowRewardedVideo() {
    DrovanAdsHelperClass::ShowRewardedVideo();
}

// Asks about the same interstitial unit that ShowVideoAd shows, so the answer holds for the robot
// and level selection placements too.
bool CustomAdsManager::CheckIfLevelCompleteAdAvaliable() const {
    return DrovanAdsHelperClass::IsVideoAdLoaded();
}

}  // namespace ironhawk
