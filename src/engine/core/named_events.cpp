/*
 * Finds the world's registry for callers that hold only a World, then adds, removes or invokes
 * callbacks under a name. Without a registry the call does nothing, and a name must match exactly.
 */
#include "engine/core/named_events.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ih {

NamedEventRegistry* NamedEventRegistry::Of(World& w) {
    auto* r = w.FindObjectOfType<NamedEventRegistry>();
    if (!r) log::Error("no named-event registry in the scene");
    return r;
}

void NamedEventRegistry::StartListening(World& w, const std::string& name, Callback<> cb) {
    if (auto* r = Of(w)) r->Listen(name, std::move(cb));
}

void NamedEventRegistry::StopListening(World& w, const std::string& name, const Callback<>& cb) {
    // Looks the registry up directly because Of would log an error when there is none.
    if (auto* r = w.FindObjectOfType<NamedEventRegistry>()) r->Unlisten(name, cb);
}

void NamedEventRegistry::Trigger(World& w, const std::string& name) {
    if (auto* r = Of(w)) r->Fire(name);
}

void NamedEventRegistry::Unlisten(const std::string& name, const Callback<>& cb) {
    // Only the callback goes; the name keeps its entry in the map.
    if (auto it = events_.find(name); it != events_.end()) it->second.Remove(cb);
}

void NamedEventRegistry::Fire(const std::string& name) const {
    if (auto it = events_.find(name); it != events_.end()) it->second.Invoke();
}

}  // namespace ih
