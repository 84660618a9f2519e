// Window events to the input facility, without a window: SDL events made by hand.
#if __has_include(<SDL.h>)
#include <gtest/gtest.h>

#include "app/window/command.h"
#include "app/window/input.h"
#include "app/window/keys.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "fixtures/sdl_events.h"

namespace {

using namespace ih;

using fixtures::Finger;
using fixtures::Key;
using fixtures::Mouse;

// Fixture that turns hand-made SDL events into the state scripts read from Input. PlayInput
// gathers the events, and what it gathered is applied just before the world's frame.
class PlayInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = world.AddSystem<Input>();
        // The size is needed to turn SDL's top-left positions into bottom-left ones: y becomes 720
        // - y.
        play.SetScreen({1280, 720});
    }
    // Events, then one frame that samples them.
    void Frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) play.Handle(e);
        // Comes after all events of the frame and before the world runs, so the press and release
        // checks see this frame's changes.
        play.Apply(*input);
        world.RunFrame(1.f / 60);
    }
    World world;
    Input* input = nullptr;
    PlayInput play;
};

TEST(PlayKeys, NamesOfKeys) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_w, "W"},          {SDLK_a, "A"},           {SDLK_7, "7"},          {SDLK_F3, "F3"},
        {SDLK_F12, "F12"},      {SDLK_ESCAPE, "Escape"}, {SDLK_SPACE, "Space"},  {SDLK_RETURN, "Return"},
        {SDLK_LSHIFT, "LeftShift"}, {SDLK_RCTRL, "RightControl"}, {SDLK_UP, "UpArrow"},
        {SDLK_LEFT, "LeftArrow"}, {SDLK_PAGEUP, "PageUp"},
    };
    for (auto& [k, name] : cases) EXPECT_EQ(KeyName(k), name);
}

// The smallest side accepted is 64, and either case of the letter x separates the numbers. A
// missing number, another separator, a sign or an enormous value is refused.
TEST(PlayCommandArgs, WindowSizes) {
    const std::tuple<const char*, bool, int, int> cases[] = {
        {"1280x720", true, 1280, 720}, {"640X480", true, 640, 480}, {"64x64", true, 64, 64},
        {"63x480", false, 0, 0},       {"800x", false, 0, 0},       {"x600", false, 0, 0},
        {"800*600", false, 0, 0},      {"-800x600", false, 0, 0},   {"99999999x600", false, 0, 0},
        {"", false, 0, 0},
    };
    for (auto& [text, ok, w, h] : cases) {
        int gw = 0, gh = 0;
        EXPECT_EQ(ParseWindowSize(text, gw, gh), ok) << text;
        // The sizes are compared for accepted text alone; the test sets no rule for them after a
        // refusal.
        if (ok) {
            EXPECT_EQ(std::make_pair(gw, gh), std::make_pair(w, h)) << text;
        }
    }
}

TEST_F(PlayInputTest, KeysReachInputByNameAndDriveTheJoystickAxes) {
    Frame({Key(SDLK_w, true), Key(SDLK_d, true), Key(SDLK_LEFT, true), Key(SDLK_SPACE, true)});
    EXPECT_TRUE(input->GetKeyDown("W"));
    EXPECT_TRUE(input->GetKey("Space"));
    // W and D give +1 on the main stick's axes, while the left arrow gives -1 on H1, the second
    // stick's.
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input->GetAxis("H1"), -1);
    EXPECT_FLOAT_EQ(input->GetAxis("V1"), 0);
    // Opposite keys cancel; a held key's repeats are not new presses.
    Frame({Key(SDLK_a, true), Key(SDLK_w, true, true)});
    // D is still held from the frame before, so A adds -1 to its +1 and the axis is 0.
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0);
    EXPECT_FALSE(input->GetKeyDown("W"));
    EXPECT_TRUE(input->GetKey("W"));
    Frame({Key(SDLK_w, false), Key(SDLK_a, false), Key(SDLK_d, false), Key(SDLK_LEFT, false)});
    EXPECT_TRUE(input->GetKeyUp("W"));
    // Letting go writes the axis back to 0, so it does not stay at the last value the keys gave.
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(input->GetAxis("H1"), 0);
}

