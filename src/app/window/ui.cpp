/*
 * Walks each root canvas's entity tree once per frame and turns its enabled visuals into ImGui
 * draw commands. Draw stores the list, a copy of the frame and the button under the pointer; Walk
 * then resolves each entity's rectangle from its parent's and hands it to DrawRect, DrawFill or
 * DrawText. Those helpers work in canvas units with y up and send their points through Space::Map,
 * which ends in ImGui's y-down points. Rectangle, clip and button tint travel down the recursion
 * as arguments, so siblings do not affect each other.
 */
#include "app/window/ui.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_textures.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace ih {

namespace {

constexpr float kPi = 3.14159265358979f;

// Button states, inherited by what sits on the button.
enum Tint { kNormal, kHot, kPressed, kGreyed };

// Only the colour channels are scaled and clamped: a red of 0.9 on a hot button gives 1.035 and is
// held at 1. Alpha is kept, except that greying cuts it to 60 percent.
unsigned Pack(const Color& c, int tint) {
    const float k = tint == kHot ? 1.15f : tint == kPressed ? 0.75f : tint == kGreyed ? 0.55f : 1.f;
    const float a = tint == kGreyed ? c.a * 0.6f : c.a;
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f), std::clamp(c.b * k, 0.f, 1.f), a));
}

}  // namespace

// Where canvas units go: screen pixels (origin bottom left) or, under a world-space canvas,
// the canvas entity's plane seen through the camera.
struct UiPainter::Space {
    const UiFrame* f = nullptr;
    const Entity* canvas = nullptr;  // world space when set
    Vec2 origin{0};                  // canvas units at the entity's position
    bool visible = true;

    // The result is in ImGui points from the top left, so y is flipped against the screen height
    // before the division. On a screen 720 pixels high with 2 pixels per point, (100, 700) becomes
    // (50, 10).
    ImVec2 Map(const Vec2& p) const {
        Vec2 px = p;
        if (canvas) {
            const Vec3 w = canvas->TransformPoint(Vec3(p - origin, 0));
            const Vec3 s = f->camera->WorldToScreenPoint(w);
            px = {s.x, s.y};
        }
        return ImVec2(px.x / f->pixelsPerPoint, (f->screen.y - px.y) / f->pixelsPerPoint);
    }
    // Pixels on screen per canvas unit near a point.
    float Scale(const Vec2& p) const {
        if (!canvas) return 1;
        // Maps a step of one unit and measures it; Map returns points, hence the factor back to
        // pixels. Under perspective the answer holds only near p.
        const ImVec2 a = Map(p), b = Map(p + Vec2(1, 0));
        return std::hypot(b.x - a.x, b.y - a.y) * f->pixelsPerPoint;
    }
};

int UiPainter::Draw(World& w, ImDrawList* dl, const UiFrame& f) {
    dl_ = dl;
    frame_ = f;
    drawn_ = 0;
    // Found once before drawing, so Walk only has to compare pointers to light the button.
    Button* hot = ButtonAt(w, f.pointer);
    hot_ = hot;
    // 3D text labels at their entities, over the world and under every canvas.
    if (f.camera)
        for (Text3D* t : w.FindObjectsOfType<Text3D>()) {
            if (!t->enabled() || t->text.empty()) continue;
            const Vec3 p = f.camera->WorldToScreenPoint(t->position());
            // A point at or behind the near plane has no usable place on screen.
            if (p.z <= f.camera->nearClipPlane) continue;
            // Full font size at 12 units away and half at 24. The clamp holds the factor at 1.5
            // nearer than 8 units and at 0.35 beyond about 34.
            const float px = float(std::max(t->fontSize, 1)) * std::clamp(12.f / p.z, 0.35f, 1.5f);
            Space s;
            s.f = &frame_;
            // The box is 800 by 400 pixels around the projected point, so centred text sits on the
            // entity and long lines wrap at 800 pixels.
            DrawText(s, {p.x - 400, p.y - 200, 800, 400}, t->text, px, int(TextAlignment::MiddleCenter), Pack(t->color, kNormal));
        }
    const std::vector<Canvas*> roots = RootCanvases(w, /*withWorldSpace=*/true);
    const UiRect screen{0, 0, f.screen.x, f.screen.y};
    for (Canvas* c : roots) {
        Space s;
        s.f = &frame_;
        if (c->worldSpace) {
            if (!f.camera) continue;
            const RectTransform* rt = c->entity()->GetComponent<RectTransform>();
            s.canvas = c->entity();
            // The pivot is the canvas point lying on the entity's position, so Map subtracts it
            // before applying the entity's transform.
            s.origin = rt ? rt->PivotPoint() : Vec2(0);
            // Behind the camera: not drawn.
            if (f.camera->WorldToScreenPoint(c->entity()->position()).z <= f.camera->nearClipPlane) continue;
        }
        const RectTransform* above = nullptr;
        // Stops at the nearest ancestor that has a RectTransform, passing over plain entities in
        // between.
        for (Entity* a = c->entity()->parent(); a && !above; a = a->parent()) above = a->GetComponent<RectTransform>();
        // A world-space canvas lays out in its own units around its entity, as RectTransform
        // does; the screen would shift it by half the screen.
        const UiRect parent = c->worldSpace ? UiRect{} : above ? above->Rect() : screen;
        Walk(c->entity(), parent, s, nullptr, kNormal);
    }
    return drawn_;
}

