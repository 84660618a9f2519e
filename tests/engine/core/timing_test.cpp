/*
 * Drives a world in fixed steps of 1/60 s and checks what its clocks do to delayed calls, routines
 * and suspensions. Probe counts ticks and message hits, while Waiter logs how far its routines
 * have come, so most tests start something, run a number of frames and compare counts worked out
 * from the frame rate. Message dispatch by argument type and the ranges of the random generator
 * are checked here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core_fixtures.h"
#include "fixtures/log_capture.h"

using namespace ih;
using namespace coretest;

namespace {

// Supplies the routines under test. They append to log or raise a counter between waits, so a test
// can tell which wait a routine is held at.
struct Waiter : Component {
    IH_OBJECT(Waiter, Component)
public:
    static void Describe(TypeBuilder<Waiter>&) {}
    std::vector<std::string> log;
    bool flag = false;
    Routine GameWait() {
        co_await Wait(1.0f);
        log.push_back("game");
    }
    Routine RealWait() {
        co_await WaitRealtime(1.0f);
        log.push_back("real");
    }
    // Counts before it waits, so starting it adds one at once and each later frame adds one more.
    // The counter is the caller's and must outlive the routine.
    Routine Frames(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame();
        }
    }
    Routine Inner() {
        log.push_back("inner.begin");
        co_await Wait(0.1f);
        log.push_back("inner.end");
    }
    // Goes on only when Inner has run to its end, then holds until flag is set from outside.
    Routine Outer() {
        log.push_back("outer.begin");
        co_await Inner();
        co_await WaitUntil([this] { return flag; });
        log.push_back("outer.end");
    }
};

class Timing : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        e = world.CreateEntity("E");
        probe = e->AddComponent<Probe>();
        waiter = e->AddComponent<Waiter>();
        // One frame passes here, so the components have started before a test body runs.
        world.RunFrame(1 / 60.f);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest whole frame, so a product just below a whole number
        // loses none: 0.05 s gives 3 frames, 1.05 s gives 63.
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) world.RunFrame(1 / 60.f);
    }
    World world;
    Entity* e;
    Probe* probe;
    Waiter* waiter;
};

TEST_F(Timing, DelayedCallsStallAtTinyTimeScaleWhileRealTimeWaitsDoNot) {
    // At this scale the two real seconds below are only 0.00002 s of game time, far short of the 1
    // s that Tick and GameWait need.
    world.SetTimeScale(1e-5f);
    probe->Invoke("Tick", 1.0f);
    waiter->StartRoutine(waiter->GameWait());
    waiter->StartRoutine(waiter->RealWait());
    Run(2);
    EXPECT_EQ(probe->ticks, 0);
    EXPECT_EQ(waiter->log, std::vector<std::string>{"real"});
    world.SetTimeScale(1);
    Run(1.1f);
    EXPECT_EQ(probe->ticks, 1);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Timing, RepeatingCallsRunAtTheirPeriodUntilCancelledByName) {
    probe->InvokeRepeating("Tick", 2.0f, 1.5f);  // at 2, 3.5, 5, 6.5
    EXPECT_TRUE(probe->IsInvoking("Tick"));
    Run(1.9f);
    EXPECT_EQ(probe->ticks, 0);
    // 114 and 192 frames make 306, or 5.1 s, which takes in the calls at 2, 3.5 and 5 but not the
    // one at 6.5.
    Run(3.2f);  // t ~ 5.1
    EXPECT_EQ(probe->ticks, 3);
    probe->CancelInvoke("Tick");
    EXPECT_FALSE(probe->IsInvoking("Tick"));
    // Runs to about 8.1 s, past the 6.5 s call that would have come without the cancel.
    Run(3);
    EXPECT_EQ(probe->ticks, 3);
}

TEST_F(Timing, DelayedCallsKeepRunningWhileInactiveAndEndWithTheirComponent) {
    probe->Invoke("Tick", 0.5f);
    e->SetActive(false);
    Run(1);
    EXPECT_EQ(probe->ticks, 1);
    e->SetActive(true);
    // The first repeat is due after 0.1 s, so calls would fall within the run below if they
    // outlived the component.
    probe->InvokeRepeating("Tick", 0.1f, 0.1f);
    Ref<Probe> ref(probe);
    world.Destroy(probe);
    Run(1);  // must not call into a destroyed component
    EXPECT_FALSE(ref);
}

TEST_F(Timing, UnknownOperationNamesAreSkipped) {
    probe->Invoke("NoSuchOp", 0.1f);
    probe->Invoke("Bump", 0.1f);  // takes an argument: not callable by name alone
    Run(0.5f);
    EXPECT_FALSE(probe->IsInvoking());
}

TEST_F(Timing, NonFiniteTimesAreRefusedAndLaterCallsStillRun) {
    fixtures::ExpectedErrors expected{"refused: the delay", "must be finite numbers"};
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // op is both the label of the case and the start of the log line expected from it; period is
    // unused for a plain Invoke.
    struct Case {
        bool repeating;
        float delay, period;
        const char* op;
    };
    const Case cases[] = {
        {false, kNan, 0, "Invoke"},           {false, kInf, 0, "Invoke"},
        {false, -kInf, 0, "Invoke"},          {true, kNan, 1, "InvokeRepeating"},
        {true, 0.1f, kNan, "InvokeRepeating"}, {true, 0.1f, kInf, "InvokeRepeating"},
        {true, kInf, 1, "InvokeRepeating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " delay " << c.delay << " period " << c.period);
        // Made anew for each case, so the count of one refusal below is not mixed with earlier
        // ones.
        fixtures::LogCapture log;
        probe->ticks = 0;
        if (c.repeating) probe->InvokeRepeating("Tick", c.delay, c.period);
        else probe->Invoke("Tick", c.delay);
        EXPECT_FALSE(probe->IsInvoking());
        EXPECT_EQ(log.Count(std::string(c.op) + "(\"Tick\") refused"), 1) << log.Text();
        probe->Invoke("Tick", 0.2f);  // a sound call after it is not held back
        Run(0.5f);
        EXPECT_EQ(probe->ticks, 1);
    }
    // A period of zero or less repeats once a frame, as before.
    probe->ticks = 0;
    probe->InvokeRepeating("Tick", 0, -1);
    Run(0.5f);
    EXPECT_EQ(probe->ticks, 30);
    probe->CancelInvoke();
}

TEST_F(Timing, RoutinesStopOnDeactivationAndDestruction) {
    int frames = 0;
    waiter->StartRoutine(waiter->Frames(&frames));
    EXPECT_EQ(frames, 1);  // runs at once until its first wait
    Run(0.5f);
    // One count at the start plus 30 frames; the 0.1 s below adds 6 and makes 37.
    EXPECT_EQ(frames, 31);
    waiter->SetEnabled(false);  // disabling the component alone keeps it going
    Run(0.1f);
    EXPECT_EQ(frames, 37);
    e->SetActive(false);
    Run(0.5f);
    EXPECT_EQ(frames, 37);
    e->SetActive(true);
    waiter->SetEnabled(true);
    waiter->StartRoutine(waiter->Frames(&frames), "loop");
    Run(0.1f);
    waiter->StopRoutine("loop");
    // The first routine has no name, so StopRoutine("loop") would not end it. Had it come back
    // with the entity, the count would still rise after this point.
    const int stopped = frames;
    Run(0.5f);
    EXPECT_EQ(frames, stopped);
    waiter->StartRoutine(waiter->Frames(&frames));
    world.Destroy(e);
    Run(0.2f);
    EXPECT_EQ(world.routineCount(), 0u);
}

// Ended routines leave their slots to later ones: a handle of an ended routine stops nothing,
// and a routine started as another one's locals go runs like any other.
struct StartsOnEnd {
    Waiter* w;
    int* frames;
    // Runs as the routine's frame is torn down, so StartRoutine is called while the world is still
    // removing another routine.
    ~StartsOnEnd() { w->StartRoutine(w->Frames(frames), "after"); }
};

TEST_F(Timing, AnEndedRoutinesHandleStopsNoLaterRoutine) {
    const uint32_t ended = waiter->StartRoutine(waiter->Inner());
    Run(0.2f);
    ASSERT_EQ(waiter->log.back(), "inner.end");
    EXPECT_EQ(world.routineCount(), 0u);
    int frames = 0;
    const uint32_t later = waiter->StartRoutine(waiter->Frames(&frames));
    // The first routine is gone and its slot may be taken again, so the two ids must differ;
    // otherwise the stop below would hit the later routine.
    EXPECT_NE(later, ended);
    waiter->StopRoutine(ended);
    Run(0.1f);
    EXPECT_EQ(frames, 7) << "the later routine goes on";

    // Stopped while waiting: its locals go when its slot is given up, and start another.
    int afterFrames = 0;
    // The pointers are parameters because a coroutine keeps its own copies of those, while
    // captures stay in the lambda object and are lost with it.
    auto waiting = [](Waiter* w, int* counter) -> Routine {
        StartsOnEnd guard{w, counter};
        co_await Wait(10);
    };
    const uint32_t stopped = waiter->StartRoutine(waiting(waiter, &afterFrames));
    Run(0.05f);
    waiter->StopRoutine(stopped);
    Run(0.1f);
    // The replacement starts when the guard is destroyed, so the check leaves some room instead of
    // fixing the frame.
    EXPECT_GE(afterFrames, 5);
    // 7 so far, 3 more before the stop and 6 after it: stopping the other routine cost this one no
    // frame.
    EXPECT_EQ(frames, 16);
    waiter->StopAllRoutines();
    Run(0.05f);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Timing, NestedRoutinesAndConditions) {
    waiter->StartRoutine(waiter->Outer());
    // Both lines are there before any frame has run: starting Outer runs straight through into
    // Inner, up to its first wait.
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"outer.begin", "inner.begin"}));
    Run(0.2f);
    EXPECT_EQ(waiter->log.back(), "inner.end");
    // The inner wait is long over, so only the unset flag holds Outer back here.
    Run(0.2f);
    EXPECT_EQ(waiter->log.back(), "inner.end");
    waiter->flag = true;
    Run(0.05f);
    EXPECT_EQ(waiter->log.back(), "outer.end");
}

TEST_F(Timing, IntAndFloatMessagesAreDistinct) {
    auto* quiet = e->AddComponent<Quiet>();  // no handler: ignores it
    (void)quiet;
    auto* second = e->AddComponent<Probe>();
    // The argument's type chooses the handler: int32_t raises intHits and float raises floatHits,
    // with no conversion between them. Both Probe components on the entity receive it.
    world.SendMessage(e, "TakeDamage", int32_t(10));
    EXPECT_EQ(probe->intHits, 1);
    EXPECT_EQ(second->intHits, 1);
    EXPECT_EQ(probe->floatHits, 0);
    world.SendMessage(e, "TakeDamage", 50.0f);
    EXPECT_EQ(probe->floatHits, 1);
    EXPECT_FLOAT_EQ(second->lastFloat, 50.0f);
    EXPECT_EQ(probe->intHits, 1);
    // A name without a handler, a null target and an inactive entity are all passed over without
    // effect, so intHits stays at 1.
    world.SendMessage(e, "NobodyListens", int32_t(1));
    world.SendMessage(nullptr, "TakeDamage", int32_t(1));
    e->SetActive(false);
    world.SendMessage(e, "TakeDamage", int32_t(1));
    EXPECT_EQ(probe->intHits, 1);
}

TEST_F(Timing, SuspensionFreezesTheGameClockOnly) {
    const double t0 = world.time().time, r0 = world.time().realtime;
    bool ended = false;
    probe->Invoke("Tick", 0.1f);
    world.Suspend(3.0f, [&] { ended = true; });
    Run(3.0f);
    EXPECT_TRUE(ended);
    // The game clock must not have moved at all, hence the exact comparison. The real clock is a
    // sum of 180 float steps and gets a tolerance.
    EXPECT_DOUBLE_EQ(world.time().time, t0);
    EXPECT_NEAR(world.time().realtime - r0, 3.0, 1e-4);
    EXPECT_EQ(probe->ticks, 0);
    Run(0.2f);
    EXPECT_EQ(probe->ticks, 1);
}

TEST_F(Timing, ASuspensionAskedForDuringAnotherFollowsIt) {
    std::vector<int> ended;
    world.Suspend(1.0f, [&] { ended.push_back(1); });
    world.Suspend(2.0f, [&] { ended.push_back(2); });
    const double t0 = world.time().time, r0 = world.time().realtime;
    Run(1.05f);
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(world.time().time, t0);  // the second one began where the first ended
    // 63 and 114 frames make 2.95 s. Suspensions that overlapped would have ended at 2 s; one
    // after the other they last until 3 s, so the clock still stands.
    Run(1.9f);
    EXPECT_DOUBLE_EQ(world.time().time, t0);
    EXPECT_NEAR(world.time().realtime - r0, 2.95, 0.02);
    Run(0.2f);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
}

TEST(RandomRanges, IntegerExcludesUpperFloatIncludesBoth) {
    Random r(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        const float f = r.Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
        ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty integer range gives back its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

}  // namespace
