/*
 * Keeps the last time set and passes it to the TimeScript on the display, which does the counting.
 * Showing or hiding that display is what runs or pauses the countdown.
 */
#include "missions/time_manager.h"

#include "engine/core/log.h"
#include "missions/time_script.h"

namespace ironhawk {

static TimeScript* ScriptOf(ih::Entity* timer) {
    TimeScript* s = timer ? timer->GetComponent<TimeScript>() : nullptr;
    if (!s) ih::log::Warning("TimeManager: the clock display has no TimeScript");
    return s;
}

void TimeManager::StartTime(float t) {
    ih::log::Info("TimeManager: countdown from {} s", t);
    time = t;
    // Written before the display is shown, so counting begins from t.
    if (TimeScript* s = ScriptOf(timer.get())) s->time = t;
    if (timer) timer->SetActive(true);
}

void TimeManager::TurnOff() {
    if (timer) timer->SetActive(false);
}

void TimeManager::Reset(float t) {
    time = t;
    if (TimeScript* s = ScriptOf(timer.get())) s->ResetTime(t);
}

}  // namespace ironhawk
