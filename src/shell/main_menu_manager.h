#pragma once
// A small self-contained menu controller: the exit dialog (also on the device back key), play,
// rate and more apps, and the loading panel shown while the gameplay scene loads.
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class MainMenuManager : public ih::Component {
    IH_OBJECT(MainMenuManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MainMenuManager>& t);

    ih::Ref<ih::Entity> exitPanel;
    ih::Ref<ih::Entity> loadingPanel;

    void OnStart() override;
    void OnFrame() override;

    void OnExit();
    void OnPlay();
    // The publisher's page and the game's own store page, as the main menu handler opens them.
    void OnMoreApps();
    void RateUs();
    void Leave();
    void Stay();
};

}  // namespace ironhawk
