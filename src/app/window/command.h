#pragma once
// `ironhawk play`: the game in a window, on the wall clock, with keyboard, mouse, touch and
// sound; or, with --screenshot, N frames at the fixed step of a headless run, the last one
// written as a PNG.
#include <cstdint>
#include <optional>
#include <string>

#include "app/launch.h"

namespace ih {

struct PlayArgs : LaunchArgs {
    bool fullscreen = false;
    std::string size = "1280x720";  // WxH
    std::string screenshot;         // FILE.png: render `frames` frames headless-style and save
    long frames = 120;
    bool vsync = true;
    bool overlay = false;  // start with the debug overlay shown
    std::string record;    // FILE: every input as a script; frames at the fixed step
};

// Parses "WxH" (each 64..16384); false for anything else.
bool ParseWindowSize(const std::string& s, int& w, int& h);

int PlayCommand(const PlayArgs& a);

}  // namespace ih
