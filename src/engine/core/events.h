#pragma once
// Callbacks bound weakly. An EventList holds designer-bound entries (target + operation +
// optional constant, from content files) and code-bound callbacks; a Callback holds one member
// function of an object. An entry whose target was destroyed is skipped, never called.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/type_info.h"

namespace ih {

template <class... A>
class Callback {
public:
    Callback() = default;
    template <class T>
    static Callback Bind(T* target, void (T::*fn)(A...)) {
        Callback c;
        c.target_ = target;
        static_assert(sizeof(fn) <= sizeof(c.fn_));
        std::memcpy(c.fn_, &fn, sizeof fn);
        c.thunk_ = [](Object* o, const unsigned char* s, A... a) {
            void (T::*m)(A...);
            std::memcpy(&m, s, sizeof m);
            (static_cast<T*>(o)->*m)(a...);
        };
        return c;
    }
    // A function bound to an owner: skipped once the owner is gone. Equal only to itself.
    static Callback Lambda(Object* owner, std::function<void(A...)> f) {
        Callback c;
        c.target_ = owner;
        c.lambda_ = std::make_shared<std::function<void(A...)>>(std::move(f));
        c.ownerless_ = owner == nullptr;
        return c;
    }
    // Calls it; false when its target is gone.
    bool operator()(A... a) const {
        if (lambda_) {
            if (!ownerless_ && !target_) return false;
            (*lambda_)(a...);
            return true;
        }
        Object* t = target_.get();
        if (!t || !thunk_) return false;
        thunk_(t, fn_, a...);
        return true;
    }
    bool IsAlive() const { return lambda_ ? (ownerless_ || bool(target_)) : bool(target_) && thunk_; }
    bool empty() const { return !thunk_ && !lambda_; }
    bool operator==(const Callback& o) const {
        if (lambda_ || o.lambda_) return lambda_ == o.lambda_;
        return target_.get() == o.target_.get() && thunk_ == o.thunk_ &&
               std::memcmp(fn_, o.fn_, sizeof fn_) == 0;
    }

private:
    Ref<Object> target_;
    alignas(8) unsigned char fn_[16] = {};
    void (*thunk_)(Object*, const unsigned char*, A...) = nullptr;
    std::shared_ptr<std::function<void(A...)>> lambda_;
    bool ownerless_ = false;
};

// An ordered list of callbacks; Invoke walks a snapshot so callbacks may add or remove.
template <class... A>
class CallbackList {
public:
    void Add(Callback<A...> c) { list_.push_back(std::move(c)); }
    bool Remove(const Callback<A...>& c) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (*it == c) {
                list_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { list_.clear(); }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    void Invoke(A... a) const {
        if (list_.empty()) return;
        if (list_.size() == 1) {  // the common case, called every step: a copy without the heap
            const Callback<A...> only = list_.front();
            only(a...);
            return;
        }
        auto snapshot = list_;
        for (auto& c : snapshot) c(a...);
    }

private:
    std::vector<Callback<A...>> list_;
};

struct EventEntry {
    Ref<Object> target;
    const Operation* op = nullptr;
    Arg arg;
    bool dynamic = false;  // takes the event's own value (a slider's), not a constant
};

// A designer-bound event (button clicks, slider changes, content-wired relays). Entries run in
// order, then the code-bound listeners. Listeners get no argument; entries carry their own.
class EventList {
public:
    std::vector<EventEntry> entries;
    CallbackList<> listeners;

    void Invoke() const;
    // For events that carry a value: entries bound without a constant receive it.
    void Invoke(const Arg& value) const;
    void AddListener(Callback<> c) { listeners.Add(std::move(c)); }
    void RemoveListener(const Callback<>& c) { listeners.Remove(c); }
    size_t size() const { return entries.size() + listeners.size(); }
};

template <>
struct Codec<EventList> {
    static const char* Kind() { return "array of {\"target\": id, \"op\": name, \"arg\": constant}"; }
    static void Load(EventList& m, const json& j, LoadContext& ctx);
    static void Copy(EventList& d, const EventList& s, CopyContext& ctx);
    static void Save(const EventList& m, json& j);
};

}  // namespace ih