// Draws the entity's own components before its children, so children cover it. A dead or inactive
// entity takes its whole subtree with it, and one without a RectTransform hands its parent's
// rectangle on unchanged.
void UiPainter::Walk(Entity* e, const UiRect& parent, const Space& s, const UiRect* clip, int tint) {
    if (!e->IsAlive() || !e->activeInHierarchy()) return;
    const RectTransform* rt = e->GetComponent<RectTransform>();
    UiRect r = parent;
    if (rt) {
        const Canvas* c = e->GetComponent<Canvas>();
        // A screen-space canvas with no parent rectangle covers the full screen, whatever its own
        // RectTransform holds.
        r = c && !c->worldSpace && !rt->parentRect() ? UiRect{0, 0, frame_.screen.x, frame_.screen.y} : rt->RectIn(parent);
    }
    if (const Button* b = EnabledComponent<Button>(*e)) {
        // Grey replaces an inherited tint, while lighting applies only where no outer button has
        // set one.
        if (!b->IsInteractable()) tint = kGreyed;
        else if (tint == kNormal && hot_ == b) tint = frame_.pointerDown ? kPressed : kHot;
    }
    auto pack = [&](const Color& c) { return Pack(c, tint); };

    const bool hasGraphic = EnabledComponent<Graphic>(*e) != nullptr;
    for (auto& comp : e->components()) {
        if (!comp->IsAlive() || !comp->enabled()) continue;
        if (auto* img = dynamic_cast<Image*>(comp.get())) {
            Texture* tex = img->texture.get();
            const unsigned id = tex && !tex->empty() ? textures_.Get(*tex) : 0;
            // A full image is one textured rectangle and an empty one draws nothing; anything
            // between goes to DrawFill, which works with a plain colour.
            if (img->fillAmount() >= 1 || img->fillAmount() <= 0) {
                if (img->fillAmount() > 0) DrawRect(s, r, pack(img->color), id, {0, 0}, {1, 1});
            } else {
                DrawFill(s, r, int(img->fillMethod), img->fillAmount(), pack(img->color));
            }
        } else if (auto* raw = dynamic_cast<RawImage*>(comp.get())) {
            Texture* tex = raw->texture.get();
            const unsigned id = tex && !tex->empty() ? textures_.Get(*tex) : 0;
            const UiRect& uv = raw->uvRect;  // y from the bottom of the texture
            // ImGui is given v from the top, so the rectangle is flipped: the lower half, y 0 and
            // height 0.5, becomes v 0.5 to 1.
            DrawRect(s, r, pack(raw->color), id, {uv.x, 1 - (uv.y + uv.height)}, {uv.x + uv.width, 1 - uv.y});
        } else if (auto* text = dynamic_cast<Text*>(comp.get())) {
            DrawText(s, r, text->text, float(std::max(text->fontSize, 1)), int(text->alignment), pack(text->color));
        } else if (auto* slider = dynamic_cast<Slider*>(comp.get())) {
            // A slider without visuals of its own still shows its track, fill and handle.
            if (!slider->fillRect && !slider->handleRect) {
                const float t = slider->normalizedValue();
                const bool vertical = slider->direction == SliderDirection::BottomToTop ||
                                      slider->direction == SliderDirection::TopToBottom;
                const bool reversed = slider->direction == SliderDirection::RightToLeft ||
                                      slider->direction == SliderDirection::TopToBottom;
                // The fill grows from the starting edge, and reversed directions shift it to the
                // far one. At t 0.25 in a 200 wide right-to-left slider it is 50 wide and starts
                // at r.x + 150.
                UiRect fill = r;
                if (vertical) {
                    fill.height = r.height * t;
                    if (reversed) fill.y = r.y + r.height - fill.height;
                } else {
                    fill.width = r.width * t;
                    if (reversed) fill.x = r.x + r.width - fill.width;
                }
                const float k = slider->IsInteractable() ? 1.f : 0.5f;
                DrawRect(s, r, pack({0.2f * k, 0.2f * k, 0.22f * k, 0.9f}), 0, {}, {});
                DrawRect(s, fill, pack({0.3f * k, 0.6f * k, 1.f * k, 1}), 0, {}, {});
                // The handle is a square as wide as the track is thick, centred on the moving end
                // of the fill.
                const float hs = vertical ? r.width : r.height;
                const Vec2 at = vertical ? Vec2(r.center().x, reversed ? fill.y : fill.y + fill.height)
                                         : Vec2(reversed ? fill.x : fill.x + fill.width, r.center().y);
                DrawRect(s, {at.x - hs * 0.5f, at.y - hs * 0.5f, hs, hs}, pack({0.9f * k, 0.9f * k, 0.9f * k, 1}), 0, {}, {});
            }
        } else if (dynamic_cast<Button*>(comp.get()) && !hasGraphic) {
            DrawRect(s, r, pack({0.35f, 0.37f, 0.42f, 0.95f}), 0, {}, {});  // a bare button still shows
        }
    }

    // Declared out here because clip points to it while the children are walked.
    UiRect clipped;
    bool pushed = false;
    // Pushed after the entity's own graphics, so a mask cuts only its children. When both
    // components are present, the scroll view's rectangle is used.
    if (EnabledComponent<RectMask>(*e) || EnabledComponent<ScrollRect>(*e)) {
        const ScrollRect* sr = EnabledComponent<ScrollRect>(*e);
        const UiRect own = sr ? sr->ViewRect() : r;
        // Nested masks can only shrink the visible area.
        clipped = clip ? clip->Intersect(own) : own;
        clip = &clipped;
        if (!s.canvas) {  // clipping follows screen rectangles only
            const ImVec2 a = s.Map({clipped.x, clipped.y + clipped.height}), b = s.Map({clipped.x + clipped.width, clipped.y});
            dl_->PushClipRect(a, b, true);
            pushed = true;
        }
    }
    for (Entity* child : e->children()) Walk(child, r, s, clip, tint);
    if (pushed) dl_->PopClipRect();
}

