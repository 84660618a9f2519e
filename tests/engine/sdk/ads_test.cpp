/*
 * Runs the ad wrapper and the splash ad against a simulated ad network whose behaviour per unit
 * comes from JSON settings. A test builds a world, calls the wrapper, steps fixed frames, and then
 * checks unit states, the world's suspended flag and the order of the events written to the trace.
 * A unit that fills goes from None through Loading and Loaded to Showing, and its close starts the
 * next load; one that does not fill must be loaded again by the caller. Durations are measured on
 * the world's realtime clock, because the game clock stands still while a full-screen ad is up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/sdk/ads_wrapper.h"
#include "engine/sdk/sdk_types.h"
#include "engine/sdk/splash_ad.h"
#include "engine/net/net_test_util.h"
#include "engine/runtime/device.h"
#include "engine/runtime/trace.h"

namespace {

using namespace ih;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;
constexpr float kFrame = 1 / 60.f;
// One and a half frames, 0.025 s. An answer due at 1 s may be seen up to one frame late, near
// 1.017 s, and the extra half frame absorbs rounding in the summed frame times.
constexpr double kSlack = 1.5 / 60;  // an answer lands on the first frame at or after its time

// A world with a trace and a device whose settings are `settings`.
class SdkAdsWorld {
public:
    // The trace is added first so that it is already recording when the device and the wrapper
    // come up. The device gets its settings at construction, so they must be complete before Of()
    // is called. The seed fixes the world's random draws, which decide fill ratios.
    explicit SdkAdsWorld(const nlohmann::json& settings, uint64_t seed = 1) : world(seed) {
        RegisterSdkTypes();
        trace = world.AddSystem<Trace>(nullptr, true);
        Settings s;
        s.Set(settings);
        world.AddSystem<Device>(dir.path(), s);
        ads = AdsWrapper::Of(world);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
    }
    // Runs frames until `done` holds; false after `seconds` of real time without.
    template <class F>
    bool RunUntil(F done, double seconds = 30) {
        // The limit is taken on the realtime clock because the game clock stops during a
        // full-screen ad; a limit on game time would never be reached if an ad failed to close.
        const double end = world.time().realtime + seconds;
        // The condition is tested before the first frame, so one that already holds returns true
        // without advancing the world.
        while (!done()) {
            if (world.time().realtime > end) return false;
            world.RunFrame(kFrame);
        }
        return true;
    }
    // "op unit" for each ads line, with " shown"/" hidden" for shows.
    Strings Ops(size_t from = 0) const {
        Strings out;
        const auto& lines = trace->lines();
        for (size_t i = from; i < lines.size(); ++i) {
            const auto& l = lines[i];
            if (l["ev"] != "ads") continue;
            std::string s = l["op"].get<std::string>();
            if (l.contains("unit")) s += " " + l["unit"].get<std::string>();
            if (l.contains("shown")) s += l["shown"].get<bool>() ? " shown" : " hidden";
            out.push_back(s);
        }
        return out;
    }
    // The last ads line with this op and unit.
    ojson Line(const std::string& op, const std::string& unit) const {
        // Searches backwards, so after a reload this finds the newer load. A line without a unit
        // field matches the empty string, which is how "init" and "splash" are looked up. With no
        // match the result is a null value equal to ojson().
        const auto& lines = trace->lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if ((*it)["ev"] == "ads" && (*it)["op"] == op && it->value("unit", "") == unit)
                return *it;
        return {};
    }
    // The number of lines traced so far, for use as the start index in Ops().
    size_t mark() const { return trace->lines().size(); }

    // Declared before the world so that it is destroyed after it: the device is given this
    // directory's path and lives in the world.
    test::TempDir dir;
    World world;
    // Owned by the world, as is the wrapper below; neither pointer may be used once the world or
    // its entity is gone.
    Trace* trace;
    AdsWrapper* ads;
};

// Wraps per-unit entries into the full settings shape, so {"vi": {...}} ends up at ads/network/vi.
nlohmann::json Net(const nlohmann::json& units) {
    return {{"ads", {{"network", units}}}};
}

TEST(SdkAds, InterstitialLoadsShowsWithTheGameSuspendedThenClosesAndReloads) {
    SdkAdsWorld w(Net({{"vi", {{"loadSeconds", 1}, {"showSeconds", 5}}}}));
    bool ranLoadStep = false;
    // The load step must have run by the time Initialize returns: no frame is stepped before the
    // flag and the Loading state are checked.
    w.ads->Initialize(true, [&] {
        ranLoadStep = true;
        w.ads->LoadInterstitial("vi");
    });
    EXPECT_TRUE(ranLoadStep);
    EXPECT_TRUE(w.ads->initialized());
    EXPECT_TRUE(w.ads->consent());
    EXPECT_EQ(w.Line("init", "")["consent"], true);
    EXPECT_EQ(w.ads->InterstitialState("vi"), AdUnitState::Loading);
    EXPECT_FALSE(w.ads->IsInterstitialAvailable("vi"));

    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsInterstitialAvailable("vi"); }));
    // Only one load has been traced at this point, so both lookups refer to the first load. The
    // lower bound allows 1e-6 for rounding, since an answer must not come early.
    const double loadTook =
        w.Line("loaded", "vi")["rt"].get<double>() - w.Line("load", "vi")["rt"].get<double>();
    EXPECT_GE(loadTook, 1 - 1e-6);
    EXPECT_LT(loadTook, 1 + kSlack);

    w.Frames(10);
    // Both clocks are sampled right before the show: afterwards the game time must be exactly
    // equal, while the realtime must have moved on by the 5 seconds of the ad.
    const double gameAtShow = w.world.time().time, realAtShow = w.world.time().realtime;
    w.ads->ShowInterstitial("vi");
    EXPECT_TRUE(w.world.suspended());
    EXPECT_EQ(w.ads->InterstitialState("vi"), AdUnitState::Showing);
    EXPECT_FALSE(w.ads->IsInterstitialAvailable("vi"));
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->InterstitialState("vi") != AdUnitState::Showing; }));
    EXPECT_FALSE(w.world.suspended());
    EXPECT_EQ(w.world.time().time, gameAtShow);  // the game clock stood still
    EXPECT_NEAR(w.world.time().realtime - realAtShow, 5, kSlack);
    // Closed, and loading the same unit again at once.
    EXPECT_EQ(w.ads->InterstitialState("vi"), AdUnitState::Loading);
    // The last load line is now the reload, not the first request, so equal values place the close
    // and the reload in the same frame.
    EXPECT_EQ(w.Line("close", "vi")["f"], w.Line("load", "vi")["f"]);

    // Waiting for the reload also lets the game clock run for about a second, which the next check
    // relies on.
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsInterstitialAvailable("vi"); }));
    EXPECT_GT(w.world.time().time, gameAtShow);  // the game runs again
    EXPECT_EQ(w.Ops(), (Strings{"init", "load vi", "loaded vi", "show vi shown", "close vi",
                                "load vi", "loaded vi"}));
}

// Each refused show must leave one "hidden" line and must not touch the suspended flag, whether
// the world was running or already suspended by the same unit's earlier show.
TEST(SdkAds, ShowOfAUnitThatIsNotLoadedShowsNothing) {
    struct Case {
        const char* name;
        bool rewarded;
        int loadFramesFirst;  // -1: never loaded; 0: loading; >0: loaded then shown
    };
    for (const Case& c :
         {Case{"interstitial never loaded", false, -1}, Case{"interstitial loading", false, 0},
          Case{"interstitial showing", false, 120}, Case{"rewarded never loaded", true, -1},
          Case{"rewarded loading", true, 0}, Case{"rewarded showing", true, 120}}) {
        SCOPED_TRACE(c.name);
        SdkAdsWorld w(Net({{"u", {{"loadSeconds", 1}, {"showSeconds", 2}}}}));
        auto load = [&] { c.rewarded ? w.ads->LoadRewarded("u") : w.ads->LoadInterstitial("u"); };
        auto show = [&] { c.rewarded ? w.ads->ShowRewarded("u") : w.ads->ShowInterstitial("u"); };
        if (c.loadFramesFirst >= 0) load();
        // 120 frames are 2 s, enough for the 1 s load to finish. The other cases step a single
        // frame, which leaves a requested load still pending.
        w.Frames(c.loadFramesFirst > 0 ? c.loadFramesFirst : 1);
        if (c.loadFramesFirst > 0) show();  // now showing
        const bool wasSuspended = w.world.suspended();
        // Marked after the first show, so in the "showing" cases only the refused second show is
        // compared.
        const size_t mark = w.mark();
        show();
        EXPECT_EQ(w.Ops(mark), Strings{"show u hidden"});
        EXPECT_EQ(w.world.suspended(), wasSuspended);
    }
}

TEST(SdkAds, LoadWhileLoadingOrLoadedDoesNothing) {
    SdkAdsWorld w(Net({{"vi", {{"loadSeconds", 1}}}}));
    w.ads->LoadInterstitial("vi");
    const double requested = w.world.time().realtime;
    // 30 frames are 0.5 s. If the second call restarted the load, the answer would come near 1.5
    // s, well outside the tolerance around 1 s.
    w.Frames(30);
    w.ads->LoadInterstitial("vi");  // half way: does not restart the load
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsInterstitialAvailable("vi"); }));
    EXPECT_NEAR(w.world.time().realtime - requested, 1, kSlack);
    w.ads->LoadInterstitial("vi");
    // 120 frames are 2 s, long enough for a needless second load to be answered and appear in the
    // trace.
    w.Frames(120);
    EXPECT_EQ(w.Ops(), (Strings{"load vi", "loaded vi"}));
    EXPECT_TRUE(w.ads->IsInterstitialAvailable("vi"));
    // Units are independent, also across formats.
    w.ads->LoadRewarded("vi");
    EXPECT_EQ(w.ads->RewardedState("vi"), AdUnitState::Loading);
    EXPECT_EQ(w.ads->InterstitialState("vi"), AdUnitState::Loaded);
}

TEST(SdkAds, ShowAfterLoadingShowsAsSoonAsALoadFills) {
    SdkAdsWorld w(Net({{"vi", {{"loadSeconds", 0.5}, {"showSeconds", 1}}}}));
    // With the second argument true, a show that finds nothing loaded is traced as hidden, starts
    // a load and remains pending. The first wait below ends when that load fills and the ad comes
    // up, the second when it closes.
    w.ads->ShowInterstitial("vi", true);
    EXPECT_FALSE(w.world.suspended());
    ASSERT_TRUE(w.RunUntil([&] { return w.world.suspended(); }));
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_EQ(w.Ops(), (Strings{"show vi hidden", "load vi", "loaded vi", "show vi shown",
                                "close vi", "load vi"}));
}

// An empty component that gives a callback an owner which can be destroyed before the callback
// runs.
class Owner : public Component {
    IH_OBJECT(Owner, Component)
public:
    static void Describe(TypeBuilder<Owner>&) {}
};

// Actions are queued and taken by the video that shows next. Three videos are watched: the first
// runs a and b, the second only "next", and the third nothing, which shows that the queue is
// emptied by each run.
TEST(SdkAds, RewardedWatchedToItsRewardRunsEachCompletionActionOnceInOrder) {
    SdkAdsWorld w(
        Net({{"rv", {{"loadSeconds", 0.5}, {"showSeconds", 2}, {"watchToReward", true}}}}));
    Strings journal;
    Owner* gone = w.world.CreateEntity("Gone")->AddComponent<Owner>();
    w.ads->LoadRewarded("rv");
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsRewardedAvailable("rv"); }));
    // Queued without an owner, unlike the action bound to `gone`, so nothing but the video's
    // outcome decides whether it runs.
    w.ads->AddRewardedCompletionAction([&] { journal.push_back("a"); });
    w.ads->AddRewardedCompletionAction(
        Callback<>::Lambda(gone, [&] { journal.push_back("gone"); }));
    w.ads->AddRewardedCompletionAction([&] { journal.push_back("b"); });
    w.world.DestroyImmediate(gone->entity());  // its action is skipped
    w.ads->ShowRewarded("rv");
    // Appended while this video shows: belongs to the next one.
    w.ads->AddRewardedCompletionAction([&] { journal.push_back("next"); });
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_EQ(journal, (Strings{"a", "b"}));
    // The order matters: the ad closes first, then the reward is given, and only then does the
    // unit load again.
    EXPECT_EQ(w.Ops(), (Strings{"load rv", "loaded rv", "show rv shown", "close rv", "reward rv",
                                "load rv"}));

    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsRewardedAvailable("rv"); }));
    w.ads->ShowRewarded("rv");
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_EQ(journal, (Strings{"a", "b", "next"}));  // a and b ran once only

    ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsRewardedAvailable("rv"); }));
    w.ads->ShowRewarded("rv");
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_EQ(journal, (Strings{"a", "b", "next"}));
}

// The "watch" unit leaves watchToReward out and is still rewarded, so being watched to the reward
// is the default. Its reward with an empty journal proves that the action did not carry over from
// the skipped video.
TEST(SdkAds, RewardedNotWatchedRunsNoActionAndDropsThem) {
    SdkAdsWorld w(Net({{"skip", {{"loadSeconds", 0}, {"showSeconds", 1}, {"watchToReward", false}}},
                       {"watch", {{"loadSeconds", 0}, {"showSeconds", 1}}}}));
    Strings journal;
    w.ads->LoadRewarded("skip");
    w.ads->LoadRewarded("watch");
    // With a load time of 0 the answer still arrives through a frame, so frames must be stepped
    // before the units are available.
    w.Frames(2);
    ASSERT_TRUE(w.ads->IsRewardedAvailable("skip"));
    // Shows nothing: the action waits for a video that actually shows.
    w.ads->AddRewardedCompletionAction([&] { journal.push_back("a"); });
    w.ads->ShowRewarded("nothing-loaded");
    w.ads->ShowRewarded("skip");
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_TRUE(journal.empty());
    const size_t mark = w.mark();
    w.ads->ShowRewarded("watch");
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_TRUE(journal.empty());  // dropped with the unwatched video
    EXPECT_EQ(w.Ops(mark),
              (Strings{"show watch shown", "close watch", "reward watch", "load watch"}));
    // Line() gives a null value when nothing matches, so this means that no reward was ever traced
    // for the skipped unit.
    EXPECT_EQ(w.Line("reward", "skip"), ojson());
}

TEST(SdkAds, NoFillLeavesTheUnitUnavailableAndALaterLoadMayFill) {
    // The fill setting may be a boolean or a ratio: 1 always fills like true, and 0 never fills
    // like false.
    for (auto [fill, filled] : std::vector<std::pair<nlohmann::json, bool>>{
             {true, true}, {false, false}, {1, true}, {0, false}}) {
        SCOPED_TRACE(fill.dump());
        SdkAdsWorld w(Net({{"u", {{"fill", fill}, {"loadSeconds", 0.25}}}}));
        // Two attempts tell the outcomes apart. After a fill the second load is ignored, leaving
        // one load and one answer; after a no-fill the unit is free to ask again, giving two of
        // each.
        for (int attempt = 0; attempt < 2; ++attempt) {
            w.ads->LoadInterstitial("u");
            ASSERT_TRUE(
                w.RunUntil([&] { return w.ads->InterstitialState("u") != AdUnitState::Loading; }));
            EXPECT_EQ(w.ads->IsInterstitialAvailable("u"), filled);
        }
        const Strings expected = filled ? Strings{"load u", "loaded u"}
                                        : Strings{"load u", "nofill u", "load u", "nofill u"};
        EXPECT_EQ(w.Ops(), expected);
    }
}

// The answers of a unit with a fill ratio over successive loads (a filled one shows and
// closes, which loads again).
Strings FillSequence(uint64_t seed, int answers) {
    // A show time of 0 closes the ad quickly, so a filled unit soon gets to its next load. The 0.1
    // s load keeps each answer a few frames after its request.
    SdkAdsWorld w(Net({{"u", {{"fill", 0.5}, {"loadSeconds", 0.1}, {"showSeconds", 0}}}}), seed);
    Strings seq;
    w.ads->LoadInterstitial("u");
    while (int(seq.size()) < answers) {
        // The unit is loading at the top of each round, so marking here and waiting for the state
        // to change picks up the answer of that round and no earlier one.
        const size_t mark = w.mark();
        // ASSERT macros return from the function without a value, so they cannot be used in one
        // that returns a vector; EXPECT is used instead.
        EXPECT_TRUE(
            w.RunUntil([&] { return w.ads->InterstitialState("u") != AdUnitState::Loading; }));
        for (const std::string& op : w.Ops(mark))
            if (op == "loaded u" || op == "nofill u") seq.push_back(op);
        // A filled unit is loaded again by its own close, while an unfilled one needs an explicit
        // load. Either way the next round starts with a load in progress.
        if (w.ads->IsInterstitialAvailable("u")) {
            w.ads->ShowInterstitial("u");
            EXPECT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
        } else {
            w.ads->LoadInterstitial("u");
        }
    }
    seq.resize(answers);
    return seq;
}

// Two worlds with the same seed must give the same 16 answers, and these must match a separate
// generator with that seed. One draw is used per load, so an additional draw from the world's
// generator anywhere along this path would shift the sequence and fail the test.
TEST(SdkAds, AFillRatioDrawsFromTheSeededWorld) {
    const Strings seq = FillSequence(7, 16);
    EXPECT_EQ(FillSequence(7, 16), seq);
    // Exactly the world generator's draws: nothing else draws from it here.
    Random r(7);
    // The comparison is strict: with a ratio of 0.5 a draw of 0.3 fills, and a draw of exactly 0.5
    // does not.
    Strings expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(r.Value01Exclusive() < 0.5f ? "loaded u" : "nofill u");
    EXPECT_EQ(seq, expected);
    // Guards against a trivial match: a different seed or length must still produce both outcomes.
    EXPECT_NE(std::count(seq.begin(), seq.end(), "loaded u"), 0);
    EXPECT_NE(std::count(seq.begin(), seq.end(), "nofill u"), 0);
}

// A show made while the rectangle is loading is traced as hidden but remembered, so it becomes
// visible on loading without a second show line. Repeated requests leave no trace, whether it is
// loading or loaded.
TEST(SdkAds, TheRectangleIsRequestedOnceAndShowsWhenLoaded) {
    SdkAdsWorld w(nlohmann::json{
        {"ads", {{"rectangleAdUnitId", "rect"}, {"network", {{"rect", {{"loadSeconds", 1}}}}}}}});
    w.ads->RequestRectangle(AdPosition::BottomRight);
    w.ads->ShowRectangle();
    EXPECT_FALSE(w.ads->IsRectangleShowing());  // still loading
    w.ads->RequestRectangle(AdPosition::BottomRight);
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->RectangleState() == AdUnitState::Loaded; }));
    EXPECT_TRUE(w.ads->IsRectangleShowing());
    w.ads->HideRectangle();
    EXPECT_FALSE(w.ads->IsRectangleShowing());
    w.ads->RequestRectangle(AdPosition::Top);
    w.ads->ShowRectangle();
    EXPECT_TRUE(w.ads->IsRectangleShowing());
    EXPECT_FALSE(w.world.suspended());  // a banner, not a full-screen ad
    EXPECT_EQ(w.Ops(), (Strings{"rect.request rect", "load rect", "rect.show rect hidden",
                                "loaded rect", "rect.hide rect", "rect.show rect shown"}));
    // The later request for Top was ignored, so the last request line still holds the position of
    // the first.
    EXPECT_EQ(w.Line("rect.request", "rect")["position"], "BottomRight");
}

TEST(SdkAds, BannersAreTracedButShowNothing) {
    SdkAdsWorld w(nlohmann::json::object());
    const std::string top = w.ads->settings.smartBannerAdUnitId;
    w.ads->LoadBanner(top, BannerSize::Smart, AdPosition::Top);
    w.ads->ShowBanner(top);
    w.ads->HideBanner(top);
    // 180 frames are 3 s, ample for an answer to be traced if a banner went through the network's
    // loading; none is expected.
    w.Frames(180);
    EXPECT_EQ(w.Ops(), (Strings{"banner.load " + top, "banner.show " + top, "banner.hide " + top}));
    const ojson load = w.Line("banner.load", top);
    EXPECT_EQ(load["size"], "Smart");
    EXPECT_EQ(load["position"], "Top");
    EXPECT_EQ(w.ads->InterstitialState(top), AdUnitState::None);
    EXPECT_FALSE(w.world.suspended());
}

TEST(SdkAds, UnitIdentifiersComeFromTheBuildSettings) {
    {
        SdkAdsWorld w(nlohmann::json{{"ads",
                                      {{"smartBannerAdUnitId", "b/1"},
                                       {"rewardedAdUnitId", "r/2"},
                                       {"videoInterstial", "v/3"},
                                       {"cpInterstial", "c/4"},
                                       {"rectangleAdUnitId", "m/5"},
                                       {"network", {{"v/3", {{"fill", false}}}}}}}});
        const AdsSettings& s = w.ads->settings;
        EXPECT_EQ(s.smartBannerAdUnitId, "b/1");
        EXPECT_EQ(s.rewardedAdUnitId, "r/2");
        EXPECT_EQ(s.videoInterstial, "v/3");
        EXPECT_EQ(s.cpInterstial, "c/4");
        EXPECT_EQ(s.rectangleAdUnitId, "m/5");
        // Unit ids with '/' are looked up as they are.
        w.ads->LoadInterstitial("v/3");
        // 90 frames are 1.5 s, past the default load time of 1 s.
        w.Frames(90);
        EXPECT_EQ(w.Ops(), (Strings{"load v/3", "nofill v/3"}));
    }
    // Absent: placeholders, the same in every build.
    SdkAdsWorld w(nlohmann::json::object());
    const AdsSettings defaults;
    EXPECT_EQ(w.ads->settings.videoInterstial, defaults.videoInterstial);
    EXPECT_FALSE(defaults.videoInterstial.empty());
}

// Each document breaks a different level: the ads section, the network table, a unit's entry, or
// single fields by type or range. In every case the unit must still fill after the default second,
// as if the bad value had been absent.
TEST(SdkAds, BadSettingsAreLoggedAndReplacedByDefaults) {
    for (const char* doc :
         {R"({"ads": 5})", R"({"ads": []})", R"({"ads": {"network": []}})",
          R"({"ads": {"videoInterstial": 3, "network": {"u": 7}}})",
          R"({"ads": {"network": {"u": {"fill": "yes", "loadSeconds": -1, "showSeconds": "x",
                                                          "watchToReward": 1, "colour": "red"}}}})",
          R"({"ads": {"network": {"u": {"fill": 1.5, "loadSeconds": null}}}})"}) {
        SCOPED_TRACE(doc);
        // Created before the world so that messages logged while the world and its wrapper are
        // being set up are captured too.
        test::LogCapture log;
        SdkAdsWorld w(nlohmann::json::parse(doc));
        EXPECT_EQ(w.ads->settings.videoInterstial, AdsSettings().videoInterstial);
        w.ads->LoadInterstitial("u");
        ASSERT_TRUE(w.RunUntil([&] { return w.ads->IsInterstitialAvailable("u"); }));
        // The load is requested before any frame has run, so the world's clock itself is the time
        // the load took.
        EXPECT_NEAR(w.world.time().realtime, 1, kSlack);  // the default load time
        // When the ads section as a whole has the wrong type, no message about a path below /ads/
        // is required; the check covers only faults inside the section.
        if (std::string(doc) != R"({"ads": 5})" && std::string(doc) != R"({"ads": []})") {
            EXPECT_GT(log.Count("settings /ads/"), 0u);
        }
    }
}

TEST(SdkAds, OneWrapperPerGameKeptAcrossScenes) {
    SdkAdsWorld w(nlohmann::json::object());
    EXPECT_EQ(AdsWrapper::Of(w.world), w.ads);
    EXPECT_TRUE(w.world.IsPersistent(w.ads->entity()));
    // Instance() takes no world and answers for the current one, so this world must be made
    // current first.
    w.world.MakeCurrent();
    EXPECT_EQ(AdsWrapper::Instance(), w.ads);
    // Held through a Ref, which turns false when its object is destroyed; a raw pointer could not
    // show that the second wrapper was removed.
    Ref<AdsWrapper> second = w.world.CreateEntity("Scene")->AddComponent<AdsWrapper>();
    w.Frames(1);
    EXPECT_FALSE(second);
    w.world.ClearScene();
    EXPECT_EQ(AdsWrapper::Of(w.world), w.ads);
    // Initialising again (a changed answer) updates the consent and runs the load step again.
    int loadSteps = 0;
    // Both calls are made with no frame between them. Each runs its load step and traces its own
    // "init", and Line() then returns the second one, with consent false.
    w.ads->Initialize(true, [&] { ++loadSteps; });
    w.ads->Initialize(false, [&] { ++loadSteps; });
    EXPECT_FALSE(w.ads->consent());
    EXPECT_EQ(loadSteps, 2);
    EXPECT_EQ(w.Ops(), (Strings{"init", "init"}));
    EXPECT_EQ(w.Line("init", "")["consent"], false);
}

// Both worlds are alive at once, so the wrapper has to be found through its world and not through
// one shared by the whole process.
TEST(SdkAds, AnotherWorldGetsItsOwnWrapper) {
    SdkAdsWorld a(nlohmann::json::object());
    SdkAdsWorld b(nlohmann::json::object());
    EXPECT_NE(a.ads, b.ads);
    EXPECT_EQ(AdsWrapper::Of(a.world), a.ads);
    EXPECT_EQ(AdsWrapper::Of(b.world), b.ads);
}

TEST(SdkAds, ASplashCoversTheScreenForItsTime) {
    struct Case {
        const char* settings;
        double seconds;
    };
    // A missing or negative duration falls back to 2 seconds.
    for (const Case& c : {Case{R"({"ads": {"splashSeconds": 0.3}})", 0.3}, Case{"{}", 2},
                          Case{R"({"ads": {"splashSeconds": -3}})", 2}}) {
        SCOPED_TRACE(c.settings);
        SdkAdsWorld w(nlohmann::json::parse(c.settings));
        SplashAd* splash = w.world.CreateEntity("Splash")->AddComponent<SplashAd>();
        w.Frames(5);
        const double game = w.world.time().time, real = w.world.time().realtime;
        splash->ShowSplash();
        EXPECT_TRUE(w.world.suspended());
        ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
        EXPECT_EQ(w.world.time().time, game);
        EXPECT_NEAR(w.world.time().realtime - real, c.seconds, kSlack);
        EXPECT_EQ(w.Ops(), Strings{"splash shown"});
        // Compared exactly, so the duration must stay a double all the way to the trace; 0.3
        // passed through a float would no longer be equal.
        EXPECT_EQ(w.Line("splash", "")["seconds"], c.seconds);
    }
}

// The splash and the interstitial refuse each other in both directions. A refused show does not
// use up the unit: it stays loaded and can be shown once the screen is free.
TEST(SdkAds, OneFullScreenAdAtATime) {
    SdkAdsWorld w(Net({{"vi", {{"loadSeconds", 0}, {"showSeconds", 3}}}}));
    w.ads->LoadInterstitial("vi");
    w.Frames(2);
    SplashAd::ShowSplash(w.world);
    w.ads->ShowInterstitial("vi");  // the splash is on screen
    EXPECT_EQ(w.ads->InterstitialState("vi"), AdUnitState::Loaded);
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    w.ads->ShowInterstitial("vi");
    SplashAd::ShowSplash(w.world);  // the interstitial is on screen
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    EXPECT_EQ(w.Ops(), (Strings{"load vi", "loaded vi", "splash shown", "show vi hidden",
                                "show vi shown", "splash hidden", "close vi", "load vi"}));
}

TEST(SdkAds, ACompletionActionMayShowAnotherAdAndTheWrapperMayGoWhileOneShows) {
    SdkAdsWorld w(Net({{"rv", {{"loadSeconds", 0}, {"showSeconds", 1}}},
                       {"vi", {{"loadSeconds", 0}, {"showSeconds", 2}}}}));
    w.ads->LoadRewarded("rv");
    w.ads->LoadInterstitial("vi");
    w.Frames(2);
    // The action runs after the reward is traced but before the rewarded unit reloads, which is
    // why "show vi shown" comes ahead of the second "load rv" in the expected order.
    w.ads->AddRewardedCompletionAction([&] { w.ads->ShowInterstitial("vi"); });
    w.ads->ShowRewarded("rv");
    const double real = w.world.time().realtime;
    // The interstitial is Loaded until the action shows it and returns to Loading when it closes,
    // so this waits for both ads: 1 s for the video plus 2 s for the interstitial.
    ASSERT_TRUE(w.RunUntil([&] { return w.ads->InterstitialState("vi") == AdUnitState::Loading; }));
    EXPECT_NEAR(w.world.time().realtime - real, 3, kSlack);
    EXPECT_EQ(w.Ops(),
              (Strings{"load rv", "load vi", "loaded rv", "loaded vi", "show rv shown", "close rv",
                       "reward rv", "show vi shown", "load rv", "close vi", "load vi"}));

    // Gone while an ad shows: the close finds nothing, and a new wrapper starts afresh.
    w.Frames(2);
    w.ads->ShowInterstitial("vi");
    // From here on w.ads points to a destroyed wrapper and must not be used. The world must still
    // be released from its suspension when the ad's time is over.
    w.world.DestroyImmediate(w.ads->entity());
    ASSERT_TRUE(w.RunUntil([&] { return !w.world.suspended(); }));
    w.Frames(2);
    AdsWrapper* fresh = AdsWrapper::Of(w.world);
    EXPECT_EQ(fresh->InterstitialState("vi"), AdUnitState::None);
}

TEST(SdkAds, WithoutADeviceTheDefaultsServe) {
    // Built by hand because SdkAdsWorld always adds a device. The default unit loads within the 90
    // frames, 1.5 s, and the splash takes its default of 2 seconds.
    World world;
    Trace* trace = world.AddSystem<Trace>(nullptr, true);
    AdsWrapper* ads = AdsWrapper::Of(world);
    ads->LoadInterstitial(ads->settings.videoInterstial);
    for (int i = 0; i < 90; ++i) world.RunFrame(kFrame);
    EXPECT_TRUE(ads->IsInterstitialAvailable(ads->settings.videoInterstial));
    SplashAd::ShowSplash(world);
    EXPECT_TRUE(world.suspended());
    // The splash was the last thing called, so its line is the last in the trace.
    EXPECT_EQ(trace->lines().back()["seconds"], 2);
}

TEST(SdkAds, TheShippedSettingsAreReadWithoutWarnings) {
    Settings s;
    std::vector<std::string> errors;
    ASSERT_TRUE(s.Load(fs::path(IH_SOURCE_DIR) / "content" / "settings.json", errors));
    // Starts after the file is loaded: load errors are returned in `errors`, and only the messages
    // from reading the ad settings belong in this capture.
    test::LogCapture log;
    const AdsSettings ads = AdsSettings::From(s);
    AdNetworkConfig::From(s);
    SplashAd::SplashSeconds(*std::make_unique<World>());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    const Strings units{ads.smartBannerAdUnitId, ads.rewardedAdUnitId, ads.videoInterstial,
                        ads.cpInterstial, ads.rectangleAdUnitId};
    for (const std::string& u : units) EXPECT_FALSE(u.empty());
    // A network entry for a unit the game never uses is a typo.
    const auto& net = s.Get("/ads/network");
    // The network section is optional; without an object there is nothing to check. Otherwise each
    // key must equal one of the five configured unit ids.
    if (net.is_object()) {
        for (auto it = net.begin(); it != net.end(); ++it) {
            EXPECT_NE(std::find(units.begin(), units.end(), it.key()), units.end()) << it.key();
        }
    }
}

}  // namespace
