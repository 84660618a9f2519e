#pragma once
// The persistent banner handler: the game asks it to show or hide banners by placement. The
// first one created in the run stays across scene loads; later copies remove themselves.
#include "engine/core/component.h"

namespace ironhawk {

class DrovanAdsHandler : public ih::Component {
    IH_OBJECT(DrovanAdsHandler, ih::Component)
public:
    static void Describe(ih::TypeBuilder<DrovanAdsHandler>& t) {
        t.Op("ShowTopBanner", &DrovanAdsHandler::ShowTopBanner)
            .Op("ShowRectBanner", &DrovanAdsHandler::ShowRectBanner)
            .Op("HideTopBanner", &DrovanAdsHandler::HideTopBanner)
            .Op("HideRectBanner", &DrovanAdsHandler::HideRectBanner)
            .Op("HideAllBanners", &DrovanAdsHandler::HideAllBanners)
            .Op("ShowInterstial", &DrovanAdsHandler::ShowInterstial)
            .Op("ShowRewardedVideo", &DrovanAdsHandler::ShowRewardedVideo);
    }
    // The registered handler; without one, the first handler among the loaded objects becomes
    // it (and is kept across loads). Null when the world has none.
    static DrovanAdsHandler* Instance(ih::World& w);

    void OnCreate() override;

    // Index arguments are ignored: there is one top banner and one rectangle.
    void ShowTopBanner(int32_t index);
    void ShowRectBanner(int32_t index);
    void HideTopBanner();
    void HideRectBanner();
    void HideAllBanners();
    // Full-screen ads go through CustomAdsManager's placements; these ask for nothing.
    void ShowInterstial(int32_t) {}
    void ShowRewardedVideo(int32_t) {}

private:
    static inline ih::Ref<DrovanAdsHandler> instance_;
};

}  // namespace ironhawk
