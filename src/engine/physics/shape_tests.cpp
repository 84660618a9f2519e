/*
 * Closed-form tests of a ray or a sphere against a box, sphere or capsule in the shape's own
 * frame. The ray tests look for the first entry from outside and write t and normal just on a hit,
 * so a miss leaves both as the caller had them. RayCapsule combines its own side test with
 * RaySphere at both segment ends. The sphere tests compare squared distances, so they need no
 * root.
 */
#include "engine/physics/shape_tests.h"

#include <algorithm>
#include <cmath>

namespace ih::phys {

bool RayBox(const btVector3& o, const btVector3& d, const btVector3& he, float tMax, float& t,
            btVector3& normal) {
    // The ray is in the box while it is between all three pairs of planes: tNear keeps the latest
    // entry, tFar the earliest exit, and axis the pair entered last.
    float tNear = -INFINITY, tFar = INFINITY;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of planes never crosses them, so its start decides; this also
        // avoids dividing by nearly zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -he[i] || o[i] > he[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-he[i] - o[i]) * inv, t2 = (he[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // With half extent 1, a start at x = -3 going +X gets tNear 2 and normal -X; a start at the
    // centre gets -1 and misses.
    if (axis < 0 || tNear < 0.0f || tNear > tMax) return false;
    t = tNear;
    normal.setValue(0, 0, 0);
    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, float r, float tMax, float& t,
               btVector3& normal) {
    // As d is unit length, -b is the distance along the ray to its closest approach to the centre.
    float b = o.dot(d);
    float c = o.length2() - r * r;
    if (c < 0.0f || b > 0.0f) return false;  // inside, or outside and moving away
    // Through the closest approach rather than b² - c, which cancels badly far away.
    btVector3 q = o - d * b;
    float disc = r * r - q.length2();
    if (disc < 0.0f) return false;
    // Rounding can put a start on the surface slightly behind itself, hence the clamp to 0.
    float hit = std::max(0.0f, -b - std::sqrt(disc));
    if (hit > tMax) return false;
    t = hit;
    normal = (o + d * hit) / r;
    return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, float r, float hh, float tMax, float& t,
                btVector3& normal) {
    float yc = std::clamp(o.y(), -hh, hh);
    // Checked against the whole capsule first: a ray starting in the side part could otherwise
    // report entering a cap from within.
    if ((o - btVector3(0, yc, 0)).length2() < r * r) return false;
    float best = INFINITY;
    bool found = false;
    // The side: |(o + t·d).xz| = r, entering with |y| <= hh.
    float a = d.x() * d.x() + d.z() * d.z();
    // A ray along Y can enter through the caps alone.
    if (a > 1e-12f) {
        float tc = -(o.x() * d.x() + o.z() * d.z()) / a;
        float qx = o.x() + tc * d.x(), qz = o.z() + tc * d.z();
        float disc = r * r - (qx * qx + qz * qz);
        if (disc >= 0.0f) {
            // The XZ part of d is shorter than 1, so the half chord is divided by its length,
            // sqrt(a).
            float hit = tc - std::sqrt(disc / a);
            float y = o.y() + hit * d.y();
            if (hit >= 0.0f && std::fabs(y) <= hh && hit <= tMax) {
                best = hit;
                found = true;
                normal.setValue((o.x() + hit * d.x()) / r, 0, (o.z() + hit * d.z()) / r);
            }
        }
    }
    // The caps: the first entry into the union is the first entry into any part.
    for (float s : {-hh, hh}) {
        float ts;
        btVector3 ns;
        if (RaySphere(o - btVector3(0, s, 0), d, r, tMax, ts, ns) && ts < best) {
            best = ts;
            normal = ns;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    return true;
}

bool SphereTouchesBox(const btVector3& c, float r, const btVector3& he) {
    // q is the box point nearest the centre; for a centre inside, q equals c and the distance is
    // 0.
    btVector3 q(std::clamp(c.x(), -he.x(), he.x()), std::clamp(c.y(), -he.y(), he.y()),
                std::clamp(c.z(), -he.z(), he.z()));
    return (c - q).length2() <= r * r;
}

bool SphereTouchesSphere(const btVector3& c, float r, float radius) {
    return c.length2() <= (r + radius) * (r + radius);
}

bool SphereTouchesCapsule(const btVector3& c, float r, float radius, float hh) {
    float y = std::clamp(c.y(), -hh, hh);
    return (c - btVector3(0, y, 0)).length2() <= (r + radius) * (r + radius);
}

}  // namespace ih::phys
