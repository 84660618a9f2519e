#pragma once
// What the user interface shows a player: the buttons one can press (with where a click
// reaches them), the texts and sliders of the screen-space canvases, and the panels on
// screen. Read from the world as the window draws it; rectangles come from the UI's own
// layout and the click point from its hit test, so a click there presses that button.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace ih {

class World;
class Input;

struct ScreenButton {
    std::string path;   // "Canvas/TermsPanel/Yes"
    std::string label;  // the first text on or under the button, empty when none
    std::vector<std::string> texts;  // every visible text on or under it ("Level 3", "LOCKED")
    Vec2 min{0}, max{0};  // its rectangle, pixels, origin bottom left
    // A point where a click reaches this button (the hit test answers it there, nothing on
    // top); `reachable` false when no such point was found (scrolled out, covered).
    Vec2 at{0};
    bool reachable = false;
    Vec2 centre() const { return (min + max) * 0.5f; }
    bool Shows(std::string_view text) const {
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }
};

struct ScreenText {
    std::string path;
    std::string text;
    Vec2 min{0}, max{0};
};

struct ScreenSlider {
    std::string path;
    Vec2 min{0}, max{0};
    float value = 0, minValue = 0, maxValue = 1;
    bool interactable = true;
};

struct ScreenView {
    Vec2 screen{1280, 720};
    std::vector<ScreenButton> buttons;    // active, interactable, in drawing order
    std::vector<std::string> texts;       // non-empty visible texts, in drawing order
    std::vector<ScreenText> textBoxes;    // the same texts with their paths and rectangles
    std::vector<ScreenSlider> sliders;
    std::vector<std::string> panels;      // paths of the panels on screen (UIPanel)

    // A button whose path ends with the given one at a name boundary ("TermsPanel/Yes"
    // finds "Canvas/TermsPanel/Yes"), else one whose label is the text; reachable ones
    // first; null when none.
    const ScreenButton* Find(std::string_view pathSuffixOrLabel) const;
    bool Shows(std::string_view text) const;  // a visible text equal to it
    // A visible text containing the needle (case-sensitive), or null.
    const ScreenText* FindText(std::string_view needle) const;
    bool HasPanel(std::string_view pathSuffix) const;
};

// True when `path` is `suffix` or ends with "/" + suffix.
bool PathEndsWith(std::string_view path, std::string_view suffix);

// Fills `out` (reusing its storage) with what the screen shows now.
void ReadScreen(World& w, const Input& in, ScreenView& out);

}  // namespace ih
