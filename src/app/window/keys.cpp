/*
 * Translates SDL key codes for the input code in two separate ways: into names that scripts can
 * ask for, and into held flags from which the keyboard's axes are computed. The two don't depend
 * on each other, so W both has a name and drives an axis.
 */
#include "app/window/keys.h"

#include <SDL_keyboard.h>

namespace ih {

std::string KeyName(SDL_Keycode k) {
    // SDL's letter codes are consecutive lower-case ASCII, so the offset from SDLK_a picks the
    // capital: SDLK_w is 22 further on and gives "W".
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, char('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, char('0' + (k - SDLK_0)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE: return "Escape";
        case SDLK_AC_BACK: return "Escape";  // a device's back key
        case SDLK_SPACE: return "Space";
        case SDLK_RETURN: case SDLK_KP_ENTER: return "Return";
        case SDLK_TAB: return "Tab";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_DELETE: return "Delete";
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_RSHIFT: return "RightShift";
        case SDLK_LCTRL: return "LeftControl";
        case SDLK_RCTRL: return "RightControl";
        case SDLK_LALT: return "LeftAlt";
        case SDLK_RALT: return "RightAlt";
        case SDLK_UP: return "UpArrow";
        case SDLK_DOWN: return "DownArrow";
        case SDLK_LEFT: return "LeftArrow";
        case SDLK_RIGHT: return "RightArrow";
        default: break;
    }
    // Anything else by SDL's own name without spaces ("Page Up" → "PageUp").
    std::string n = SDL_GetKeyName(k);
    // A key SDL can't name yields an empty string, which the window's input takes as a key to
    // ignore.
    std::erase(n, ' ');
    return n;
}

// Each key keeps its own flag, so opposite keys held together cancel to 0, and letting go of one
// leaves the other in force.
bool KeyAxes::Set(SDL_Keycode k, bool d) {
    switch (k) {
        case SDLK_a: left = d; return true;
        case SDLK_d: right = d; return true;
        case SDLK_w: up = d; return true;
        case SDLK_s: down = d; return true;
        case SDLK_LEFT: left1 = d; return true;
        case SDLK_RIGHT: right1 = d; return true;
        case SDLK_UP: up1 = d; return true;
        case SDLK_DOWN: down1 = d; return true;
        default: return false;
    }
}

}  // namespace ih
