#pragma once
// Colliders: a box, sphere or capsule on an entity, at `center` in the entity's frame and scaled
// by its lossy scale. A collider belongs to the nearest enabled Rigidbody on its entity or a
// parent (one compound body), else it is static. It takes its entity's layer. It is in the
// physics world while it is enabled and its entity is active; PhysicsSystem keeps it in step.
// Change shape fields at run time through the setters (content sets the fields directly).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace ih {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
    IH_OBJECT(Collider, Component)
public:
    static void Describe(TypeBuilder<Collider>& t) {
        t.Field("center", &Collider::center)
            .Field("isTrigger", &Collider::isTrigger)
            .Field("walkable", &Collider::walkable);
    }
    Vec3 center{0.0f};
    bool isTrigger = false;
    bool walkable = false;  // static only: navigation bakes its top as ground (roads, roofs)

    void SetCenter(const Vec3& c);
    void SetIsTrigger(bool on);

    // World axis-aligned box of the shape, from the entity's transform as it is now.
    Bounds bounds() const;
    // The body this collider belongs to (nearest enabled Rigidbody up the hierarchy), or null.
    Rigidbody* attachedRigidbody() const;
    // The backend collider; null while out of the physics world (or rejected for bad sizes).
    ColliderId id() const { return id_; }

    virtual ShapeType shape() const = 0;
    // The backend definition with the entity's scale applied (centre included). Pose, layer
    // and user data are left for the caller. False when a size is not > 0 or not finite.
    bool MakeDef(const Vec3& scale, ColliderDef& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void ShapeDef(const Vec3& scale, ColliderDef& d) const = 0;
    void ShapeChanged();

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    PhysicsSystem* system_ = nullptr;  // set while registered (enabled, active, system present)
    int index_ = -1;                   // in the system's collider table
    bool pending_ = false;             // registered, waiting to be created in the world
    bool rejected_ = false;            // the last try had bad sizes (logged once)
    ColliderId id_;
    Rigidbody* body_ = nullptr;  // the body it was created on; null when static
    uint64_t handle_ = 0;        // user data in the world: survives re-creation
    Vec3 scale_{1.0f};
    Pose local_;  // applied pose: world when static, relative to the body otherwise
};

class BoxCollider : public Collider {
    IH_OBJECT(BoxCollider, Collider)
public:
    static void Describe(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }
    Vec3 size{1.0f};
    void SetSize(const Vec3& s);
    ShapeType shape() const override { return ShapeType::Box; }

protected:
    void ShapeDef(const Vec3& scale, ColliderDef& d) const override;
};

class SphereCollider : public Collider {
    IH_OBJECT(SphereCollider, Collider)
public:
    static void Describe(TypeBuilder<SphereCollider>& t) {
        t.Field("radius", &SphereCollider::radius);
    }
    float radius = 0.5f;
    void SetRadius(float r);
    ShapeType shape() const override { return ShapeType::Sphere; }

protected:
    void ShapeDef(const Vec3& scale, ColliderDef& d) const override;
};

// Along the entity's Y; height is tip to tip (below 2·radius it is a sphere).
class CapsuleCollider : public Collider {
    IH_OBJECT(CapsuleCollider, Collider)
public:
    static void Describe(TypeBuilder<CapsuleCollider>& t) {
        t.Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
    }
    float radius = 0.5f;
    float height = 2.0f;
    void SetRadius(float r);
    void SetHeight(float h);
    ShapeType shape() const override { return ShapeType::Capsule; }

protected:
    void ShapeDef(const Vec3& scale, ColliderDef& d) const override;
};

}  // namespace ih
