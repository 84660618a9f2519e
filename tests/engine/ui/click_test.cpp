/*
 * Checks that UI input reaches the right control, by three routes: ClickPath with an entity path,
 * ClickAt with a screen point, and simulated pointer or touch input processed over frames. Buttons
 * call operations on a Receiver, whose counters show what really ran, while the "ui.click" and
 * "panel.active" trace events show what was reported. Most tests compare both, so a click that is
 * refused must leave the counters and the trace alone. Screen y grows upwards, and the sizes in
 * the scenes decide which points hit.
 */
#include "ui_fixtures.h"

using namespace ih;
using namespace uitest;

namespace {

// Screen 800 × 600. The pause panel fills the screen; Resume sits at its centre, Locked to
// the right; A and B overlap in the HUD at (100, 100), B drawn on top.
const char* kScene = R"({"entities": [
  {"id": "r", "name": "Receiver", "components": [{"type": "Receiver"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Hud", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [
      {"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [80, 80]}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": "r", "op": "Mark", "arg": 1}]}]},
      {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
         "anchoredPosition": [120, 100], "sizeDelta": [80, 80]},
         {"type": "Button", "onClick": [{"target": "r", "op": "Mark", "arg": 2}]}],
       "children": [{"name": "Label", "components": [{"type": "Text", "text": "B"}]}]}]},
    {"name": "PausePanel", "active": false, "components": [{"type": "UIPanel"}, {"type": "RectTransform",
       "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image", "color": [0, 0, 0, 0.5]}],
     "children": [
      {"name": "Resume", "components": [{"type": "RectTransform", "sizeDelta": [200, 60]},
         {"type": "Button", "onClick": [{"target": "r", "op": "Resume"}]}]},
      {"name": "Locked", "components": [{"type": "RectTransform", "anchoredPosition": [250, 0], "sizeDelta": [100, 60]},
         {"type": "Button", "interactable": false, "onClick": [{"target": "r", "op": "Resume"}]}]}]}]}]})";

// Loads kScene for each test. The pause panel starts inactive, so the HUD buttons can be hit until
// a test calls ShowPause().
class Clicks : public UiWorld {
protected:
    void SetUp() override {
        // The base set-up comes first, since Load() and the lookups below work on the world it
        // prepares.
        UiWorld::SetUp();
        Load(kScene);
        recv = Get<Receiver>("Receiver");
        panel = world.Find("Canvas")->Find("PausePanel");
    }
    void ShowPause() { panel->SetActive(true); }
    Receiver* recv = nullptr;
    Entity* panel = nullptr;
};

TEST_F(Clicks, ClickPathRunsTheBoundOperationAndTraces) {
    ShowPause();
    std::string why;
    EXPECT_TRUE(ClickPath(world, "Canvas/PausePanel/Resume", &why)) << why;
    EXPECT_EQ(recv->resumes, 1);
    // The whole list is compared, so a second click event or a different path would fail.
    EXPECT_EQ(Events("ui.click"), (std::vector<ojson>{{{"path", "Canvas/PausePanel/Resume"}}}));
}

TEST_F(Clicks, ClickPathRefusesWithAReason) {
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"Canvas/PausePanel/Resume",
         "no active entity \"Canvas/PausePanel/Resume\""},  // panel hidden
        {"Canvas/Nowhere", "no active entity \"Canvas/Nowhere\""},
        {"Canvas/Hud", "\"Canvas/Hud\" has no button"},
    };
    // These run while the panel is still hidden, so Resume is refused for its inactive parent
    // although the button itself is fine.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ClickPath(world, c.path, &why));
        EXPECT_EQ(why, c.reason);
    }
    // With the panel shown the entities are found, and the reason now comes from the state of the
    // button itself.
    ShowPause();
    std::string why;
    EXPECT_FALSE(ClickPath(world, "Canvas/PausePanel/Locked", &why));
    EXPECT_EQ(why, "the button of \"Canvas/PausePanel/Locked\" is not interactable");
    // Disables the component, not the entity. The path still resolves, so the reason is "disabled"
    // and not "no active entity".
    world.Find("Canvas/PausePanel/Resume")->GetComponent<Button>()->SetEnabled(false);
    EXPECT_FALSE(ClickPath(world, "Canvas/PausePanel/Resume", &why));
    EXPECT_EQ(why, "the button of \"Canvas/PausePanel/Resume\" is disabled");
    // Covers all the refusals above: none ran the operation or left a click in the trace.
    EXPECT_EQ(recv->resumes, 0);
    EXPECT_TRUE(Events("ui.click").empty());
}

