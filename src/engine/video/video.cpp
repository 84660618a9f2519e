/*
 * Keeps a list of known videos with their lengths and plays one by suspending the world for that
 * long. Play sorts requests three ways: an unknown file only leaves its callback in late_, a
 * request during a suspension joins waiting_, and any other goes straight to Start. OnFrameBegin
 * runs the late callbacks, then starts at most one waiting request once the world runs again.
 */
#include "engine/video/video.h"

#include <cmath>

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"
#include "engine/video/video_clip.h"

namespace ih {

namespace {
// Accepts both kinds of slash. The result is a view into the argument and must not outlive its
// text.
std::string_view LastPart(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool VideoSystem::Add(std::string file, float length) {
    if (file.empty() || !std::isfinite(length) || length < 0) {
        log::Warning("video \"{}\" refused: length {}", file, length);
        return false;
    }
    for (const Entry& e : entries_)
        if (e.file == file) {
            log::Warning("video \"{}\" is listed twice; the first length ({} s) stands", file,
                         e.length);
            return false;
        }
    entries_.push_back({std::move(file), length});
    return true;
}

void VideoSystem::AddClips(const ContentLibrary& lib) {
    for (const VideoClip* c : lib.AssetsOfType<VideoClip>()) Add(c->file, c->length);
}

float VideoSystem::Length(std::string_view file) const {
    for (const Entry& e : entries_)
        if (e.file == file) return e.length;
    // Runs only after no full name matched. If two paths end in the same name, the one added first
    // wins.
    for (const Entry& e : entries_)
        if (LastPart(e.file) == file) return e.length;
    return -1;
}

void VideoSystem::Play(std::string file, std::function<void()> onEnd) {
    // Only a negative length means unknown; a video of length 0 still plays.
    if (Length(file) < 0) {
        log::Warning("PlayFullScreenVideo: unknown video \"{}\"", file);
        if (onEnd) late_.push_back(std::move(onEnd));
        return;
    }
    if (world().suspended()) {
        waiting_.push_back({std::move(file), std::move(onEnd)});
        return;
    }
    Start({std::move(file), std::move(onEnd)});
}

void VideoSystem::Start(Request r) {
    TraceEvent(world(), "video", {{"file", r.file}});
    const float length = Length(r.file);
    playing_ = std::move(r.file);
    world().Suspend(length, [this, onEnd = std::move(r.onEnd)] {
        // Cleared before onEnd, because onEnd may start another video, whose name would otherwise
        // be wiped here.
        playing_.clear();
        if (onEnd) onEnd();
    });
}

void VideoSystem::OnFrameBegin() {
    if (!late_.empty()) {
        std::vector<std::function<void()>> due;
        // Swapped out first: a callback that asks for another unknown video adds to late_ during
        // the loop, and that entry waits for the next frame.
        due.swap(late_);
        for (auto& f : due) f();
    }
    if (!waiting_.empty() && !world().suspended()) {
        Request r = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        Start(std::move(r));
    }
}

VideoSystem& InstallVideo(World& w, const ContentLibrary* lib) {
    auto* s = w.GetSystem<VideoSystem>();
    if (!s) s = w.AddSystem<VideoSystem>();
    if (lib) s->AddClips(*lib);
    return *s;
}

void PlayFullScreenVideo(World& w, std::string file, std::function<void()> onEnd) {
    if (auto* s = w.GetSystem<VideoSystem>()) {
        s->Play(std::move(file), std::move(onEnd));
        return;
    }
    log::Error("PlayFullScreenVideo(\"{}\"): no video system in this world (InstallVideo)", file);
    if (onEnd) onEnd();
}

}  // namespace ih
