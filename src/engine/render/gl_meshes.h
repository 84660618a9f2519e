#pragma once
// The unit shapes the window draws, built on the CPU: a box of size 1, a sphere and a capsule
// of diameter 1, a cylinder of diameter 1 and height 1 along Y, a plane of 1×1 in XZ facing +Y.
// A vertex is position (x, y, z, w) and normal; w is the capsule half a vertex belongs to (+1
// top, -1 bottom, 0 elsewhere): the shader moves it by w times the instance's stretch along Y,
// so one mesh draws capsules of any height without squashing their ends.
#include <cstdint>
#include <vector>

namespace ih {

enum class ShapeMeshKind : int { Box, Sphere, Capsule, Cylinder, Plane, Count };

struct ShapeMesh {
    static constexpr int kFloatsPerVertex = 7;  // x y z w nx ny nz
    std::vector<float> vertices;
    std::vector<uint16_t> indices;  // counter-clockwise seen from outside
    int vertexCount() const { return int(vertices.size()) / kFloatsPerVertex; }
};

ShapeMesh MakeShapeMesh(ShapeMeshKind kind);

}  // namespace ih
