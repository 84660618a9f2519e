/*
 * Copies what the canvases show into a ScreenView, which callers then search by path ending, label
 * or text. ReadScreen hands each root canvas to a Reader, whose Visit records an entity before its
 * children, so the lists follow the hierarchy. Old list elements are overwritten in place and the
 * surplus is cut off only at the end, so the view is consistent only once ReadScreen returns.
 * Pointers from Find and FindText lead into the view's own vectors and must not be kept across the
 * next read.
 */
#include "app/autopilot/screen_reader.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace ih {

bool PathEndsWith(std::string_view path, std::string_view suffix) {
    // An empty suffix matches nothing, although ends_with alone would accept it for every path.
    if (suffix.empty() || suffix.size() > path.size()) return false;
    if (!path.ends_with(suffix)) return false;
    // The equal-size test comes first because the index would wrap below zero for a full match. In
    // "Canvas/TermsPanel/Yes" the suffix "TermsPanel/Yes" follows a '/' and matches, while
    // "Panel/Yes" follows an 's' and does not.
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

const ScreenButton* ScreenView::Find(std::string_view key) const {
    const ScreenButton* found = nullptr;
    // The first match is held and gives way only to a reachable one while it is itself
    // unreachable, so the result is the first reachable match, or else the first match.
    auto better = [&](const ScreenButton& b) { return !found || (b.reachable && !found->reachable); };
    for (const ScreenButton& b : buttons)
        if (PathEndsWith(b.path, key) && better(b)) found = &b;
    // A path match wins even when it is unreachable; labels are tried only when no path matched.
    if (found) return found;
    for (const ScreenButton& b : buttons)
        if (b.label == key && better(b)) found = &b;
    return found;
}

const ScreenText* ScreenView::FindText(std::string_view needle) const {
    for (const ScreenText& t : textBoxes)
        if (t.text.find(needle) != std::string::npos) return &t;
    return nullptr;
}

bool ScreenView::Shows(std::string_view text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool ScreenView::HasPanel(std::string_view suffix) const {
    return std::any_of(panels.begin(), panels.end(),
                       [&](const std::string& p) { return PathEndsWith(p, suffix); });
}

namespace {

bool Visible(const Text& t) { return t.enabled() && !t.text.empty() && t.color.a > 0; }

void TextsOf(const Entity& e, std::vector<std::string>& out) {
    out.clear();
    std::vector<Text*> texts;
    e.GetComponentsInChildren(texts);
    for (const Text* t : texts)
        if (Visible(*t)) out.push_back(t->text);
}

// A point of the rectangle where the UI's hit test gives this button: the centre first, then
// finer grids, so a button half under a mask or a panel is still found.
bool ClickPoint(World& w, const Button& b, UiRect r, const UiRect& screen, Vec2& at) {
    // Clipped first, so a button partly off the screen is tried at the centre of the part that
    // shows.
    r = r.Intersect(screen);
    if (r.width <= 0 || r.height <= 0) return false;
    if (ButtonAt(w, r.center()) == &b) {
        at = r.center();
        return true;
    }
    // Points are cell centres: a width of 300 from x = 0 with n = 3 gives x = 50, 150 and 250. A
    // button that is never hit costs 1 + 9 + 49 = 59 hit tests.
    for (int n : {3, 7}) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Vec2 p{r.x + r.width * (i + 0.5f) / float(n), r.y + r.height * (j + 0.5f) / float(n)};
                if (ButtonAt(w, p) == &b) {
                    at = p;
                    return true;
                }
            }
    }
    return false;
}

struct Reader {
    World& w;
    ScreenView& out;
    UiRect screen;
    size_t nButtons = 0, nTexts = 0, nSliders = 0, nPanels = 0;

    template <class T>
    static T& Slot(std::vector<T>& v, size_t& n) {
        // A reused slot still holds the last read's values, so the caller has to set every field.
        // The reference lasts only until the same vector grows, which is why Visit is done with it
        // before going down to the children.
        if (n == v.size()) v.emplace_back();
        return v[n++];
    }

    void Visit(Entity* e) {
        // An inactive entity ends the walk here, so nothing below it is listed either.
        if (!e->IsAlive() || !e->activeInHierarchy()) return;
        if (const UIPanel* p = EnabledComponent<UIPanel>(*e)) {
            (void)p;
            Slot(out.panels, nPanels) = e->Path();
        }
        if (Button* b = EnabledComponent<Button>(*e); b && b->IsInteractable()) {
            const UiRect r = RectOf(*e);
            ScreenButton& s = Slot(out.buttons, nButtons);
            s.path = e->Path();
            TextsOf(*e, s.texts);
            s.label = s.texts.empty() ? std::string() : s.texts.front();
            s.min = r.min();
            s.max = r.max();
            // The centre of the whole rectangle stays as the fallback, since ClickPoint writes the
            // point only when it succeeds.
            s.at = r.center();
            s.reachable = ClickPoint(w, *b, r, screen, s.at);
        }
        if (const Slider* sl = EnabledComponent<Slider>(*e)) {
            const UiRect r = RectOf(*e);
            ScreenSlider& s = Slot(out.sliders, nSliders);
            s.path = e->Path();
            s.min = r.min();
            s.max = r.max();
            s.value = sl->value();
            s.minValue = sl->minValue();
            s.maxValue = sl->maxValue();
            s.interactable = sl->IsInteractable();
        }
        // A button's caption is met here as well, so it appears both in the button's texts and
        // among the text boxes.
        if (const Text* t = EnabledComponent<Text>(*e); t && Visible(*t)) {
            const UiRect r = RectOf(*e);
            ScreenText& s = Slot(out.textBoxes, nTexts);
            s.path = e->Path();
            s.text = t->text;
            s.min = r.min();
            s.max = r.max();
        }
        for (Entity* c : e->children()) Visit(c);
    }
};

}  // namespace

void ReadScreen(World& w, const Input& in, ScreenView& out) {
    out.screen = in.screenSize();
    const std::vector<Canvas*> roots = RootCanvases(w, false);
    Reader r{w, out, ScreenRect(w)};
    for (Canvas* c : roots) r.Visit(c->entity());
    // Drops what a fuller screen left behind: after 12 buttons, a read that finds 5 cuts the last
    // 7.
    out.buttons.resize(r.nButtons);
    out.textBoxes.resize(r.nTexts);
    out.sliders.resize(r.nSliders);
    out.panels.resize(r.nPanels);
    out.texts.resize(r.nTexts);
    for (size_t i = 0; i < r.nTexts; ++i) out.texts[i] = out.textBoxes[i].text;
}

}  // namespace ih
