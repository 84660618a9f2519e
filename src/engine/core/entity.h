#pragma once
// Entities: the scene's objects. Name, tag, layer, active flag, one transform (local position,
// rotation and scale under an optional parent) and an ordered list of components, which the
// entity owns. Entities are created and destroyed through the World.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class Entity final : public Object {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }
    static void Describe(TypeBuilder<Entity>& t);
    ~Entity() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    bool CompareTag(Name tag) const { return tagId_ == tag.id; }
    int32_t layer() const { return layer_; }
    void SetLayer(int32_t l) {
        if (l == layer_) return;
        layer_ = l;
        NoteChange();
    }

    // Activation is immediate: enable and disable hooks run down the hierarchy.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    // Components, in order.
    template <class T, class... A>
    T* AddComponent(A&&... a) {
        return static_cast<T*>(Attach(std::unique_ptr<Component>(new T(std::forward<A>(a)...))));
    }
    Component* AddComponent(const TypeInfo& t);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && p->IsAlive()) return p;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* p = GetComponent<T>()) return p;
        for (Entity* c : children_)
            if (T* p = c->GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            for (auto& c : components_)
                if (auto* p = dynamic_cast<T*>(c.get()); p && p->IsAlive()) out.push_back(p);
        for (Entity* c : children_) c->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Entity* e = this; e; e = e->parent_)
            if (T* p = e->GetComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Transform. Local values are relative to the parent; world values are computed.
    Entity* parent() const { return parent_; }
    const std::vector<Entity*>& children() const { return children_; }
    void SetParent(Entity* p, bool keepWorld = true);
    Entity* Find(std::string_view path) const;  // child path "A/B/C"
    std::string Path() const;                   // "Root/Child"

    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return QuatToEuler(localRot_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerToQuat(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    void LookAt(const Vec3& target, const Vec3& worldUp = kUp);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);  // about own axes by default
    void Rotate(const Vec3& axis, float degrees, bool worldSpace = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void Translate(const Vec3& d, bool worldSpace = false);
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const {
        return glm::inverse(rotation()) * world;
    }
    glm::mat4 localToWorld() const;

    // A counter bumped by every transform change of this entity or an ancestor, so physics and
    // rendering can tell what moved without comparing matrices.
    uint32_t transformVersion() const { return transformVersion_; }

    // Change notification, counted: while watched, a change of the transform (own or an
    // ancestor's) or the layer puts the entity once on its world's changed list
    // (World::TakeChanged), so the physics layer visits only what moved.
    void WatchChanges() { ++changeWatchers_; }
    void UnwatchChanges() {
        if (changeWatchers_ > 0) --changeWatchers_;
    }

private:
    friend class World;
    Entity() = default;
    friend class SceneLoader;
    Component* Attach(std::unique_ptr<Component> c);
    void TransformChanged();
    void NoteChange();
    void RecomputeActive(bool parentActive);
    const glm::mat4& WorldMatrix() const;

    World* world_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    uint32_t tagId_ = HashName("Untagged");
    int32_t layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    bool destroyQueued_ = false;
    uint64_t seq_ = 0;
    Entity* parent_ = nullptr;
    std::vector<Entity*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    uint32_t transformVersion_ = 0;
    int32_t changeWatchers_ = 0;
    bool changeNoted_ = false;  // on the world's changed list
    // World values, computed on first read after a change of this entity or an ancestor
    // (reads outnumber writes many times over). Entities are touched on the main thread only.
    mutable glm::mat4 worldMatrix_{1};
    mutable glm::mat4 worldInverse_{1};
    mutable Quat worldRot_{1, 0, 0, 0};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
};

template <class T>
T* Component::GetComponent() const {
    return entity_->GetComponent<T>();
}

}  // namespace ih
