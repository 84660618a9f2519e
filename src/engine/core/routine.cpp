#include "engine/core/routine.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

namespace detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define IH_KEEP_FRAMES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IH_KEEP_FRAMES 0
#endif
#endif
#ifndef IH_KEEP_FRAMES
#define IH_KEEP_FRAMES 1
#endif
// Under the address sanitizer every frame is its own allocation, so a use after the routine
// ended is still caught.
constexpr bool kKeepFrames = IH_KEEP_FRAMES;
constexpr std::size_t kGrain = 64, kClasses = 16;  // frames up to 960 bytes are kept

struct FreeFrames {
    void* heads[kClasses] = {};
    ~FreeFrames();
};
thread_local FreeFrames t_frames;
thread_local bool t_framesGone = false;  // trivially destroyed: still readable at exit

FreeFrames::~FreeFrames() {
    t_framesGone = true;
    for (void*& head : heads)
        while (head) {
            void* next = *static_cast<void**>(head);
            ::operator delete(head);
            head = next;
        }
}

std::size_t SizeClass(std::size_t n) { return (n + kGrain - 1) / kGrain; }

}  // namespace

void* TakeFrame(std::size_t n) {
    const std::size_t c = SizeClass(n);
    if (!kKeepFrames || c >= kClasses || t_framesGone) return ::operator new(n);
    if (void* p = t_frames.heads[c]) {
        t_frames.heads[c] = *static_cast<void**>(p);
        return p;
    }
    return ::operator new(c * kGrain);
}

void GiveFrame(void* p, std::size_t n) noexcept {
    const std::size_t c = SizeClass(n);
    if (!kKeepFrames || c >= kClasses || t_framesGone) {
        ::operator delete(p);
        return;
    }
    *static_cast<void**>(p) = t_frames.heads[c];
    t_frames.heads[c] = p;
}

}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    // Exceptions are not the game's way of failing; one escaping a routine ends that routine.
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error("routine ended by exception: {}", e.what());
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

void BeginWait(RoutineState& s, RoutineWait::Kind kind, double seconds) {
    const Time& t = s.world->time();
    s.wait.kind = kind;
    s.wait.frame = t.frameCount;
    s.wait.cond = nullptr;
    if (kind == RoutineWait::Kind::GameTime) s.wait.until = t.time + seconds;
    else if (kind == RoutineWait::Kind::RealTime) s.wait.until = t.realtime + seconds;
}

}  // namespace ih
