/*
 * Builds the unit meshes as interleaved floats and 16-bit indices. MakeShapeMesh picks a builder,
 * which appends corners through Vertex and joins them mostly through Quad, using Base to find
 * where a new group starts. Corners are repeated where faces need different normals or capsule
 * halves. The largest mesh, the capsule, has 12 rings of 17 vertices, 204 in all, well within 16
 * bits.
 */
#include "engine/render/gl_meshes.h"

#include <cmath>

namespace ih {

namespace {

constexpr float kPi = 3.14159265358979f;

// Must append exactly kFloatsPerVertex floats, as vertexCount() divides by it.
void Vertex(ShapeMesh& m, float x, float y, float z, float w, float nx, float ny, float nz) {
    m.vertices.insert(m.vertices.end(), {x, y, z, w, nx, ny, nz});
}

// The index the next vertex will get, so read it before adding a group.
uint16_t Base(const ShapeMesh& m) { return uint16_t(m.vertexCount()); }

// Corners go round the face counter-clockwise seen from outside; the quad is cut along a-c.
void Quad(ShapeMesh& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

ShapeMesh Box() {
    ShapeMesh m;
    // Each face: normal, and two axes whose cross product is the normal.
    const float faces[6][9] = {
        {1, 0, 0, 0, 0, -1, 0, 1, 0},  {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},
        {0, -1, 0, 1, 0, 0, 0, 0, 1},  {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0},
    };
    for (auto& f : faces) {
        const uint16_t b = Base(m);
        for (int i = 0; i < 4; ++i) {
            // Visits (-,-), (+,-), (+,+), (-,+) along the two axes. That is counter-clockwise from
            // outside because their cross product is the normal.
            const float su = (i == 1 || i == 2) ? 0.5f : -0.5f, sv = (i >= 2) ? 0.5f : -0.5f;
            Vertex(m, f[0] * 0.5f + f[3] * su + f[6] * sv, f[1] * 0.5f + f[4] * su + f[7] * sv,
                   f[2] * 0.5f + f[5] * su + f[8] * sv, 0, f[0], f[1], f[2]);
        }
        Quad(m, b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3));
    }
    return m;
}

// Rings of a sphere of radius 0.5 from the top pole down; `split` doubles the equator ring so
// that the two halves can be pulled apart (capsules).
ShapeMesh Sphere(bool split) {
    ShapeMesh m;
    const int seg = 16, rings = 10;
    std::vector<float> lat;  // polar angle of each ring
    std::vector<float> half;
    for (int r = 0; r <= rings; ++r) {
        const float t = kPi * float(r) / float(rings);
        if (split && r == rings / 2) {
            // Two rings at the same place, one per half. The quads between them have no height
            // until the shader moves the halves apart, and then they form the capsule's straight
            // side.
            lat.push_back(t), half.push_back(1);
            lat.push_back(t), half.push_back(-1);
            continue;
        }
        lat.push_back(t);
        half.push_back(!split ? 0.f : (r < rings / 2 ? 1.f : -1.f));
    }
    const int n = int(lat.size());
    for (int r = 0; r < n; ++r) {
        const float sy = std::cos(lat[size_t(r)]), sr = std::sin(lat[size_t(r)]);
        // The first column is repeated at s = seg, so quads need no wrap-around and each ring
        // takes seg + 1 vertices, the step used for b below.
        for (int s = 0; s <= seg; ++s) {
            const float a = 2 * kPi * float(s) / float(seg);
            // Negative z makes the angle run counter-clockwise seen from above, which the winding
            // of the quads relies on.
            const float nx = sr * std::cos(a), nz = -sr * std::sin(a);
            Vertex(m, nx * 0.5f, sy * 0.5f, nz * 0.5f, half[size_t(r)], nx, sy, nz);
        }
    }
    // At the poles one ring is a single point, so half of each quad has no area.
    for (int r = 0; r + 1 < n; ++r)
        for (int s = 0; s < seg; ++s) {
            const uint16_t a = uint16_t(r * (seg + 1) + s), b = uint16_t(a + seg + 1);
            Quad(m, a, b, uint16_t(b + 1), uint16_t(a + 1));
        }
    return m;
}

ShapeMesh Cylinder() {
    ShapeMesh m;
    const int seg = 16;
    const uint16_t side = Base(m);
    for (int s = 0; s <= seg; ++s) {
        const float a = 2 * kPi * float(s) / float(seg), x = std::cos(a), z = -std::sin(a);
        Vertex(m, x * 0.5f, 0.5f, z * 0.5f, 0, x, 0, z);
        Vertex(m, x * 0.5f, -0.5f, z * 0.5f, 0, x, 0, z);
    }
    for (int s = 0; s < seg; ++s) {
        // Even vertices are on the top edge and odd on the bottom, so t0 + 2 and t0 + 3 are the
        // next column.
        const uint16_t t0 = uint16_t(side + 2 * s);
        Quad(m, t0, uint16_t(t0 + 1), uint16_t(t0 + 3), uint16_t(t0 + 2));
    }
    // The caps need vertices of their own, since their normals point along Y and not outwards.
    // Each is a fan around its centre.
    for (float y : {0.5f, -0.5f}) {
        const uint16_t c = Base(m);
        Vertex(m, 0, y, 0, 0, 0, y > 0 ? 1.f : -1.f, 0);
        for (int s = 0; s <= seg; ++s) {
            const float a = 2 * kPi * float(s) / float(seg);
            Vertex(m, std::cos(a) * 0.5f, y, -std::sin(a) * 0.5f, 0, 0, y > 0 ? 1.f : -1.f, 0);
        }
        for (int s = 0; s < seg; ++s) {
            const uint16_t a = uint16_t(c + 1 + s), b = uint16_t(a + 1);
            // Seen from below the ring runs the other way, so the bottom fan swaps a and b.
            if (y > 0)
                m.indices.insert(m.indices.end(), {c, a, b});
            else
                m.indices.insert(m.indices.end(), {c, b, a});
        }
    }
    return m;
}

ShapeMesh Plane() {
    ShapeMesh m;
    // Normal and winding both face +Y; there is no underside.
    Vertex(m, -0.5f, 0, -0.5f, 0, 0, 1, 0);
    Vertex(m, -0.5f, 0, 0.5f, 0, 0, 1, 0);
    Vertex(m, 0.5f, 0, 0.5f, 0, 0, 1, 0);
    Vertex(m, 0.5f, 0, -0.5f, 0, 0, 1, 0);
    Quad(m, 0, 1, 2, 3);
    return m;
}

}  // namespace

ShapeMesh MakeShapeMesh(ShapeMeshKind kind) {
    switch (kind) {
        case ShapeMeshKind::Sphere: return Sphere(false);
        case ShapeMeshKind::Capsule: return Sphere(true);
        case ShapeMeshKind::Cylinder: return Cylinder();
        case ShapeMeshKind::Plane: return Plane();
        // Covers Box, and also Count or an unknown value.
        default: return Box();
    }
}

}  // namespace ih
