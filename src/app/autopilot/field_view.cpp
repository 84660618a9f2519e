/*
 * Builds the per-frame snapshot the tactics steer by, and answers their questions about routes,
 * ground and turning. LookAtField first resets what must not linger, then lets ReadForm set the
 * player's pose, because each thing's distance is measured from that position. It then passes the
 * world's entities through Classify and Middle, keeps those on screen or on the minimap, and sorts
 * them by distance. Nearest depends on that order. FindWay, GroundPoint and TurnTowards use no
 * snapshot and can be called on their own.
 */
#include "app/autopilot/field_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/kits/bike_controller.h"
#include "engine/kits/minimap_map.h"
#include "engine/kits/minimap_marker.h"
#include "engine/kits/shooter_character.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "engine/ui/graphics.h"
#include "enemies/aircraft_enemy_script.h"
#include "enemies/boat_script.h"
#include "enemies/civilian_ai_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_car_health_system.h"
#include "enemies/h_enemy.h"
#include "enemies/mech_enemy_ai.h"
#include "enemies/npc_humanoid.h"
#include "missions/city_walker.h"
#include "missions/destructable_items.h"
#include "missions/reach_point.h"
#include "missions/truck_scripts.h"
#include "player/helicopter_controller.h"
#include "player/jet_controller.h"
#include "player/player_health_bike.h"
#include "player/player_manager.h"

