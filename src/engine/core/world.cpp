/*
 * Carries entities and components from creation through activation to destruction, and runs
 * routines and messages between them. Activation calls the create and enable hooks and queues
 * components for their start; Kill undoes this and marks objects dead, while Reap frees the memory
 * later, outside a frame. Hooks can create or kill objects at nearly every step, so loops go by
 * index or over copies, and liveness is tested again after calls. Routines live in slots that are
 * only marked when stopped and are emptied at the end of RunRoutines.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace ih {

// Bookkeeping for one started routine. The root owns the outermost coroutine frame, and every
// routine awaited inside it shares this state. Slots are held by pointer, so the address of the
// state stays valid when the list grows.
struct World::RoutineSlot {
    Routine root;
    RoutineState state;
    Component* owner = nullptr;
    uint32_t id = 0;
    uint32_t nameId = 0;
    // Set while the routine is on the call stack; its frame must not be destroyed then.
    bool running = false;
    // Set once, when the routine ends or is stopped; whoever sets it also lowers the owner's
    // routine count.
    bool stopped = false;
};

World::World(uint64_t seed) : random_(seed) {
    frameHooks_.reserve(1024);
    order_.reserve(1024);
}

// A function-local static is built on first use, so registration works from other static
// initialisers whatever their order.
static std::vector<void (*)()>& List() {
    static std::vector<void (*)()> l;
    return l;
}

void RunStatics::OnReset(void (*fn)()) {
    auto& l = List();
    for (auto f : l)
        if (f == fn) return;
    l.push_back(fn);
}

void RunStatics::ResetAll() {
    for (auto f : List()) f();
}

World::~World() {
    if (current_ == this) current_ = nullptr;
    closing_ = true;
    // Systems go last: components may still reach them while being destroyed.
    batchDepth_ = 0;
    // Only roots are killed here, since Kill takes the children along.
    for (Entity* e : order_)
        if (e->IsAlive() && !e->parent_) Kill(e);
    // Routine frames go before the entities, so destructors of their locals still find the
    // components' memory in place.
    routines_.clear();
    endingRoutines_.clear();
    spareRoutines_.clear();
    owned_.clear();
    systems_.clear();
}

void World::SetTimeScale(float s) {
    // Zero is accepted and halts game time, while waits in real time carry on.
    if (!std::isfinite(s) || s < 0) {
        log::Error("ignored time scale {}", s);
        return;
    }
    time_.timeScale = s;
    if (onTimeScale) onTimeScale(s);
}

void World::Suspend(float realSeconds, std::function<void()> onEnd) {
    realSeconds = std::isfinite(realSeconds) ? std::max(realSeconds, 0.0f) : 0.0f;
    if (suspended_) {
        // A queued suspension keeps its length, not an end time. At real time 10, a first call
        // with 0.5 ends at 10.5; a second with 0.2 is stored as 0.2.
        suspendQueue_.emplace_back(realSeconds, std::move(onEnd));
        return;
    }
    suspended_ = true;
    suspendUntil_ = time_.realtime + realSeconds;
    onSuspendEnd_ = std::move(onEnd);
}

// --- Entities ---------------------------------------------------------------------------

Entity* World::CreateEntity(std::string name, Entity* parent) {
    auto owned = std::unique_ptr<Entity>(new Entity());
    Entity* e = owned.get();
    e->world_ = this;
    e->name_ = std::move(name);
    e->seq_ = nextSeq_++;
    owned_.push_back(std::move(owned));
    order_.push_back(e);
    if (parent) {
        e->parent_ = parent;
        parent->children_.push_back(e);
    }
    if (batchDepth_ > 0) {
        // Inside a batch only the flag is set; the hooks wait for EndBatch, when the whole batch
        // exists.
        e->activeInHierarchy_ = e->activeSelf_ && (!parent || parent->activeInHierarchy_);
        batch_.push_back(e);
    } else {
        e->RecomputeActive(parent ? parent->activeInHierarchy_ : true);
    }
    return e;
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    // An unmatched call is ignored, and of nested batches only the outermost does the work.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    std::vector<Entity*> batch;
    // Taking the list first lets a hook open a batch of its own without touching the one being
    // walked.
    batch.swap(batch_);
    // Active flags were set as the files said; recompute top-down before running hooks.
    for (Entity* e : batch)
        if (e->IsAlive()) e->activeInHierarchy_ = e->activeSelf_ && (!e->parent_ || e->parent_->activeInHierarchy_);
    for (Entity* e : batch)
        if (e->IsAlive() && e->activeInHierarchy_) Activated(e);
}

void World::Attached(Component* c) {
    c->seq_ = nextSeq_++;
    const TypeInfo& t = c->Type();
    if (t.hasFrame) frameHooks_.push_back(c);
    if (t.hasPhysicsStep) physicsHooks_.push_back(c);
    if (t.hasIK) ikHooks_.push_back(c);
    Entity* e = c->entity_;
    // In a batch or under an inactive entity the create hook is put off until Activated runs.
    if (batchDepth_ > 0 || !e->activeInHierarchy_) return;
    c->created_ = true;
    c->OnCreate();
    // OnCreate may have killed, disabled or already enabled the component, so everything is tested
    // again.
    if (c->IsAlive() && c->enabled_ && e->activeInHierarchy_ && !c->enableHooked_) EnableComponent(c);
}

void World::Activated(Entity* e) {
    // A hook may add components and grow the list, hence the index. The created_ and enableHooked_
    // flags keep those already handled from getting their hooks twice.
    for (size_t i = 0; i < e->components_.size(); ++i) {
        Component* c = e->components_[i].get();
        if (!c->IsAlive()) continue;
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
        if (!e->activeInHierarchy_) return;  // a hook switched it off again
        if (c->IsAlive() && c->enabled_ && !c->enableHooked_) EnableComponent(c);
    }
}

void World::Deactivated(Entity* e) {
    for (size_t i = 0; i < e->components_.size(); ++i) {
        Component* c = e->components_[i].get();
        // Stopping belongs here and not in DisableComponent, because disabling a component alone
        // leaves its routines going. Pending timers are not cancelled here.
        if (c->routines_) StopRoutines(c);
        if (c->enableHooked_) DisableComponent(c);
    }
}

void World::EnableComponent(Component* c) {
    // Set before the hook, so a nested activation does not enable the component a second time.
    c->enableHooked_ = true;
    c->OnEnable();
    // A component is queued for its start once, however often it is switched off and on before
    // that.
    if (!c->started_ && !c->pendingStart_ && c->IsAlive()) {
        c->pendingStart_ = true;
        pendingStart_.push_back(c);
    }
    UpdateRunnable(c);
}

void World::DisableComponent(Component* c) {
    c->enableHooked_ = false;
    c->runnable_ = false;
    c->OnDisable();
}

// Caches the combined conditions in one flag, so it has to be called again whenever one of them
// changes. It stays false until the component has started.
void World::UpdateRunnable(Component* c) {
    c->runnable_ = c->started_ && c->enabled_ && c->enableHooked_ && c->IsAlive() &&
                   c->entity_->activeInHierarchy_;
}

void World::KeepAlive(Entity* e) {
    if (!e) return;
    while (e->parent_) e = e->parent_;
    // Only the root carries the mark; IsPersistent climbs to the root too, so the whole tree
    // shares it.
    e->persistent_ = true;
}

bool World::IsPersistent(const Entity* e) const {
    while (e && e->parent_) e = e->parent_;
    return e && e->persistent_;
}

// Queues the object and leaves it alive for now. A delay counts in game time, so a time scale of
// zero holds it back; zero or negative delays go straight to the queue.
void World::Destroy(Object* o, float delay) {
    if (!o || !o->IsAlive()) return;
    if (delay > 0) {
        timedDestroy_.push_back({time_.time + delay, Ref<Object>(o)});
        return;
    }
    if (auto* e = dynamic_cast<Entity*>(o)) {
        if (e->destroyQueued_) return;
        e->destroyQueued_ = true;
    } else if (!dynamic_cast<Component*>(o)) {
        log::Warning("Destroy: {} is neither an entity nor a component", o->Type().name);
        return;
    }
    destroyQueue_.push_back(Ref<Object>(o));
}

void World::DestroyImmediate(Object* o) {
    if (!o || !o->IsAlive()) return;
    if (auto* e = dynamic_cast<Entity*>(o)) Kill(e);
    else if (auto* c = dynamic_cast<Component*>(o)) Kill(c);
}

// The order matters: disable, stop routines, cancel timers, then OnDestroy, which runs only if
// OnCreate did. The object's memory stays until Reap, so pointers on the call stack remain usable.
void World::Kill(Component* c) {
    if (!c->IsAlive()) return;
    if (c->enableHooked_) DisableComponent(c);
    if (c->routines_) StopRoutines(c);
    if (c->timers_) {
        timers_.Cancel(c, nullptr);
        // Cancel does not touch the owner's count. Clearing it lets the later test notice timers
        // added by OnDestroy.
        c->timers_ = 0;
    }
    if (c->created_) c->OnDestroy();
    if (c->pendingStart_) {
        // Nulled in place rather than erased, so the other entries keep their positions; Reap
        // drops the nulls.
        std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
        c->pendingStart_ = false;
    }
    c->runnable_ = false;
    if (c->timers_) timers_.Cancel(c, nullptr);  // OnDestroy may have scheduled more
    c->Orphan();
    deadComponents_.push_back(c);
    anyDead_ = true;
}

void World::Kill(Entity* e) {
    if (!e->IsAlive()) return;
    if (e->activeInHierarchy_) {
        // Cleared first, so hooks see the entity as inactive and a running Activated loop stops.
        e->activeInHierarchy_ = false;
        Deactivated(e);
    }
    // Each child removes itself from children_ as it dies, so the loop needs a copy. Children go
    // before the entity's own components.
    std::vector<Entity*> kids = e->children_;
    for (Entity* k : kids) Kill(k);
    for (size_t i = 0; i < e->components_.size(); ++i) Kill(e->components_[i].get());
    if (e->parent_) {
        std::erase(e->parent_->children_, e);
        e->parent_ = nullptr;
        e->TransformChanged();
    }
    e->Orphan();
    deadEntities_.push_back(e);
    anyDead_ = true;
}

void World::ClearScene(const std::vector<Entity*>& keep) {
    // Roots are gathered before any is killed, because hooks may change order_. The keep list is
    // compared with roots only; a child named in it still goes with its root.
    std::vector<Entity*> roots;
    for (Entity* e : order_)
        if (e->IsAlive() && !e->parent_ && !e->persistent_ && std::find(keep.begin(), keep.end(), e) == keep.end())
            roots.push_back(e);
    for (Entity* e : roots) Kill(e);
    Reap();
}

// Frees what was destroyed, after the hook lists forget it.
void World::Reap() {
    // During a frame nothing is freed, and anyDead_ stays set so that a later call does the work.
    if (!anyDead_ || inFrame_) return;
    anyDead_ = false;
    auto dead = [](Component* c) { return !c || !c->IsAlive(); };
    std::erase_if(frameHooks_, dead);
    std::erase_if(physicsHooks_, dead);
    std::erase_if(ikHooks_, dead);
    std::erase_if(pendingStart_, [](Component* c) { return !c; });
    // A component held by a Retained<T> is handed over instead of freed (object.h).
    auto free = [](std::unique_ptr<Component>& p) {
        if (p && p->HandOverToRetainers()) (void)p.release();
    };
    for (Component* c : deadComponents_) {
        // Entities are still allocated at this point, so a dead one can be asked safely through
        // its component.
        if (!c->entity_->IsAlive()) continue;  // freed with its entity below
        auto& list = c->entity_->components_;
        std::erase_if(list, [c, &free](std::unique_ptr<Component>& p) {
            if (p.get() != c) return false;
            free(p);
            return true;
        });
    }
    deadComponents_.clear();
    for (Entity* e : deadEntities_)
        for (auto& p : e->components_) free(p);
    // These lists must drop dead entities before owned_ frees them, as the tests read the entity
    // itself.
    std::erase_if(order_, [](Entity* e) { return !e->IsAlive(); });
    std::erase_if(changed_, [](Entity* e) { return !e->IsAlive(); });
    std::erase_if(batch_, [](Entity* e) { return !e->IsAlive(); });  // undone inside an outer batch
    std::erase_if(owned_, [](std::unique_ptr<Entity>& e) {
        if (e->IsAlive()) return false;
        if (e->HandOverToRetainers()) (void)e.release();
        return true;
    });
    deadEntities_.clear();
}

void World::TakeChanged(std::vector<Entity*>& out) {
    // The caller's old vector becomes the new changed_, which reuses its capacity; its old
    // contents are discarded.
    out.swap(changed_);
    changed_.clear();
    // Cleared so that a later change can list the entity again.
    for (Entity* e : out) e->changeNoted_ = false;
}

// --- Finding ----------------------------------------------------------------------------

Entity* World::FindWithTag(Name tag) const {
    for (Entity* e : order_)
        if (e->IsAlive() && e->activeInHierarchy_ && e->tagId_ == tag.id) return e;
    return nullptr;
}

void World::FindAllWithTag(Name tag, std::vector<Entity*>& out) const {
    for (Entity* e : order_)
        if (e->IsAlive() && e->activeInHierarchy_ && e->tagId_ == tag.id) out.push_back(e);
}

// Inactive matches are passed over. "A/B/C" tries each root named "A" and looks for "B/C" below
// it. A name without a slash tries the roots first, then entities at any depth.
Entity* World::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (Entity* e : order_) {
        if (!e->IsAlive() || e->parent_ || e->name_ != root) continue;
        Entity* found = slash == std::string_view::npos ? e : e->Find(path.substr(slash + 1));
        if (found && found->activeInHierarchy_) return found;
    }
    if (slash != std::string_view::npos) return nullptr;
    for (Entity* e : order_)
        if (e->IsAlive() && e->parent_ && e->activeInHierarchy_ && e->name_ == path) return e;
    return nullptr;
}

// --- Messages ---------------------------------------------------------------------------

void World::SendMessage(Entity* e, Name message, const Arg& arg) {
    if (!e || !e->IsAlive() || !e->activeInHierarchy_) return;
    const ArgKind kind = arg.kind();
    auto& comps = e->components_;
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsAlive()) continue;
        // Disabled components receive messages too; only dead ones are skipped.
        if (const Operation* op = c->Type().FindOp(message.id, kind)) op->Call(c, arg);
        // An operation may destroy the entity, and the remaining components then get nothing.
        if (!e->IsAlive()) return;
    }
}

// Unlike SendMessage, this also reaches targets on inactive entities. False means the target is
// null or dead, or has no operation with that name and argument kind.
bool World::CallOperation(Object* target, Name op, const Arg& arg) {
    if (!target || !target->IsAlive()) return false;
    const Operation* o = target->Type().FindOp(op.id, arg.kind());
    if (!o) return false;
    o->Call(target, arg);
    return true;
}

// --- Routines ---------------------------------------------------------------------------

uint32_t World::StartRoutine(Component* owner, Routine r, uint32_t nameId) {
    if (r.done()) return 0;
    // A slot of an ended routine is reused: a routine per shot allocates nothing.
    std::unique_ptr<RoutineSlot> slot;
    if (spareRoutines_.empty()) {
        slot = std::make_unique<RoutineSlot>();
    } else {
        slot = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
    }
    slot->root = std::move(r);
    slot->state.world = this;
    slot->state.leaf = slot->root.handle();
    // Must be set before the first resume, because waits find their state through the promise.
    slot->root.handle().promise().state = &slot->state;
    slot->owner = owner;
    slot->id = nextRoutineId_++;
    slot->nameId = nameId;
    RoutineSlot* s = slot.get();
    routines_.push_back(std::move(slot));
    // Counted before the routine runs, so a stop from inside its first stretch finds a nonzero
    // count.
    ++owner->routines_;
    // Runs at once until its first wait.
    s->running = true;
    s->state.leaf.resume();
    s->running = false;
    if (s->root.done() || s->stopped) {
        // A stop during the run has already lowered the count. The slot itself stays listed until
        // RunRoutines collects it.
        if (!s->stopped) --owner->routines_;
        s->stopped = true;
    }
    return s->id;
}


void World::StopRoutine(Component* owner, uint32_t handle) {
    for (auto& s : routines_)
        if (!s->stopped && s->owner == owner && s->id == handle) {
            // Only marked, since the caller may be this very routine; destroying its frame now
            // would pull it from under the running code.
            s->stopped = true;
            --owner->routines_;
        }
}

void World::StopRoutinesNamed(Component* owner, uint32_t nameId) {
    // A nameId of 0 means unnamed and matches nothing.
    for (auto& s : routines_)
        if (!s->stopped && s->owner == owner && s->nameId == nameId && nameId != 0) {
            s->stopped = true;
            --owner->routines_;
        }
}

void World::StopRoutines(Component* owner) {
    for (auto& s : routines_)
        if (!s->stopped && s->owner == owner) {
            s->stopped = true;
            --owner->routines_;
        }
}

void World::RunRoutines() {
    const uint64_t frame = time_.frameCount;
    bool anyStopped = false;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot* s = routines_[i].get();
        if (s->stopped) {
            anyStopped = true;
            continue;
        }
        RoutineWait& w = s->state.wait;
        // A wait begun in frame 100 is passed over in frame 100 and first considered in 101. This
        // also holds back routines started during this pass.
        if (w.frame >= frame) continue;
        bool due = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::Frame: due = true; break;
            // Wait(2) begun at game time 5.0 sets until to 7.0 and resumes in the first pass at or
            // after that.
            case RoutineWait::Kind::GameTime: due = time_.time >= w.until; break;
            case RoutineWait::Kind::RealTime: due = time_.realtime >= w.until; break;
            case RoutineWait::Kind::Until: due = !w.cond || w.cond(); break;
        }
        // The condition is outside code and may have stopped this routine.
        if (!due || s->stopped) continue;
        s->running = true;
        s->state.leaf.resume();
        s = routines_[i].get();  // the vector may have grown
        s->running = false;
        if (s->root.done() && !s->stopped) {
            s->stopped = true;
            --s->owner->routines_;
        }
        anyStopped |= s->stopped;
    }
    if (!anyStopped) return;
    // Closes the gaps in place and keeps the order. Of five slots with 1 and 3 ended, 0, 2 and 4
    // move to 0, 1 and 2, and the list shrinks to three.
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineSlot>& s = routines_[i];
        if (s->stopped && !s->running) {
            endingRoutines_.push_back(std::move(s));
        } else {
            if (kept != i) routines_[kept] = std::move(s);
            ++kept;
        }
    }
    routines_.resize(kept);
    // Ended only now that the list is whole again: a routine's locals may stop or start others.
    for (auto& s : endingRoutines_) {
        *s = RoutineSlot{};
        // The assignment destroyed the frame along with any routine it was awaiting; the emptied
        // slot is now ready for StartRoutine.
        spareRoutines_.push_back(std::move(s));
    }
    endingRoutines_.clear();
}

}  // namespace ih
