// The interface painter into Dear ImGui's draw lists, without a window: where each element's
// vertices land, in which colour, clipped where.
#if __has_include(<SDL.h>)
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/host.h"
#include "app/window/ui.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/gl_textures.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/scroll_rect.h"

namespace {

using namespace ih;

// Paints small interface trees into ImGui's background draw list and reads the result back as
// vertices, with no window or renderer behind it. SetUp opens an ImGui frame, a test builds
// entities in the shared world, Paint adds their shapes to the list, and Count finds them again by
// colour. Colour is the only link from a vertex back to its element, so elements a test tells
// apart need different colours. Vertices pile up within a frame, so a second Paint needs NextFrame
// before it to be counted on its own.
class Painter : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes();
        // The same 1280 by 720 as DisplaySize and the frame given to the painter; the 720 - y
        // conversions in the tests rest on it.
        world.AddSystem<Input>()->SetScreenSize({1280, 720});
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // A null name keeps ImGui from reading or writing its settings file, so runs don't affect
        // each other.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.f / 60;
        font = io.Fonts->AddFontDefault();
        unsigned char* px;
        int w, h;
        // Called for its side effect: it builds the font atlas, which has to exist before
        // NewFrame. The pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
        dl = ImGui::GetBackgroundDrawList();
    }
    void TearDown() override {
        ImGui::EndFrame();
        // The font and the draw list belong to the context, so both pointers are dead after this.
        ImGui::DestroyContext();
    }
    Entity* Canvas(int order = 0) {
        Entity* c = world.CreateEntity("Canvas");
        // Inside the fixture the method Canvas hides the component type, so the type needs its
        // ih:: prefix.
        c->AddComponent<ih::Canvas>()->sortOrder = order;
        c->AddComponent<RectTransform>();
        return c;
    }
    // A child at a fixed rectangle (pixels from the bottom left of its parent).
    Entity* Box(Entity* parent, float x, float y, float w, float h, Color c) {
        Entity* e = world.CreateEntity("Box", parent);
        auto* rt = e->AddComponent<RectTransform>();
        // With anchors and pivot all in the bottom left corner, anchoredPosition is the box's own
        // corner and sizeDelta its plain size, whatever the parent's size.
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        e->AddComponent<ih::Image>()->color = c;
        return e;
    }
    // The new frame starts with an empty background list, so dl is fetched again and counts start
    // from zero.
    void NextFrame() {
        ImGui::EndFrame();
        ImGui::NewFrame();
        dl = ImGui::GetBackgroundDrawList();
    }
    // The default pointer (-1, -1) lies off the screen, so no element is under it.
    int Paint(Vec2 pointer = Vec2(-1), bool down = false) {
        UiFrame f;
        f.screen = {1280, 720};
        f.pointer = pointer;
        f.pointerDown = down;
        return UiPainter(textures, font).Draw(world, dl, f);
    }
    // Vertices of one colour, and their bounding box in ImGui coordinates (y down).
    int Count(ImU32 col, ImVec2* lo = nullptr, ImVec2* hi = nullptr) const {
        int n = 0;
        // Starts inside out, so the first match sets both corners. With no match the box stays at
        // 1e9 and -1e9, so check the count before using the bounds.
        ImVec2 a(1e9f, 1e9f), b(-1e9f, -1e9f);
        for (const ImDrawVert& v : dl->VtxBuffer)
            if (v.col == col) {
                ++n;
                a = ImVec2(std::min(a.x, v.pos.x), std::min(a.y, v.pos.y));
                b = ImVec2(std::max(b.x, v.pos.x), std::max(b.y, v.pos.y));
            }
        if (lo) *lo = a;
        if (hi) *hi = b;
        return n;
    }
    // Rounds each channel to 8 bits, as in the vertices, so a computed tint still matches despite
    // a tiny float error: 0.92 becomes 235.
    static ImU32 Col(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

    World world;
    GlTextureCache textures;  // untouched: no textures here
    ImFont* font = nullptr;
    ImDrawList* dl = nullptr;
};

