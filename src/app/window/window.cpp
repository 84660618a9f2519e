/*
 * Brings up SDL, an OpenGL context and ImGui in that order and takes them down in reverse. Open is
 * the only way to get a PlayWindow, and the destructor checks each stage, so it also cleans up a
 * half-built one. Each frame then runs from BeginImGuiFrame through the drawing to Swap.
 */
#include "app/window/window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/gl_api.h"

namespace ih {

namespace {
// Labels scale one large atlas font down; the overlay uses a small one at its own size.
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kUiFontPixels = 40;
constexpr float kOverlayFontPixels = 15;
}  // namespace

std::unique_ptr<PlayWindow> PlayWindow::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no display: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The context attributes must be set before the window is created to take effect.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    else flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen && !o.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made before the window, so each later failure return destroys it and releases what exists so
    // far.
    auto w = std::unique_ptr<PlayWindow>(new PlayWindow());
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                  flags);
    if (!w->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    w->gl_ = SDL_GL_CreateContext(w->window_);
    if (!w->gl_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->window_, w->gl_);
    // True only when asked for, visible and accepted by the driver; otherwise the interval is set
    // to 0 explicitly.
    w->vsync_ = o.vsync && !o.hidden && SDL_GL_SetSwapInterval(1) == 0;
    if (!w->vsync_) SDL_GL_SetSwapInterval(0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the player's folder
    io.LogFilename = nullptr;
    // Checked first because ImGui asserts on a missing font file. The small font is added first,
    // since ImGui uses the first one as its default.
    if (std::filesystem::exists(kFontFile)) {
        io.Fonts->AddFontFromFileTTF(kFontFile, kOverlayFontPixels);
        w->uiFont_ = io.Fonts->AddFontFromFileTTF(kFontFile, kUiFontPixels);
    }
    // Clearing also drops the small font, leaving the built-in one for both uses.
    if (!w->uiFont_) {
        io.Fonts->Clear();
        w->uiFont_ = io.Fonts->AddFontDefault();
    }
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(w->window_, w->gl_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    w->imgui_ = true;
    log::Info("window: {}x{} on {}, OpenGL {}", o.width, o.height, SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return w;
}

PlayWindow::~PlayWindow() {
    // The ImGui backend deletes its GL objects, so this must come before the context goes.
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

Vec2 PlayWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {float(w), float(h)};
}

float PlayWindow::pixelsPerPoint() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A 2560 pixel drawable in a 1280 wide window gives 2; a zero width gives 1 rather than a
    // division by zero.
    return w > 0 ? drawableSize().x / float(w) : 1.f;
}

// Must precede any ImGui drawing in the frame; PlayView::Draw closes it with ImGui::Render.
void PlayWindow::BeginImGuiFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void PlayWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace ih
