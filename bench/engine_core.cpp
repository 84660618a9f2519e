// bench-deps: ih_core
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/core/content.h"
#include "engine/core/world.h"

using namespace ih;

namespace {

// Measures the core engine's per-operation costs: frame dispatch to components, sending a message,
// a call by name through the timers, resuming coroutines and copying a template. Each benchmark
// builds its own World, fills it with the small components defined here and repeats one operation
// in the timed loop. All but the template copy also create an AllocScope just before that loop, so
// world setup and warm-up frames stay out of the allocation count.
struct Ticker : Component {
    IH_OBJECT(Ticker, Component)
public:
    static void Describe(TypeBuilder<Ticker>& t) { t.Field("n", &Ticker::n).Op("Hit", &Ticker::Hit); }
    int32_t n = 0;
    void Hit() { ++n; }
    void OnFrame() override { ++n; }
};

struct Plain : Component {
    IH_OBJECT(Plain, Component)
public:
    static void Describe(TypeBuilder<Plain>& t) { t.Field("a", &Plain::a).Field("b", &Plain::b); }
    float a = 0;
    Vec3 b{0};
};

struct Receiver : Component {
    IH_OBJECT(Receiver, Component)
public:
    static void Describe(TypeBuilder<Receiver>& t) {
        t.Field("health", &Receiver::health).Field("link", &Receiver::link).Op("TakeDamage", &Receiver::TakeDamage);
    }
    int32_t health = 100;
    Ref<Entity> link;
    void TakeDamage(int32_t d) { health -= d; }
};

struct Looper : Component {
    IH_OBJECT(Looper, Component)
public:
    static void Describe(TypeBuilder<Looper>&) {}
    long n = 0;
    // Never finishes: each resume adds one to n and suspends again, so a frame costs one resume
    // per Looper.
    Routine Loop() {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    }
};

// Reports allocations per iteration measured over the timed loop.
struct AllocScope {
    benchmark::State& state;
    // Read when the scope object is created, so where it is declared decides what gets counted.
    long start = g_allocations.load();
    // Declared after the World, the scope is destroyed before it, which keeps the world's teardown
    // out of the count. By then the iteration total is final: 3 allocations over 1000 iterations
    // report 0.003.
    ~AllocScope() {
        state.counters["allocs_per_iter"] =
            benchmark::Counter(double(g_allocations.load() - start) / double(state.iterations()));
    }
};

void BM_FrameDispatch(benchmark::State& state) {
    World w;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) w.CreateEntity("E")->AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i) w.RunFrame(1 / 60.f);  // past the start hooks
    AllocScope allocs{state};
    for (auto _ : state) w.RunFrame(1 / 60.f);
    // The two flags turn n into time / (n * iterations), in seconds: a 50 us frame over 10000
    // components gives 5e-9, that is 5 ns each.
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000);

void BM_SendMessage(benchmark::State& state) {
    World w;
    Entity* e = w.CreateEntity("Target");
    // Only Receiver describes a TakeDamage op; the three components added before it cannot answer
    // the message.
    e->AddComponent<Plain>();
    e->AddComponent<Ticker>();
    e->AddComponent<Plain>();
    auto* r = e->AddComponent<Receiver>();
    AllocScope allocs{state};
    for (auto _ : state) w.SendMessage(e, "TakeDamage", int32_t(1));
    benchmark::DoNotOptimize(r->health);
}
BENCHMARK(BM_SendMessage);

void BM_InvokeByName(benchmark::State& state) {
    World w;
    auto* t = w.CreateEntity("E")->AddComponent<Ticker>();
    AllocScope allocs{state};
    for (auto _ : state) {
        t->Invoke("Hit", 0);
        // The loop runs no frames, so the zero-delay call is fired by hand at the world's current
        // time.
        w.timers().RunDue(w.time().time);
    }
    benchmark::DoNotOptimize(t->n);
}
BENCHMARK(BM_InvokeByName);

void BM_RoutineResume(benchmark::State& state) {
    World w;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* l = w.CreateEntity("E")->AddComponent<Looper>();
        l->StartRoutine(l->Loop());
    }
    for (int i = 0; i < 3; ++i) w.RunFrame(1 / 60.f);
    AllocScope allocs{state};
    for (auto _ : state) w.RunFrame(1 / 60.f);
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

void BM_CopyTemplate(benchmark::State& state) {
    // The template names its components as text, so their types are registered before it is added.
    Types().Add<Ticker>();
    Types().Add<Plain>();
    Types().Add<Receiver>();
    const int n = int(state.range(0));
    json root = {{"id", "e0"}, {"name", "Root"}, {"children", json::array()}};
    auto components = [](int i) {
        return json::array({{{"type", "Ticker"}, {"n", i}},
                            {{"type", "Plain"}, {"a", 1.5}, {"b", {1, 2, 3}}},
                            {{"type", "Receiver"}, {"health", 50}, {"link", "e0"}}});
    };
    root["components"] = components(0);
    // With n = 20 this makes the root and 19 children, 60 components in all; every Receiver links
    // to the root's id, so each copy has references to resolve.
    for (int i = 1; i < n; ++i)
        root["children"].push_back({{"id", "e" + std::to_string(i)}, {"name", "Part"}, {"components", components(i)}});
    ContentLibrary lib;
    std::vector<std::string> errors;
    // json::array is spelled out because a single braced element may otherwise collapse into the
    // element itself.
    if (!lib.AddTemplate("Thing", json{{"entities", json::array({root})}}, "Thing.json", errors)) {
        state.SkipWithError(errors[0].c_str());
        return;
    }
    const Template& t = *lib.FindTemplate("Thing");
    World w;
    for (auto _ : state) {
        Entity* copy = w.Instantiate(t);
        // Removing the copy is untimed, and doing it every iteration keeps the world from growing
        // as the loop runs.
        state.PauseTiming();
        w.DestroyImmediate(copy);
        w.Reap();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyTemplate)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
