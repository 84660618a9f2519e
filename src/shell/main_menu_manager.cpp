/*
 * Drives a simple menu by switching two panels and passing requests to the scene manager and the
 * device. The back key and OnExit both open the exit dialog, and Leave or Stay answers it. Missing
 * panels, input, device or scene manager are skipped, so a partly wired scene still runs.
 */
#include "shell/main_menu_manager.h"

#include "base/global_strings.h"
#include "base/sound_manager.h"
#include "engine/input/input.h"
#include "engine/runtime/device.h"
#include "engine/runtime/scene_manager.h"

namespace ironhawk {

void MainMenuManager::Describe(ih::TypeBuilder<MainMenuManager>& t) {
    t.Field("exitPanel", &MainMenuManager::exitPanel)
        .Field("loadingPanel", &MainMenuManager::loadingPanel)
        .Op("OnExit", &MainMenuManager::OnExit)
        .Op("OnPlay", &MainMenuManager::OnPlay)
        .Op("OnMoreApps", &MainMenuManager::OnMoreApps)
        .Op("RateUs", &MainMenuManager::RateUs)
        .Op("Leave", &MainMenuManager::Leave)
        .Op("Stay", &MainMenuManager::Stay);
}

namespace {
bool Shown(const ih::Ref<ih::Entity>& e) {
    return e && e->activeSelf();
}
}  // namespace

void MainMenuManager::OnStart() {
    if (SoundManager* s = SoundManager::Instance.get()) s->CityBgSound(s->mmSound.get());
}

void MainMenuManager::OnFrame() {
    const ih::Input* in = world().GetSystem<ih::Input>();
    // Shown is false for an empty reference too, so exitPanel needs its own test before SetActive.
    // The key only opens the dialog; pressing it again does not close it here.
    if (exitPanel && !Shown(exitPanel) && in && in->BackPressed()) exitPanel->SetActive(true);
}

void MainMenuManager::OnExit() {
    if (!exitPanel || Shown(exitPanel)) return;
    exitPanel->SetActive(true);
    SoundManager::PlayButtonSound();
}

void MainMenuManager::OnPlay() {
    SoundManager::PlayButtonSound();
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(GlobalStringsContainer::GAMEPLAY);
    // Switched on after the load is requested, to cover the wait.
    if (loadingPanel) loadingPanel->SetActive(true);
}

void MainMenuManager::OnMoreApps() {
    SoundManager::PlayButtonSound();
    if (ih::Device* d = ih::Device::Of(world())) d->OpenURL(GlobalStringsContainer::MOREAPPS);
}

void MainMenuManager::RateUs() {
    SoundManager::PlayButtonSound();
    if (ih::Device* d = ih::Device::Of(world())) d->OpenURL(GlobalStringsContainer::RATEUS);
}

void MainMenuManager::Leave() {
    if (ih::Device* d = ih::Device::Of(world())) d->Quit();
    SoundManager::PlayButtonSound();
}

void MainMenuManager::Stay() {
    // Also covers an empty exitPanel, so the next line can dereference it.
    if (!Shown(exitPanel)) return;
    exitPanel->SetActive(false);
    SoundManager::PlayButtonSound();
}

}  // namespace ironhawk
