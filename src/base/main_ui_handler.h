#pragma once
// The main menu's screen switcher and level selection. Here: what the gameplay scene reads of
// it, the level chosen in the menu. Its instance stays readable after the menu scene is
// unloaded: the handle keeps the destroyed handler's last field values.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace ironhawk {

class MainUIHandler : public ih::Component {
    IH_OBJECT(MainUIHandler, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MainUIHandler>& t) {
        t.Field("currentlySelectedThumb", &MainUIHandler::currentlySelectedThumb);
    }
    static inline ih::Retained<MainUIHandler> instance;

    int32_t currentlySelectedThumb = 1;  // the selected level, 1-based

    // Registers when there is none, or only a destroyed one.
    void OnCreate() override {
        static const bool perRun = (ih::RunStatics::OnReset([] { instance.reset(); }), true);
        (void)perRun;
        if (!instance || !instance.alive()) instance = this;
    }
};

}  // namespace ironhawk
