#pragma once
// The F3 debug overlay: thin lines in the world (the navigation mesh's polygon edges, each
// agent's path to its destination, every collider's bounds — triggers yellow, solids green —
// and the last casts: red to the hit point, pale blue full length for a miss) and a readout
// of frame times, draw calls and what was drawn.
#include <string>
#include <vector>

#include "engine/render/gl_lines.h"

namespace ih {

class CastLog;
class NavMesh;
class World;

struct FrameStats {
    float frameMs = 0;  // wall time of the last frame, simulation and drawing
    int drawCalls = 0;
    int shapes = 0, drawnShapes = 0, uiElements = 0, lines = 0;
    int models = 0, drawnModels = 0;
    int sceneDrawCalls = 0;  // of the world's shapes and models (not the interface)
    int modelKinds = 0;      // distinct model files collected this frame
};

class DebugOverlay {
public:
    bool shown = false;

    // This frame's lines; `out` is cleared first. The world's navigation mesh is the nav
    // system's (made now if the scene changed, as a query would).
    void CollectLines(World& w, LineList& out);
    // Records a frame's stats and draws the readout (inside an ImGui frame).
    void Readout(World& w, const FrameStats& s);

private:
    std::vector<Vec3> corners_;
    float times_[120] = {};
    int next_ = 0, count_ = 0;
};

// One line a cast, from its start to its hit point (with a small cross) or its end.
void AddCastLines(const CastLog& casts, LineList& out);

// The edges of every polygon of a Detour mesh, lifted a little above it.
void AddNavMeshLines(const NavMesh& mesh, LineList& out, const Color& c);

}  // namespace ih
