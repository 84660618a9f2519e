/*
 * Gives tests a set of types that between them use the field kinds content can hold, plus
 * operations for events and hooks that leave a trace. A type's Describe names what content may set
 * and which operations events may call; members left out of it are runtime state.
 * RegisterTestTypes has to run before JSON naming these types is loaded. The hooks of Probe write
 * to one shared Journal, where tests can read the order of calls.
 */
#pragma once
// Small component types shared by the core tests.
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/events.h"
#include "engine/core/world.h"

namespace coretest {

using namespace ih;

// One list for the whole program, even when several test files include this header. Nothing here
// empties it, so a test that compares its content must clear it first.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Records what happens to it: hooks go to the Journal, operations change its counters.
class Probe : public Component {
    IH_OBJECT(Probe, Component)
public:
    // "TakeDamage" is registered twice, for an integer and for a float, so the argument's kind
    // picks the method.
    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("label", &Probe::label)
            .Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("other", &Probe::other)
            .Field("target", &Probe::target)
            .Field("onFire", &Probe::onFire)
            .Op("Tick", &Probe::Tick)
            .Op("Bump", &Probe::Bump)
            .Op("TakeDamage", &Probe::TakeDamageInt)
            .Op("TakeDamage", &Probe::TakeDamageFloat)
            .Op("SetLabel", &Probe::SetLabel);
    }
    std::string label;
    int32_t count = 0;
    float speed = 1;
    Ref<Probe> other;
    Ref<Entity> target;
    EventList onFire;

    // Not described, so content cannot set these and a copy starts them from the defaults.
    int ticks = 0, frames = 0;
    // Together with the hit counters, these show which TakeDamage ran and with what value.
    int32_t lastInt = 0;
    float lastFloat = 0;
    int intHits = 0, floatHits = 0;

    void Tick() { ++ticks; }
    void Bump(int32_t by) { count += by; }
    void TakeDamageInt(int32_t d) {
        lastInt = d;
        ++intHits;
    }
    void TakeDamageFloat(float d) {
        lastFloat = d;
        ++floatHits;
    }
    void SetLabel(std::string s) { label = std::move(s); }

    // Uses the label of the moment: a Probe relabelled later writes its next entries under the new
    // name.
    void OnCreate() override { Journal().push_back(label + ".create"); }
    void OnEnable() override { Journal().push_back(label + ".enable"); }
    void OnDisable() override { Journal().push_back(label + ".disable"); }
    void OnStart() override { Journal().push_back(label + ".start"); }
    void OnFrame() override {
        // Counts each frame but journals only the first, so long runs do not flood the list.
        if (frames++ == 0) Journal().push_back(label + ".frame");
    }
    void OnDestroy() override { Journal().push_back(label + ".destroy"); }
};

// Does nothing per frame; counts calls for the dispatch benchmark and tests.
class Counter : public Component {
    IH_OBJECT(Counter, Component)
public:
    static void Describe(TypeBuilder<Counter>& t) { t.Field("n", &Counter::n).Op("Hit", &Counter::Hit); }
    int32_t n = 0;
    void Hit() { ++n; }
    // Shares n with Hit: from 0, three frames and two hits give 5.
    void OnFrame() override { ++n; }
};

// Overrides no hooks, unlike Probe and Counter.
class Quiet : public Component {
    IH_OBJECT(Quiet, Component)
public:
    static void Describe(TypeBuilder<Quiet>& t) { t.Field("value", &Quiet::value); }
    float value = 0;
};

// Content uses the names given in RegisterTestTypes, so a new value needs an entry there too.
enum class Mode : int32_t { Idle, Patrol, Attack };

// A record, not a component: it is written inline as a JSON object inside its owner's field.
struct Route {
    IH_RECORD(Route)
    static void Describe(TypeBuilder<Route>& t) { t.Field("points", &Route::points).Field("loop", &Route::loop); }
    std::vector<Vec3> points;
    bool loop = false;
};

// Lives in the library and is referenced by id; fields the file omits keep these defaults.
class Tuning : public Asset {
    IH_OBJECT(Tuning, Asset)
public:
    static void Describe(TypeBuilder<Tuning>& t) { t.Field("health", &Tuning::health).Field("mode", &Tuning::mode); }
    float health = 100;
    Mode mode = Mode::Idle;
};

// Covers the field kinds Probe lacks: enum, record, asset, template, color, rotation and list.
class Guard : public Component {
    IH_OBJECT(Guard, Component)
public:
    static void Describe(TypeBuilder<Guard>& t) {
        t.Field("mode", &Guard::mode)
            .Field("route", &Guard::route)
            .Field("tuning", &Guard::tuning)
            .Field("bullet", &Guard::bullet)
            .Field("color", &Guard::color)
            .Field("facing", &Guard::facing)
            .Field("friends", &Guard::friends);
    }
    Mode mode = Mode::Idle;
    Route route;
    Ref<Tuning> tuning;
    TemplateRef bullet;
    Color color;
    // w comes first, so this is no rotation.
    Quat facing{1, 0, 0, 0};
    std::vector<Ref<Entity>> friends;
};

// May be called before each test: adding the same type again is no conflict.
inline void RegisterTestTypes() {
    Types().Add<Probe>();
    Types().Add<Counter>();
    Types().Add<Quiet>();
    Types().Add<Guard>();
    Types().Add<Tuning>();
    Types().AddEnum<Mode>({{"Idle", Mode::Idle}, {"Patrol", Mode::Patrol}, {"Attack", Mode::Attack}});
}

}  // namespace coretest
