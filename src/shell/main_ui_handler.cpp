/*
 * Runs the main menu, level selection and character selection as one state machine: handlers set
 * menuState and switchScreen turns it into visible panels. Level numbers count from 1 while the
 * thumb list counts from 0. Unlock progress has two sources, the level manager and a counter in
 * the preference store; the level screen draws its locks from the manager, and a watched video
 * raises both. The chosen level goes to the store on each thumb press and to the manager when Next
 * is pressed.
 */
#include "base/main_ui_handler.h"

#include <algorithm>

#include "base/global_strings.h"
#include "base/level_progress.h"
#include "base/sound_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/sdk/ads_wrapper.h"
#include "engine/runtime/device.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"
#include "engine/ui/canvas.h"
#include "services/analytics_manager.h"
#include "services/custom_ads_manager.h"
#include "services/drovan_ads_helper_class.h"
#include "shell/ui_level_select_thumb.h"
#include "ui/velk_selector_manager.h"

namespace ironhawk {

void MainUIHandler::Describe(ih::TypeBuilder<MainUIHandler>& t) {
    t.Field("menuState", &MainUIHandler::menuState)
        .Field("selectorManager", &MainUIHandler::selectorManager)
        .Field("mainMenuPanel", &MainUIHandler::mainMenuPanel)
        .Field("levelSelectPanel", &MainUIHandler::levelSelectPanel)
        .Field("characterSelectPanel", &MainUIHandler::characterSelectPanel)
        .Field("characterGuns", &MainUIHandler::characterGuns)
        .Field("exitPanel", &MainUIHandler::exitPanel)
        .Field("rewardeVideoPanel", &MainUIHandler::rewardeVideoPanel)
        .Field("levelRenderImages", &MainUIHandler::levelRenderImages)
        .Field("levelRenderSprites", &MainUIHandler::levelRenderSprites)
        .Field("allThumbs", &MainUIHandler::allThumbs)
        .Field("unlockWithVideoButton", &MainUIHandler::unlockWithVideoButton)
        .Field("nextButton", &MainUIHandler::nextButton)
        .Field("canUnlockWithVideo", &MainUIHandler::canUnlockWithVideo)
        .Field("currentlySelectedThumb", &MainUIHandler::currentlySelectedThumb)
        .Field("scrollRect", &MainUIHandler::scrollRect)
        .Field("contentPanel", &MainUIHandler::contentPanel)
        .Field("scrollOffset", &MainUIHandler::scrollOffset)
        .Op("showMainMenuPanel", &MainUIHandler::showMainMenuPanel)
        .Op("mmpPlayButtonPressed", &MainUIHandler::mmpPlayButtonPressed)
        .Op("mmpRateUsPressed", &MainUIHandler::mmpRateUsPressed)
        .Op("mmpMoreGamesPressed", &MainUIHandler::mmpMoreGamesPressed)
        .Op("lspShowLevelSelectPanel", &MainUIHandler::lspShowLevelSelectPanel)
        .Op("lspLevelThumbPressed", &MainUIHandler::lspLevelThumbPressed)
        .Op("lspNextLevelScrollPressed", &MainUIHandler::lspNextLevelScrollPressed)
        .Op("lspPreviousLevelScrollPressed", &MainUIHandler::lspPreviousLevelScrollPressed)
        .Op("lspNextButtonPressed", &MainUIHandler::lspNextButtonPressed)
        .Op("lspBackButtonPressed", &MainUIHandler::lspBackButtonPressed)
        .Op("lspUnlockWithVideoPressed", &MainUIHandler::lspUnlockWithVideoPressed)
        .Op("UnlockThisLevel", &MainUIHandler::UnlockThisLevel)
        .Op("cspShowLevelSelectPanel", &MainUIHandler::cspShowLevelSelectPanel)
        .Op("cspBackButtonPressed", &MainUIHandler::cspBackButtonPressed)
        .Op("Exit", &MainUIHandler::Exit)
        .Op("OnYesExit", &MainUIHandler::OnYesExit)
        .Op("OnOkDisable", &MainUIHandler::OnOkDisable)
        .Op("ShowRobotSelectionAd", &MainUIHandler::ShowRobotSelectionAd)
        .Op("ShowBikeSelectionAd", &MainUIHandler::ShowBikeSelectionAd)
        .Op("ShowEagleSelectionAd", &MainUIHandler::ShowEagleSelectionAd)
        .Op("ShowMainMenuAd", &MainUIHandler::ShowMainMenuAd)
        .Op("ShowLevelSelectionAd", &MainUIHandler::ShowLevelSelectionAd)
        .Op("ReportEvent", &MainUIHandler::ReportEvent)
        .Op("onClickVideo", &MainUIHandler::onClickVideo)
        .Op("switchScreen", &MainUIHandler::switchScreen)
        .Op("deselectAllThumbsExcept", &MainUIHandler::deselectAllThumbsExcept)
        .Op("setAllLockSprites", &MainUIHandler::setAllLockSprites)
        .Op("setupLevelLockUnlockStatus", &MainUIHandler::setupLevelLockUnlockStatus)
        .Op("lspOpenLevelSelectPanel", &MainUIHandler::lspOpenLevelSelectPanel);
}

namespace {

void Show(const ih::Ref<ih::Entity>& e, bool on) {
    if (e) e->SetActive(on);
}
// Switches the whole entity that carries the image, so its children go with it.
void ShowImage(const ih::Ref<ih::Image>& img, bool on) {
    if (img) img->entity()->SetActive(on);
}

// Without a level manager the answer is 1, which keeps the first level playable.
int32_t HighestUnlocked() {
    VelkGlobalGameManager* levels = VelkGlobalGameManager::Instance();
    return levels ? levels->getHighestUnlockedLevel() : 1;
}

// Every write is followed at once by a flush.
void StoreInt(ih::World& w, const std::string& key, int32_t value) {
    ih::Prefs* p = ih::Prefs::Of(w);
    if (!p) {
        ih::log::Error("MainUIHandler: no store; \"{}\" = {} not kept", key, value);
        return;
    }
    p->SetInt(key, value);
    p->Save();
}

// The stored counter, separate from the manager's value in HighestUnlocked. A missing key or store
// reads as 1, so a new player has the first level open.
int32_t StoredUnlocked(ih::World& w) {
    const ih::Prefs* p = ih::Prefs::Of(w);
    return p ? p->GetInt(GlobalStringsContainer::UnlockedLevelCount, 1) : 1;
}

void Open(ih::World& w, const std::string& address) {
    if (ih::Device* d = ih::Device::Of(w)) d->OpenURL(address);
}

}  // namespace

// --- Start ---------------------------------------------------------------------------------

void MainUIHandler::OnCreate() {
    // The static makes the hook register once, however many handlers are created; the comma
    // expression runs the registration and then yields true. The hook empties instance when the
    // run's statics are reset.
    static const bool perRun = (ih::RunStatics::OnReset([] { instance.reset(); }), true);
    (void)perRun;
    // A live earlier handler keeps its place; only an empty or dead reference is replaced.
    if (!instance || !instance.IsAlive()) instance = this;
}

void MainUIHandler::OnStart() {
    // Images and sprites are paired by index. An image without a matching sprite slot keeps its
    // texture.
    for (size_t i = 0; i < levelRenderImages.size(); ++i)
        if (levelRenderImages[i] && i < levelRenderSprites.size())
            levelRenderImages[i]->texture = levelRenderSprites[i];

    // With everything unlocked only the lock images are cleared; no thumb is highlighted and the
    // list is not scrolled.
    if (HighestUnlocked() == kLevels) {
        for (size_t k = 0; k < allThumbs.size() && k < size_t(kLevels); ++k)
            if (allThumbs[k]) ShowImage(allThumbs[k]->lockImage, false);
    } else {
        const int32_t u = StoredUnlocked(world());
        ih::log::Info("MainUIHandler: {} levels unlocked", u);
        // k is a level number, so its thumb sits at k - 1: with 3 unlocked, entries 0, 1 and 2
        // lose their locks. The second condition stops a stored count larger than the list.
        for (int32_t k = 1; k <= u && size_t(k) <= allThumbs.size(); ++k)
            if (allThumbs[size_t(k - 1)]) ShowImage(allThumbs[size_t(k - 1)]->lockImage, false);
        deselectAllThumbsExcept(u);
        currentlySelectedThumb = u;
        // u comes from storage, so it is checked against the real number of children before it is
        // used to index them.
        if (contentPanel && u >= 1 && size_t(u) <= contentPanel->entity()->children().size())
            SnapTo(contentPanel->entity()
                       ->children()[size_t(u - 1)]
                       ->GetComponent<ih::RectTransform>());
    }

    // LocalGameManager::OnComplete sets this flag. It is used up here, so one return from a
    // completed mission skips the ad and the next start shows it again.
    if (CustomAdsManager::showMainMenuAd)
        CustomAdsManager::showMainMenuAd = false;
    else
        CustomAdsManager::ShowMainMenuAd();

    StoreInt(world(), Keys::CurrentLevelNo, StoredUnlocked(world()));
    menuState = MainUIState::MainMenu;
    switchScreen();
    if (SoundManager* s = SoundManager::Instance.get()) {
        s->ResumeEffects();
        s->CityBgSound(s->mmSound.get());
    }
    // The pause panel can be left for this scene with time nearly stopped and the listener muted,
    // so both are restored.
    world().SetTimeScale(1);
    ih::AudioListenerVolume::Set(world(), 1);
}

// Works only while the main menu panel is really visible, parents included. Exit toggles the
// dialog, so a second press closes it.
void MainUIHandler::OnFrame() {
    const ih::Input* in = world().GetSystem<ih::Input>();
    if (in && in->BackPressed() && mainMenuPanel && mainMenuPanel->activeInHierarchy()) Exit();
}

// --- Screens -------------------------------------------------------------------------------

void MainUIHandler::switchScreen() {
    switch (menuState) {
        case MainUIState::MainMenu:
            Show(mainMenuPanel, true);
            Show(levelSelectPanel, false);
            Show(characterSelectPanel, false);
            Show(characterGuns, false);
            break;
        case MainUIState::LevelSelect:
            Show(mainMenuPanel, false);
            // Not a plain Show: opening this panel also redraws the locks and selects level 1.
            lspOpenLevelSelectPanel();
            Show(characterSelectPanel, false);
            Show(characterGuns, false);
            break;
        case MainUIState::CharacterSelect:
            Show(mainMenuPanel, false);
            Show(levelSelectPanel, false);
            Show(characterSelectPanel, true);
            Show(characterGuns, true);
            break;
        case MainUIState::Misc:
            Show(mainMenuPanel, false);
            Show(levelSelectPanel, false);
            Show(characterSelectPanel, false);
            Show(characterGuns, false);
            break;
    }
}

void MainUIHandler::showMainMenuPanel() {
    menuState = MainUIState::MainMenu;
    switchScreen();
}

void MainUIHandler::mmpPlayButtonPressed() {
    menuState = MainUIState::CharacterSelect;
    switchScreen();
    SoundManager::PlayButtonSound();
}

void MainUIHandler::mmpRateUsPressed() {
    SoundManager::PlayButtonSound();
    Open(world(), GlobalStringsContainer::RATEUS);
}

void MainUIHandler::mmpMoreGamesPressed() {
    SoundManager::PlayButtonSound();
    Open(world(), GlobalStringsContainer::MOREAPPS);
}

void MainUIHandler::lspShowLevelSelectPanel() {
    menuState = MainUIState::LevelSelect;
    switchScreen();
}

// Despite its name this opens character selection, as mmpPlayButtonPressed does, but without the
// click.
void MainUIHandler::cspShowLevelSelectPanel() {
    menuState = MainUIState::CharacterSelect;
    switchScreen();
}

// --- Level selection -----------------------------------------------------------------------

void MainUIHandler::lspOpenLevelSelectPanel() {
    Show(levelSelectPanel, true);
    setupLevelLockUnlockStatus();
    // No thumb has number -1, so this clears every highlight. The press of thumb 1 then sets the
    // highlight and the buttons, and stores 1 as the current level over the value OnStart wrote.
    deselectAllThumbsExcept(-1);
    currentlySelectedThumb = 1;
    lspLevelThumbPressed(1);
}

void MainUIHandler::setAllLockSprites() {
    for (const auto& t : allThumbs)
        if (t) ShowImage(t->lockImage, true);
}

void MainUIHandler::setupLevelLockUnlockStatus() {
    // Locking everything first makes the result depend only on the current count, whatever the
    // thumbs showed before.
    setAllLockSprites();
    const int32_t h = HighestUnlocked();
    for (int32_t k = 1; k <= h && size_t(k) <= allThumbs.size(); ++k)
        if (allThumbs[size_t(k - 1)]) ShowImage(allThumbs[size_t(k - 1)]->lockImage, false);
}

void MainUIHandler::deselectAllThumbsExcept(int32_t thumbNumber) {
    for (size_t k = 0; k < allThumbs.size(); ++k)
        if (allThumbs[k]) ShowImage(allThumbs[k]->selectedImage, int32_t(k + 1) == thumbNumber);
}

void MainUIHandler::lspLevelThumbPressed(int32_t thumbNum) {
    // With 3 levels unlocked, thumbs 1 to 3 offer Next. Thumb 4 offers the video instead, if
    // canUnlockWithVideo is set. For thumb 5 the highlight and both buttons stay as they were. The
    // sum h + 1 is made in 64 bits so that it cannot overflow at the largest int32_t.
    const int32_t h = HighestUnlocked();
    currentlySelectedThumb = thumbNum;
    StoreInt(world(), Keys::CurrentLevelNo, thumbNum);
    if (thumbNum <= h) {
        deselectAllThumbsExcept(thumbNum);
        Show(unlockWithVideoButton, false);
        Show(nextButton, true);
    } else if (int64_t(thumbNum) == int64_t(h) + 1 && canUnlockWithVideo) {
        deselectAllThumbsExcept(thumbNum);
        Show(unlockWithVideoButton, true);
        Show(nextButton, false);
    }
}

void MainUIHandler::lspNextLevelScrollPressed() {
    if (!scrollRect) return;
    const float v = scrollRect->horizontalNormalizedPosition();
    if (v < 1) scrollRect->SetHorizontalNormalizedPosition(v + scrollOffset);
}

void MainUIHandler::lspPreviousLevelScrollPressed() {
    if (!scrollRect) return;
    const float v = scrollRect->horizontalNormalizedPosition();
    // The guard keeps the request from going below 0: with a step of 0.25, 0.6 moves to 0.35,
    // while 0.2 stays put.
    if (v >= scrollOffset) scrollRect->SetHorizontalNormalizedPosition(v - scrollOffset);
}

void MainUIHandler::SnapTo(ih::RectTransform* target) {
    if (!target || !contentPanel || !scrollRect) return;
    const ih::RectTransform* view = scrollRect->entity()->GetComponent<ih::RectTransform>();
    if (!view) return;
    // Pending layout has to be applied first, or the positions read below could be out of date.
    ih::Canvas::ForceUpdateCanvases();
    // Both positions are measured in the view's frame, and their difference is how far the content
    // must shift. With the content at x = 0 and the target at x = 600, the anchored x becomes
    // -600, which draws the target back towards the start.
    contentPanel->anchoredPosition =
        contentPanel->LocalPositionIn(*view) - target->LocalPositionIn(*view);
}

void MainUIHandler::lspNextButtonPressed() {
    SoundManager::PlayButtonSound();
    if (VelkGlobalGameManager* levels = VelkGlobalGameManager::Instance())
        levels->currentLevel = currentlySelectedThumb;
    menuState = MainUIState::CharacterSelect;
}

void MainUIHandler::lspBackButtonPressed() {
    SoundManager::PlayButtonSound();
}

// The offer is for the first locked level. A video watched to its reward unlocks that level
// (both counters raised to it, flushed) and the display is refreshed again; a video closed
// early changes nothing.
void MainUIHandler::lspUnlockWithVideoPressed() {
    SoundManager::PlayButtonSound();
    if (!CustomAdsManager::isRewardedVideoLoaded()) return;
    // Remembered now because the reward arrives later through a callback that carries no level
    // number. With 3 unlocked this is 4.
    videoLevel_ = HighestUnlocked() + 1;
    DrovanAdsHelperClass::ShowRewardedVideo(
        ih::Callback<>::Bind(this, &MainUIHandler::LevelVideoWatched));
    setupLevelLockUnlockStatus();
    lspLevelThumbPressed(currentlySelectedThumb);
}

void MainUIHandler::LevelVideoWatched() {
    // The pending level is taken and cleared at once, so a repeated callback finds 0 and is turned
    // away by the level < 2 test.
    const int32_t level = videoLevel_;
    videoLevel_ = 0;
    // Also refuses a level past the last one, and one that was unlocked by other means while the
    // video ran.
    if (level < 2 || level > kLevels || level <= HighestUnlocked()) return;
    ih::log::Info("MainUIHandler: level {} unlocked by a rewarded video", level);
    // The manager is given the number before the level, while the store below takes the level
    // itself: for level 4 they receive 3 and 4.
    if (VelkGlobalGameManager* levels = VelkGlobalGameManager::Instance())
        levels->forceSetHighestLevel(level - 1);
    // Only ever raises the stored count.
    if (StoredUnlocked(world()) < level)
        StoreInt(world(), GlobalStringsContainer::UnlockedLevelCount, level);
    UnlockThisLevel();
}

// Pressing the selected thumb again re-evaluates its buttons: if it has just been unlocked, the
// video button gives way to Next.
void MainUIHandler::UnlockThisLevel() {
    setupLevelLockUnlockStatus();
    lspLevelThumbPressed(currentlySelectedThumb);
}

// --- Character selection -------------------------------------------------------------------

void MainUIHandler::cspNextButtonPressed(int32_t, std::string) {
    // Neither argument matters here; whatever was picked, the gameplay scene is loaded.
    SoundManager::PlayButtonSound();
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(GlobalStringsContainer::GAMEPLAY);
}

void MainUIHandler::cspBackButtonPressed() {
    SoundManager::PlayButtonSound();
    SoundManager::PlayButtonSound();
    menuState = MainUIState::MainMenu;
    switchScreen();
}

// --- Dialogs, ads and events ---------------------------------------------------------------

void MainUIHandler::Exit() {
    // The state before the toggle decides: opening the dialog requests an ad, closing it plays the
    // click. Without an exitPanel a call still requests the ad.
    if (exitPanel && exitPanel->activeSelf())
        SoundManager::PlayButtonSound();
    else
        CustomAdsManager::ShowMainMenuAd();
    if (exitPanel) exitPanel->SetActive(!exitPanel->activeSelf());
}

void MainUIHandler::OnYesExit() {
    if (ih::Device* d = ih::Device::Of(world())) d->Quit();
    SoundManager::PlayButtonSound();
}

void MainUIHandler::OnOkDisable() {
    // The click plays even when the panel was already closed or is not set.
    if (rewardeVideoPanel && rewardeVideoPanel->activeSelf()) rewardeVideoPanel->SetActive(false);
    SoundManager::PlayButtonSound();
}

void MainUIHandler::ShowRobotSelectionAd() {
    CustomAdsManager::ShowRobotSelectioAd();
}
void MainUIHandler::ShowBikeSelectionAd() {
    CustomAdsManager::ShowBikeSelectioAd();
}
void MainUIHandler::ShowEagleSelectionAd() {
    CustomAdsManager::ShowEagleSelectionAd();
}
void MainUIHandler::ShowMainMenuAd() {
    CustomAdsManager::ShowMainMenuAd();
}
void MainUIHandler::ShowLevelSelectionAd() {
    CustomAdsManager::ShowLevelSelectioAd();
}

void MainUIHandler::ReportEvent(std::string s) {
    // The text is moved only when there is a manager to take it, so the warning in the other
    // branch can still print it.
    if (AnalyticsManager* a = AnalyticsManager::Instance.get())
        a->ReportEvent(std::move(s));
    else
        ih::log::Warning("MainUIHandler: no AnalyticsManager; event \"{}\" not sent", s);
}

}  // namespace ironhawk
