// The joystick kit: axes fed by any source read back the same; the on-screen stick and the
// held buttons follow the finger.
#include <gtest/gtest.h>

#include "engine/kits/joystick_axes.h"
#include "engine/kits/joystick_button.h"
#include "engine/kits/joystick_stick.h"
#include "engine/ui/rect_transform.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

class Joystick : public KitWorld {};

TEST_F(Joystick, AxesSetLikeAScriptStepReadBackThroughTheKit) {
    struct Case {
        const char* axis;
        float set, read;
    } cases[] = {
        {"Horizontal", 0.5f, 0.5f}, {"Vertical", -1, -1}, {"H1", 3, 1}, {"V1", -0.25f, -0.25f}};
    for (const Case& c : cases) input->SetAxis(c.axis, c.set);
    Frames(1);
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(joystick::Axis(world, Name::Of(c.axis)), c.read) << c.axis;
    EXPECT_EQ(joystick::LeftStick(world), Vec2(0.5f, -1));
    EXPECT_EQ(joystick::RightStick(world), Vec2(1, -0.25f));
    EXPECT_EQ(joystick::Axis(world, "NoSuchAxis"), 0);

    joystick::SetAxis(world, "Horizontal", NAN);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kHorizontal), 0.5f)
        << "a non-finite value is refused";
    World bare;
    EXPECT_EQ(joystick::Axis(bare, joystick::kVertical), 0) << "no Input, no axes";
    joystick::SetAxis(bare, "Vertical", 1);  // nothing to set, nothing breaks
}

// A 200 px stick with its centre at (150, 150) and a handle.
constexpr const char* kStickScene = R"({"entities": [
    {"name": "Stick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150],
         "sizeDelta": [200, 200]},
        {"type": "VirtualStick", "handle": "Handle/rt"}],
     "children": [{"name": "Handle", "id": "Handle", "components": [{"type": "RectTransform", "id": "Handle/rt"}]}]}]})";

TEST_F(Joystick, TheOnScreenStickWritesItsAxesOnlyWhileHeld) {
    Load(kStickScene);
    auto* stick = Get<VirtualStick>("Stick");
    auto* handle = Get<RectTransform>("Stick/Handle");
    input->SetAxis("Horizontal", 0.3f);  // a script's value
    Frames(2);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kHorizontal), 0.3f)
        << "untouched, the stick leaves it";

    input->SetPointer({150 + 50, 150 - 50});  // half right, half down
    input->SetPointerButton(0, true);
    Frames(1);
    EXPECT_TRUE(stick->held());
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kHorizontal), 0.5f);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kVertical), -0.5f);
    EXPECT_EQ(handle->anchoredPosition, Vec2(50, -50));

    input->SetPointer({150 + 300, 150 + 400});  // dragged far outside: still held, full tilt
    Frames(1);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kHorizontal), 0.6f);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kVertical), 0.8f);

    input->SetPointerButton(0, false);
    Frames(1);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(joystick::LeftStick(world), Vec2(0, 0));
    EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));

    input->SetPointer({700, 500});  // a press elsewhere is not the stick's
    input->SetPointerButton(0, true);
    input->SetAxis("Vertical", 0.7f);
    Frames(1);
    EXPECT_FALSE(stick->held());
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kVertical), 0.7f);
}

TEST_F(Joystick, ATouchDrivesTheRightStick) {
    Load(R"({"entities": [{"name": "Look", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [600, 150],
         "sizeDelta": [200, 200]},
        {"type": "VirtualStick", "horizontalAxis": "H1", "verticalAxis": "V1", "radius": 50, "deadZone": 0.2}]}]})");
    input->SetTouches({{7, {605, 150}, Touch::Phase::Began}});  // inside the dead zone
    Frames(1);
    EXPECT_EQ(joystick::RightStick(world), Vec2(0, 0));
    input->SetTouches({{7, {600, 175}, Touch::Phase::Moved}});
    Frames(1);
    EXPECT_FLOAT_EQ(joystick::Axis(world, joystick::kV1), 0.5f);
    input->SetTouches({{7, {600, 175}, Touch::Phase::Ended}});
    Frames(1);
    EXPECT_EQ(joystick::RightStick(world), Vec2(0, 0));
}

class Counter : public Component {
    IH_OBJECT(Counter, Component)
public:
    static void Describe(TypeBuilder<Counter>& t) {
        t.Op("Down", &Counter::Down).Op("Up", &Counter::Up);
    }
    int downs = 0, ups = 0;
    void Down() { ++downs; }
    void Up() { ++ups; }
};

TEST_F(Joystick, AHeldButtonGoesDownAndUpOnceFromAnySource) {
    Types().Add<Counter>();
    Load(R"({"entities": [
        {"name": "Hud", "id": "hud", "components": [{"type": "Counter", "id": "counter"}]},
        {"name": "Fire", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [700, 100],
             "sizeDelta": [100, 100]},
            {"type": "JoystickButton", "key": "Space", "mouseButton": 1,
             "onDown": [{"target": "counter", "op": "Down"}], "onUp": [{"target": "counter", "op": "Up"}]}]}]})");
    auto* button = Get<JoystickButton>("Fire");
    auto* counter = Get<Counter>("Hud");
    struct Source {
        const char* name;
        std::function<void(bool)> hold;
    } sources[] = {
        {"operations", [&](bool on) { on ? button->Press() : button->Release(); }},
        {"key", [&](bool on) { input->SetKey("Space", on); }},
        {"pointer",
         [&](bool on) {
             input->SetPointer({700, 100});
             input->SetPointerButton(0, on);
         }},
        {"right mouse button anywhere",
         [&](bool on) {
             input->SetPointer({10, 500});
             input->SetPointerButton(1, on);
         }},
    };
    int n = 0;
    for (const Source& s : sources) {
        s.hold(true);
        Frames(1);
        EXPECT_TRUE(button->IsPressed()) << s.name;
        EXPECT_TRUE(button->WentDown()) << s.name;
        Frames(3);
        EXPECT_TRUE(button->IsPressed()) << s.name;
        EXPECT_FALSE(button->WentDown()) << s.name;
        s.hold(false);
        Frames(1);
        EXPECT_FALSE(button->IsPressed()) << s.name;
        EXPECT_TRUE(button->WentUp()) << s.name;
        ++n;
        EXPECT_EQ(counter->downs, n) << s.name;
        EXPECT_EQ(counter->ups, n) << s.name;
    }
    // Switched off while held: it comes up.
    button->Press();
    Frames(1);
    Find("Fire")->SetActive(false);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(counter->ups, n + 1);
}

}  // namespace
}  // namespace kittest
