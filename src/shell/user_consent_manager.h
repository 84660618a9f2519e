#pragma once
// The consent screen of the first scene: asks once per installation whether ads may use the
// player's data, keeps the answer and hands it to the ad SDK wrapper, then moves on to the next
// scene of the build. Placed in other scenes it only swaps its backdrop for the privacy button,
// whose answer is stored and handed over again without changing scene.
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class UserConsentManager : public ih::Component {
    IH_OBJECT(UserConsentManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<UserConsentManager>& t) {
        t.Field("TermsPanel", &UserConsentManager::TermsPanel)
            .Field("PrivacyButton", &UserConsentManager::PrivacyButton)
            .Field("Background", &UserConsentManager::Background)
            .Field("userConsent", &UserConsentManager::userConsent)
            .Op("OnClickYes", &UserConsentManager::OnClickYes)
            .Op("OnClickNo", &UserConsentManager::OnClickNo)
            .Op("LoadNextScene", &UserConsentManager::LoadNextScene)
            .Op("Loading", &UserConsentManager::Loading)
            .Op("HideBanner", &UserConsentManager::HideBanner)
            .Op("ShowBanner", &UserConsentManager::ShowBanner)
            .Op("ShowTerms", &UserConsentManager::ShowTerms);
    }
    ih::Ref<ih::Entity> TermsPanel;
    ih::Ref<ih::Entity> PrivacyButton;
    ih::Ref<ih::Entity> Background;
    bool userConsent = false;

    void OnStart() override;
    void OnClickYes();
    void OnClickNo();
    void LoadNextScene();
    void Loading();
    void HideBanner();
    void ShowBanner() {}
    // The privacy button: the question again.
    void ShowTerms();

private:
    bool InFirstScene();
    void Answer(bool yes);
    void InitializeAds();
};

}  // namespace ironhawk
