#pragma once
// The game's stored progress: the key-value store as a system of the world, with every change
// and flush traced ("prefs.set", "prefs.delete", "prefs.flush").
#include <memory>
#include <string>

#include "engine/core/system.h"
#include "engine/runtime/store.h"

namespace ih {

class Prefs : public System, private StoreListener {
public:
    explicit Prefs(std::unique_ptr<Store> store);
    ~Prefs() override;
    static Prefs* Of(World& w);

    int32_t GetInt(std::string_view key, int32_t def = 0) const { return store_->Get(key, def); }
    bool HasKey(std::string_view key) const { return store_->Has(key); }
    void SetInt(std::string_view key, int32_t v) { store_->Set(key, v); }
    void DeleteKey(std::string_view key) { store_->Delete(key); }
    bool Save() { return store_->Flush(); }
    Store& store() { return *store_; }

private:
    void OnSet(std::string_view key, int32_t v) override;
    void OnDelete(std::string_view key) override;
    void OnFlush() override;
    std::unique_ptr<Store> store_;
};

}  // namespace ih
