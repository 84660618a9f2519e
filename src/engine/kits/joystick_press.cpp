/*
 * Follows one captured finger from frame to frame, with id_ as the only state: free, the pointer,
 * or a touch id.
 */
#include "engine/kits/joystick_press.h"

#include "engine/input/input.h"

namespace ih {

bool PressTracker::Update(const World& w, const UiRect& rect, Vec2& at) {
    const Input* in = w.GetSystem<Input>();
    if (!in) {
        id_ = kNone;
        return false;
    }
    if (id_ == kPointer) {
        if (in->GetPointerButton(0)) {
            at = in->pointerPosition();
            return true;
        }
        id_ = kNone;
    } else if (id_ != kNone) {
        // A touch that has vanished from the list counts as lifted, just like one that has ended.
        for (const Touch& t : in->touches())
            if (t.id == id_ && t.phase != Touch::Phase::Ended) {
                at = t.position;
                return true;
            }
        // Falls through to the capture below, so another finger landing in this same frame is
        // taken at once.
        id_ = kNone;
    }
    // Only a press that begins inside captures; a finger sliding in from outside does not.
    for (const Touch& t : in->touches())
        if (t.phase == Touch::Phase::Began && rect.Contains(t.position)) {
            id_ = t.id;
            at = t.position;
            return true;
        }
    if (in->GetPointerDown(0) && rect.Contains(in->pointerPosition())) {
        id_ = kPointer;
        at = in->pointerPosition();
        return true;
    }
    return false;
}

}  // namespace ih
