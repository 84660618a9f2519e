#pragma once
// Keyboard shortcuts for on-screen controls, so a desktop player reaches them without the
// pointer. ButtonKey clicks the button on its entity when its key goes down; SliderKeys moves
// the slider on its entity while its keys are held, at `rate` of the slider's range per second
// of real time (a paused game still answers).
#include <string>

#include "engine/core/component.h"

namespace ih {

class ButtonKey : public Component {
    IH_OBJECT(ButtonKey, Component)
public:
    static void Describe(TypeBuilder<ButtonKey>& t) { t.Field("key", &ButtonKey::key); }
    std::string key;

    void OnStart() override;
    void OnFrame() override;

private:
    uint32_t keyId_ = 0;
};

class SliderKeys : public Component {
    IH_OBJECT(SliderKeys, Component)
public:
    static void Describe(TypeBuilder<SliderKeys>& t) {
        t.Field("increaseKey", &SliderKeys::increaseKey)
            .Field("decreaseKey", &SliderKeys::decreaseKey)
            .Field("rate", &SliderKeys::rate);
    }
    std::string increaseKey, decreaseKey;
    float rate = 1;

    void OnStart() override;
    void OnFrame() override;

private:
    uint32_t upId_ = 0, downId_ = 0;
};

}  // namespace ih
