// Retained handles: a destroyed component's fields stay readable after its entity is freed,
// weak handles still read empty, and the storage goes with the last retainer.
#include <gtest/gtest.h>

#include <memory>

#include "core_fixtures.h"

namespace coretest {
namespace {

// Counts destructions so the tests see when storage is really freed.
class Held : public Component {
    IH_OBJECT(Held, Component)
public:
    static void Describe(TypeBuilder<Held>& t) { t.Field("value", &Held::value); }
    static inline int destroyed = 0;
    ~Held() override { ++destroyed; }
    int32_t value = 0;
};

class RetainedTest : public ::testing::Test {
protected:
    void SetUp() override { Held::destroyed = 0; }
    Held* Make(int32_t v) {
        Entity* e = world->CreateEntity("Menu");
        Held* h = e->AddComponent<Held>();
        h->value = v;
        return h;
    }
    void Frame() { world->RunFrame(1 / 60.f); }
    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(RetainedTest, FieldsStayReadableAfterTheEntityIsFreedWhileWeakHandlesReadEmpty) {
    Held* h = Make(7);
    Retained<Held> kept(h);
    Ref<Held> weak(h);
    world->Destroy(h->entity());
    Frame();
    world->Reap();
    EXPECT_FALSE(weak) << "weak handles never see a destroyed object";
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept.IsAlive());
    EXPECT_EQ(kept->value, 7);
    EXPECT_EQ(Held::destroyed, 0);
    EXPECT_TRUE(world->entities().empty());

    Retained<Held> copy = kept;
    kept.reset();
    EXPECT_EQ(copy->value, 7) << "kept until the last retainer lets go";
    copy.reset();
    EXPECT_EQ(Held::destroyed, 1);
}

TEST_F(RetainedTest, AComponentDestroyedAloneIsKeptAndItsEntityGoesOn) {
    Held* h = Make(3);
    Entity* e = h->entity();
    Retained<Held> kept(h);
    world->Destroy(h);
    Frame();
    EXPECT_EQ(e->GetComponent<Held>(), nullptr);
    EXPECT_TRUE(e->IsAlive());
    EXPECT_EQ(kept->value, 3);
    kept = nullptr;
    EXPECT_EQ(Held::destroyed, 1);
}

TEST_F(RetainedTest, LettingGoBeforeTheWorldFreesItLeavesTheWorldToFreeIt) {
    Held* h = Make(5);
    Ref<Held> weak(h);
    {
        Retained<Held> kept(h);
        world->Destroy(h->entity());
        EXPECT_EQ(kept->value, 5) << "readable between destruction and the end of the frame";
    }
    Frame();
    EXPECT_EQ(Held::destroyed, 1);
    EXPECT_FALSE(weak);
}

TEST_F(RetainedTest, ALiveObjectReadsThroughAndAClosingWorldFreesEverything) {
    Held* h = Make(9);
    Retained<Held> kept(h);
    EXPECT_TRUE(kept.IsAlive());
    EXPECT_EQ(kept.get(), h);
    world.reset();
    EXPECT_EQ(Held::destroyed, 1);
    EXPECT_FALSE(kept);
    kept.reset();  // the orphaned anchor goes with it (checked by the sanitizer build)
}

TEST_F(RetainedTest, EmptyAndDeadTargetsGiveEmptyHandles) {
    Retained<Held> none;
    EXPECT_FALSE(none);
    Held* h = Make(1);
    world->DestroyImmediate(h->entity());
    Retained<Held> late(h);  // h is dead but not yet freed
    EXPECT_FALSE(late);
}

}  // namespace
}  // namespace coretest
