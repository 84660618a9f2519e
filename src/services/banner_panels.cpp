/*
 * Hides and restores the ad banners as panels open and close, asking for the scene's ads handler
 * anew at each step. A closing panel first hides everything, rectangle included, and then shows
 * the top banner.
 */
#include "services/banner_panels.h"

#include "engine/core/world.h"
#include "services/drovan_ads_handler.h"

namespace ironhawk {

namespace {
// Fetched before each step: the first panel that opens registers a handler of its scene.
void HideAll(ih::World& w) {
    if (w.closing()) return;
    if (DrovanAdsHandler* h = DrovanAdsHandler::Instance(w)) h->HideAllBanners();
}
void ShowTop(ih::World& w) {
    if (w.closing()) return;
    if (DrovanAdsHandler* h = DrovanAdsHandler::Instance(w)) h->ShowTopBanner(0);
}
}  // namespace

void ShowHideBanner::OnEnable() {
    HideAll(world());
}

void ShowHideBanner::OnDisable() {
    HideAll(world());
    ShowTop(world());
}

void ShowHideBanner::OnDestroy() {
    HideAll(world());
    ShowTop(world());
}

void ShowHideMedRect::OnEnable() {
    HideAll(world());
    // The check inside HideAll leaves that helper alone, so a closing world is tested again before
    // the handler is fetched here.
    if (world().closing()) return;
    if (DrovanAdsHandler* h = DrovanAdsHandler::Instance(world())) h->ShowRectBanner(0);
}

void ShowHideMedRect::OnDisable() {
    HideAll(world());
    ShowTop(world());
}

}  // namespace ironhawk
