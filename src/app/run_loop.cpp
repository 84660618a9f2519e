/*
 * Drives a host frame by frame without a window: each turn checks the limits, lets the script act,
 * runs one frame and then looks for a failure or a quit.
 */
#include "app/run_loop.h"

#include "app/host.h"
#include "app/script.h"

namespace ih {

RunEnd RunHeadless(Host& host, Script* script, const RunLimits& limits) {
    World& w = host.world();
    const float dt = float(limits.dt);
    long frames = 0;
    if (script) script->Attach(host);
    for (;;) {
        if (limits.frames && frames >= *limits.frames) return RunEnd::Limit;
        // The 1e-9 slack accepts a clock that rounding left just short of the limit, which would
        // otherwise cost an extra frame.
        if (limits.seconds && w.time().realtime >= *limits.seconds - 1e-9) return RunEnd::Limit;
        bool scriptDone = false;
        if (script) {
            script->Apply(host);
            if (script->quitRequested()) return RunEnd::ScriptEnded;
            scriptDone = script->finished();
        }
        w.RunFrame(dt);
        ++frames;
        if (host.scenes().failed()) return RunEnd::Failed;
        if (host.device().quitRequested()) return RunEnd::Quit;
        // The frame after the last step shows its effect; then the run ends.
        if (scriptDone) return RunEnd::ScriptEnded;
    }
}

}  // namespace ih
