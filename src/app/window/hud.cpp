/*
 * Draws the play window's health bars and minimap into an ImGui draw list, straight from the
 * world's current values. PlayHud::Draw has CollectEnemyHealth refill its list of bars, projects
 * each through the camera, then adds the robot's bar and lastly the map. Layout is computed in
 * screen pixels from the top left and converted to ImGui points on the way out. The two member
 * vectors are working buffers that keep their storage from frame to frame.
 */
#include "app/window/hud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/minimap_marker.h"
#include "engine/kits/shooter_character.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "enemies/aircraft_enemy_script.h"
#include "enemies/enemy.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/h_enemy.h"
#include "player/player_manager.h"

namespace ih {

namespace {

// Above the entity's solid colliders, or 2.2 m above its position without any.
Vec3 HeadTop(const Entity& e) {
    // The huge negative start marks that no solid collider was found; the test against -1e29 below
    // then picks the fixed height. A collider top at 1.8 puts the bar at 2.3.
    float top = -1e30f;
    for (auto& c : e.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->enabled() && !col->isTrigger)
            top = std::max(top, col->bounds().center.y + col->bounds().extents.y);
    const Vec3 p = e.position();
    return {p.x, top > -1e29f ? top + 0.5f : p.y + 2.2f, p.z};
}

void Add(std::vector<HealthBar>& out, const Entity& e, float current, float max) {
    // The negated comparisons also turn away NaN, and a zero maximum never reaches the division
    // below.
    if (!(max > 0) || !(current > 0)) return;  // dead, or nothing to show
    out.push_back({HeadTop(e), std::clamp(current / max, 0.f, 1.f)});
}

ImU32 BarColor(float f) {
    return f > 0.6f ? IM_COL32(60, 210, 70, 255) : f > 0.3f ? IM_COL32(235, 190, 40, 255) : IM_COL32(225, 50, 40, 255);
}

}  // namespace

void CollectEnemyHealth(World& w, std::vector<HealthBar>& out) {
    out.clear();
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            // The first type that matches a component wins, so one component gives at most one
            // bar, while an entity with two health holders gets two at the same spot. If these
            // classes derive from one another, the order of the tests matters.
            if (auto* h = dynamic_cast<ironhawk::HEnemy*>(c.get())) Add(out, *e, h->health.currentHealth, h->health.health);
            else if (auto* a = dynamic_cast<ironhawk::AircraftEnemyScript*>(c.get())) Add(out, *e, a->currentHealth, a->health);
            else if (auto* en = dynamic_cast<ironhawk::Enemy*>(c.get())) Add(out, *e, float(en->currentHealth), float(en->totalHealth));
            else if (auto* car = dynamic_cast<ironhawk::EnemyCarHealthSystem*>(c.get())) Add(out, *e, car->currentHealth, car->totalHealth);
        }
    }
}

