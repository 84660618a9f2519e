// What the state hash sees: every change it must tell apart, down to one step of a float, and
// the values it leaves out on purpose.
#include "engine/runtime/state_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ih {
namespace {

// Puts a health value one level down, in a record, to show that the hash looks inside fields that
// are records themselves.
struct Armour {
    IH_RECORD(Armour)
    static void Describe(TypeBuilder<Armour>& t) { t.Field("totalHealth", &Armour::totalHealth); }
    int32_t totalHealth = 50;
};

// Has one field for each way a value can relate to the hash: found by its name, left out by its
// name, nested in a record, and known only to a probe.
class Soldier : public Component {
    IH_OBJECT(Soldier, Component)
public:
    static void Describe(TypeBuilder<Soldier>& t) {
        t.Field("currentHealh", &Soldier::currentHealh).Field("speed", &Soldier::speed).Field("armour", &Soldier::armour);
    }
    float currentHealh = 100;  // a health value by its (misspelt) name
    float speed = 3;           // no health: not hashed
    Armour armour;
    float stamina = 1;  // not reflected: a probe adds it
};

// Builds the same entities in the same order every time. Two untouched instances therefore hash
// alike, and a difference can only come from the change a test makes.
struct World2 {
    World w{1};
    Entity* root = nullptr;
    Entity* child = nullptr;
    Soldier* soldier = nullptr;
    World2() {
        root = w.CreateEntity("Root");
        child = w.CreateEntity("Child", root);
        child->SetLocalPosition({1, 2, 3});
        soldier = child->AddComponent<Soldier>();
    }
};

// The next float above `v`, the smallest change there is: for 1 it is about 1.00000012.
float Up(float v) { return std::nextafter(v, INFINITY); }

TEST(StateHash, EveryStateChangeChangesTheHashAndOthersDoNot) {
    // Has to come before the base hash is taken: `stamina` is not a described field, so without
    // the probe the hash would miss it.
    AddStateProbe(Soldier::StaticType(), [](const Component& c, StateHasher& h) {
        h.Float(static_cast<const Soldier&>(c).stamina);
    });
    const uint64_t base = HashWorldState(World2().w);
    EXPECT_EQ(HashWorldState(World2().w), base) << "the same world, the same hash";

    // Each change is applied alone to a new World2 and compared with the same base, so one change
    // cannot hide another.
    const std::pair<const char*, std::function<void(World2&)>> changes[] = {
        {"position by one float step", [](World2& s) { s.child->SetLocalPosition({Up(1), 2, 3}); }},
        {"rotation", [](World2& s) { s.child->SetLocalRotation(EulerToQuat({0, 0.001f, 0})); }},
        {"scale", [](World2& s) { s.root->SetLocalScale({1, 1, Up(1)}); }},
        {"active flag", [](World2& s) { s.child->SetActive(false); }},
        {"active in hierarchy through the parent", [](World2& s) { s.root->SetActive(false); }},
        {"enabled flag", [](World2& s) { s.soldier->SetEnabled(false); }},
        {"a health field", [](World2& s) { s.soldier->currentHealh = Up(100); }},
        {"a health field in a record", [](World2& s) { s.soldier->armour.totalHealth = 49; }},
        {"a probe's value", [](World2& s) { s.soldier->stamina = Up(1); }},
        {"one more entity", [](World2& s) { s.w.CreateEntity("Late"); }},
        {"a name", [](World2& s) { s.child->SetName("Kid"); }},
    };
    for (auto& [what, change] : changes) {
        World2 s;
        change(s);
        EXPECT_NE(HashWorldState(s.w), base) << what;
    }
    // The two zeros compare equal as floats but differ in the sign bit, so only a hash of the bits
    // separates them.
    World2 neg, pos;
    neg.soldier->currentHealh = -0.f;
    pos.soldier->currentHealh = 0.f;
    EXPECT_NE(HashWorldState(neg.w), HashWorldState(pos.w)) << "bit patterns, not values";

    World2 speed;
    speed.soldier->speed = 4;
    EXPECT_EQ(HashWorldState(speed.w), base) << "a field that is not health is left out";
}

TEST(StateHash, TheWriterTracesEveryNthFrameInHex) {
    World w{1};
    Trace* t = w.AddSystem<Trace>(nullptr, true);
    // With an interval of 3, six frames give lines for frames 3 and 6. The frame numbers start at
    // 1.
    w.AddSystem<StateHashWriter>(3);
    Entity* e = w.CreateEntity("Mover");
    for (int i = 0; i < 6; ++i) {
        e->SetLocalPosition({float(i), 0, 0});
        w.RunFrame(1.f / 60);
    }
    std::vector<uint64_t> frames;
    for (auto& l : t->lines()) {
        ASSERT_EQ(l["ev"], "state.hash");
        frames.push_back(l["f"].get<uint64_t>());
        // 64 bits make 16 hex digits, with leading zeros kept.
        const std::string h = l["hash"].get<std::string>();
        EXPECT_EQ(h.size(), 16u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos) << h;
    }
    EXPECT_EQ(frames, (std::vector<uint64_t>{3, 6}));
    // Frame 6 was the last to run and nothing has moved since, so hashing the world now must
    // repeat the last traced value.
    EXPECT_EQ(t->lines().back()["hash"], HashHex(HashWorldState(w)));
    EXPECT_EQ(HashHex(0x0123456789abcdefull), "0123456789abcdef");
}

}  // namespace
}  // namespace ih