void UiPainter::DrawRect(const Space& s, const UiRect& r, unsigned color, unsigned texture, const Vec2& uv0,
                         const Vec2& uv1) {
    // Empty or fully transparent rectangles are neither drawn nor counted.
    if (r.width <= 0 || r.height <= 0 || (color >> IM_COL32_A_SHIFT) == 0) return;
    const ImVec2 tl = s.Map({r.x, r.y + r.height}), br = s.Map({r.x + r.width, r.y});
    const ImTextureID tex = ImTextureID(intptr_t(texture));
    if (!s.canvas) {  // upright rectangles: exact edges, no blended fringe
        if (texture)
            dl_->AddImage(tex, tl, br, ImVec2(uv0.x, uv0.y), ImVec2(uv1.x, uv1.y), color);
        else
            dl_->AddRectFilled(tl, br, color);
    } else {
        // A projected rectangle need not stay upright, so each corner is mapped on its own.
        const ImVec2 tr = s.Map({r.x + r.width, r.y + r.height}), bl = s.Map({r.x, r.y});
        if (texture)
            dl_->AddImageQuad(tex, tl, tr, br, bl, ImVec2(uv0.x, uv0.y), ImVec2(uv1.x, uv0.y), ImVec2(uv1.x, uv1.y),
                              ImVec2(uv0.x, uv1.y), color);
        else
            dl_->AddQuadFilled(tl, tr, br, bl, color);
    }
    ++drawn_;
}

