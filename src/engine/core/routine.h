#pragma once
// Stepwise routines as C++20 coroutines. A routine runs at once until its first wait:
//   co_await Wait(2.0f);          // seconds of game time
//   co_await WaitRealtime(0.9f);  // seconds of real time
//   co_await NextFrame();
//   co_await WaitUntil([&] { return done; });
//   co_await OtherRoutine();      // runs another routine to its end
// Every wait resumes no earlier than the next frame. Routines belong to a component and stop
// when its entity is deactivated or either is destroyed (disabling the component alone does
// not stop them).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ih {

class World;

namespace detail {
// Routine frames come from a per-thread free list by size class: a routine started for every
// shot allocates nothing once the game has warmed up.
void* TakeFrame(std::size_t n);
void GiveFrame(void* p, std::size_t n) noexcept;
}  // namespace detail

struct RoutineWait {
    enum class Kind : uint8_t { None, Frame, GameTime, RealTime, Until };
    Kind kind = Kind::None;
    uint64_t frame = 0;  // the frame in which the wait began
    double until = 0;
    std::function<bool()> cond;
};

struct RoutineState {
    World* world = nullptr;
    std::coroutine_handle<> leaf;  // innermost running routine of the chain
    RoutineWait wait;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            auto& p = h.promise();
            if (p.parent) {
                p.state->leaf = p.parent;
                return p.parent;
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> parent;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t n) { return detail::TakeFrame(n); }
        static void operator delete(void* p, std::size_t n) noexcept { detail::GiveFrame(p, n); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        h_.promise().parent = parent;
        h_.promise().state = parent.promise().state;
        h_.promise().state->leaf = h_;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Waits. Each records itself in the routine's state; the world's routine pass resumes it.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
void BeginWait(RoutineState& s, RoutineWait::Kind kind, double seconds);

struct Wait : WaitBase {
    explicit Wait(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) { BeginWait(*h.promise().state, RoutineWait::Kind::GameTime, seconds); }
};
struct WaitRealtime : WaitBase {
    explicit WaitRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) { BeginWait(*h.promise().state, RoutineWait::Kind::RealTime, seconds); }
};
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) { BeginWait(*h.promise().state, RoutineWait::Kind::Frame, 0); }
};
struct WaitUntil : WaitBase {
    explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    std::function<bool()> cond;
    void await_suspend(Routine::Handle h) {
        BeginWait(*h.promise().state, RoutineWait::Kind::Until, 0);
        h.promise().state->wait.cond = std::move(cond);
    }
};

}  // namespace ih
