#include "app/window/command.h"

#include <SDL.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/host.h"
#include "app/input_recorder.h"
#include "app/window/input.h"
#include "app/window/png.h"
#include "app/window/view.h"
#include "app/window/window.h"
#include "app/script.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_output.h"
#include "engine/core/log.h"
#include "engine/render/gl_textures.h"
#include "engine/render/texture.h"

namespace ih {

namespace {

int Fail(const std::vector<std::string>& errors) { return FailWith(errors); }

using Clock = std::chrono::steady_clock;

constexpr double kMaxFrame = 0.1;      // a longer wall-clock frame (a stall, a drag) counts as this
constexpr double kFrameCap = 1.0 / 60;  // frames are spaced at least this much
constexpr long kRecordEvery = 300;      // frames between two writes of a record

}  // namespace

bool ParseWindowSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    const std::string a = s.substr(0, x), b = s.substr(x + 1);
    if (a.find_first_not_of("0123456789") != std::string::npos || b.find_first_not_of("0123456789") != std::string::npos ||
        a.size() > 5 || b.size() > 5)
        return false;
    w = std::stoi(a);
    h = std::stoi(b);
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

int PlayCommand(const PlayArgs& a) {
    InstallLog(a.logLevel);
    int width = 0, height = 0;
    if (!ParseWindowSize(a.size, width, height)) return Fail({"--size must be WxH, each 64..16384, not \"" + a.size + "\""});
    const bool shot = !a.screenshot.empty();
    if (shot && a.frames < 1) return Fail({"--frames must be at least 1"});

    std::vector<std::string> errors;
    auto launch = Launch::Prepare(a, errors);
    if (!launch) return Fail(errors);
    Host* host = &launch->host();
    LoadTextures(host->content());  // the pixels only a window needs; a bad file is logged
    Script* script = launch->script();
    const std::string& scene = launch->scene();

    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.fullscreen = a.fullscreen;
    wo.hidden = shot;
    wo.vsync = a.vsync;
    std::string error;
    auto window = PlayWindow::Open(wo, &error);
    if (!window) return Fail({error});
    PlayView view(*window, host->content().folder());
    if (!view.Init(&error)) return Fail({error});
    view.overlay.shown = a.overlay;
    // Screenshots draw offscreen at exactly the asked size; the window stays hidden.
    GlFramebuffer target;
    if (shot && !target.Create(width, height, &error)) return Fail({error});

    // Recording steps like a headless run, so that the replay meets every input at its frame.
    std::optional<InputRecorder> recorder;
    if (!a.record.empty()) {
        if (!std::ofstream(a.record, std::ios::binary | std::ios::app)) return Fail({"cannot write the record to " + a.record});
        recorder.emplace(host->world(), host->input(), script);
    }
    const bool fixedStep = shot || recorder.has_value();
    auto finishRecord = [&]() -> bool {
        if (!recorder) return true;
        const std::string note = "recorded by ironhawk play: scene " + scene + ", seed " + std::to_string(a.seed) +
                                 "; replay with ironhawk run --scene " + scene + " --seed " + std::to_string(a.seed) +
                                 " --script FILE";
        if (!recorder->Write(a.record, note, &error)) {
            std::cerr << "error: " << error << "\n";
            return false;
        }
        return true;
    };

    PlayInput input;
    input.sticksShown = !shot;
    auto screen = [&] { return shot ? Vec2(float(width), float(height)) : window->drawableSize(); };
    input.SetScreen(screen(), window->pixelsPerPoint());
    host->input().SetScreenSize(screen());
    if (!shot)  // screenshots are as quiet as a headless run
        if (AudioSystem* audio = host->world().GetSystem<AudioSystem>())
            audio->SetOutput(std::make_unique<DeviceAudioOutput>(a.content));

    if (!host->scenes().LoadNow(scene, errors)) return Fail(errors);
    if (script) script->Attach(*host);

    World& w = host->world();
    long frames = 0;
    float lastMs = 0;
    auto last = Clock::now();
    for (;;) {
        const auto frameStart = Clock::now();
        SDL_Event e;
        bool quit = false;
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                input.SetScreen(screen(), window->pixelsPerPoint());
            if (!shot) input.Handle(e);
        }
        if (quit) break;
        if (!shot) input.Apply(host->input());
        if (input.TakeOverlayToggle()) view.overlay.shown = !view.overlay.shown;
        if (script) {
            script->Apply(*host);
            if (script->quitRequested()) break;
        }
        // The wall clock, clamped; screenshots and recordings step exactly like a headless run.
        double dt = kFrameCap;
        if (!fixedStep) {
            dt = std::clamp(std::chrono::duration<double>(frameStart - last).count(), 0.0, kMaxFrame);
            if (frames == 0) dt = kFrameCap;
        }
        last = frameStart;
        w.RunFrame(float(dt));
        ++frames;
        // Kept on disk as it grows: a session that ends in a crash is the one worth replaying.
        if (recorder && frames % kRecordEvery == 0) finishRecord();
        if (host->scenes().failed()) {
            finishRecord();
            host->trace().Flush();
            return 1;
        }
        if (host->device().quitRequested()) break;

        if (shot) target.Bind();
        const FrameStats st = view.Draw(w, shot ? nullptr : &input, lastMs);
        if (shot && frames >= a.frames) {
            std::vector<uint8_t> rgba;
            if (!GlReadPixels(width, height, rgba)) return Fail({"cannot read the frame back"});
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the frame is opaque
            if (!WritePng(a.screenshot, width, height, rgba, &error)) return Fail({error});
            log::Info("screenshot: {} after {} frames, {} draw calls", a.screenshot, frames, st.drawCalls);
            break;
        }
        lastMs = float(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        if (!shot) {
            window->Swap();
            // Also with vsync: a display that does not block (or runs faster) stays at 60 Hz.
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(kFrameCap)));
        }
    }
    const bool recorded = finishRecord();
    host->trace().Flush();
    return recorded ? 0 : 1;
}

}  // namespace ih
