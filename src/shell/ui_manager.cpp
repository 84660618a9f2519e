/*
 * Switches the gameplay scene between its panels and keeps the matching state in uiState.
 * UIHandler is the entry point: it maps the requested state to a panel, hides the whole set
 * through ResetAll, switches the weapon icons and shows the chosen panel. OnCreate publishes the
 * component as the shared instance, through which GameSession can ask whether play is in progress.
 */
#include "shell/ui_manager.h"

#include "base/game_session.h"
#include "engine/core/log.h"
#include "services/analytics_manager.h"
#include "shell/local_game_manager.h"

namespace ironhawk {

void UIManager::Describe(ih::TypeBuilder<UIManager>& t) {
    t.Field("pause", &UIManager::pause)
        .Field("gamePlay", &UIManager::gamePlay)
        .Field("levelComplete", &UIManager::levelComplete)
        .Field("levelFail", &UIManager::levelFail)
        .Field("rewardedVideo", &UIManager::rewardedVideo)
        .Field("levelCompleteVideoPane", &UIManager::levelCompleteVideoPane)
        .Field("rateUsPanel", &UIManager::rateUsPanel)
        .Op("UIHandler", &UIManager::UIHandler)
        .Op("ResetAll", &UIManager::ResetAll)
        .Op("ReportEvent", &UIManager::ReportEvent);
}

void UIManager::OnCreate() {
    instance = this;
    // The callback captures nothing and looks the instance up on each call, so it follows the
    // latest UIManager and answers false when there is none.
    GameSession::ConnectPanels([] {
        UIManager* ui = instance.get();
        return ui && ui->uiState == UIState::gamePlay;
    });
}

// No panel is touched: they start as the scene was designed.
void UIManager::OnStart() {
    uiState = UIState::gamePlay;
}

void UIManager::Show(const ih::Ref<ih::Entity>& panel, bool on) {
    if (panel) panel->SetActive(on);
}

void UIManager::ResetAll() {
    for (auto* p : {&pause, &gamePlay, &levelComplete, &levelFail, &rewardedVideo,
                    &levelCompleteVideoPane, &rateUsPanel})
        Show(*p, false);
}

void UIManager::UIHandler(UIState uState) {
    // Points at the member reference, not at the entity. Null therefore means that no case
    // matched, while a panel left unassigned in the scene still counts as found: asking for
    // levelFail without one records the state, hides the others and shows nothing.
    const ih::Ref<ih::Entity>* panel = nullptr;
    switch (uState) {
        case UIState::pause:
            panel = &pause;
            break;
        case UIState::levelComplete:
            panel = &levelComplete;
            break;
        case UIState::levelFail:
            panel = &levelFail;
            break;
        case UIState::rewardedVideo:
            panel = &rewardedVideo;
            break;
        case UIState::levelCompleteVideoPanel:
            panel = &levelCompleteVideoPane;
            break;
        case UIState::rateUS:
            panel = &rateUsPanel;
            break;
        case UIState::gamePlay:
        case UIState::resume:
            // Pause followed by resume ends with uiState at gamePlay (1), not resume (5), so the
            // GameSession query sees play again.
            ResetAll();
            uiState = UIState::gamePlay;
            if (LocalGameManager* g = LocalGameManager::instance.get()) g->TurnOnWeaponIcons();
            Show(gamePlay, true);
            return;
    }
    if (!panel) return;  // a value outside the enumeration changes nothing
    uiState = uState;
    // Must come before the Show below, because ResetAll also hides the requested panel.
    ResetAll();
    if (LocalGameManager* g = LocalGameManager::instance.get()) g->TurnOffWeaponIcons();
    Show(*panel, true);
}

void UIManager::ReportEvent(std::string s) {
    // The string is moved only in the branch that sends it, so the warning can still print it.
    if (AnalyticsManager* a = AnalyticsManager::Instance.get())
        a->ReportEvent(std::move(s));
    else
        ih::log::Warning("UIManager: no AnalyticsManager; event \"{}\" not sent", s);
}

}  // namespace ironhawk
