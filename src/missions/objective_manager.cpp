#include "missions/objective_manager.h"

#include <algorithm>

#include "base/sound_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

void ObjectiveManager::StartText(const std::string& str, const std::string& mState) {
    ih::log::Info("ObjectiveManager: [{}] {}", mState, str);  // what the panel shows, for runs to read
    objectivetext = str;
    if (missionStatement) missionStatement->SetText(mState);
    if (panel) panel->SetActive(true);
    StartRoutine(Typing(objectivetext), "Typing");
}

// Bytes of the UTF-8 character that starts with c (a stray continuation byte counts alone).
static size_t CharLength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Characters fall due every 0.01 s from the start; a long frame types all that are due, so
// the line takes its length in hundredths of a second at any frame rate.
ih::Routine ObjectiveManager::Typing(std::string line) {
    double due = world().time().time;
    for (size_t i = 0; i < line.size();) {
        const size_t n = std::min(CharLength(static_cast<unsigned char>(line[i])), line.size() - i);
        if (txt) txt->text.append(line, i, n);
        i += n;
        due += 0.01;
        if (const double left = due - world().time().time; left > 0) co_await ih::Wait(float(left));
    }
    due += 2.5;
    if (const double left = due - world().time().time; left > 0) co_await ih::Wait(float(left));
    if (SoundManager* sm = SoundManager::Instance.get()) {
        sm->StopObjectiveSound();
        if (sm->bgMission) sm->bgMission->volume = 0.8f;
        if (sm->bgAmbientCity) sm->bgAmbientCity->volume = 0.8f;
    }
    if (txt) txt->SetText("");
    if (missionStatement) missionStatement->SetText("");
    if (panel) panel->SetActive(false);
}

}  // namespace ironhawk
