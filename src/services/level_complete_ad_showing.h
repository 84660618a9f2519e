#pragma once
// On the level-complete panel: each time it opens, the panel's extras show, the end-of-gameplay
// interstitial is asked for 0.9 s later in real time (the game itself stands frozen behind the
// panel), and then the button row appears.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"

namespace ironhawk {

class LevelCompleteAdShowing : public ih::Component {
    IH_OBJECT(LevelCompleteAdShowing, ih::Component)
public:
    static void Describe(ih::TypeBuilder<LevelCompleteAdShowing>& t) {
        t.Field("objButton", &LevelCompleteAdShowing::objButton)
            .Field("panel", &LevelCompleteAdShowing::panel)
            .Field("buttons", &LevelCompleteAdShowing::buttons)
            .Op("ShowLevelCompleteUI", &LevelCompleteAdShowing::ShowLevelCompleteUI)
            .Op("HideAll", &LevelCompleteAdShowing::HideAll);
    }
    std::vector<ih::Ref<ih::Entity>> objButton;
    ih::Ref<ih::Entity> panel;
    ih::Ref<ih::Entity> buttons;

    void OnEnable() override;
    void ShowLevelCompleteUI();
    void HideAll();

private:
    ih::Routine ShowWaitingScren();
};

}  // namespace ironhawk
