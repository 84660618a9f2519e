/*
 * Runs the opening sequence of the level-complete panel as a routine that OnEnable starts: `panel`
 * gives way to the `objButton` entities, and `buttons` follows after the ad request.
 */
#include "services/level_complete_ad_showing.h"

#include "engine/core/entity.h"
#include "services/custom_ads_manager.h"

namespace ironhawk {

void LevelCompleteAdShowing::OnEnable() {
    StartRoutine(ShowWaitingScren(), "ShowWaitingScren");
}

void LevelCompleteAdShowing::ShowLevelCompleteUI() {
    if (panel) panel->SetActive(false);
    for (auto& o : objButton)
        if (o) o->SetActive(true);
}

// Leaves `buttons` as it is and does not stop a routine that is still waiting.
void LevelCompleteAdShowing::HideAll() {
    for (auto& o : objButton)
        if (o) o->SetActive(false);
    if (panel) panel->SetActive(false);
}

ih::Routine LevelCompleteAdShowing::ShowWaitingScren() {
    ShowLevelCompleteUI();
    co_await ih::WaitRealtime(0.9f);
    CustomAdsManager::ShowGPEndAd();
    // Nothing waits for the ad's outcome, so the row appears even when none was shown.
    if (buttons) buttons->SetActive(true);
}

}  // namespace ironhawk