namespace ih {

namespace {

constexpr float kSightRange = 160;  // models farther than this are specks

// Height is ignored and the result is a compass angle: facing -X, atan2 gives -90 and this returns
// 270.
float Yaw(const Vec3& f) {
    float d = std::atan2(f.x, f.z) * 57.29578f;
    return d < 0 ? d + 360 : d;
}

// A maximum of zero or less reads as full health, which also avoids dividing by it. 30 of 120
// gives 0.25, and anything above the maximum is cut to 1.
float Frac(float cur, float max) { return max > 0 ? std::clamp(cur / max, 0.f, 1.f) : 1.f; }

// The middle of the entity's solid colliders (where a shot at its model lands) and their
// half size.
Vec3 Middle(const Entity& e, Vec3* extents) {
    bool any = false;
    // The box starts inside out, so the first solid collider sets both corners and later ones can
    // only widen it. Triggers are skipped because their volume is not part of the solid model.
    Vec3 lo{1e30f}, hi{-1e30f};
    for (auto& c : e.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->enabled() && !col->isTrigger) {
            const Bounds b = col->bounds();
            lo = glm::min(lo, b.center - b.extents);
            hi = glm::max(hi, b.center + b.extents);
            any = true;
        }
    // Without a solid collider the entity gets a person-sized box, 0.8 wide and 2 high, standing
    // on its origin.
    if (!any) {
        *extents = Vec3(0.4f, 1, 0.4f);
        return e.position() + Vec3(0, 1, 0);
    }
    *extents = (hi - lo) * 0.5f;
    return (lo + hi) * 0.5f;
}

// The defaults describe a lone minimap dot. Classify leaves them untouched when it returns false,
// and LookAtField then uses them as they are.
struct Look {
    ThingKind kind = ThingKind::Marker;
    bool hostile = false;
    bool objective = false;
    float health = 1;
    bool dead = false;
    uint64_t id = 0;
};

// What the entity's model shows; false when it shows nothing worth a look.
bool Classify(Entity& e, Look& l) {
    using namespace ironhawk;
    // The first live, enabled component that matches decides, in the entity's component order. The
    // braces below fill Look by position: kind, hostile, objective, health, dead, id. Reordering
    // its fields would silently change their meaning.
    for (auto& c : e.components()) {
        Component* k = c.get();
        if (!k->IsAlive() || !k->enabled()) continue;
        if (auto* h = dynamic_cast<HEnemy*>(k)) {
            l = {ThingKind::Soldier, true, true, Frac(h->health.currentHealth, h->health.health),
                 !h->health.isAlive || h->health.currentHealth <= 0, k->creationOrder()};
            return true;
        }
        if (auto* en = dynamic_cast<Enemy*>(k)) {
            l = {ThingKind::Soldier, true, true, Frac(float(en->currentHealth), float(en->totalHealth)),
                 en->isDead || en->currentHealth <= 0, k->creationOrder()};
            return true;
        }
        if (auto* g = dynamic_cast<AircraftEnemyScript*>(k)) {
            l = {ThingKind::Gun, true, true, Frac(g->currentHealth, g->health), g->isDead, k->creationOrder()};
            return true;
        }
        if (auto* b = dynamic_cast<BoatScript*>(k)) {
            l = {ThingKind::Ship, true, true, Frac(float(b->currentHealh), float(b->health)), b->isDead, k->creationOrder()};
            return true;
        }
        if (auto* m = dynamic_cast<MechEnemyAi*>(k)) {
            const bool aa = m->modelType == MechEnemyAi::ModelType::antiAircraft;
            l = {aa ? ThingKind::AntiAir : ThingKind::Mech, true, true,
                 Frac(float(m->health.currentHealth), float(m->health.totalHealth)), m->dead(), k->creationOrder()};
            return true;
        }
        if (auto* t = dynamic_cast<TruckScripts*>(k)) {
            // A truck's health fraction is not passed on: it reads 1 until the truck counts as
            // dead.
            l = {ThingKind::Truck, true, true, 1, t->isDead || t->currentHelath <= 0, k->creationOrder()};
            return true;
        }
        if (auto* car = dynamic_cast<EnemyCarHealthSystem*>(k)) {
            // The city's cars drive their loop; the chase's cars are the dealers.
            const bool dealer = e.parent() && e.parent()->name() == "ChaseCars";
            l = {ThingKind::Car, dealer, dealer, Frac(car->currentHealth, car->totalHealth), car->currentHealth <= 0,
                 k->creationOrder()};
            return true;
        }
        if (auto* cv = dynamic_cast<CivilianAiController*>(k)) {
            const bool walker = e.GetComponent<CityWalker>() != nullptr;
            // A civilian who has surrendered is reported as dead, which takes them off the list of
            // things. Those with a CityWalker are bystanders, not objectives, unless a marker says
            // otherwise.
            l = {ThingKind::Civilian, false, !walker, Frac(float(cv->currentHealth), float(cv->health)),
                 cv->su || cv->isSurrended, k->creationOrder()};
            return true;
        }
        if (dynamic_cast<NPC::NPCHumanoid*>(k)) {
            // No health or death is read here, so this one stays listed for as long as its
            // component is enabled.
            l = {ThingKind::Soldier, true, false, 1, false, k->creationOrder()};
            return true;
        }
        if (dynamic_cast<ReachPoint*>(k)) {
            l = {ThingKind::ReachPoint, false, true, 1, false, k->creationOrder()};
            return true;
        }
        if (auto* p = dynamic_cast<DestructableItems*>(k)) {
            l = {ThingKind::Prop, false, false, 1, !p->isActive || p->isDestructed, k->creationOrder()};
            return true;
        }
    }
    return false;
}

// A text element by path, when it is drawn.
std::string ShownText(World& w, const char* path) {
    Entity* e = w.Find(path);
    if (!e || !e->activeInHierarchy()) return {};
    auto* t = e->GetComponent<Text>();
    return t && t->enabled() ? t->text : std::string{};
}

// Writes only what it finds, so the caller must reset form and health first. With no player at
// all, the pose keeps its previous values.
void ReadForm(World& w, FieldView& out) {
    using namespace ironhawk;
    Entity* p = PlayerManager::CurrentPlayer();
    if (!p || !p->activeInHierarchy()) {
        p = nullptr;
        // The hover eagle can be in play without being the current player, so an active controller
        // is searched for. If several are active, the last one found wins.
        for (HelicopterController* h : w.FindObjectsOfType<HelicopterController>())
            if (h->IsActiveAndEnabled()) p = h->entity();
        if (p) {
            out.form = PlayerForm::HoverEagle;
            out.health01 = 1;
        }
    } else if (auto* sc = p->GetComponent<ShooterCharacter>()) {
        out.form = PlayerForm::Robot;
        out.health01 = Frac(sc->currentHealth, sc->maxHealth);
    } else if (auto* j = p->GetComponent<JetController>()) {
        out.form = PlayerForm::Eagle;
        out.health01 = Frac(j->currentHealh, j->maxHealth);
    } else if (auto* b = p->GetComponent<BikeController>()) {
        out.form = b->fly ? PlayerForm::FlyingBike : PlayerForm::Motorbike;
        auto* hb = p->GetComponent<PlayerHealthBike>();
        out.health01 = hb ? std::clamp(hb->Fraction(), 0.f, 1.f) : 1.f;
    } else if (p->GetComponent<HelicopterController>()) {
        out.form = PlayerForm::HoverEagle;
        out.health01 = 1;
    }
    if (!p) return;
    out.position = p->position();
    out.forward = p->forward();
    out.yawDegrees = Yaw(out.forward);
}

}  // namespace

// The pointer leads into `things`, so it must not be kept past the next LookAtField, which clears
// and refills that list.
const SeenThing* FieldView::Find(uint64_t id) const {
    for (const SeenThing& t : things)
        if (t.id == id) return &t;
    return nullptr;
}

const SeenThing* FieldView::Nearest(std::optional<ThingKind> kind, bool hostileOnly) const {
    for (const SeenThing& t : things)  // nearest first
        if ((!kind || t.kind == *kind) && (!hostileOnly || t.hostile)) return &t;
    return nullptr;
}

std::optional<Vec2> FieldView::Project(const Vec3& p) const {
    const Vec3 local = glm::inverse(cameraRotation) * (p - cameraPosition);
    if (local.z < 0.3f) return std::nullopt;
    // Half the picture's height at the point's depth. With a 60 degree view, 10 m ahead, t is 5.77
    // and the half width at 1280x720 is 10.26, so a point 5.13 m to the right has sx 0.5 and lands
    // at x = 960.
    const float t = std::tan(cameraFov * 0.5f / 57.29578f) * local.z;
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 16.f / 9;
    const float sx = local.x / (t * aspect), sy = local.y / t;
    if (std::abs(sx) > 1 || std::abs(sy) > 1) return std::nullopt;
    return Vec2((sx + 1) * 0.5f * screenSize.x, (sy + 1) * 0.5f * screenSize.y);
}

void LookAtField(World& w, const Input& in, FieldView& out) {
    out.form = PlayerForm::None;
    out.health01 = 0;
    out.things.clear();
    out.screenSize = in.screenSize();
    out.gameTime = w.time().time;
    ReadForm(w, out);

    Camera* cam = Camera::Main(w);
    // Without a main camera the old camera values stay, and nothing is marked as on screen.
    if (cam) {
        out.cameraPosition = cam->entity()->position();
        out.cameraForward = cam->entity()->forward();
        out.cameraRotation = cam->entity()->rotation();
        out.cameraFov = cam->fieldOfView;
    }
    MinimapMap* map = nullptr;
    for (MinimapMap* m : w.FindObjectsOfType<MinimapMap>())
        if (m->enabled() && m->target) map = m;

    Entity* self = ironhawk::PlayerManager::CurrentPlayer();
    const Vec2 size = out.screenSize;
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy() || e == self) continue;
        Look look;
        const bool known = Classify(*e, look);
        // A known model carries its dot on itself or a child; a lone dot is a thing of its own
        // unless it rides on a known model.
        auto* marker = known ? e->GetComponentInChildren<MinimapMarker>() : e->GetComponent<MinimapMarker>();
        const bool marked = marker && marker->visible();
        if (!known && !marked) continue;
        if (known && look.dead) continue;
        if (!known) {
            // A dot below a known model belongs to that model's own entry, so listing it again
            // would double the target. This holds for a dead model too: its dot goes with it.
            bool riding = false;
            Look up;
            for (Entity* a = e->parent(); a && !riding; a = a->parent()) riding = Classify(*a, up);
            if (riding) continue;
        }

