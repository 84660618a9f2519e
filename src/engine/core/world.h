#pragma once
// The world: every live entity, the clocks, the delayed calls, the routines, the systems and
// the random generator of one run. One thread drives it through RunFrame (frame.cpp).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/timers.h"

namespace ih {

class Template;

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game's static accessors (singletons, instances) work in: the run's.
    static World* Current() { return current_; }
    void MakeCurrent() { current_ = this; }

    // --- The frame -----------------------------------------------------------------------
    void RunFrame(float realDt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void SetTimeScale(float s);
    std::function<void(float)> onTimeScale;  // the runtime traces changes
    // A full-screen video or ad: the game stands still while the real clock runs. A
    // suspension asked for during another one follows it.
    void Suspend(float realSeconds, std::function<void()> onEnd = {});
    bool suspended() const { return suspended_; }
    // True while the world is being torn down (its objects are going, not switching off).
    bool closing() const { return closing_; }

    // --- Entities ----------------------------------------------------------------------
    Entity* CreateEntity(std::string name = "Entity", Entity* parent = nullptr);
    // Copies a template or a live entity: scene-set fields of the whole hierarchy, with
    // references inside it re-pointed to the copy.
    Entity* Instantiate(const Template& t, Entity* parent = nullptr);
    Entity* Instantiate(const Template& t, const Vec3& pos, const Quat& rot, Entity* parent = nullptr);
    Entity* Instantiate(const Entity& original, Entity* parent = nullptr);
    Entity* Instantiate(const Entity& original, const Vec3& pos, const Quat& rot, Entity* parent = nullptr);
    // Deferred to the end of the frame, or after `delay` seconds of game time.
    void Destroy(Object* o, float delay = 0);
    void DestroyImmediate(Object* o);
    // Survives scene loads (moves the root of its hierarchy to the persistent set).
    void KeepAlive(Entity* e);
    bool IsPersistent(const Entity* e) const;
    // Entity creation with hooks held back until EndBatch, in creation order (scene loads).
    void BeginBatch();
    void EndBatch();

    const std::vector<Entity*>& entities() const { return order_; }
    Entity* FindWithTag(Name tag) const;
    void FindAllWithTag(Name tag, std::vector<Entity*>& out) const;
    // A bare name: the first active entity of that name, roots first in creation order, then
    // the others in creation order. A path "Root/Child/…" walks down from a root.
    Entity* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Entity* e : order_)
            if (e->IsAlive() && (includeInactive || e->activeInHierarchy()))
                if (T* c = e->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Entity* e : order_)
            if (e->IsAlive() && (includeInactive || e->activeInHierarchy()))
                for (auto& c : e->components())
                    if (auto* p = dynamic_cast<T*>(c.get()); p && p->IsAlive()) out.push_back(p);
        return out;
    }

    // --- Messages ----------------------------------------------------------------------
    // Delivered to every component of the entity with an operation of that name taking
    // exactly that argument kind, in component order. No receiver is required.
    void SendMessage(Entity* e, Name message, const Arg& arg = {});
    // An operation by name on one object, with its argument; false when none matches.
    bool CallOperation(Object* target, Name op, const Arg& arg = {});

    // --- Systems -----------------------------------------------------------------------
    template <class S, class... A>
    S* AddSystem(A&&... a) {
        auto s = std::make_unique<S>(std::forward<A>(a)...);
        S* p = s.get();
        p->world_ = this;
        systems_.push_back({std::type_index(typeid(S)), std::move(s)});
        return p;
    }
    template <class S>
    S* GetSystem() const {
        for (auto& [t, s] : systems_)
            if (t == std::type_index(typeid(S))) return static_cast<S*>(s.get());
        return nullptr;
    }

    Random& random() { return random_; }
    TimerQueue& timers() { return timers_; }

    // Scene bookkeeping, kept by the scene manager.
    std::string activeSceneName;
    int activeSceneIndex = -1;
    // Destroys every root that is not persistent and not in `keep`, with its hierarchy, now (a
    // scene switch; called between frames or at the end of one, never from inside a hook).
    void ClearScene(const std::vector<Entity*>& keep = {});
    // Frees what was destroyed. Deferred to the end of the frame while hooks are running.
    void Reap();

    // Routines (called through Component).
    uint32_t StartRoutine(Component* owner, Routine r, uint32_t nameId);
    void StopRoutine(Component* owner, uint32_t handle);
    void StopRoutinesNamed(Component* owner, uint32_t nameId);
    void StopRoutines(Component* owner);
    size_t routineCount() const { return routines_.size(); }

    // Watched entities (Entity::WatchChanges) whose transform or layer changed since the last
    // call, each once, in the order of their first change; out is replaced. One consumer: the
    // physics layer. An entity destroyed meanwhile is there until it is freed (not alive).
    void TakeChanged(std::vector<Entity*>& out);

private:
    friend class Entity;
    friend class Component;
    struct RoutineSlot;
    struct Pending {
        double at;
        Ref<Object> target;
    };

    void RunStarts();
    void RunFrameHooks();
    void RunPhysicsSteps();
    void RunRoutines();
    void RunIK();
    void EndOfFrame();

    void Attached(Component* c);
    void Activated(Entity* e);
    void Deactivated(Entity* e);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void UpdateRunnable(Component* c);
    void Kill(Entity* e);
    void Kill(Component* c);

    Time time_;
    Random random_;
    TimerQueue timers_;
    double physicsAccumulator_ = 0;
    bool suspended_ = false;
    double suspendUntil_ = 0;
    std::function<void()> onSuspendEnd_;
    std::vector<std::pair<float, std::function<void()>>> suspendQueue_;

    uint64_t nextSeq_ = 1;
    std::vector<std::unique_ptr<Entity>> owned_;
    std::vector<Entity*> order_;  // creation order; compacted after destruction
    std::vector<Entity*> changed_;  // Entity::NoteChange
    std::vector<Component*> frameHooks_, physicsHooks_, ikHooks_, pendingStart_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Pending> timedDestroy_;
    std::vector<Entity*> deadEntities_;
    std::vector<Component*> deadComponents_;
    bool anyDead_ = false;
    bool inFrame_ = false;
    bool closing_ = false;
    int batchDepth_ = 0;
    std::vector<Entity*> batch_;

    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<std::unique_ptr<RoutineSlot>> spareRoutines_;  // ended, kept for the next start
    std::vector<std::unique_ptr<RoutineSlot>> endingRoutines_;
    uint32_t nextRoutineId_ = 1;

    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
    static inline World* current_ = nullptr;
};

// Static state of the game that belongs to one run (singleton flags, static fields that are
// not handles). Each registers a reset; a new run in the same process (tests) resets them all.
class RunStatics {
public:
    static void OnReset(void (*fn)());
    static void ResetAll();
};

}  // namespace ih
