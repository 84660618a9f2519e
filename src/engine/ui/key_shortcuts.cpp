/*
 * Turns key names into ids at start, then polls them each frame to click a button or move a
 * slider.
 */
#include "engine/ui/key_shortcuts.h"

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace ih {

// Id 0 stands for no key, which the frame handlers skip.
static uint32_t KeyId(const std::string& key) {
    return key.empty() ? 0 : HashName(key);
}

static Name Key(uint32_t id) {
    Name n;
    n.id = id;
    return n;
}

// Hashed once here, so changing `key` later has no effect on this component.
void ButtonKey::OnStart() {
    keyId_ = KeyId(key);
}

void ButtonKey::OnFrame() {
    const Input* in = world().GetSystem<Input>();
    if (!keyId_ || !in || !in->GetKeyDown(Key(keyId_))) return;
    if (Button* b = GetComponent<Button>()) b->Click();
}

void SliderKeys::OnStart() {
    upId_ = KeyId(increaseKey);
    downId_ = KeyId(decreaseKey);
}

void SliderKeys::OnFrame() {
    const Input* in = world().GetSystem<Input>();
    Slider* s = GetComponent<Slider>();
    if (!in || !s || !s->interactable) return;
    // Both keys held cancel out to 0.
    const float dir = float(upId_ && in->GetKey(Key(upId_))) - float(downId_ && in->GetKey(Key(downId_)));
    if (dir == 0) return;
    // With rate 1, a range of 0..10 and a frame of 0.02 s, the step is 0.2.
    const float step = dir * rate * (s->maxValue() - s->minValue()) * world().time().unscaledDeltaTime;
    s->SetValue(s->value() + step);
}

}  // namespace ih
