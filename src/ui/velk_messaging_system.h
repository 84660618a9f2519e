#pragma once
// The persistent message system: owns the message panels and allows one message at a time.
// Nothing returns it to Idle, so after the first accepted question later ones are dropped for
// the rest of the run.
#include <cstdint>
#include <string>

#include "engine/core/entity.h"
#include "engine/core/events.h"
#include "base/singletons.h"
#include "ui/velk_panel.h"

namespace ironhawk {

enum class MessagingSystemState : int32_t {
    Idle = 0,
    ShowingQuestionMessage = 1,
    ShowingFlashMessage = 2,
    ShowingInteractiveInfoMessage = 3
};

class VelkMessagingSystem : public PersistentSceneSingleton<VelkMessagingSystem> {
    IH_OBJECT(VelkMessagingSystem, PersistentSceneSingleton<VelkMessagingSystem>)
public:
    static void Describe(ih::TypeBuilder<VelkMessagingSystem>& t);

    ih::Ref<VelkPanel> questionPanel, interactiveInfoPanel, infoPanel;
    ih::Ref<VelkPanel> flashTipPanelRL, flashTipPanelLR, flashTipPanelTD, flashTipPanelFD;
    ih::Ref<ih::Entity> touchEater;
    ih::Color gradientColorTop, gradientColorBottom, headingColor, contentColor;
    std::string headingFont, contentFont;
    MessagingSystemState myCurrentState = MessagingSystemState::Idle;

    // Dropped unless Idle; blockTouches is not used.
    void showQuestionPanel(const std::string& header, const std::string& content,
                           ih::Callback<bool> actionCallBack, bool blockTouches);
    bool canShowMessageAccordingToState() const { return myCurrentState == MessagingSystemState::Idle; }
};

}  // namespace ironhawk