int PlayHud::Draw(World& w, ImDrawList* dl, const HudFrame& f) {
    int drawn = 0;
    const float ppp = f.pixelsPerPoint;
    // Takes pixels and gives ImGui points: at 2 pixels per point, pixel 300 becomes point 150.
    // Coordinates given to the draw list go through this once; dividing twice would shrink the
    // layout.
    auto pt = [&](float x, float yFromTop) { return ImVec2(x / ppp, yFromTop / ppp); };

    // Bars over enemies' heads, nearer ones larger.
    if (f.camera) {
        CollectEnemyHealth(w, bars_);
        for (const HealthBar& b : bars_) {
            const Vec3 s = f.camera->WorldToScreenPoint(b.top);
            // Points behind the near plane would still project to some place on screen, so they
            // are dropped, as are enemies deeper than 90.
            if (s.z <= f.camera->nearClipPlane || s.z > 90) continue;
            // Width falls with depth: 90 pixels up to depth 10, 45 at depth 20, and the minimum of
            // 28 from about 32 on.
            const float width = std::clamp(900.f / s.z, 28.f, 90.f), height = std::max(4.f, width * 0.1f);
            // The projected y counts from the bottom of the screen, while drawing counts from the
            // top, hence the flip.
            const float x = s.x - width / 2, y = f.screen.y - s.y;
            dl->AddRectFilled(pt(x - 1, y - 1), pt(x + width + 1, y + height + 1), IM_COL32(0, 0, 0, 170));
            dl->AddRectFilled(pt(x, y), pt(x + width * b.fraction, y + height), BarColor(b.fraction));
            ++drawn;
        }
    }

    // The robot's health while it is the player, where the other forms show theirs.
    if (Entity* player = ironhawk::PlayerManager::CurrentPlayer(); player && player->activeInHierarchy())
        if (auto* sc = player->GetComponent<ShooterCharacter>(); sc && sc->enabled() && sc->maxHealth > 0) {
            const float fr = std::clamp(sc->currentHealth / sc->maxHealth, 0.f, 1.f);
            // Centres a bar 300 pixels wide: on a 1280x720 screen it runs from x 490 to 790 with
            // its top at y 678.
            const float x = f.screen.x / 2 - 150, y = f.screen.y - 42;
            dl->AddRectFilled(pt(x - 2, y - 2), pt(x + 302, y + 24), IM_COL32(20, 20, 24, 200));
            dl->AddRectFilled(pt(x, y), pt(x + 300 * fr, y + 22), BarColor(fr));
            ++drawn;
        }

    // The minimap, top left: footprints of the big static boxes, then the markers.
    MinimapMap* map = nullptr;
    // With several enabled maps that have a target, the last one found is used.
    for (MinimapMap* m : w.FindObjectsOfType<MinimapMap>())
        if (m->enabled() && m->target) map = m;
    if (!map) return drawn;
    const float x0 = kMapMargin, y0 = kMapMargin, size = kMapSize, half = size / 2;
    const ImVec2 a = pt(x0, y0), b = pt(x0 + size, y0 + size);
    dl->AddRectFilled(a, b, IM_COL32(28, 40, 30, 210));
    // Footprints may reach past the map's square; the clip cuts them at its edge. It must be
    // popped before the frame is drawn and before returning, or later drawing would be clipped
    // too.
    dl->PushClipRect(a, b, true);
    // Map points run from -1 to 1 with y upwards: (0, 0) lands in the middle and (1, 1) at the top
    // right corner, pixel (216, 16).
    auto toMap = [&](const Vec2& p) { return pt(x0 + half + p.x * half, y0 + half - p.y * half); };
    for (Entity* e : w.entities()) {
        // An entity with a Rigidbody counts as movable and gets no footprint.
        if (!e->IsAlive() || !e->activeInHierarchy() || e->GetComponent<Rigidbody>()) continue;
        const Renderer* r = e->GetComponent<Renderer>();
        if (!r || !r->enabled() || r->shape != RenderShape::Box) continue;
        const Bounds bb = r->bounds();
        // Extents are half sizes, so this drops boxes lower than 1.5 or wider than 140 along x.
        if (bb.extents.y * 2 < 1.5f || bb.extents.x > 70) continue;  // flat ground and roads, the world's floor
        const Vec3 c = bb.center, ex = bb.extents;
        // Corners go round the box in order; swapping two would make the filled quad cross itself.
        const Vec3 corners[4] = {{c.x - ex.x, 0, c.z - ex.z}, {c.x + ex.x, 0, c.z - ex.z}, {c.x + ex.x, 0, c.z + ex.z}, {c.x - ex.x, 0, c.z + ex.z}};
        ImVec2 q[4];
        for (int i = 0; i < 4; ++i) q[i] = toMap(map->MapPoint(corners[i]));
        dl->AddQuadFilled(q[0], q[1], q[2], q[3], IM_COL32(150, 150, 140, 200));
    }
    map->Collect(blips_);
    for (const MapBlip& bl : blips_) {
        if (!bl.inside) continue;
        const ImVec2 c = toMap(bl.point);
        if (bl.player) {
            // The centre is already in points, so sizes given in pixels are divided here as well.
            const float r = 7 / ppp;
            dl->AddTriangleFilled(ImVec2(c.x, c.y - r), ImVec2(c.x - r * 0.7f, c.y + r * 0.7f), ImVec2(c.x + r * 0.7f, c.y + r * 0.7f),
                                  IM_COL32(255, 255, 255, 255));
        } else {
            // A blip without a marker is drawn red.
            const Color k = bl.marker ? bl.marker->color : Color{1, 0, 0, 1};
            dl->AddCircleFilled(c, 4.5f / ppp, ImGui::ColorConvertFloat4ToU32(ImVec4(k.r, k.g, k.b, 1)), 10);
        }
    }
    dl->PopClipRect();
    dl->AddRect(a, b, IM_COL32(230, 230, 230, 160), 0, 0, 1.5f);
    return drawn + 1;
}

}  // namespace ih
