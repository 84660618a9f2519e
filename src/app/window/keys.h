#pragma once
// Desktop keys to the input facility: SDL key codes by name ("W", "Space", "LeftShift",
// "UpArrow", "F3", "Escape" — the device back key) and the virtual joystick axes the keyboard
// drives: W/A/S/D "Horizontal"/"Vertical", arrow keys "H1"/"V1".
#include <SDL_keycode.h>

#include <string>

namespace ih {

// The input name of a key; empty for keys the game has no name for.
std::string KeyName(SDL_Keycode key);

struct KeyAxes {
    bool left = false, right = false, up = false, down = false;          // A D W S
    bool left1 = false, right1 = false, up1 = false, down1 = false;      // arrows
    // True when the key is one of the eight axis keys.
    bool Set(SDL_Keycode key, bool down);
    float horizontal() const { return float(right) - float(left); }
    float vertical() const { return float(up) - float(down); }
    float h1() const { return float(right1) - float(left1); }
    float v1() const { return float(up1) - float(down1); }
};

}  // namespace ih
