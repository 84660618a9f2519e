#pragma once
// The scene's mission clock: starts, resets or hides the countdown on its display object.
#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace ironhawk {

class TimeManager : public ih::Component {
    IH_OBJECT(TimeManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TimeManager>& t) {
        t.Field("timer", &TimeManager::timer)
            .Op("StartTime", &TimeManager::StartTime)
            .Op("TurnOff", &TimeManager::TurnOff)
            .Op("Reset", &TimeManager::Reset);
    }
    static inline ih::Ref<TimeManager> instance;

    float time = 0;             // the last time set
    ih::Ref<ih::Entity> timer;  // the display, carrying the TimeScript

    void OnStart() override { instance = this; }

    // Sets t seconds and shows the clock. A clock whose time is up stays stopped until Reset.
    void StartTime(float t);
    // Hides the clock; it does not count while hidden.
    void TurnOff();
    // Sets t seconds and clears time-up, shown or not.
    void Reset(float t);
};

}  // namespace ironhawk