TEST_F(Clicks, NonInteractableButtonDoesNothing) {
    ShowPause();
    auto* locked = Get<Button>("Canvas/PausePanel/Locked");
    EXPECT_FALSE(locked->Click());
    // Locked is 100 wide and sits 250 right of the screen centre at 400, so it spans x 600..700.
    EXPECT_FALSE(ui->ClickAt({650, 300}));  // its centre
    // Press and release on the same spot would be a full click on a usable button.
    Pointer({650, 300}, true);
    Pointer({650, 300}, false);
    EXPECT_EQ(recv->resumes, 0);
    EXPECT_TRUE(Events("ui.click").empty());
    // The script's click step calls the operation by name: same rule.
    EXPECT_TRUE(world.CallOperation(locked, "Click"));
    EXPECT_EQ(recv->resumes, 0);

    // The same point now works, which proves the earlier refusals came from the flag and not from
    // a missed position.
    locked->SetInteractable(true);
    EXPECT_TRUE(ui->ClickAt({650, 300}));
    EXPECT_EQ(recv->resumes, 1);
}

TEST_F(Clicks, ScreenPointGoesToTheTopMostButtonOnly) {
    EXPECT_TRUE(ui->ClickAt({110, 100}));  // A (60..140) and B (80..160) overlap; B is later
    EXPECT_EQ(recv->marks, (std::vector<int32_t>{2}));
    EXPECT_TRUE(ui->ClickAt({70, 100}));  // only A
    EXPECT_EQ(recv->marks, (std::vector<int32_t>{2, 1}));
    EXPECT_FALSE(ui->ClickAt({400, 500}));  // nothing there
    // Traced in click order, with no entry for the point that hit nothing.
    EXPECT_EQ(Events("ui.click"),
              (std::vector<ojson>{{{"path", "Canvas/Hud/B"}}, {{"path", "Canvas/Hud/A"}}}));

    world.Find("Canvas/Hud/B")->SetActive(false);
    // The same point as the first click, which went to B; with B hidden it falls through to A.
    EXPECT_TRUE(ui->ClickAt({110, 100}));
    EXPECT_EQ(recv->marks.back(), 1) << "an inactive button is not hit";

    // The full-screen pause panel's image is on top of the HUD and takes the point.
    ShowPause();
    // This point hit A earlier. The panel's image now takes it and has no button, so the click
    // ends there and does not pass to the HUD.
    EXPECT_FALSE(ui->ClickAt({70, 100}));
    // Still the three earlier marks: 2, 1, 1.
    EXPECT_EQ(recv->marks.size(), 3u);
}

TEST_F(Clicks, PointerPressAndReleaseInsideOneButtonClicksIt) {
    Pointer({150, 90}, true);  // on B's label: the label lets it through to B
    EXPECT_TRUE(recv->marks.empty()) << "a click needs the release";
    // B spans x 80..160, so this release is on its right edge, which counts as inside. The pointer
    // may move between press and release as long as it stays on the button.
    Pointer({160, 95}, false);
    EXPECT_EQ(recv->marks, (std::vector<int32_t>{2}));

    // A ends at x 140, so the press is on B alone, and the release at 70 is on A alone. Neither is
    // clicked and the count stays at one.
    Pointer({150, 100}, true);  // press B, release over A only
    Pointer({70, 100}, false);
    EXPECT_EQ(recv->marks.size(), 1u);

    // A touch works the same way.
    input->SetTouches({Touch{3, {70, 100}, Touch::Phase::Began}});
    Frame();
    input->SetTouches({Touch{3, {72, 101}, Touch::Phase::Ended}});
    Frame();
    EXPECT_EQ(recv->marks, (std::vector<int32_t>{2, 1}));
}

TEST_F(Clicks, PanelActiveIsTracedOnEveryChangeOfItsActiveInHierarchy) {
    Entity* canvas = world.Find("Canvas");
    // Events are expected from six steps: this one, the hide below, the canvas coming back on with
    // the panel active, the later canvas off and on, and the destroy. The other steps leave the
    // panel's visibility in the hierarchy as it was.
    panel->SetActive(true);
    panel->SetActive(true);  // no change
    panel->SetActive(false);
    canvas->SetActive(false);                           // the panel was already hidden
    panel->SetActive(true);                             // still hidden: its canvas is off
    canvas->SetActive(true);                            // shown now
    panel->GetComponent<UIPanel>()->SetEnabled(false);  // the marker, not the panel
    panel->GetComponent<UIPanel>()->SetEnabled(true);
    canvas->SetActive(false);
    canvas->SetActive(true);
    // The panel is visible at this point, so destroying it must report it as hidden.
    world.Destroy(panel);
    Frame();
    const char* p = "Canvas/PausePanel";
    EXPECT_EQ(Events("panel.active"), (std::vector<ojson>{{{"path", p}, {"active", true}},
                                                          {{"path", p}, {"active", false}},
                                                          {{"path", p}, {"active", true}},
                                                          {{"path", p}, {"active", false}},
                                                          {{"path", p}, {"active", true}},
                                                          {{"path", p}, {"active", false}}}));
}

