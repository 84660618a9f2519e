// Keyboard shortcuts for on-screen controls: a key clicks its button once per press, held keys
// move a slider at their rate of its range, and inactive controls ignore their keys.
#include "engine/ui/key_shortcuts.h"

#include "ui_fixtures.h"

namespace uitest {
namespace {

TEST_F(UiWorld, AKeyClicksItsButtonOncePerPress) {
    Load(R"({"entities": [
        {"name": "Target", "components": [{"type": "Receiver", "id": "r"}]},
        {"name": "Resume", "components": [
            {"type": "Button", "onClick": [{"target": "r", "op": "Resume"}]},
            {"type": "ButtonKey", "key": "T"}]}]})");
    auto* r = Get<Receiver>("Target");
    input->SetKey("T", true);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(r->resumes, 1) << "held, not repeated";
    input->SetKey("T", false);
    Frame();
    input->SetKey("T", true);
    Frame();
    EXPECT_EQ(r->resumes, 2);
    EXPECT_EQ(Events("ui.click").size(), 2u);

    input->SetKey("T", false);
    Frame();
    world.Find("Resume")->SetActive(false);
    input->SetKey("T", true);
    Frame();
    EXPECT_EQ(r->resumes, 2) << "an inactive button ignores its key";
}

TEST_F(UiWorld, HeldKeysMoveASliderAtTheirRateAndStopAtItsEnds) {
    Load(R"({"entities": [
        {"name": "Throttle", "components": [
            {"type": "Slider", "minValue": 0, "maxValue": 2, "value": 1},
            {"type": "SliderKeys", "increaseKey": "R", "decreaseKey": "F", "rate": 0.5}]}]})");
    auto* s = Get<Slider>("Throttle");
    input->SetKey("R", true);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(s->value(), 2, 1e-4) << "half the range a second: 1 -> 2 in one second";
    Frame();
    EXPECT_FLOAT_EQ(s->value(), 2);
    input->SetKey("F", true);  // both held: they cancel
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(s->value(), 2);
    input->SetKey("R", false);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(s->value(), 1.5, 1e-4);
}

}  // namespace
}  // namespace uitest
