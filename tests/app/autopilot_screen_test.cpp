// What the autopilot reads off the interface: the buttons a player can press and where a click
// reaches each, the visible texts, sliders and panels; and a click at the point it gives
// presses that button and no other.
#include <gtest/gtest.h>

#include "app/autopilot/player_hands.h"
#include "app/autopilot/screen_reader.h"
#include "app_fixtures.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace ih;

// Screen 1280 × 720. In the HUD, B is drawn over the middle of A, Shade (an image that catches
// the pointer) over all of Hidden; Off is not interactable. The strip's mask shows x 600..800:
// Far is scrolled out of it, Edge half in.
const char* kScene = R"({"entities": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Hud", "components": [{"type": "UIPanel"}, {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
      {"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [90, 90]}, {"type": "Image"}, {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Alpha"}]},
                    {"name": "Gone", "active": false, "components": [{"type": "Text", "text": "LOCKED"}]}]},
      {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [130, 80], "sizeDelta": [100, 130]}, {"type": "Image"}, {"type": "Button"}],
       "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Beta"}]},
                    {"name": "Lock", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "LOCKED"}]}]},
      {"name": "Off", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [400, 100], "sizeDelta": [60, 60]}, {"type": "Image"}, {"type": "Button", "interactable": false}]},
      {"name": "Hidden", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [400, 300], "sizeDelta": [60, 60]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Shade", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [400, 300], "sizeDelta": [100, 100]}, {"type": "Image", "color": [0, 0, 0, 0.5]}]},
      {"name": "Faint", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "unseen", "color": [1, 1, 1, 0]}]},
      {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Objective: reach the pier"}]},
      {"name": "Throttle", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [900, 100], "sizeDelta": [40, 200]}, {"type": "Slider", "direction": "BottomToTop", "value": 0.25}]},
      {"name": "Strip", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [600, 500], "sizeDelta": [200, 100]}, {"type": "RectMask"}],
       "children": [
        {"name": "Far", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [300, 0], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Edge", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [150, 0], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}]}]})";

// Each test gets its own content folder holding the one scene above, and a host that has loaded it
// and run one frame.
class ScreenReading : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.Write("build.json", R"({"scenes": ["Ui"]})");
        tmp.Write("scenes/Ui.json", kScene);
        host = tmp.MakeHost();
        ASSERT_TRUE(host);
        std::vector<std::string> errors;
        ASSERT_TRUE(host->scenes().LoadNow("Ui", errors)) << errors[0];
        host->world().RunFrame(1 / 60.f);
    }
    // A view is a snapshot: it doesn't follow later changes to the scene, so a test that changes
    // something must read again.
    ScreenView Read() {
        ScreenView v;
        ReadScreen(host->world(), host->input(), v);
        return v;
    }
    // Declared before the host so that it is destroyed after it; the folder then outlasts the host
    // that was made from it.
    apptest::TempContent tmp;
    std::unique_ptr<Host> host;
};

