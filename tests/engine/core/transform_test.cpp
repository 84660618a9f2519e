/*
 * Checks how entities are placed, turned and looked up in a hierarchy. Positions and angles are
 * set in one space and read back in another, with expected values that follow from yaw 90 turning
 * forward from +Z to +X. The lookup tests build small trees and ask for objects by name, path, tag
 * and component type, with parts of the tree inactive or destroyed.
 */
#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "fixtures/log_capture.h"

using namespace ih;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ParentingAndSpaces) {
    fixtures::ExpectedErrors expected{"cannot become a child of its own descendant"};
    World w;
    Entity* parent = w.CreateEntity("P");
    Entity* child = w.CreateEntity("C", parent);
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    // One unit along the parent's forward, which yaw 90 has turned to +X: 10 + 1 gives x = 11.
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {11, 0, 0});  // parent's forward is +X
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    // A world position is turned into a local one: (10, 5, 0) less the parent's (10, 0, 0) leaves
    // (0, 5, 0), and yaw does not change a vector along Y.
    child->SetPosition({10, 5, 0});
    ExpectNear(child->localPosition(), {0, 5, 0});
    // Reparent keeping world placement.
    child->SetParent(nullptr);
    ExpectNear(child->position(), {10, 5, 0});
    EXPECT_EQ(w.Find("C"), child);
    child->SetParent(parent);
    EXPECT_EQ(w.Find("P/C"), child);
    parent->SetParent(child);  // a cycle is refused
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST(Transform, EulerAnglesReadBackIn0To360) {
    World w;
    Entity* e = w.CreateEntity();
    // Each angle is brought into 0 to 360, so -90 reads 270 and two full turns read 0. A result
    // just under 360 would fail that last case, as the comparison does not wrap around.
    struct Case {
        Vec3 in, out;
    } cases[] = {{{0, -90, 0}, {0, 270, 0}}, {{-10, 0, 0}, {350, 0, 0}}, {{30, 45, 60}, {30, 45, 60}},
                 {{0, 0, -30}, {0, 0, 330}}, {{0, 720, 0}, {0, 0, 0}}};
    for (auto& c : cases) {
        e->SetEulerAngles(c.in);
        ExpectNear(e->eulerAngles(), c.out, 1e-2f);
    }
}

TEST(Transform, LookAtRotateAndAxes) {
    fixtures::ExpectedErrors expected{"ignored a non-finite position"};
    World w;
    Entity* e = w.CreateEntity();
    e->SetPosition({0, 0, 0});
    e->LookAt({0, 0, -5});
    ExpectNear(e->forward(), {0, 0, -1});
    ExpectNear(e->up(), {0, 1, 0});
    e->LookAt({3, 4, 0});
    ExpectNear(e->forward(), glm::normalize(Vec3(3, 4, 0)));
    // The scalar part comes first, so this is no rotation, and the turns below start from forward
    // +Z.
    e->SetRotation(Quat(1, 0, 0, 0));
    e->Rotate(Vec3(0, 90, 0));
    ExpectNear(e->forward(), {1, 0, 0});
    ExpectNear(e->right(), {0, 0, -1});
    // Forward is +X by now. A turn about the world X axis would leave it there, so only the
    // entity's own axis can bring it down.
    e->Rotate(Vec3(1, 0, 0), 90, false);  // pitch about own right axis: looks down
    ExpectNear(e->forward(), {0, -1, 0});
    Entity* orbit = w.CreateEntity();
    orbit->SetPosition({5, 0, 0});
    // Moves the entity a quarter circle about the origin, from +X to -Z, and turns it by the same
    // angle, so its forward becomes +X.
    orbit->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(orbit->position(), {0, 0, -5});
    orbit->Translate({0, 0, 1});  // along its own forward, which turned with it
    ExpectNear(orbit->position(), {1, 0, -5});
    orbit->SetPosition({NAN, 0, 0});  // ignored
    ExpectNear(orbit->position(), {1, 0, -5});
}

TEST(Transform, FindByTypeTagAndComponentInHierarchy) {
    coretest::RegisterTestTypes();
    World w;
    Entity* a = w.CreateEntity("A");
    Entity* b = w.CreateEntity("B", a);
    auto* q = b->AddComponent<coretest::Quiet>();
    b->SetTag("Player");
    EXPECT_EQ(a->GetComponentInChildren<coretest::Quiet>(), q);
    // The search upward starts at the entity itself: Quiet sits on B, not on its parent.
    EXPECT_EQ(b->GetComponentInParent<coretest::Quiet>(), q);
    EXPECT_EQ(a->GetComponent<coretest::Quiet>(), nullptr);
    EXPECT_EQ(w.FindWithTag("Player"), b);
    EXPECT_EQ(w.FindObjectOfType<coretest::Quiet>(), q);
    // Only A is switched off, but B below it drops out of the searches too, unless inactive
    // objects are asked for with true.
    a->SetActive(false);
    EXPECT_EQ(w.FindWithTag("Player"), nullptr);
    EXPECT_EQ(w.FindObjectOfType<coretest::Quiet>(), nullptr);
    EXPECT_EQ(w.FindObjectOfType<coretest::Quiet>(true), q);
    EXPECT_FALSE(b->activeInHierarchy());
}

}  // namespace

namespace {

// A plain name is looked for among the roots first and then among the others in creation order. A
// name with slashes is walked down from a root. Inactive and destroyed objects do not count in
// either case.
TEST(Transform, FindByNameAnywhereOrByPathFromARoot) {
    World w;
    Entity* hud = w.CreateEntity("Hud");
    Entity* deepLabel = w.CreateEntity("Label", w.CreateEntity("Panel", hud));
    Entity* hudLabel = w.CreateEntity("Label", hud);  // made later, shallower: still second
    Entity* off = w.CreateEntity("Off");
    Entity* hidden = w.CreateEntity("Hidden", off);
    off->SetActive(false);
    Entity* gone = w.CreateEntity("Gone", hud);
    w.DestroyImmediate(gone);
    Entity* rootDup = w.CreateEntity("Dup");
    w.CreateEntity("Dup", hud);
    Entity* lateRoot = w.CreateEntity("Late");
    Entity* earlyKid = w.CreateEntity("Late", hud);  // a child made after a root of that name
    const std::pair<const char*, Entity*> cases[] = {
        {"Hud", hud},
        {"Label", deepLabel},        // first in creation order among non-roots
        {"Panel", deepLabel->parent()},
        {"Hud/Label", hudLabel},     // a path walks from the root
        {"Hud/Panel/Label", deepLabel},
        {"Panel/Label", nullptr},    // a path starts at a root
        {"Hidden", nullptr},         // inactive
        {"Off/Hidden", nullptr},
        {"Gone", nullptr},           // destroyed
        {"Dup", rootDup},            // roots before the others
        {"Late", lateRoot},
        {"Nowhere", nullptr},
        {"", nullptr},
    };
    for (auto& [path, want] : cases) EXPECT_EQ(w.Find(path), want) << path;
    off->SetActive(true);
    EXPECT_EQ(w.Find("Hidden"), hidden);
    lateRoot->SetActive(false);
    // With the root switched off, the search falls through to the child of the same name.
    EXPECT_EQ(w.Find("Late"), earlyKid);
}

}  // namespace
