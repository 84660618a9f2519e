#pragma once
// The four singleton bases, each a class template over the manager type T that derives from
// it; their static state exists once per T. "Empty" means no handle or a handle to a
// destroyed object (Ref<T> reads empty then). The accessors work in the run's world.
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

namespace detail {
// The run's world; null (with an error) before a run has made one current.
inline ih::World* RunWorld(const std::string& type) {
    ih::World* w = ih::World::Current();
    if (!w) ih::log::Error("[Singleton] {} asked for outside a run: no world", type);
    return w;
}
}  // namespace detail

// Found or created on demand; a created one survives scene loads. Locked per type. The lock is
// recursive: a T created here may reach Instance from its own creation step.
template <class T>
class PersistantSingleton : public ih::Component {
public:
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> guard(_lock());
        if (!_instance) {
            const std::string& full = T::StaticType().fullName;
            ih::World* w = detail::RunWorld(full);
            if (!w) return nullptr;
            const std::vector<T*> live = w->FindObjectsOfType<T>();
            _instance = live.empty() ? nullptr : live.front();
            if (live.size() >= 2) {
                ih::log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 "
                    "singleton! Reopening the scene might fix it.");
                return _instance.get();
            }
            if (!_instance) {
                ih::Entity* e = w->CreateEntity();
                _instance = e->template AddComponent<T>();
                e->SetName("(singleton) " + full);
                w->KeepAlive(e);
                ih::log::Info("[Singleton] {}: created '{}', kept across scene loads", full,
                              e->name());
            } else {
                ih::log::Info("[Singleton] Using instance already created: {}",
                              _instance->entity()->name());
            }
        }
        return _instance.get();
    }

protected:
    static inline ih::Ref<T> _instance;
    static std::recursive_mutex& _lock() {
        static std::recursive_mutex m;  // created when the type is first used
        return m;
    }
};

// Like PersistantSingleton, but its object belongs to its scene; once one is destroyed the
// type has no instance for the rest of the run. A subclass with its own OnDestroy calls this one.
template <class T>
class ExpiringSingleton : public ih::Component {
public:
    static T* Instance() {
        Touch();
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock());
        if (!_instance) {
            const std::string& full = T::StaticType().fullName;
            ih::World* w = detail::RunWorld(full);
            if (!w) return nullptr;
            const std::vector<T*> live = w->FindObjectsOfType<T>();
            _instance = live.empty() ? nullptr : live.front();
            if (live.size() >= 2) return _instance.get();
            if (!_instance) {
                ih::Entity* e = w->CreateEntity();
                _instance = e->template AddComponent<T>();
                e->SetName("(singleton) " + full);
            } else {
                ih::log::Info("[Singleton] Using instance already created: {}",
                              _instance->entity()->name());
            }
        }
        return _instance.get();
    }
    void OnDestroy() override {
        Touch();
        applicationIsQuitting = true;
    }

protected:
    static inline ih::Ref<T> _instance;
    static inline bool applicationIsQuitting = false;
    static std::recursive_mutex& _lock() {
        static std::recursive_mutex m;
        return m;
    }

private:
    // The flag belongs to one run: a new run in the same process starts it false again.
    static void Touch() {
        static const bool registered = (ih::RunStatics::OnReset([] {
                                            applicationIsQuitting = false;
                                            _instance = nullptr;
                                        }),
                                        true);
        (void)registered;
    }
};

// Found in the scene or created in it, hidden from the scene's objects by name; no lock.
template <class T>
class SceneSingleton : public ih::Component {
public:
    static T* Instance() {
        if (!_instance) {
            ih::World* w = detail::RunWorld(T::StaticType().fullName);
            if (!w) return nullptr;
            const std::vector<T*> live = w->FindObjectsOfType<T>();
            if (!live.empty()) _instance = live.front();
            if (live.size() >= 2)
                ih::log::Error("There is more than one {} in the scene.", T::StaticType().name);
            if (!_instance) {
                ih::Entity* e = w->CreateEntity(std::string(T::StaticType().name) + " (hidden)");
                _instance = e->template AddComponent<T>();
            }
        }
        return _instance.get();
    }

protected:
    static inline ih::Ref<T> _instance;
};

// The first T created in the run wins and survives scene loads; a later T removes itself
// together with its object. The accessor never creates one.
template <class T>
class PersistentSceneSingleton : public ih::Component {
public:
    static inline ih::Ref<T> Instance;

    void OnCreate() override { RegisterInstance(); }
    // The creation step; a subclass with its own overrides this and calls it first.
    virtual void RegisterInstance() {
        if (Instance) {
            world().Destroy(entity());
            return;
        }
        Instance = static_cast<T*>(this);
        world().KeepAlive(entity());
    }
    // True when this component is the one instance (the creation step kept it).
    bool IsTheInstance() const { return Instance.get() == static_cast<const T*>(this); }
};

}  // namespace ironhawk
