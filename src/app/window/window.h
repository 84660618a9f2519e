#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context and Dear ImGui on it (its SDL2 and
// OpenGL3 backends). A hidden window serves screenshots and benchmarks: they draw offscreen.
#include <memory>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
struct ImFont;

namespace ih {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;
    bool vsync = true;
    std::string title = "Ironhawk";
};

class PlayWindow {
public:
    // Null, with the reason, when there is no display or no OpenGL 3.3.
    static std::unique_ptr<PlayWindow> Open(const WindowOptions& o, std::string* error);
    ~PlayWindow();

    SDL_Window* sdl() const { return window_; }
    Vec2 drawableSize() const;      // pixels
    float pixelsPerPoint() const;   // drawable pixels per window coordinate
    bool vsync() const { return vsync_; }
    ImFont* uiFont() const { return uiFont_; }  // large, scaled down for labels

    void BeginImGuiFrame();
    void Swap();

private:
    PlayWindow() = default;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool vsync_ = false, imgui_ = false;
    ImFont* uiFont_ = nullptr;
};

}  // namespace ih
