#pragma once
// Pointer input for the user interface, and clicks by point or path. Screen-space root
// canvases are hit-tested in drawing order: root canvases by sortOrder, then each hierarchy
// depth first, so later children are on top. The top-most element under the point that
// catches the pointer (a button, slider or scroll view, or a graphic with raycastTarget) takes
// it; a press goes to the nearest button or slider at or above it, a drag to the nearest
// scroll view. Scroll views and RectMasks clip hits under them to their rectangles.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"

namespace ih {

// The entity's first live, enabled component of type T, or null.
template <class T>
T* EnabledComponent(const Entity& e) {
    for (auto& c : e.components())
        if (auto* p = dynamic_cast<T*>(c.get()); p && p->IsAlive() && p->enabled()) return p;
    return nullptr;
}

// The enabled canvases with no canvas above them, in drawing order (sortOrder, then creation
// order; later ones on top). World-space canvases only when asked for.
std::vector<Canvas*> RootCanvases(World& w, bool withWorldSpace);

// The top-most element under a screen point that catches the pointer, or null.
Entity* HitTest(World& w, const Vec2& screenPoint);
// The button a click at the point would press: interactable, enabled and active; else null
// (also when something else on top catches the pointer).
Button* ButtonAt(World& w, const Vec2& screenPoint);
// Clicks the button of the active entity at a path ("Canvas/PausePanel/Resume"). False, with
// the reason logged as a warning and put in `why`, when there is no such entity, it has no
// button or the button does not accept the click.
bool ClickPath(World& w, std::string_view entityPath, std::string* why = nullptr);

// Add after Input: in frame-begin it reads the pointer (button 0) and every touch. A press and
// release inside the same button click it; a press on a slider sets and drags its value; a
// movement of more than dragThreshold pixels drags the scroll view under the press (and
// cancels the press's click).
class UiSystem : public System {
public:
    void OnFrameBegin() override;

    // A click at a screen point, now; true when a button accepted it.
    bool ClickAt(const Vec2& screenPoint);

    float dragThreshold = 10;  // pixels

private:
    struct Press {
        int id = 0;
        Vec2 start{0};
        Ref<Button> button;
        Ref<Slider> slider;
        Ref<ScrollRect> scroll;
        bool dragging = false;
    };
    Press* Find(int id);
    void Down(int id, const Vec2& p);
    void Move(int id, const Vec2& p);
    void Up(int id, const Vec2& p);

    std::vector<Press> presses_;
};

}  // namespace ih
