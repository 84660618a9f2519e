/*
 * Forwards the game's banner requests to DrovanAdsHelperClass and keeps one handler registered in
 * `instance_`. OnCreate normally registers it; a call to Instance that comes earlier finds one by
 * searching the world.
 */
#include "services/drovan_ads_handler.h"

#include <vector>

#include "engine/core/world.h"
#include "services/drovan_ads_helper_class.h"

namespace ironhawk {

void DrovanAdsHandler::OnCreate() {
    if (!instance_) {
        instance_ = this;
        world().KeepAlive(entity());
    } else if (instance_.get() != this) {
        // Removes the whole entity, so other components on a duplicate's entity go with it.
        world().Destroy(entity());
    }
}

DrovanAdsHandler* DrovanAdsHandler::Instance(ih::World& w) {
    if (!instance_) {
        const std::vector<DrovanAdsHandler*> live = w.FindObjectsOfType<DrovanAdsHandler>();
        if (!live.empty()) {
            // After this, the same object's OnCreate changes nothing, and another handler's counts
            // as a duplicate.
            instance_ = live.front();
            w.KeepAlive(live.front()->entity());
        }
    }
    return instance_.get();
}

void DrovanAdsHandler::ShowTopBanner(int32_t) {
    DrovanAdsHelperClass::ShowSmartBanner();
}

void DrovanAdsHandler::ShowRectBanner(int32_t) {
    DrovanAdsHelperClass::ShowRectBanner();
}

void DrovanAdsHandler::HideTopBanner() {
    DrovanAdsHelperClass::HideSmartBanner();
}

void DrovanAdsHandler::HideRectBanner() {
    DrovanAdsHelperClass::HideRectangleAd();
}

void DrovanAdsHandler::HideAllBanners() {
    DrovanAdsHelperClass::HideSmartBanner();
    DrovanAdsHelperClass::HideRectangleAd();
}

}  // namespace ironhawk