TEST_F(Painter, RectanglesLandWhereThePointerHitsThem) {
    Entity* c = Canvas();
    const Color red{1, 0, 0, 1};
    Box(c, 100, 100, 200, 50, red);
    Entity* hidden = Box(c, 0, 0, 10, 10, {0, 1, 0, 1});
    hidden->SetActive(false);
    EXPECT_EQ(Paint(), 1);
    ImVec2 lo, hi;
    // One plain rectangle is four vertices.
    ASSERT_EQ(Count(Col(red), &lo, &hi), 4);
    // Screen y runs up from the bottom; ImGui's down from the top.
    EXPECT_FLOAT_EQ(lo.x, 100);
    EXPECT_FLOAT_EQ(hi.x, 300);
    EXPECT_FLOAT_EQ(lo.y, 720 - 150);
    EXPECT_FLOAT_EQ(hi.y, 720 - 100);
    EXPECT_EQ(Count(Col({0, 1, 0, 1})), 0);
}

TEST_F(Painter, CanvasesDrawBySortOrderThenChildrenOnTop) {
    Entity* top = Canvas(5);
    Entity* bottom = Canvas(0);
    Box(top, 0, 0, 10, 10, {0, 0, 1, 1});
    Entity* parent = Box(bottom, 0, 0, 10, 10, {1, 0, 0, 1});
    Box(parent, 0, 0, 5, 5, {0, 1, 0, 1});
    Paint();
    // Index of the first vertex in a colour, or -1. A lower index is drawn earlier and so lies
    // underneath.
    auto first = [&](ImU32 col) {
        for (int i = 0; i < dl->VtxBuffer.Size; ++i)
            if (dl->VtxBuffer[i].col == col) return i;
        return -1;
    };
    const int r = first(Col({1, 0, 0, 1})), g = first(Col({0, 1, 0, 1})), b = first(Col({0, 0, 1, 1}));
    // Checking r alone is enough: a missing g or b would be -1 and fail the comparisons below.
    ASSERT_GE(r, 0);
    EXPECT_LT(r, g);
    EXPECT_LT(g, b);
}

TEST_F(Painter, ButtonsLightUnderThePointerDarkenPressedAndGreyWhenLocked) {
    Entity* c = Canvas();
    const Color blue{0.2f, 0.4f, 0.8f, 1};
    Entity* open = Box(c, 0, 0, 100, 50, blue);
    open->AddComponent<Button>();
    Entity* locked = Box(c, 200, 0, 100, 50, blue);
    locked->AddComponent<Button>()->interactable = false;
    // The middle of the open button, which spans x 0 to 100; the locked one starts at 200.
    Paint({50, 25});
    EXPECT_EQ(Count(Col(blue)), 0);
    // The base colour times 1.15: 0.2, 0.4, 0.8 become 0.23, 0.46, 0.92.
    EXPECT_EQ(Count(Col({0.23f, 0.46f, 0.92f, 1})), 4);   // lit
    // The base times 0.55, with alpha 0.6.
    EXPECT_EQ(Count(Col({0.11f, 0.22f, 0.44f, 0.6f})), 4);  // greyed, see-through
    NextFrame();
    Paint({50, 25}, true);
    // The base times 0.75.
    EXPECT_EQ(Count(Col({0.15f, 0.3f, 0.6f, 1})), 4);  // pressed
    NextFrame();
    Paint({500, 500});
    // Four and not eight: the open button is back to its own colour while the locked one stays
    // grey.
    EXPECT_EQ(Count(Col(blue)), 4);
}

