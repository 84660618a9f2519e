#pragma once
// Objects and weak handles. Every entity, component and asset is an Object. A Ref<T> points at
// an Object through a small anchor that outlives it: once the object is destroyed the anchor
// reads empty for ever, so a handle is never revalidated by a later object (in the same
// memory or another world). Checking a handle is one load and one compare. A Retained<T> is the
// one exception: it keeps a destroyed component's storage, so its last field values stay
// readable after its entity is gone (a static instance that must outlive its scene).
#include <cstdint>
#include <type_traits>
#include <utility>

namespace ih {

struct TypeInfo;
class Object;

struct Anchor {
    Object* target = nullptr;
    uint32_t weak = 0;    // Ref<T>s pointing here
    uint32_t retain = 0;  // Retained<T>s keeping the target's memory alive
    Object* kept = nullptr;  // a destroyed target still readable through Retained<T>s
    bool owned = false;      // kept has left the world: the anchor frees it
};

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const TypeInfo& Type() const = 0;
    static const TypeInfo& StaticType();

    Anchor* GetAnchor() {
        if (!anchor_) anchor_ = new Anchor{this};
        return anchor_;
    }
    bool IsAlive() const { return !dead_; }

    // Retained<T> support: the last retainer is gone (frees a kept object the world let go).
    static void DropRetain(Anchor* a);

protected:
    friend class World;
    friend class Entity;
    // Called when the object leaves the world: handles read empty from here on.
    void Orphan();
    // The world is about to free this object: true when a Retained<T> takes its storage instead.
    bool HandOverToRetainers();
    bool dead_ = false;

private:
    Anchor* anchor_ = nullptr;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : a_(p && p->IsAlive() ? p->GetAnchor() : nullptr) { Acquire(); }
    Ref(const Ref& o) : a_(o.a_) { Acquire(); }
    Ref(Ref&& o) noexcept : a_(o.a_) { o.a_ = nullptr; }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    ~Ref() { Release(); }
    Ref& operator=(const Ref& o) {
        if (a_ != o.a_) {
            Release();
            a_ = o.a_;
            Acquire();
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Release();
            a_ = o.a_;
            o.a_ = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* p) { return *this = Ref(p); }

    T* get() const { return a_ && a_->target ? static_cast<T*>(a_->target) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { Release(); }
    Anchor* anchor() const { return a_; }

private:
    void Acquire() {
        if (a_) ++a_->weak;
    }
    void Release() {
        if (a_ && --a_->weak == 0 && !a_->target && a_->retain == 0) delete a_;
        a_ = nullptr;
    }
    Anchor* a_ = nullptr;
};

// A strong handle for components: reads the object while it lives and, once it is destroyed,
// its last field values until the last Retained<T> lets go. Only the object's own storage is
// kept: its entity and everything it pointed at may be gone, so read fields, call nothing that
// reaches the world. A world that closes frees everything; the handle then reads empty.
template <class T>
class Retained {
public:
    Retained() = default;
    Retained(std::nullptr_t) {}
    Retained(T* p) { Reset(p); }
    Retained(const Retained& o) : a_(o.a_), p_(o.p_) { Acquire(); }
    Retained& operator=(const Retained& o) {
        if (this != &o) {
            Retained copy(o);
            std::swap(a_, copy.a_);
            std::swap(p_, copy.p_);
        }
        return *this;
    }
    Retained& operator=(T* p) {
        Reset(p);
        return *this;
    }
    ~Retained() { Release(); }

    // The object, alive or kept; null when empty or freed.
    T* get() const {
        if (!a_) return nullptr;
        const Object* o = a_->target ? a_->target : a_->kept;
        return o ? p_ : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True while the object is in its world (not destroyed).
    bool IsAlive() const { return a_ && a_->target; }
    void reset() { Release(); }

private:
    void Reset(T* p) {
        Release();
        if (p && p->IsAlive()) {
            a_ = p->GetAnchor();
            p_ = p;
            Acquire();
        }
    }
    void Acquire() {
        if (a_) ++a_->retain;
    }
    void Release() {
        if (a_ && --a_->retain == 0) Object::DropRetain(a_);
        a_ = nullptr;
        p_ = nullptr;
    }
    Anchor* a_ = nullptr;
    T* p_ = nullptr;
};

}  // namespace ih
