/*
 * Checks how RectTransform turns anchors, pivot, position and size into a rectangle, with y
 * growing upwards from the bottom of the screen. The tests build a small world, read Rect(),
 * PivotPoint() or LocalPositionIn(), and compare exact numbers. The UiWorld fixture sets an 800 by
 * 600 screen, which a root canvas takes as its own rectangle.
 */
#include "ui_fixtures.h"

using namespace ih;
using namespace uitest;

namespace {

struct AnchorCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    UiRect expected;
};

class Anchors : public UiWorld, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchors, PlaceTheRectInTheScreen) {
    const AnchorCase& c = GetParam();
    Entity* canvas = world.CreateEntity("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    auto* rt = world.CreateEntity("Item", canvas)->AddComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.position;
    rt->sizeDelta = c.sizeDelta;
    // The size is the anchor span times the parent's size, plus sizeDelta. For BottomBar that is
    // 800 - 100 = 700 by 0 + 30 = 30, with the pivot at (400, 5), so the lower left corner is (400
    // - 0.5 * 700, 5) = (50, 5).
    EXPECT_EQ(rt->Rect(), c.expected);
    EXPECT_EQ(rt->PivotPoint(), c.expected.min() + c.pivot * c.expected.size());
}

// Screen 800 × 600.
INSTANTIATE_TEST_SUITE_P(
    Table, Anchors,
    ::testing::Values(
        AnchorCase{"CentredFixed",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {100, 50},
                   {350, 275, 100, 50}},
        AnchorCase{"StretchFull", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 800, 600}},
        AnchorCase{
            "StretchInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 780, 560}},
        AnchorCase{
            "TopRightCorner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {690, 550, 100, 40}},
        AnchorCase{"BottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-100, 30}, {50, 5, 700, 30}},
        AnchorCase{"PivotCornerOffset",
                   {0.25f, 0.5f},
                   {0.25f, 0.5f},
                   {0, 0},
                   {10, -20},
                   {60, 60},
                   {210, 280, 60, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiWorld, ChildrenFollowTheirParentAndTheScreen) {
    // The canvas is given a position and size that would be plainly visible in the results if a
    // root canvas did not ignore them.
    Load(
        R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
        "anchoredPosition": [999, 999], "sizeDelta": [1, 1]}],
      "children": [{"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}],
        "children": [{"name": "Dot", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
          "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [5, 5], "sizeDelta": [10, 10]}]},
          {"name": "Label", "components": [{"type": "Text", "text": "hi"}]}]}]}]})");
    auto* canvas = Get<RectTransform>("Canvas");
    auto* panel = Get<RectTransform>("Canvas/Panel");
    auto* dot = Get<RectTransform>("Canvas/Panel/Dot");
    EXPECT_EQ(canvas->Rect(), (UiRect{0, 0, 800, 600})) << "a root canvas fills the screen";
    // Panel keeps the default centre anchors, so its 100 by 50 box starts at (350, 275), and Dot
    // sits 5 in from that corner on both axes.
    EXPECT_EQ(dot->Rect(), (UiRect{355, 280, 10, 10}));
    // A graphic without a RectTransform takes its parent's rectangle.
    EXPECT_EQ(RectOf(*world.Find("Canvas/Panel/Label")), panel->Rect());

    panel->anchoredPosition = {-100, 0};
    EXPECT_EQ(dot->Rect(), (UiRect{255, 280, 10, 10})) << "no stale layout after the parent moved";
    // The centre moves from 400 to 500, which cancels the panel's shift of -100, so Dot is back at
    // x = 355.
    input->SetScreenSize({1000, 600});
    EXPECT_EQ(dot->Rect(), (UiRect{355, 280, 10, 10}));
}

TEST_F(UiWorld, WithoutInputTheScreenIs1280By720) {
    // Unlike the fixture's world, this one has no Input system to supply a screen size.
    World bare;
    Entity* e = bare.CreateEntity("Root");
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    EXPECT_EQ(rt->Rect(), (UiRect{0, 0, 1280, 720}));
}

TEST_F(UiWorld, WorldSpaceCanvasUsesItsOwnUnits) {
    Load(R"({"entities": [{"name": "Sign", "components": [{"type": "Canvas", "worldSpace": true},
        {"type": "RectTransform", "sizeDelta": [4, 2]}],
      "children": [{"name": "Half", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}]}]}]})");
    // The 4 by 2 canvas is centred on the origin and the screen size plays no part. Half covers
    // anchors 0 to 0.5 across, which is 2 units.
    EXPECT_EQ(Get<RectTransform>("Sign")->Rect(), (UiRect{-2, -1, 4, 2}));
    EXPECT_EQ(Get<RectTransform>("Sign/Half")->Rect(), (UiRect{-2, -1, 2, 2}));
}

TEST_F(UiWorld, LocalPositionInAnotherRectBringsATargetToItsOrigin) {
    // A scroll view's snap: content.anchoredPosition = content in view − target in view.
    Load(
        R"({"entities": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [{"name": "View", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]}],
        "children": [{"name": "Content", "components": [{"type": "RectTransform", "pivot": [0, 0.5],
            "anchoredPosition": [-200, 0], "sizeDelta": [1000, 100]}],
          "children": [
            {"name": "Item0", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
              "anchoredPosition": [100, 0], "sizeDelta": [180, 100]}]},
            {"name": "Item3", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
              "anchoredPosition": [700, 10], "sizeDelta": [180, 100]}]}]}]}]}]})");
    auto* view = Get<RectTransform>("Canvas/View");
    auto* content = Get<RectTransform>("Canvas/View/Content");
    auto* item = Get<RectTransform>("Canvas/View/Content/Item3");
    EXPECT_EQ(content->LocalPositionIn(*view), Vec2(-200, 0));
    // Content's left edge is at x = 200, so Item3's pivot is at (200 + 700, 300 + 10) = (900,
    // 310). Seen from View's pivot at (400, 300) that is (500, 10).
    EXPECT_EQ(item->LocalPositionIn(*view), Vec2(500, 10));
    EXPECT_EQ(view->LocalPositionIn(*item), Vec2(-500, -10));

    content->ForceLayoutUpdate();
    // This gives (-200, 0) - (500, 10) = (-700, -10). It can be assigned directly because Content
    // is anchored at View's centre, which is also View's pivot, so both positions count from the
    // same point.
    content->anchoredPosition = content->LocalPositionIn(*view) - item->LocalPositionIn(*view);
    EXPECT_EQ(item->LocalPositionIn(*view), Vec2(0, 0));
    EXPECT_EQ(item->PivotPoint(), view->PivotPoint());
}

}  // namespace