// A bar over a soldier's head: a world-space canvas 1 m wide (100 units at scale 0.01) at a
// point straight ahead of the camera is drawn around the screen's centre.
TEST_F(Painter, AWorldSpaceCanvasIsDrawnAroundItsEntity) {
    Entity* eye = world.CreateEntity("Eye");
    eye->SetPosition({0, 1, -10});
    auto* camera = eye->AddComponent<Camera>();
    Entity* bar = world.CreateEntity("Bar");
    bar->SetPosition({0, 1, 0});
    bar->SetLocalScale(Vec3(0.01f));
    bar->AddComponent<ih::Canvas>()->worldSpace = true;
    bar->AddComponent<RectTransform>()->sizeDelta = {100, 12};
    bar->AddComponent<ih::Image>()->color = {1, 0, 0, 1};
    // Built by hand because Paint sets no camera, which a world-space canvas needs.
    UiFrame f;
    f.screen = {1280, 720};
    f.camera = camera;
    UiPainter(textures, font).Draw(world, dl, f);
    ImVec2 lo, hi;
    ASSERT_GT(Count(Col({1, 0, 0, 1}), &lo, &hi), 0);
    EXPECT_NEAR((lo.x + hi.x) / 2, 640, 1);
    EXPECT_NEAR((lo.y + hi.y) / 2, 360, 1);
    // The bar's right end, half a metre from its centre. Twice its distance from the middle of the
    // screen is the full width, so no field of view has to be written here.
    const Vec3 right = camera->WorldToScreenPoint({0.5f, 1, 0});
    EXPECT_NEAR(hi.x - lo.x, 2 * (right.x - 640), 1) << "as wide as 1 m there";
}

TEST_F(Painter, FillAmountsAndScrollViewClipping) {
    Entity* c = Canvas();
    Entity* bar = Box(c, 0, 0, 200, 20, {1, 1, 0, 1});
    bar->GetComponent<ih::Image>()->SetFillAmount(0.25f);
    Entity* view = Box(c, 400, 400, 100, 100, {0, 0, 0, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    // Spans y 100 to 500 on the screen: its top meets the viewport's top and the lower 300 pixels
    // hang out below.
    Entity* content = Box(view, 0, -300, 100, 400, {0, 1, 1, 1});
    scroll->content = content->GetComponent<RectTransform>();
    Paint();
    ImVec2 lo, hi;
    ASSERT_EQ(Count(Col({1, 1, 0, 1}), &lo, &hi), 4);
    EXPECT_FLOAT_EQ(hi.x - lo.x, 50);
    // The content is drawn whole, under a clip rectangle that is the viewport.
    bool clipped = false;
    // ClipRect holds left, top, right, bottom with y down, so the viewport's 400 to 500 becomes
    // 400, 220, 500, 320.
    for (const ImDrawCmd& cmd : dl->CmdBuffer)
        clipped |= cmd.ClipRect.x == 400 && cmd.ClipRect.z == 500 && cmd.ClipRect.y == 720 - 500 &&
                   cmd.ClipRect.w == 720 - 400;
    EXPECT_TRUE(clipped);
    EXPECT_EQ(Count(Col({0, 1, 1, 1})), 4);
}

TEST_F(Painter, TextIsLaidOutInItsRectangleByAlignment) {
    Entity* c = Canvas();
    Entity* e = world.CreateEntity("Label", c);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->sizeDelta = {400, 100};
    rt->anchoredPosition = {100, 100};
    auto* t = e->AddComponent<Text>();
    t->text = "Hi";
    t->fontSize = 26;
    t->color = {1, 1, 1, 1};
    struct Case {
        TextAlignment a;
        bool left, right, top, bottom;
    };
    for (const Case& k : {Case{TextAlignment::UpperLeft, true, false, true, false},
                          Case{TextAlignment::LowerRight, false, true, false, true},
                          Case{TextAlignment::MiddleCenter, false, false, false, false}}) {
        t->alignment = k.a;
        // The cases share one colour, so the last case's glyphs must be gone before counting.
        NextFrame();
        Paint();
        ImVec2 lo, hi;
        ASSERT_GT(Count(Col({1, 1, 1, 1}), &lo, &hi), 0);
        EXPECT_GE(lo.x, 100 - 1);
        EXPECT_LE(hi.x, 500 + 1);
        EXPECT_GE(lo.y, 720 - 200 - 1);
        EXPECT_LE(hi.y, 720 - 100 + 1);
        // An edge counts as touched when the glyphs come within 10 pixels of it; centred text must
        // touch none.
        EXPECT_EQ(lo.x < 110, k.left) << int(k.a);
        EXPECT_EQ(hi.x > 490, k.right) << int(k.a);
        EXPECT_EQ(lo.y < 720 - 190, k.top) << int(k.a);
        EXPECT_EQ(hi.y > 720 - 110, k.bottom) << int(k.a);
    }
}

}  // namespace
#endif
