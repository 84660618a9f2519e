/*
 * Gets the player's consent answer, from storage or from the terms panel, and starts the ads with
 * it. In the first scene OnStart either reuses a stored answer or opens the panel, whose buttons
 * both end in Answer. Each path sets userConsent before InitializeAds reads it, then reaches the
 * next scene through the delayed calls LoadNextScene and Loading.
 */
#include "shell/user_consent_manager.h"

#include "base/global_strings.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/sdk/ads_wrapper.h"
#include "engine/runtime/prefs.h"
#include "engine/runtime/scene_manager.h"
#include "services/drovan_ads_handler.h"
#include "services/drovan_ads_helper_class.h"

namespace ironhawk {

bool UserConsentManager::InFirstScene() {
    return world().activeSceneIndex == 0;
}

void UserConsentManager::OnStart() {
    if (!InFirstScene()) {
        if (Background) Background->SetActive(false);
        if (PrivacyButton) PrivacyButton->SetActive(true);
        return;
    }
    const ih::Prefs* p = ih::Prefs::Of(world());
    // TermsShown is kept apart from the answer so that a stored refusal (TermsShown 1, userConsent
    // 0) differs from never having been asked. Without a store the question is put again.
    if (p && p->GetInt(Keys::TermsShown, 0) != 0) {
        userConsent = p->GetInt(Keys::userConsent, 0) != 0;
        if (TermsPanel) TermsPanel->SetActive(false);
        ih::log::Info("UserConsentManager: consent {}", userConsent);
        InitializeAds();
        // Loading adds another second, so a returning player moves on after 2 + 1 = 3 s. Invoke
        // takes the method by name, so a rename must change the string too.
        Invoke("LoadNextScene", 2);
        return;
    }
    if (TermsPanel) TermsPanel->SetActive(true);
}

void UserConsentManager::OnClickYes() {
    Answer(true);
}

void UserConsentManager::OnClickNo() {
    Answer(false);
}

void UserConsentManager::ShowTerms() {
    if (TermsPanel) TermsPanel->SetActive(true);
}

void UserConsentManager::Answer(bool yes) {
    if (ih::Prefs* p = ih::Prefs::Of(world())) {
        p->SetInt(Keys::userConsent, yes ? 1 : 0);
        p->SetInt(Keys::TermsShown, 1);
        if (!p->Save()) ih::log::Error("UserConsentManager: the answer was not saved");
    } else {
        ih::log::Error("UserConsentManager: no store; the answer is kept for this run only");
    }
    userConsent = yes;
    ih::log::Info("UserConsentManager: consent {}", userConsent);
    InitializeAds();
    if (TermsPanel) TermsPanel->SetActive(false);
    // After a fresh answer the change comes in 1 + 1 = 2 s. In other scenes the panel just closes
    // and play stays where it is.
    if (InFirstScene()) Invoke("LoadNextScene", 1);
}

// The wrapper loads every ad of the game once the networks have the answer.
void UserConsentManager::InitializeAds() {
    if (ih::AdsWrapper* w = ih::AdsWrapper::Of(world()))
        w->Initialize(userConsent, [] { DrovanAdsHelperClass::LoadAllAds(); });
}

void UserConsentManager::LoadNextScene() {
    Invoke("Loading", 1);
}

void UserConsentManager::Loading() {
    if (ih::SceneManager* sm = ih::SceneManager::Of(world()))
        sm->LoadScene(world().activeSceneIndex + 1);
}

void UserConsentManager::HideBanner() {
    if (DrovanAdsHandler* h = DrovanAdsHandler::Instance(world())) h->HideAllBanners();
}

}  // namespace ironhawk
