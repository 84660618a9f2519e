#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

void Routine::promise_type::unhandled_exception() {
    // Exceptions are not the game's way of failing; one escaping a routine ends that routine.
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("routine ended by exception: {}", e.what());
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

void BeginWait(RoutineState& s, RoutineWait::Kind kind, double seconds) {
    const Time& t = s.world->time();
    s.wait.kind = kind;
    s.wait.frame = t.frameCount;
    s.wait.cond = nullptr;
    if (kind == RoutineWait::Kind::GameTime) s.wait.until = t.time + seconds;
    else if (kind == RoutineWait::Kind::RealTime) s.wait.until = t.realtime + seconds;
}

}  // namespace ih
