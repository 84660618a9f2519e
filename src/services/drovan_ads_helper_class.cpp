#include "services/drovan_ads_helper_class.h"

#include "engine/core/log.h"

namespace ironhawk {

// Null outside a run (logged): every request is then a no-op.
ih::AdsWrapper* DrovanAdsHelperClass::Wrapper() {
    ih::AdsWrapper* w = ih::AdsWrapper::Instance();
    if (!w) ih::log::Error("DrovanAdsHelperClass: no ad SDK wrapper outside a run");
    return w;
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
    if (ih::AdsWrapper* w = Wrapper()) ShowBanner(w->settings.smartBannerAdUnitId);
}

void DrovanAdsHelperClass::HideSmartBanner() {
    if (ih::AdsWrapper* w = Wrapper()) HideBanner(w->settings.smartBannerAdUnitId);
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

bool DrovanAdsHelperClass::IsRewardedAvailable() {
    ih::AdsWrapper* w = Wrapper();
    return w && w->IsRewardedAvailable(w->settings.rewardedAdUnitId);
}

void DrovanAdsHelperClass::ShowRewardedVideo(std::function<void()> action) {
    ih::AdsWrapper* w = Wrapper();
    if (!w) return;
    if (action) w->AddRewardedCompletionAction(std::move(action));
    w->ShowRewarded(w->settings.rewardedAdUnitId);
}

void DrovanAdsHelperClass::ShowRewardedVideo(ih::Callback<> action) {
    ih::AdsWrapper* w = Wrapper();
    if (!w) return;
    w->AddRewardedCompletionAction(std::move(action));
    w->ShowRewarded(w->settings.rewardedAdUnitId);
}

}  // namespace ironhawk
