/*
 * Builds the debug view in two parts: coloured world lines, and a text panel with a graph of frame
 * times. CollectLines refills the line list from the navigation mesh, agents, colliders and logged
 * casts, using the two free functions for mesh and casts. Readout stores each frame's time in a
 * ring of 120 and draws the panel when shown. It should be called once per frame even while
 * hidden, so the history is ready when the panel opens.
 */
#include "app/window/overlay.h"

#include <DetourNavMesh.h>
#include <imgui.h>

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"

namespace ih {

void AddNavMeshLines(const NavMesh& mesh, LineList& out, const Color& c) {
    const dtNavMesh* dt = mesh.Detour();
    if (!dt) return;
    // The lift keeps the lines from flickering against ground at the same height.
    const Vec3 lift(0, 0.08f, 0);
    for (int i = 0; i < dt->getMaxTiles(); ++i) {
        const dtMeshTile* tile = dt->getTile(i);
        // Detour's tile array may hold unused slots, which have no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are links between two points, not areas, so they have no
            // outline to draw.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            for (int j = 0; j < poly.vertCount; ++j) {
                const float* a = &tile->verts[poly.verts[j] * 3];
                // Vertices are packed as three floats each, hence the times 3. The remainder
                // closes the outline: in a polygon of four, corner 3 joins corner 0.
                const float* b = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
                out.Add(Vec3(a[0], a[1], a[2]) + lift, Vec3(b[0], b[1], b[2]) + lift, c);
            }
        }
    }
}

void DebugOverlay::CollectLines(World& w, LineList& out) {
    out.Clear();
    NavSystem* nav = NavSystem::Of(w);
    // Without a nav system or mesh, both mesh and paths are left out, but colliders and casts are
    // still drawn.
    if (NavMesh* mesh = nav ? nav->mesh() : nullptr) {
        AddNavMeshLines(*mesh, out, {0.2f, 0.9f, 1.f, 0.8f});
        for (NavMeshAgent* a : w.FindObjectsOfType<NavMeshAgent>()) {
            const auto dest = a->enabled() ? a->destination() : std::nullopt;
            if (!dest) continue;
            const Vec3 from = a->entity()->position();
            corners_.clear();
            // The path is searched afresh from where the agent stands now, so it may differ from
            // the one it is following. An agent with no path gets no line and no cross.
            if (!mesh->FindPath(from, *dest, corners_) || corners_.empty()) continue;
            Vec3 prev = from;
            for (const Vec3& c : corners_) {
                // Drawn at 0.15, above the mesh edges at 0.08, so that a path stays visible over
                // them.
                out.Add(prev + Vec3(0, 0.15f, 0), c + Vec3(0, 0.15f, 0), {1, 0.4f, 0.9f, 1});
                prev = c;
            }
            out.AddCross(*dest, 0.5f, {1, 0.4f, 0.9f, 1});
        }
    }
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || !col->IsAlive() || !col->enabled()) continue;
            const auto b = col->bounds();
            const Color k = col->isTrigger ? Color{1, 0.85f, 0.1f, 0.9f} : Color{0.3f, 1, 0.4f, 0.6f};
            // Extents are half sizes, so they are doubled to give the box its full size. The box
            // follows the world axes and doesn't turn with the collider.
            out.AddBox(glm::translate(glm::mat4(1), b.center), b.extents * 2.f, k);
        }
    }
    if (const PhysicsSystem* phys = PhysicsSystem::Of(w)) AddCastLines(phys->casts(), out);
}

void AddCastLines(const CastLog& casts, LineList& out) {
    const Color hitColor{1, 0.2f, 0.15f, 1}, missColor{0.6f, 0.6f, 1, 0.7f};
    for (int i = 0; i < casts.size(); ++i) {
        const CastRecord& c = casts[i];
        out.Add(c.from, c.to, c.hit ? hitColor : missColor);
        if (c.hit) out.AddCross(c.to, 0.2f, hitColor);
    }
}

void DebugOverlay::Readout(World& w, const FrameStats& s) {
    times_[next_] = s.frameMs;
    // After slot 119 the index wraps to 0 and the oldest time is overwritten.
    next_ = (next_ + 1) % 120;
    count_ = std::min(count_ + 1, 120);
    if (!shown) return;
    float sum = 0, worst = 0;
    // Slots fill from 0 upwards, so the first count_ entries are valid even before the ring is
    // full.
    for (int i = 0; i < count_; ++i) {
        sum += times_[i];
        worst = std::max(worst, times_[i]);
    }
    const float avg = count_ ? sum / float(count_) : 0;
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.65f);
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    // The rate comes from the average, not the last frame: 20 ms on average reads as 50 fps.
    ImGui::Text("frame %.2f ms  (avg %.2f, max %.2f over %d)  %.0f fps", s.frameMs, avg, worst, count_,
                avg > 0 ? 1000.f / avg : 0.f);
    // The graph must start at the oldest time. That is slot 0 until the ring is full, then next_,
    // the slot to be overwritten next: after 125 frames it is slot 5.
    ImGui::PlotLines("##times", times_, count_ < 120 ? count_ : 120, count_ < 120 ? 0 : next_, nullptr, 0, 50,
                     ImVec2(320, 40));
    ImGui::Text("draw calls %d   shapes %d (in view %d)   models %d (in view %d)   ui %d   lines %d", s.drawCalls,
                s.shapes, s.drawnShapes, s.models, s.drawnModels, s.uiElements, s.lines);
    const Time& t = w.time();
    ImGui::Text("scene %s   game %.2f s   real %.2f s   time scale %.2f", w.activeSceneName.c_str(), t.time,
                t.realtime, t.timeScale);
    ImGui::TextDisabled("F3 hides this   F2 on-screen sticks");
    ImGui::End();
}

}  // namespace ih
