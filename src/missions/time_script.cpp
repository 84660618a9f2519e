/*
 * Takes the frame time off the remaining seconds, rewrites the text, and sets timeUp so that the
 * level is failed once.
 */
#include "missions/time_script.h"

#include <string>

#include "base/game_session.h"
#include "engine/core/world.h"

namespace ironhawk {

std::string TimeScript::Format(float seconds) {
    // The cast drops the fraction, so 59.9 shows as "0:59".
    const int32_t whole = int32_t(seconds);
    return std::to_string(whole / 60) + ":" + std::to_string(whole % 60);
}

void TimeScript::OnFrame() {
    if (timeUp) return;
    time -= world().time().deltaTime;
    if (timerText) timerText->SetText(Format(time));
    if (time > 0) return;
    timeUp = true;
    if (GameSession* game = GameSession::Current())
        game->Fail(LevelFailReason::timeUp);
}

}  // namespace ironhawk
