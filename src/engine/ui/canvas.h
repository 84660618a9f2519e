#pragma once
// Canvases (the roots that user-interface elements are drawn under), masks that clip what is
// under them, and panels whose showing and hiding the trace records.
#include "engine/core/component.h"

namespace ih {

// A root canvas draws its hierarchy in order (later children on top); root canvases draw by
// sortOrder, then creation order. A screen-space root canvas fills the screen; a world-space
// one is placed in 3D by its entity and takes no pointer input here.
class Canvas : public Component {
    IH_OBJECT(Canvas, Component)
public:
    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("worldSpace", &Canvas::worldSpace).Field("sortOrder", &Canvas::sortOrder);
    }
    bool worldSpace = false;
    int32_t sortOrder = 0;
    // Layout is never stale (rectangles follow their fields on every read); kept for game code
    // that asks for a layout pass before measuring.
    static void ForceUpdateCanvases() {}
};

// Pointer hits under this entity count only inside its rectangle.
class RectMask : public Component {
    IH_OBJECT(RectMask, Component)
public:
    static void Describe(TypeBuilder<RectMask>&) {}
};

// A full-screen panel: every change of its entity's active-in-hierarchy is traced as
// panel.active (shown when it becomes active, including at creation; hidden when it becomes
// inactive or is destroyed while shown). A disabled UIPanel reports nothing.
class UIPanel : public Component {
    IH_OBJECT(UIPanel, Component)
public:
    static void Describe(TypeBuilder<UIPanel>&) {}
    void OnEnable() override { Report(); }
    void OnDisable() override { Report(); }
    bool shown() const { return shown_; }

private:
    void Report();
    bool shown_ = false;  // as last traced
};

}  // namespace ih
