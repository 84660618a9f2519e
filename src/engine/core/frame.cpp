// The frame. One thread runs everything, in this fixed order:
//   0. the clocks advance (game time by real time × time scale); a suspended game (full-screen
//      video or ad) only advances the real clock until the suspension ends;
//   1. systems' frame-begin work: input is sampled, finished downloads are delivered;
//      then start hooks of components enabled since the last frame;
//   2. physics steps due at the fixed step (0.02 s of game time by default): each
//      behaviour's physics-step hook, then the systems' step (the physics world steps, then
//      contact and trigger events are delivered);
//   3. start hooks of anything enabled during the steps, then the per-frame hooks of every
//      active, enabled behaviour in creation order, then systems' per-frame work
//      (navigation agents move);
//   4. delayed and repeating calls that are due, then stepwise routines that are due;
//   5. the animation pass: systems' animation work, then inverse-kinematics hooks;
//   6. end of frame: timed and deferred destruction, then systems' frame-end work (a pending
//      scene load happens there).
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

void World::RunFrame(float realDt) {
    if (!(realDt >= 0)) realDt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDt;
    time_.realtime += realDt;
    if (suspended_) {
        time_.deltaTime = 0;
        if (time_.realtime >= suspendUntil_ - 1e-9) {
            suspended_ = false;
            auto end = std::move(onSuspendEnd_);
            onSuspendEnd_ = nullptr;
            // The next queued suspension starts where this one ended.
            if (!suspendQueue_.empty()) {
                auto next = std::move(suspendQueue_.front());
                suspendQueue_.erase(suspendQueue_.begin());
                suspended_ = true;
                suspendUntil_ = time_.realtime + next.first;
                onSuspendEnd_ = std::move(next.second);
            }
            if (end) end();
        }
        EndOfFrame();
        return;
    }
    const float gameDt = realDt * time_.timeScale;
    time_.time += gameDt;
    time_.deltaTime = gameDt;

    inFrame_ = true;
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnFrameBegin();
    RunStarts();

    RunPhysicsSteps();

    RunStarts();
    RunFrameHooks();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnFrame();

    timers_.RunDue(time_.time);
    RunRoutines();

    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnAnimation();
    RunIK();
    inFrame_ = false;

    EndOfFrame();
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> starting;
    starting.swap(pendingStart_);
    for (size_t i = 0; i < starting.size(); ++i) {
        Component* c = starting[i];
        if (!c || !c->pendingStart_) continue;
        c->pendingStart_ = false;
        if (!c->IsActiveAndEnabled()) continue;  // starts when enabled again
        c->started_ = true;
        c->OnStart();
        UpdateRunnable(c);
    }
    // The list keeps its storage for the next starts.
    if (pendingStart_.empty()) {
        starting.clear();
        pendingStart_.swap(starting);
    }
}

void World::RunPhysicsSteps() {
    const float step = time_.fixedDeltaTime;
    if (step <= 0) return;
    physicsAccumulator_ += time_.deltaTime;
    const float frameDt = time_.deltaTime;
    int steps = 0;
    while (physicsAccumulator_ >= step && steps < time_.maxStepsPerFrame) {
        physicsAccumulator_ -= step;
        ++steps;
        time_.fixedTime += step;
        time_.deltaTime = step;
        for (size_t i = 0; i < physicsHooks_.size(); ++i) {
            Component* c = physicsHooks_[i];
            if (c->runnable_) c->OnPhysicsStep();
        }
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnPhysicsStep(step);
    }
    if (steps == time_.maxStepsPerFrame) physicsAccumulator_ = std::min<double>(physicsAccumulator_, step);
    time_.deltaTime = frameDt;
}

void World::RunFrameHooks() {
    // Index loop: hooks may create objects, which join at the end and run from next frame.
    const size_t n = frameHooks_.size();
    Component* const* hooks = frameHooks_.data();
    for (size_t i = 0; i < n; ++i) {
        if (hooks[i]->runnable_) hooks[i]->OnFrame();
        hooks = frameHooks_.data();
    }
}

void World::RunIK() {
    for (size_t i = 0; i < ikHooks_.size(); ++i) {
        Component* c = ikHooks_[i];
        if (c->runnable_) c->OnIK();
    }
}

void World::EndOfFrame() {
    if (!timedDestroy_.empty()) {
        for (size_t i = 0; i < timedDestroy_.size();) {
            if (timedDestroy_[i].at <= time_.time) {
                Object* o = timedDestroy_[i].target.get();
                timedDestroy_.erase(timedDestroy_.begin() + long(i));
                if (o) Destroy(o);
            } else {
                ++i;
            }
        }
    }
    // Destruction may queue more (OnDestroy hooks destroying others): loop until settled.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<Object>> queue;
        queue.swap(destroyQueue_);
        for (auto& r : queue) DestroyImmediate(r.get());
    }
    Reap();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnFrameEnd();
}

}  // namespace ih