// The rectangles follow from the scene's anchors. With pivot 0, A at (100, 100) and 90 wide spans
// 100 to 190; Hidden gives no pivot and is centred, so 400 less and plus 30 gives 370 to 430. A
// child of the strip adds its offset to the strip's corner: Far starts at 600 + 300 = 900.
TEST_F(ScreenReading, ButtonsArePlacedAsTheHitTestSeesThem) {
    const ScreenView v = Read();
    struct Case {
        const char* path;
        bool listed, reachable;
        float minX, minY, maxX, maxY;
        const char* label;
    };
    // B spans x 130 to 230 and y 80 to 210, so it covers A's centre at (145, 145) and leaves only
    // x 100 to 130 of A free. A click point taken blindly from the middle would press B instead.
    const Case cases[] = {
        {"Canvas/Hud/A", true, true, 100, 100, 190, 190, "Alpha"},  // reached left of B
        {"Canvas/Hud/B", true, true, 130, 80, 230, 210, "Beta"},
        {"Canvas/Hud/Off", false, false, 0, 0, 0, 0, ""},           // not interactable
        {"Canvas/Hud/Hidden", true, false, 370, 270, 430, 330, ""},  // under the shade
        {"Canvas/Hud/Strip/Far", true, false, 900, 500, 1000, 600, ""},
        {"Canvas/Hud/Strip/Edge", true, true, 750, 500, 850, 600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ScreenButton* b = v.Find(c.path);
        // Stops the test on a mismatch, so past the next line b is known to be there; a button
        // that is rightly unlisted has nothing more to compare.
        ASSERT_EQ(b != nullptr, c.listed);
        if (!b) continue;
        EXPECT_EQ(b->path, c.path);
        EXPECT_EQ(b->reachable, c.reachable);
        EXPECT_EQ(b->min, Vec2(c.minX, c.minY));
        // The rectangle is the button's full one, not cut by the mask: Edge ends at 850 although
        // the strip shows nothing beyond 800.
        EXPECT_EQ(b->max, Vec2(c.maxX, c.maxY));
        EXPECT_EQ(b->label, c.label);
        // The click point is checked only for reachable buttons, and against the interface's own
        // hit test: it must find this very component, not one drawn over it.
        if (b->reachable) {
            EXPECT_EQ(ButtonAt(host->world(), b->at), host->world().Find(c.path)->GetComponent<Button>());
        }
    }
    // B holds two texts. Its label is the first, "Beta", and Shows finds the other one as well.
    EXPECT_TRUE(v.Find("B")->Shows("LOCKED"));
    EXPECT_FALSE(v.Find("A")->Shows("LOCKED")) << "the lock under A is switched off";
    EXPECT_EQ(v.Find("Beta"), v.Find("Hud/B")) << "found by its label too";
    // "Canvas/Hud/B" does end in these letters, so a plain comparison of string endings would
    // wrongly match here.
    EXPECT_EQ(v.Find("ud/B"), nullptr) << "a path suffix ends at a name boundary";
}

TEST_F(ScreenReading, TextsSlidersAndPanelsOnScreen) {
    const ScreenView v = Read();
    // The whole list is compared, order included. "LOCKED" appears once, from B, because the one
    // under A is inactive, and the text with zero alpha is missing.
    EXPECT_EQ(v.texts, (std::vector<std::string>{"Alpha", "Beta", "LOCKED", "Objective: reach the pier"}));
    ASSERT_NE(v.FindText("reach the pier"), nullptr);
    EXPECT_EQ(v.FindText("reach the pier")->path, "Canvas/Hud/Title");
    EXPECT_EQ(v.FindText("unseen"), nullptr) << "a transparent text is not seen";
    ASSERT_EQ(v.sliders.size(), 1u);
    EXPECT_EQ(v.sliders[0].path, "Canvas/Hud/Throttle");
    EXPECT_FLOAT_EQ(v.sliders[0].value, 0.25f);
    EXPECT_EQ(v.sliders[0].min, Vec2(900, 100));
    // Only Hud carries a UIPanel component, so the canvas above it isn't listed; HasPanel then
    // finds it by the end of its path.
    EXPECT_EQ(v.panels, (std::vector<std::string>{"Canvas/Hud"}));
    EXPECT_TRUE(v.HasPanel("Hud"));

    // Switching off the parent must take its buttons, texts and panel out of the view although
    // none of the children was changed. No frame is run in between, so the reader has to go by the
    // state at the moment of reading.
    host->world().Find("Canvas/Hud")->SetActive(false);
    ScreenView again = Read();
    EXPECT_TRUE(again.buttons.empty());
    EXPECT_TRUE(again.texts.empty());
    EXPECT_TRUE(again.panels.empty());
}

// All click points come from a single read made before the first click, which works because no
// button in this scene moves or disappears when pressed.
TEST_F(ScreenReading, AClickAtTheGivenPointPressesThatButton) {
    PlayerHands hands(host->input());
    const ScreenView v = Read();
    std::vector<std::string> clicked, expected;
    for (const ScreenButton& b : v.buttons) {
        // Hidden lies under the shade and Far outside the mask, so neither has a point where a
        // click would press it.
        if (!b.reachable) continue;
        expected.push_back(b.path);
        hands.Click(b.at);
        // Each click gets three frames before the next is asked for, and in each the hands go
        // first so that the world's frame sees their input.
        for (int i = 0; i < 3; ++i) {
            hands.BeforeFrame();
            host->world().RunFrame(1 / 60.f);
        }
    }
    for (const ojson& l : host->trace().lines())
        if (l["ev"] == "ui.click") clicked.push_back(l["path"]);
    // A, B and Edge. Without this count the comparison below would also pass with two empty lists.
    EXPECT_EQ(expected.size(), 3u);
    // Equal lists mean that each click pressed its own button, once and in order, and that nothing
    // else was pressed.
    EXPECT_EQ(clicked, expected);
}

}  // namespace