TEST_F(PlayInputTest, EscapeIsTheBackKeyAndF3TogglesTheOverlay) {
    Frame({Key(SDLK_ESCAPE, true)});
    EXPECT_TRUE(input->BackPressed());
    // Escape must not count as the overlay key.
    EXPECT_FALSE(play.TakeOverlayToggle());
    Frame({Key(SDLK_ESCAPE, false), Key(SDLK_F3, true)});
    EXPECT_FALSE(input->BackPressed());
    EXPECT_TRUE(play.TakeOverlayToggle());
    // Taking the toggle also clears it, so one press of F3 flips the overlay once.
    EXPECT_FALSE(play.TakeOverlayToggle());
}

TEST_F(PlayInputTest, AxesLeftAloneStayAScriptsToSet) {
    input->SetAxis("Horizontal", 0.5f);  // as a script's axis step does
    // With no key touched, the axes are not written at all; writing 0 each frame would wipe out
    // the script's 0.5.
    Frame({});
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f);
    // A key press takes the axis over from the script.
    Frame({Key(SDLK_d, true)});
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1);
}

TEST_F(PlayInputTest, APointerAndFingersLeftAloneStayAScriptsToSet) {
    // As a script's pointer and touch steps do: a press held over frames with no mouse event.
    input->SetPointer({300, 200});
    input->SetPointerButton(0, true);
    input->SetTouches({Touch{3, {50, 60}, Touch::Phase::Began}});
    // Two frames without events: the held press must survive them, and the touch must pass from
    // Began to Stationary.
    Frame({});
    Frame({});
    EXPECT_TRUE(input->GetPointerButton(0));
    EXPECT_EQ(input->pointerPosition(), Vec2(300, 200));
    ASSERT_EQ(input->touches().size(), 1u);
    EXPECT_EQ(input->touches()[0].phase, Touch::Phase::Stationary);
    // The window's own events take over.
    play.sticksShown = false;
    Frame({Mouse(SDL_MOUSEMOTION, 10, 20), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    // 20 from the top of a 720-high screen is 700 from the bottom.
    EXPECT_EQ(input->pointerPosition(), Vec2(10, 700));
    // Still one touch: the window's finger replaces the script's touch and is not added to it.
    ASSERT_EQ(input->touches().size(), 1u);
    EXPECT_EQ(input->touches()[0].phase, Touch::Phase::Began);
    // The button was already down from the script. A press and release from the window must leave
    // it up.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)});
    Frame({Mouse(SDL_MOUSEBUTTONUP, 10, 20)});
    EXPECT_FALSE(input->GetPointerButton(0));
}

TEST_F(PlayInputTest, TheMouseIsThePointerWithTheOriginBottomLeft) {
    Frame({Mouse(SDL_MOUSEMOTION, 100, 50), Mouse(SDL_MOUSEBUTTONDOWN, 640, 300)});
    // The position of the last event counts, and 720 - 300 = 420.
    EXPECT_EQ(input->pointerPosition(), Vec2(640, 420));
    EXPECT_TRUE(input->GetPointerDown(0));
    // The right button is pointer button 1 and the left is 0. Both changes arrive in one frame and
    // must be reported separately.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 640, 300, SDL_BUTTON_RIGHT), Mouse(SDL_MOUSEBUTTONUP, 640, 300)});
    EXPECT_TRUE(input->GetPointerUp(0));
    EXPECT_TRUE(input->GetPointerDown(1));
    // Mouse events SDL makes from touches are not a second pointer.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    // Neither the press nor the position (10, 10) of the touch-made event gets through, so the
    // pointer stays where the real mouse left it.
    EXPECT_FALSE(input->GetPointerButton(0));
    EXPECT_EQ(input->pointerPosition(), Vec2(640, 420));
}

TEST_F(PlayInputTest, DraggingAnOnScreenStickSetsItsAxesAndHidesThePress) {
    const ScreenStick& left = play.stick(0);
    const ScreenStick& right = play.stick(1);
    ASSERT_LT(left.center.x, 640);
    ASSERT_GT(right.center.x, 640);
    // The stick's centre is measured from the bottom, while mouse events count from the top, so y
    // is turned over before events are made from it.
    const int cx = int(left.center.x), cy = 720 - int(left.center.y);
    const int r = int(left.radius);
    // The press on the stick starts the drag, and a move of half the radius to the right gives
    // about 0.5. The tolerance covers the rounding to whole pixels.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, cx, cy), Mouse(SDL_MOUSEMOTION, cx + r / 2, cy)});
    EXPECT_FALSE(input->GetPointerButton(0));  // the user interface never sees it
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.5f, 0.02f);
    EXPECT_NEAR(input->GetAxis("Vertical"), 0, 0.02f);
    // Up means a smaller y in SDL. Three radii would give 3, but the axis stops at 1.
    Frame({Mouse(SDL_MOUSEMOTION, cx, cy - 3 * r)});  // far up: clamped to the rim
    EXPECT_NEAR(input->GetAxis("Vertical"), 1, 0.02f);
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0, 0.02f);
    Frame({Mouse(SDL_MOUSEBUTTONUP, cx, cy - 3 * r)});
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 0);
    // The release is hidden like the press; a script would otherwise see an up without a down.
    EXPECT_FALSE(input->GetPointerUp(0));
    // A touch on the right stick drives H1/V1; with the sticks hidden a press is a press.
    const float rx = right.center.x / 1280, ry = 1 - right.center.y / 720;
    // Finger positions are fractions of the screen, so one radius is radius / 1280 across. The
    // finger moves that far left, which gives a full -1.
    Frame({Finger(SDL_FINGERDOWN, 7, rx, ry), Finger(SDL_FINGERMOTION, 7, rx - right.radius / 1280, ry)});
    EXPECT_NEAR(input->GetAxis("H1"), -1, 0.02f);
    // A finger held by a stick is not reported as a touch as well.
    EXPECT_TRUE(input->touches().empty());
    Frame({Finger(SDL_FINGERUP, 7, rx, ry)});
    EXPECT_FLOAT_EQ(input->GetAxis("H1"), 0);
    play.sticksShown = false;
    // The same spot as the first drag, but with the sticks hidden the press reaches the pointer
    // and moves no axis.
    Frame({Mouse(SDL_MOUSEBUTTONDOWN, cx, cy)});
    EXPECT_TRUE(input->GetPointerButton(0));
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0);
}

