/*
 * Checks when the world calls component hooks and when objects go away. Probe components write
 * their hooks to a shared journal as label.hook, and the tests compare it with the exact order
 * expected after a scene load or some frames. Ref handles then show whether an object still
 * exists, since a raw pointer could not be asked once its object is freed.
 */
#include <gtest/gtest.h>

#include "core_fixtures.h"

using namespace ih;
using namespace coretest;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Scene text names components by type, so Probe is registered before any Load. The journal
        // is shared between tests and would still hold the last one's entries.
        RegisterTestTypes();
        Journal().clear();
    }
    ContentLibrary lib;
    World world;
    std::vector<std::string> errors;

    void Load(const char* text) {
        // errors[0] is read only when the assertion fails. A failed ASSERT leaves Load alone, so
        // the calling test still runs on.
        ASSERT_TRUE(InstantiateScene(world, lib, json::parse(text), "scene.json", errors)) << errors[0];
    }
};

TEST_F(Lifecycle, SceneObjectsCreateAllThenStartBeforeFirstFrame) {
    Load(R"({"entities": [
        {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
        {"name": "B", "components": [{"type": "Probe", "label": "b"}],
         "children": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]}]},
        {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]}]})");
    // Each object finishes create and enable before the next begins, child C after its parent B;
    // the inactive Off adds nothing.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "c.create",
                                                   "c.enable"}));
    Journal().clear();
    world.RunFrame(1 / 60.f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.start", "b.start", "c.start", "a.frame", "b.frame", "c.frame"}));

    // An inactive object wakes (create, enable) when first switched on and starts next frame.
    Journal().clear();
    world.Find("A")->SetActive(false);
    // Find passes over inactive objects, so Off is picked out of the full entity list.
    Entity* off = nullptr;
    for (Entity* e : world.entities())
        if (e->name() == "Off") off = e;
    off->SetActive(true);
    world.RunFrame(1 / 60.f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"a.disable", "off.create", "off.enable", "off.start", "off.frame"}));
}

TEST_F(Lifecycle, LaterObjectsStartBeforeTheirFirstFrameAndDestroyIsDeferred) {
    world.RunFrame(1 / 60.f);
    Entity* e = world.CreateEntity("Late");
    auto* p = e->AddComponent<Probe>();
    p->label = "late";  // set after create: create ran with the default label
    EXPECT_EQ(Journal(), (std::vector<std::string>{".create", ".enable"}));
    Journal().clear();
    world.RunFrame(1 / 60.f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"late.start", "late.frame"}));

    Ref<Probe> ref(p);
    Ref<Entity> eref(e);
    Journal().clear();
    world.Destroy(e);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    world.RunFrame(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(eref);
    EXPECT_EQ(Journal().back(), "late.destroy");
    // The slot is reused by a new object; the old handle stays empty.
    Entity* n = world.CreateEntity("New");
    n->AddComponent<Probe>();
    world.RunFrame(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(eref.get(), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyAndHandlesAcrossWorlds) {
    Entity* e = world.CreateEntity("Timed");
    Ref<Entity> r(e);
    world.Destroy(e, 0.5f);
    // 29 frames make 0.483 s and 31 make 0.517 s, so both checks stay clear of the 0.5 s mark,
    // where rounding would decide.
    for (int i = 0; i < 29; ++i) world.RunFrame(1 / 60.f);
    EXPECT_TRUE(r);
    for (int i = 0; i < 2; ++i) world.RunFrame(1 / 60.f);
    EXPECT_FALSE(r);

    Ref<Entity> other;
    {
        World w2;
        other = w2.CreateEntity("Elsewhere");
    }
    EXPECT_FALSE(other);  // its world is gone
}

// Changes the world from inside a frame hook: one entity is destroyed at once, one is switched
// off, and its own entity is queued for destruction while OnFrame still runs on it.
struct Wrecker : Component {
    IH_OBJECT(Wrecker, Component)
public:
    static void Describe(TypeBuilder<Wrecker>&) {}
    Ref<Entity> victim, sleeper;
    void OnFrame() override {
        world().DestroyImmediate(victim.get());
        if (sleeper) sleeper->SetActive(false);
        world().Destroy(entity());
        world().Destroy(entity());  // twice is fine
    }
};

TEST_F(Lifecycle, DestroyAndDeactivateInsideHooksDoNotCrash) {
    // A is made first, so its hook runs before those of B and C, which are destroyed or asleep by
    // the time their turn would come.
    Entity* a = world.CreateEntity("A");
    Entity* b = world.CreateEntity("B");
    Entity* c = world.CreateEntity("C");
    auto* w = a->AddComponent<Wrecker>();
    auto* pb = b->AddComponent<Probe>();
    pb->label = "b";
    c->AddComponent<Probe>()->label = "c";
    w->victim = b;
    w->sleeper = c;
    Ref<Probe> rb(pb);
    world.RunFrame(1 / 60.f);
    world.RunFrame(1 / 60.f);
    EXPECT_FALSE(rb);
    // A went at the end of the frame and B at once, which leaves C. ASSERT stops on a wrong size
    // before entities()[0] is read.
    ASSERT_EQ(world.entities().size(), 1u);
    EXPECT_EQ(world.entities()[0], c);
    EXPECT_FALSE(c->activeSelf());
}

TEST_F(Lifecycle, KeepAliveSurvivesClearScene) {
    Entity* keep = world.CreateEntity("Keep");
    Entity* child = world.CreateEntity("Child", keep);
    Entity* drop = world.CreateEntity("Drop");
    world.KeepAlive(child);  // keeps the whole hierarchy from its root
    Ref<Entity> k(keep), d(drop);
    world.ClearScene();
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
    EXPECT_TRUE(world.IsPersistent(child));
}

}  // namespace