        SeenThing t;
        t.position = known ? Middle(*e, &t.extents) : e->position();
        t.distance = glm::length(t.position - out.position);
        t.kind = look.kind;
        t.hostile = look.hostile;
        t.objective = look.objective || marked;
        t.health01 = look.health;
        // The id comes from the component, not from the list position, so it survives re-sorting.
        // An unknown entity gets this far only with a visible marker, so `marker` is not null
        // here.
        t.id = known ? look.id : marker->creationOrder();
        if (marked) {
            t.icon = marker->icon;
            t.color = marker->color;
            if (map) {
                // The map is asked about the entity's origin, not the collider middle used for
                // aiming. Both coordinates within -1..1 means inside the square.
                const Vec2 mp = map->MapPoint(e->position());
                t.onMinimap = std::abs(mp.x) <= 1 && std::abs(mp.y) <= 1;
            }
        }
        // The range limits only the on-screen test; a farther target can still be listed through
        // its minimap dot.
        if (cam && t.distance < kSightRange) {
            const Vec3 s = cam->WorldToScreenPoint(t.position);
            if (s.z > cam->nearClipPlane && s.z < cam->farClipPlane && s.x >= 0 && s.y >= 0 && s.x <= size.x &&
                s.y <= size.y) {
                t.onScreen = true;
                t.screen = {s.x, s.y};
            }
        }
        if (!t.onScreen && !t.onMinimap) continue;
        out.things.push_back(std::move(t));
    }
    // A stable sort keeps things at equal distance in entity order.
    std::stable_sort(out.things.begin(), out.things.end(),
                     [](const SeenThing& a, const SeenThing& b) { return a.distance < b.distance; });

    out.objectiveTitle = ShownText(w, "Canvas/ObjectivePanel/Heading");
    out.objective = ShownText(w, "Canvas/ObjectivePanel/Objective");
    out.clock = ShownText(w, "Canvas/HUD/Clock");
}

