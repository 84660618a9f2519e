/*
 * Carries out banner, interstitial and rewarded-video requests on the ad wrapper, taking the unit
 * identifiers from its settings. Each operation looks the wrapper up through Wrapper() and does
 * nothing when that gives null. The rectangle and the smart banner are kept from showing together:
 * the paths that load or show a banner hide both first, except LoadRectBanner, which leaves that
 * to ShowRectBanner.
 */
#include "services/drovan_ads_helper_class.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

// Null outside a run (logged) and while the game closes (panels hiding their banners as the
// world goes): every request is then a no-op.
ih::AdsWrapper* DrovanAdsHelperClass::Wrapper() {
    // Tested before the wrapper lookup, so requests made while the world closes end without an
    // error line.
    if (ih::World* world = ih::World::Current(); world && world->closing()) return nullptr;
    ih::AdsWrapper* w = ih::AdsWrapper::Instance();
    if (!w) ih::log::Error("DrovanAdsHelperClass: no ad SDK wrapper outside a run");
    return w;
}

// Also hides both banners, through LoadSmartBanner. Each step does its own lookup, so one call
// outside a run logs five errors: one for the interstitials, three in LoadSmartBanner and one for
// the rewarded video.
void DrovanAdsHelperClass::LoadAllAds() {
    if (ih::AdsWrapper* w = Wrapper()) {
        w->LoadInterstitial(w->settings.cpInterstial);
        w->LoadInterstitial(w->settings.videoInterstial);
    }
    LoadSmartBanner();
    LoadRewardedVideo();
}

void DrovanAdsHelperClass::LoadRewardedVideo() {
    if (ih::AdsWrapper* w = Wrapper()) w->LoadRewarded(w->settings.rewardedAdUnitId);
}

void DrovanAdsHelperClass::LoadSmartBanner() {
    HideRectangleAd();
    HideSmartBanner();
    if (ih::AdsWrapper* w = Wrapper())
        LoadBanner(w->settings.smartBannerAdUnitId, ih::BannerSize::Smart, ih::AdPosition::Top);
}

void DrovanAdsHelperClass::LoadBanner(const std::string& bannerAdUnit, ih::BannerSize size,
                                      ih::AdPosition position) {
    HideRectangleAd();
    HideSmartBanner();
    if (ih::AdsWrapper* w = Wrapper()) w->LoadBanner(bannerAdUnit, size, position);
}

// Hides only the rectangle and the smart banner. Another unit shown earlier gets no hide request
// here; its identifier has to go to HideBanner.
void DrovanAdsHelperClass::ShowBanner(const std::string& bannerAdUnit) {
    HideRectangleAd();
    HideSmartBanner();
    if (ih::AdsWrapper* w = Wrapper()) w->ShowBanner(bannerAdUnit);
}

void DrovanAdsHelperClass::HideBanner(const std::string& adUnit) {
    if (ih::AdsWrapper* w = Wrapper()) w->HideBanner(adUnit);
}

void DrovanAdsHelperClass::ShowSmartBanner() {
    HideRectangleAd();
    HideSmartBanner();
    LoadSmartBanner();
    // The show request has to come last, because LoadSmartBanner hides the banner again as part of
    // loading it.
    if (ih::AdsWrapper* w = Wrapper()) ShowBanner(w->settings.smartBannerAdUnitId);
}

void DrovanAdsHelperClass::HideSmartBanner() {
    if (ih::AdsWrapper* w = Wrapper()) HideBanner(w->settings.smartBannerAdUnitId);
}

void DrovanAdsHelperClass::LoadRectBanner() {
    if (ih::AdsWrapper* w = Wrapper()) w->RequestRectangle(ih::AdPosition::BottomRight);
}

void DrovanAdsHelperClass::ShowRectBanner() {
    HideRectangleAd();
    HideSmartBanner();
    LoadRectBanner();
    if (ih::AdsWrapper* w = Wrapper()) w->ShowRectangle();
}

void DrovanAdsHelperClass::HideRectangleAd() {
    if (ih::AdsWrapper* w = Wrapper()) w->HideRectangle();
}

void DrovanAdsHelperClass::HideAllBannerAds() {
    HideRectangleAd();
    HideSmartBanner();
}

void DrovanAdsHelperClass::ShowVideoAd() {
    if (ih::AdsWrapper* w = Wrapper()) w->ShowInterstitial(w->settings.videoInterstial, false);
}

void DrovanAdsHelperClass::ShowCpAd() {
    if (ih::AdsWrapper* w = Wrapper()) w->ShowInterstitial(w->settings.cpInterstial, false);
}

bool DrovanAdsHelperClass::IsVideoAdLoaded() {
    ih::AdsWrapper* w = Wrapper();
    // No wrapper counts as not loaded, so callers get false rather than an error.
    return w && w->IsInterstitialAvailable(w->settings.videoInterstial);
}

bool DrovanAdsHelperClass::IsRewardedAvailable() {
    ih::AdsWrapper* w = Wrapper();
    return w && w->IsRewardedAvailable(w->settings.rewardedAdUnitId);
}

void DrovanAdsHelperClass::ShowRewardedVideo(std::function<void()> action) {
    ih::AdsWrapper* w = Wrapper();
    if (!w) return;
    // An empty function is not added. Without a wrapper the method has already returned, and the
    // action is dropped without being called.
    if (action) w->AddRewardedCompletionAction(std::move(action));
    w->ShowRewarded(w->settings.rewardedAdUnitId);
}

void DrovanAdsHelperClass::ShowRewardedVideo(ih::Callback<> action) {
    ih::AdsWrapper* w = Wrapper();
    if (!w) return;
    // Whatever is passed is added; callers with no action use the other overload.
    w->AddRewardedCompletionAction(std::move(action));
    w->ShowRewarded(w->settings.rewardedAdUnitId);
}

}  // namespace ironhawk
