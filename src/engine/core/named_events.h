#pragma once
// The scene's named-event registry: event names mapped to ordered callback lists.
#include <string>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/events.h"

namespace ih {

class NamedEventRegistry : public Component {
    IH_OBJECT(NamedEventRegistry, Component)
public:
    // "Trigger" lets designers raise an event from buttons and event lists.
    static void Describe(TypeBuilder<NamedEventRegistry>& t) { t.Op("Trigger", &NamedEventRegistry::Raise); }

    // The first registry of the world; logs an error when there is none.
    static NamedEventRegistry* Of(World& w);

    static void StartListening(World& w, const std::string& name, Callback<> cb);
    // Nothing happens when the scene holds no registry.
    static void StopListening(World& w, const std::string& name, const Callback<>& cb);
    static void Trigger(World& w, const std::string& name);

    void Listen(const std::string& name, Callback<> cb) { events_[name].Add(std::move(cb)); }
    void Unlisten(const std::string& name, const Callback<>& cb);
    void Fire(const std::string& name) const;
    void Raise(std::string name) { Fire(name); }

private:
    std::unordered_map<std::string, CallbackList<>> events_;
};

}  // namespace ih