TEST_F(PlayInputTest, TouchesGoThroughTheirPhasesWithSmallIds) {
    using P = Touch::Phase;
    play.sticksShown = false;
    Frame({Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 1002, 0.25f, 0.5f)});
    ASSERT_EQ(input->touches().size(), 2u);
    // SDL's finger ids 1001 and 1002 become 0 and 1, the lowest numbers free.
    EXPECT_EQ(input->touches()[0].id, 0);
    EXPECT_EQ(input->touches()[1].id, 1);
    EXPECT_EQ(input->touches()[0].phase, P::Began);
    // x is 0.5 * 1280 = 640, and y is (1 - 0.25) * 720 = 540, counted from the bottom.
    EXPECT_EQ(input->touches()[0].position, Vec2(640, 540));
    Frame({Finger(SDL_FINGERMOTION, 1002, 0.3f, 0.5f)});
    ASSERT_EQ(input->touches().size(), 2u);
    // This finger had no event in the frame, so it goes from Began to Stationary by itself.
    EXPECT_EQ(input->touches()[0].phase, P::Stationary);
    EXPECT_EQ(input->touches()[1].phase, P::Moved);
    Frame({Finger(SDL_FINGERUP, 1001, 0.5f, 0.25f)});
    // A lifted finger stays in the list for one frame as Ended, so scripts can see it go, and is
    // removed in the next.
    ASSERT_EQ(input->touches().size(), 2u);
    EXPECT_EQ(input->touches()[0].phase, P::Ended);
    // The freed id is the next finger's; a tap between two frames begins, then ends.
    Frame({Finger(SDL_FINGERDOWN, 1003, 0.1f, 0.1f), Finger(SDL_FINGERUP, 1003, 0.1f, 0.1f)});
    // The ended touch is gone and the other finger has moved up to index 0, so the tap is at index
    // 1 although its id is 0. Id and index are not the same thing.
    ASSERT_EQ(input->touches().size(), 2u);
    EXPECT_EQ(input->touches()[1].id, 0);
    EXPECT_EQ(input->touches()[1].phase, P::Began);
    // The tap's release came in the same frame as its press and was held back; this empty frame
    // delivers it.
    Frame({});
    ASSERT_EQ(input->touches().size(), 2u);
    EXPECT_EQ(input->touches()[1].phase, P::Ended);
    Frame({});
    ASSERT_EQ(input->touches().size(), 1u);
    EXPECT_EQ(input->touches()[0].id, 1);
}

}  // namespace
#endif
