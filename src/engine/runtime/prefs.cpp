/*
 * Ties a key-value store to the trace: the constructor registers this object as the store's
 * listener and the destructor removes it. The store must not be null, as both dereference it.
 */
#include "engine/runtime/prefs.h"

#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {

Prefs::Prefs(std::unique_ptr<Store> store) : store_(std::move(store)) { store_->SetListener(this); }
Prefs::~Prefs() { store_->SetListener(nullptr); }

Prefs* Prefs::Of(World& w) { return w.GetSystem<Prefs>(); }

void Prefs::OnSet(std::string_view key, int32_t v) {
    TraceEvent(world(), "prefs.set", {{"key", key}, {"value", v}});
}
void Prefs::OnDelete(std::string_view key) { TraceEvent(world(), "prefs.delete", {{"key", key}}); }
void Prefs::OnFlush() { TraceEvent(world(), "prefs.flush"); }

}  // namespace ih