// Horizontal fills grow from the left and vertical ones from the bottom. Radial fills are a fan of
// triangles around a centre, counted as one element.
void UiPainter::DrawFill(const Space& s, const UiRect& r, int method, float amount, unsigned color) {
    if (method == int(FillMethod::Horizontal)) return DrawRect(s, {r.x, r.y, r.width * amount, r.height}, color, 0, {}, {});
    if (method == int(FillMethod::Vertical)) return DrawRect(s, {r.x, r.y, r.width, r.height * amount}, color, 0, {}, {});
    // Radial: a clockwise sweep from the top (Radial360), from the left (180) or from the
    // bottom-left corner (90), clipped to the rectangle.
    const float sweep = method == int(FillMethod::Radial90) ? kPi * 0.5f : method == int(FillMethod::Radial180) ? kPi : 2 * kPi;
    Vec2 c = r.center();
    float start = kPi * 0.5f;
    if (method == int(FillMethod::Radial90)) c = r.min(), start = kPi * 0.5f;
    if (method == int(FillMethod::Radial180)) c = {r.center().x, r.y}, start = kPi;
    // The diagonal reaches past the farthest corner from any of the three centres, so the fan
    // covers the rectangle within its sweep.
    const float radius = std::hypot(r.width, r.height);
    // About 7.5 degrees per triangle: a Radial360 at 0.5 takes 24 for its 180 degrees. Tiny
    // amounts still get two.
    const int steps = std::max(2, int(48 * amount * sweep / (2 * kPi)));
    const ImVec2 mc = s.Map(c);
    if (!s.canvas) dl_->PushClipRect(s.Map({r.x, r.y + r.height}), s.Map({r.x + r.width, r.y}), true);
    for (int i = 0; i < steps; ++i) {
        // Angles fall as i grows, which is clockwise while y points up.
        const float a0 = start - sweep * amount * float(i) / float(steps);
        const float a1 = start - sweep * amount * float(i + 1) / float(steps);
        dl_->AddTriangleFilled(mc, s.Map(c + radius * Vec2(std::cos(a0), std::sin(a0))),
                               s.Map(c + radius * Vec2(std::cos(a1), std::sin(a1))), color);
    }
    if (!s.canvas) dl_->PopClipRect();
    ++drawn_;
}

void UiPainter::DrawText(const Space& s, const UiRect& r, const std::string& text, float pixels, int align,
                         unsigned color) {
    if (text.empty() || !font_ || (color >> IM_COL32_A_SHIFT) == 0) return;
    // Laid out in canvas units; each line placed by the alignment, then mapped.
    const float scale = pixels / font_->FontSize;
    const char* p = text.c_str();
    const char* end = p + text.size();
    struct Line {
        const char *b, *e;
        float width;
    };
    std::vector<Line> lines;
    while (p < end) {
        const char* nl = std::find(p, end, '\n');
        const char* cursor = p;
        while (cursor < nl) {
            const char* wrap = r.width > 0 ? font_->CalcWordWrapPositionA(scale, cursor, nl, r.width) : nl;
            // Moves on by at least one byte, or a box narrower than a glyph would loop forever.
            if (wrap == cursor) wrap = cursor + 1;
            // Trailing spaces are dropped before measuring, since they would shift centred and
            // right-aligned lines.
            const char* lineEnd = wrap;
            while (lineEnd > cursor && lineEnd[-1] == ' ') --lineEnd;
            lines.push_back({cursor, lineEnd, font_->CalcTextSizeA(pixels, 1e9f, 0, cursor, lineEnd).x});
            cursor = wrap;
            while (cursor < nl && *cursor == ' ') ++cursor;
        }
        // A blank line keeps its height: "a\n\nb" gives three lines. A newline at the very end
        // adds none.
        if (nl == p) lines.push_back({p, p, 0});
        p = nl < end ? nl + 1 : end;
    }
    const float lineH = pixels * 1.15f;
    const float total = lineH * float(lines.size());
    // The alignment counts row by row, so 5 is column 2, row 1: right-aligned at middle height.
    const int col = align % 3, row = align / 3;  // UpperLeft … LowerRight
    // Upper edge of the text block, with y up. Two lines at 20 pixels total 46, so in a box from 0
    // to 100 the middle row starts at 73 and ends at 27.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + total) * 0.5f : r.y + total;
    // One scale, taken at the centre, serves the whole label; glyphs stay upright even on a tilted
    // canvas.
    const float pxScale = s.Scale(r.center());
    const float drawSize = pixels * pxScale / frame_.pixelsPerPoint;
    // Text under one point high is skipped and not counted.
    if (drawSize < 1) return;
    for (const Line& l : lines) {
        const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - l.width) * 0.5f : r.x + r.width - l.width;
        // Half the extra line spacing goes above the glyphs: 1.5 pixels at size 20.
        if (l.e > l.b) dl_->AddText(font_, drawSize, s.Map({x, top - (lineH - pixels) * 0.5f}), color, l.b, l.e);
        top -= lineH;
    }
    ++drawn_;
}

}  // namespace ih
