/*
 * Turns mouse and touch input into button clicks, slider changes and scroll drags. OnFrameBegin
 * feeds each pointer into Down, Move and Up, which share presses_, a list with one entry per
 * pointer id that is being held. Down runs HitTest and climbs from the entity hit to the control
 * that takes the press; Up tests the point again before it clicks. HitTest walks the canvases in
 * the order RootCanvases gives, so a later hit replaces an earlier one. ClickAt and ClickPath
 * click at once, without an entry in presses_.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace ih {

namespace {

// A graphic with raycastTarget off does not settle the answer: a button, slider or scroll view on
// the same entity still catches the pointer. Whether a control is interactable plays no part, so a
// button that refuses clicks still blocks what lies beneath it.
bool Catches(const Entity& e) {
    for (auto& c : e.components()) {
        if (!c->IsAlive() || !c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            if (g->raycastTarget) return true;
        } else if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get()) ||
                   dynamic_cast<ScrollRect*>(c.get())) {
            return true;
        }
    }
    return false;
}

// Depth first in drawing order; the last hit found is the top-most.
void Walk(Entity* e, const UiRect& parent, const Vec2& p, const UiRect* clip, Entity*& top) {
    // An inactive entity ends the walk for its whole subtree.
    if (!e->IsAlive() || !e->activeInHierarchy()) return;
    const RectTransform* rt = e->GetComponent<RectTransform>();
    UiRect r = parent;
    if (rt) {
        const Canvas* c = e->GetComponent<Canvas>();
        // A screen-space canvas with no parent rectangle takes the whole screen; other
        // RectTransforms are laid out inside the rectangle handed down. An entity without one
        // passes its parent's rectangle on unchanged.
        r = c && !c->worldSpace && !rt->parentRect() ? ScreenRect(e->world()) : rt->RectIn(parent);
    }
    // The clip tested here comes from the ancestors; the entity's own mask, set up below, limits
    // only its children.
    if ((!clip || clip->Contains(p)) && r.Contains(p) && Catches(*e)) top = e;
    UiRect clipped;
    if (EnabledComponent<RectMask>(*e) || EnabledComponent<ScrollRect>(*e)) {
        const ScrollRect* s = EnabledComponent<ScrollRect>(*e);
        // When an entity has both a mask and a scroll view, the view rectangle is the one used.
        // Nested clips intersect, so a child must lie inside all of them to be hit.
        const UiRect own = s ? s->ViewRect() : r;
        clipped = clip ? clip->Intersect(own) : own;
        clip = &clipped;
    }
    for (Entity* child : e->children()) Walk(child, r, p, clip, top);
}

// The search starts at the entity itself, then goes up through its parents.
template <class T>
T* NearestAbove(Entity* from) {
    for (Entity* e = from; e; e = e->parent())
        if (T* t = EnabledComponent<T>(*e)) return t;
    return nullptr;
}

}  // namespace

std::vector<Canvas*> RootCanvases(World& w, bool withWorldSpace) {
    std::vector<Canvas*> roots;
    for (Canvas* c : w.FindObjectsOfType<Canvas>()) {
        if (!c->enabled() || (c->worldSpace && !withWorldSpace)) continue;
        bool root = true;
        for (Entity* a = c->entity()->parent(); a && root; a = a->parent()) root = !a->GetComponent<Canvas>();
        if (root) roots.push_back(c);
    }
    // The sort must be stable: canvases with equal sortOrder keep the order they were found in,
    // and that order decides which one is on top.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

Entity* HitTest(World& w, const Vec2& p) {
    const std::vector<Canvas*> roots = RootCanvases(w, false);
    // One result is carried through all the canvases: a hit in a canvas with sortOrder 5 replaces
    // one from sortOrder 0, while a miss leaves the earlier hit standing.
    Entity* top = nullptr;
    const UiRect screen = ScreenRect(w);
    for (Canvas* c : roots) {
        // Without a RectTransform of its own the canvas still fills the screen.
        const RectTransform* above = nullptr;
        for (Entity* a = c->entity()->parent(); a && !above; a = a->parent())
            above = a->GetComponent<RectTransform>();
        Walk(c->entity(), above ? above->Rect() : screen, p, nullptr, top);
    }
    return top;
}

// Only the nearest enabled button counts. If it is not interactable the result is null, and no
// button further up is tried.
Button* ButtonAt(World& w, const Vec2& p) {
    Entity* hit = HitTest(w, p);
    if (!hit) return nullptr;
    Button* b = NearestAbove<Button>(hit);
    return b && b->IsInteractable() ? b : nullptr;
}

// There is no hit test here, so a button covered by another element can still be clicked by its
// path. The checks run in order and the reason names the first one that fails.
bool ClickPath(World& w, std::string_view path, std::string* why) {
    std::string reason;
    Entity* e = w.Find(path);
    Button* b = e ? e->GetComponent<Button>() : nullptr;
    if (!e)
        reason = "no active entity \"" + std::string(path) + "\"";
    else if (!b)
        reason = "\"" + std::string(path) + "\" has no button";
    else if (!b->enabled())
        reason = "the button of \"" + std::string(path) + "\" is disabled";
    else if (!b->interactable)
        reason = "the button of \"" + std::string(path) + "\" is not interactable";
    else if (b->Click())
        return true;
    else
        reason = "the button of \"" + std::string(path) + "\" did not accept the click";
    log::Warning("click: {}", reason);
    if (why) *why = std::move(reason);
    return false;
}

bool UiSystem::ClickAt(const Vec2& p) {
    Button* b = ButtonAt(world(), p);
    return b && b->Click();
}

// The pointer leads into presses_ and is valid only until an entry is added or removed.
UiSystem::Press* UiSystem::Find(int id) {
    for (Press& p : presses_)
        if (p.id == id) return &p;
    return nullptr;
}

void UiSystem::Down(int id, const Vec2& p) {
    if (Find(id)) Up(id, p);  // a lost release: end the old press first
    Entity* hit = HitTest(world(), p);
    if (!hit) return;
    Press press;
    press.id = id;
    press.start = p;
    // The nearer of a button and a slider takes the press.
    for (Entity* e = hit; e; e = e->parent()) {
        // The slider is looked at first, so it wins on an entity that has both. A control that is
        // not interactable still ends the climb, which keeps the press from reaching one further
        // up.
        if (Slider* s = EnabledComponent<Slider>(*e)) {
            if (s->IsInteractable()) {
                press.slider = s;
                s->SetValueFromPoint(p);
            }
            break;
        }
        if (Button* b = EnabledComponent<Button>(*e)) {
            if (b->IsInteractable()) press.button = b;
            break;
        }
    }
    // Looked up apart from the button, so a press on a button inside a scroll view holds both
    // until the movement decides between click and drag.
    press.scroll = NearestAbove<ScrollRect>(hit);
    if (press.button || press.slider || press.scroll) presses_.push_back(std::move(press));
}

void UiSystem::Move(int id, const Vec2& p) {
    Press* press = Find(id);
    if (!press) return;
    // A press that holds a slider never scrolls, even when the slider sits inside a scroll view.
    if (Slider* s = press->slider.get()) {
        if (s->IsInteractable()) s->SetValueFromPoint(p);
        return;
    }
    ScrollRect* sr = press->scroll.get();
    if (!sr || !sr->IsActiveAndEnabled()) return;
    if (!press->dragging) {
        // With a threshold of 10, a distance of 9 is ignored and 10 starts the drag. Once started,
        // coming back near the start does not end it.
        if (glm::length(p - press->start) < dragThreshold) return;
        press->dragging = true;
        press->button = nullptr;  // a drag is not a click
        sr->BeginDrag();
    }
    // The scroll view receives the whole offset since the press, not the step since the last
    // frame.
    sr->Drag(p - press->start);
}

void UiSystem::Up(int id, const Vec2& p) {
    Press* found = Find(id);
    if (!found) return;
    Press press = std::move(*found);
    // The entry is moved out and erased first, so presses_ no longer holds this id while EndDrag
    // and Click run.
    std::erase_if(presses_, [id](const Press& x) { return x.id == id; });
    if (ScrollRect* sr = press.scroll.get(); sr && press.dragging) sr->EndDrag();
    // Asking ButtonAt again also drops the click when the button was covered or became
    // non-interactable during the press.
    if (Button* b = press.button.get(); b && !press.dragging && ButtonAt(world(), p) == b)
        b->Click();
}

void UiSystem::OnFrameBegin() {
    Input* in = world().GetSystem<Input>();
    if (!in) return;
    constexpr int kMouse = INT32_MIN;  // touches use their own ids
    const Vec2 pos = in->pointerPosition();
    if (in->GetPointerDown(0))
        Down(kMouse, pos);
    else if (in->GetPointerButton(0))
        Move(kMouse, pos);
    else if (in->GetPointerUp(0))
        Up(kMouse, pos);
    for (const Touch& t : in->touches()) {
        switch (t.phase) {
            case Touch::Phase::Began:
                Down(t.id, t.position);
                break;
            case Touch::Phase::Moved:
            case Touch::Phase::Stationary:
                Move(t.id, t.position);
                break;
            case Touch::Phase::Ended:
                Up(t.id, t.position);
                break;
        }
    }
}

}  // namespace ih
