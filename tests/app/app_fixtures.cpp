/*
 * Notes the keys, axis, pointer and touches that reach a Recorder each frame, in flags and a log
 * that a test can read after running the world.
 */
#include "app_fixtures.h"

#include "engine/input/input.h"

namespace apptest {

void Recorder::OnFrame() {
    Input* in = world().GetSystem<Input>();
    if (!in) return;
    if (in->GetKeyDown("Space")) {
        sawKeyDown = true;
        ih::log::Info("{} saw Space", label);
    }
    if (in->GetAxis("Horizontal") > 0.4f && !sawAxis) {
        sawAxis = true;
        ih::log::Info("{} saw the axis", label);
    }
    std::string touches;
    for (const Touch& t : in->touches()) {
        static const char* phases[] = {"began", "moved", "stationary", "ended"};
        touches += (touches.empty() ? "" : " ") + std::to_string(t.id) + ":" + phases[int(t.phase)] + "@" +
                   std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y));
    }
    // Fingers that do not change would repeat the same text every frame, so only a difference from
    // the last entry is added. Two fingers share one entry, such as "0:began@10,20 1:moved@30,40".
    if (!touches.empty() && (touchLog.empty() || touchLog.back() != touches)) touchLog.push_back(touches);
    if (in->GetPointerDown(0)) {
        sawPointer = true;
        ih::log::Info("{} saw the pointer at {},{}", label, in->pointerPosition().x, in->pointerPosition().y);
    }
}

void RegisterAppTestTypes() {
    RegisterAllTypes();
    Types().Add<Recorder>();
}

}  // namespace apptest
