/*
 * Accepts a yes-or-no question when no message is recorded as showing, and passes it to the
 * question panel. The state field is the gate: a request that arrives in another state returns at
 * once, and its callback is not called. The answer callback is handed on to the panel and not
 * called here.
 */
#include "ui/velk_messaging_system.h"

#include "engine/runtime/trace.h"

namespace ironhawk {

void VelkMessagingSystem::Describe(ih::TypeBuilder<VelkMessagingSystem>& t) {
    t.Field("questionPanel", &VelkMessagingSystem::questionPanel)
        .Field("interactiveInfoPanel", &VelkMessagingSystem::interactiveInfoPanel)
        .Field("infoPanel", &VelkMessagingSystem::infoPanel)
        .Field("flashTipPanelRL", &VelkMessagingSystem::flashTipPanelRL)
        .Field("flashTipPanelLR", &VelkMessagingSystem::flashTipPanelLR)
        .Field("flashTipPanelTD", &VelkMessagingSystem::flashTipPanelTD)
        .Field("flashTipPanelFD", &VelkMessagingSystem::flashTipPanelFD)
        .Field("touchEater", &VelkMessagingSystem::touchEater)
        .Field("gradientColorTop", &VelkMessagingSystem::gradientColorTop)
        .Field("gradientColorBottom", &VelkMessagingSystem::gradientColorBottom)
        .Field("headingColor", &VelkMessagingSystem::headingColor)
        .Field("contentColor", &VelkMessagingSystem::contentColor)
        .Field("headingFont", &VelkMessagingSystem::headingFont)
        .Field("contentFont", &VelkMessagingSystem::contentFont)
        .Field("myCurrentState", &VelkMessagingSystem::myCurrentState);
}

void VelkMessagingSystem::showQuestionPanel(const std::string& header, const std::string& content,
                                            ih::Callback<bool> actionCallBack, bool blockTouches) {
    if (myCurrentState != MessagingSystemState::Idle) return;
    // Set before the panel is called, so a second question raised during the panel's set-up is
    // dropped.
    myCurrentState = MessagingSystemState::ShowingQuestionMessage;
    // The event carries the heading but not the content, and is built only when a trace exists.
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "message.question", {{"heading", header}});
    // The two empty callbacks are the panel's slide-in and slide-out notices, which a question
    // does not use.
    if (questionPanel) questionPanel->initMessageWithParameters(header, content, {}, {}, actionCallBack);
}

}  // namespace ironhawk
