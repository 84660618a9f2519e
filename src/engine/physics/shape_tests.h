#pragma once
// Exact ray and sphere tests against one shape in its own frame: centred at the origin, capsule
// segment along Y from -halfHeight to +halfHeight.
#include <LinearMath/btVector3.h>

namespace ih::phys {

// Ray o + t·d, d unit length, t in [0, tMax]. On a hit: t and the outward normal. A ray that
// starts inside the shape misses it.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& halfExtents, float tMax,
            float& t, btVector3& normal);
bool RaySphere(const btVector3& o, const btVector3& d, float radius, float tMax, float& t,
               btVector3& normal);
bool RayCapsule(const btVector3& o, const btVector3& d, float radius, float halfHeight, float tMax,
                float& t, btVector3& normal);

// Does a sphere (centre c, radius r) touch the shape (surface contact counts)?
bool SphereTouchesBox(const btVector3& c, float r, const btVector3& halfExtents);
bool SphereTouchesSphere(const btVector3& c, float r, float radius);
bool SphereTouchesCapsule(const btVector3& c, float r, float radius, float halfHeight);

}  // namespace ih::phys
