#pragma once
// Draws the user interface with Dear ImGui's draw lists: every active root canvas by sortOrder,
// each hierarchy depth first (later children on top), in the same rectangles the pointer is
// hit-tested in. Panels and images with their colour, texture and fill amount, raw images,
// text labels, sliders and buttons (lit under the pointer, darker when pressed, greyed when not
// interactable), clipped by scroll views and masks; world-space canvases and 3D text labels
// through the main camera.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

struct ImDrawList;
struct ImFont;

namespace ih {

class Camera;
class Entity;
class GlTextureCache;
class World;

struct UiFrame {
    Vec2 screen{1280, 720};     // pixels, origin bottom left
    float pixelsPerPoint = 1;   // ImGui works in window coordinates
    Vec2 pointer{0};
    bool pointerDown = false;
    const Camera* camera = nullptr;  // for world-space canvases and 3D text; may be null
};

class UiPainter {
public:
    UiPainter(GlTextureCache& textures, ImFont* font) : textures_(textures), font_(font) {}
    // Draws into `dl`; returns how many elements were drawn.
    int Draw(World& w, ImDrawList* dl, const UiFrame& f);

private:
    struct Space;
    void Walk(Entity* e, const UiRect& parent, const Space& s, const UiRect* clip, int tint);
    void DrawRect(const Space& s, const UiRect& r, unsigned color, unsigned texture, const Vec2& uv0,
                  const Vec2& uv1);
    void DrawFill(const Space& s, const UiRect& r, int method, float amount, unsigned color);
    void DrawText(const Space& s, const UiRect& r, const std::string& text, float pixels, int align,
                  unsigned color);

    GlTextureCache& textures_;
    ImFont* font_;
    ImDrawList* dl_ = nullptr;
    UiFrame frame_;
    const void* hot_ = nullptr;  // the button under the pointer
    int drawn_ = 0;
};

}  // namespace ih