TEST_F(UiWorld, PanelShownAtCreationIsTraced) {
    Load(R"({"entities": [{"name": "Menu", "components": [{"type": "UIPanel"}]},
                          {"name": "Hidden", "active": false, "components": [{"type": "UIPanel"}]}]})");
    // The panel that starts hidden gives no event at all, not one with "active" false.
    EXPECT_EQ(Events("panel.active"), (std::vector<ojson>{{{"path", "Menu"}, {"active", true}}}));
}

TEST_F(UiWorld, PointerDragsSlidersAndScrollViews) {
    Load(
        R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [
        {"name": "Slider", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [200, 20]},
           {"type": "Slider", "minValue": 0, "maxValue": 100}]},
        {"name": "Scroll", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
           {"type": "ScrollRect", "content": "content", "vertical": false}],
         "children": [{"name": "Content", "components": [{"type": "RectTransform", "id": "content",
             "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [1000, 100]}],
           "children": [{"name": "Thumb", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
             "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [80, 80]},
             {"type": "Image"}, {"type": "Button"}]}]},
          {"name": "Offscreen", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "pivot": [0, 0], "anchoredPosition": [-150, 10], "sizeDelta": [80, 80]}, {"type": "Button"}]}]}]}]})");
    // Slider spans x 300..500 at y 490..510.
    auto* slider = Get<Slider>("Canvas/Slider");
    // The value follows the pointer's place on the bar: (350 - 300) / 200 of the range 0..100 is
    // 25.
    Pointer({350, 500}, true);
    EXPECT_FLOAT_EQ(slider->value(), 25);
    // Once pressed, the slider keeps the pointer: y 520 is above the bar, yet x 450 still sets 75.
    Pointer({450, 520}, true);  // off the bar, still held
    EXPECT_FLOAT_EQ(slider->value(), 75);
    // Far past the right end, the value stops at the maximum.
    Pointer({900, 500}, true);
    EXPECT_FLOAT_EQ(slider->value(), 100);
    Pointer({900, 500}, false);
    Pointer({600, 100}, false);  // moving without a press does nothing
    EXPECT_FLOAT_EQ(slider->value(), 100);

    // View x 200..600 at y 250..350; the thumb is at 210..290. Pressing it and dragging left
    // scrolls instead of clicking; the content stops at its right edge.
    auto* scroll = Get<ScrollRect>("Canvas/Scroll");
    auto* content = Get<RectTransform>("Canvas/Scroll/Content");
    // Pressed on the thumb, so without a drag the release would click it.
    Pointer({250, 300}, true);
    Pointer({245, 300}, true);  // below the drag threshold
    EXPECT_EQ(content->Rect().x, 200);
    // The content moves by the whole distance from the press, 250 - 150 = 100, not just the part
    // beyond the threshold: 200 becomes 100. The 30 pixels of vertical movement are ignored.
    Pointer({150, 330}, true);
    EXPECT_EQ(content->Rect().x, 100);
    EXPECT_EQ(content->Rect().y, 250) << "vertical scrolling is off";
    // Asks for 1150 pixels to the left, but content 1000 wide in a view 400 wide can move only
    // 600. It stops at 200 - 600 = -400, which is normalized position 1.
    Pointer({-900, 300}, true);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 1);
    EXPECT_EQ(content->Rect().x, 200 - 600);
    Pointer({-900, 300}, false);
    EXPECT_TRUE(Events("ui.click").empty()) << "a drag is not a click";

    // A button scrolled outside the view is clipped away.
    Pointer({250, 300}, true);
    Pointer({250, 300}, false);
    EXPECT_TRUE(Events("ui.click").empty());
    // Back at the start, the thumb is at 210..290 again, ready for the last check.
    scroll->SetHorizontalNormalizedPosition(0);
    // Offscreen is a child of the view, not of the content, so it stays at x 50..130. The point is
    // inside that button but left of the view's edge at 200, so clipping alone refuses it.
    EXPECT_FALSE(ui->ClickAt({120, 300})) << "outside the viewport";
    EXPECT_TRUE(ui->ClickAt({250, 300}));
}

}  // namespace