bool FindWay(World& w, const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    // Cleared first, so a failed search can't leave an old route behind.
    corners.clear();
    NavSystem* nav = NavSystem::Of(w);
    NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return false;
    // Kept between calls to reuse its storage, one per thread.
    static thread_local std::vector<glm::vec3> path;
    if (!mesh->FindPath(from, to, path)) return false;
    corners.assign(path.begin(), path.end());
    return !corners.empty();
}

std::optional<Vec3> GroundPoint(World& w, const Vec3& near, float radius) {
    NavSystem* nav = NavSystem::Of(w);
    NavMesh* mesh = nav ? nav->mesh() : nullptr;
    if (!mesh) return std::nullopt;
    auto p = mesh->SamplePosition(near, radius);
    if (!p) return std::nullopt;
    return Vec3(*p);
}

float TurnTowards(const Vec3& at, float fromYaw, const Vec3& to) {
    const Vec3 d = to - at;
    // A target straight above, below or at the same spot has no direction, so no turn is asked
    // for.
    if (d.x * d.x + d.z * d.z < 1e-6f) return 0;
    // The raw difference can go the long way round: facing 350 with the target at 10 gives -340,
    // which the loops turn into 20 to the right.
    float turn = Yaw(d) - fromYaw;
    while (turn > 180) turn -= 360;
    while (turn < -180) turn += 360;
    return turn;
}

}  // namespace ih
