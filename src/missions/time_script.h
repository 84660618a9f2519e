#pragma once
// The mission clock's display: while its object is shown it counts down in game time, writes
// what is left as minutes and seconds, and fails the level once when the time runs out.
#include "engine/core/component.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class TimeScript : public ih::Component {
    IH_OBJECT(TimeScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<TimeScript>& t) {
        t.Field("timerText", &TimeScript::timerText)
            .Field("time", &TimeScript::time)
            .Op("ResetTime", &TimeScript::ResetTime);
    }
    static inline ih::Ref<TimeScript> instance;

    ih::Ref<ih::Text> timerText;
    float time = 0;       // seconds left
    bool timeUp = false;  // ran out; counting has stopped

    void OnCreate() override { instance = this; }
    void OnFrame() override;
    void ResetTime(float t) {
        time = t;
        timeUp = false;
    }
    // "m:s" without leading zeros: 65.4 s is "1:5".
    static std::string Format(float seconds);
};

}  // namespace ironhawk
