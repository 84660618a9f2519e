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
