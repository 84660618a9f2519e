// The autopilot plays each level of the shipped gameplay scene from a fresh data folder, as a
// player would: only its hands touch the game. A row passes when the level is won (the
// level-complete panel, or the rate-us prompt a win brings on) within its game-time budget.
// IH_AUTOPILOT_WATCH=1 prints what the pilot sees and does once a second, IH_AUTOPILOT_SEED=N
// plays the rows with another seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot/field_pilot.h"
#include "app/autopilot/player_hands.h"
#include "app/host.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "fixtures/trace_walk.h"

namespace {

using namespace ih;

struct LevelRow {
    const char* name;
    int index;           // "CurrentScene"
    float budget;        // game seconds
    bool asEagle = false;  // "Tu" stored: the session starts as the eagle, as every one after the first
};

struct LevelResult {
    bool won = false, failed = false;
    float gameTime = 0;
    long frames = 0;
    std::string status;  // what the pilot was doing last
};

bool Showing(World& w, const char* path) {
    Entity* e = w.Find(path);
    return e && e->activeInHierarchy();
}

struct PlayOptions {
    float letGoEvery = 0;  // game seconds (0: never): every hand let go, as when a panel comes up
    bool farOff = false;   // the session starts as the eagle, taken far out of sight of the level
    std::optional<Vec3> robotAt;  // the robot moved here at the start, far from the level
};

LevelResult PlayLevel(const LevelRow& row, uint64_t seed, const PlayOptions& opt = {},
                      std::vector<std::string>* trace = nullptr) {
    fixtures::TempDir tmp;
    HostOptions o;
    o.content = std::string(IH_SOURCE_DIR) + "/content";
    o.data = tmp.root / "data";
    o.seed = seed;
    std::vector<std::string> errors;
    auto host = Host::Create(o, errors);
    LevelResult r;
    if (!host) {
        ADD_FAILURE() << (errors.empty() ? "no host" : errors[0]);
        return r;
    }
    host->prefs().SetInt("CurrentScene", row.index);
    if (row.asEagle || opt.farOff) host->prefs().SetInt("Tu", 1);
    if (!host->scenes().LoadNow("GamePlayWithBike", errors)) {
        ADD_FAILURE() << (errors.empty() ? "no scene" : errors[0]);
        return r;
    }
    World& w = host->world();
    PlayerHands hands(host->input());
    FieldPilot pilot(w, hands, seed);
    pilot.BeginLevel();
    const float dt = 1.f / 60;
    const bool watch = std::getenv("IH_AUTOPILOT_WATCH") != nullptr;
    float nextLetGo = opt.letGoEvery;
    bool moved = false;
    while (w.time().time < row.budget) {
        if (opt.letGoEvery > 0 && w.time().time >= nextLetGo) {
            hands.ReleaseAll();
            nextLetGo += opt.letGoEvery;
        }
        if (opt.robotAt && !moved)
            if (Entity* robot = w.Find("Robot"); robot && robot->activeInHierarchy()) {
                robot->SetPosition(*opt.robotAt);
                moved = true;
            }
        if (opt.farOff && !moved)
            if (Entity* eagle = w.Find("Eagle"); eagle && eagle->activeInHierarchy()) {
                eagle->SetPosition({250, 40, -250});
                moved = true;
            }
        hands.BeforeFrame();
        pilot.Frame(dt);
        w.RunFrame(dt);
        ++r.frames;
        if (watch && r.frames % 60 == 0) {
            const FieldView& v = pilot.view();
            std::fprintf(stderr, "t=%.0f form=%d hp=%.2f at (%.1f %.1f %.1f) yaw=%.0f things=%zu | %s\n", w.time().time,
                         int(v.form), v.health01, v.position.x, v.position.y, v.position.z, v.yawDegrees, v.things.size(),
                         pilot.status().c_str());
            for (const SeenThing& t : v.things)
                std::fprintf(stderr, "   id=%llu kind=%d d=%.1f hp=%.2f %s%s%s\n", (unsigned long long)t.id, int(t.kind),
                             t.distance, t.health01, t.onScreen ? "screen " : "", t.onMinimap ? "map " : "",
                             t.objective ? "objective" : "");
        }
        if (Showing(w, "Canvas/LevelComplete") || Showing(w, "Canvas/LevelCompleteVideo") || Showing(w, "Canvas/RateUs")) {
            r.won = true;
            break;
        }
        if (Showing(w, "Canvas/LevelFail") || Showing(w, "Canvas/RewardedVideo")) {
            r.failed = true;
            break;
        }
    }
    r.gameTime = w.time().time;
    if (watch) {
        std::map<std::string, int> hits;
        for (const auto& l : host->trace().lines())
            if (l["ev"] == "shot" && l.contains("hit")) hits[l["hit"].is_string() ? l["hit"].get<std::string>() : "-"]++;
        for (const auto& [what, n] : hits) std::fprintf(stderr, "shots at %s: %d\n", what.c_str(), n);
    }
    r.status = pilot.status();
    if (trace)
        for (const auto& l : host->trace().lines()) trace->push_back(l.dump());
    return r;
}

class AutopilotLevels : public ::testing::TestWithParam<LevelRow> {};

TEST_P(AutopilotLevels, TheLevelIsWonWithinItsBudget) {
    const LevelRow& row = GetParam();
    const char* seedText = std::getenv("IH_AUTOPILOT_SEED");
    const LevelResult r = PlayLevel(row, seedText ? std::strtoull(seedText, nullptr, 10) : 1);
    std::fprintf(stderr, "level %d %s: %s at %.1f s of game time (%ld frames), last: %s\n", row.index, row.name,
                 r.won ? "won" : r.failed ? "failed" : "not won", r.gameTime, r.frames, r.status.c_str());
    EXPECT_TRUE(r.won) << (r.failed ? "the player went down" : "the budget ran out") << " at " << r.gameTime
                       << " s, last doing: " << r.status;
}

const LevelRow kLevels[] = {
    {"HarbourBase", 0, 90},
    {"Downtown", 2, 90},
    {"StreetGunmen", 3, 120},
    {"DealerCars", 4, 150},
    {"Checkpoints", 5, 60},
    {"Witnesses", 6, 90},
};

INSTANTIATE_TEST_SUITE_P(Ground, AutopilotLevels, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::to_string(info.param.index) + info.param.name; });

// The same levels from a session that starts as the eagle: it comes down and plays on foot.
const LevelRow kFromTheEagle[] = {
    {"HarbourBase", 0, 90, true},
    {"Downtown", 2, 90, true},
    {"StreetGunmen", 3, 120, true},
    {"DealerCars", 4, 150, true},
    {"Checkpoints", 5, 60, true},
    {"Witnesses", 6, 90, true},
};

INSTANTIATE_TEST_SUITE_P(GroundFromTheEagle, AutopilotLevels, ::testing::ValuesIn(kFromTheEagle),
                         [](const auto& info) { return std::to_string(info.param.index) + info.param.name; });

// The same seed plays the same game: every trace line alike, down to the last shot.
TEST(AutopilotLevelsAgain, TheSameSeedPlaysALevelTheSameWay) {
    std::vector<std::string> first, again, other;
    const LevelRow row{"StreetGunmen", 3, 40};
    PlayLevel(row, 7, {}, &first);
    PlayLevel(row, 7, {}, &again);
    PlayLevel(row, 8, {}, &other);
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other) << "the seed reaches the game";
}

// A long way on the ground is ridden: the clocked checkpoints on the motorbike (B, as a player
// does), every point passed on it, and off it (X) once they are done.
TEST(AutopilotLevelsBike, TheCheckpointsAreRiddenThroughOnTheMotorbike) {
    std::vector<std::string> lines;
    const LevelResult r = PlayLevel({"Checkpoints", 5, 60}, 1, {}, &lines);
    EXPECT_TRUE(r.won) << (r.failed ? "the player went down" : "the budget ran out") << " at " << r.gameTime
                       << " s, last doing: " << r.status;
    // Every point is reached by the bike, after the robot got on it; then it gets off.
    bool mounted = false, off = false;
    std::vector<std::string> reached;
    for (const std::string& s : lines) {
        const fixtures::json l = fixtures::json::parse(s);
        const std::string ev = l.value("ev", ""), path = l.value("path", ""), msg = l.value("msg", "");
        if (ev == "ui.click" && path == "Canvas/HUD/RobotControls/Bike") mounted = true;
        if (ev == "log" && msg.find(": reached by ") != std::string::npos)
            reached.push_back(msg + (mounted ? "" : " (on foot)"));
        if (ev == "ui.click" && path == "Canvas/HUD/BikeControls/Exit" && reached.size() == 3) off = true;
    }
    EXPECT_TRUE(mounted) << "never on the motorbike";
    ASSERT_EQ(reached.size(), 3u);
    for (const std::string& m : reached) EXPECT_TRUE(m.ends_with("reached by Bike0")) << m;
    EXPECT_TRUE(off) << "never got off the bike after the last point";
}

// An enemy far along the mesh is ridden to: moved 110 m and more south of the harbour base's
// guards, the robot gets on the motorbike, gets off short of them and wins on foot.
TEST(AutopilotLevelsBike, AFarEnemyIsRiddenToAndFoughtOnFoot) {
    std::vector<std::string> lines;
    const LevelResult r = PlayLevel({"HarbourBase", 0, 120}, 1, {.robotAt = Vec3(0, 0, -50)}, &lines);
    EXPECT_TRUE(r.won) << (r.failed ? "the player went down" : "the budget ran out") << " at " << r.gameTime
                       << " s, last doing: " << r.status;
    std::vector<fixtures::json> trace;
    for (const std::string& s : lines) trace.push_back(fixtures::json::parse(s));
    fixtures::Walk walk(trace);
    walk.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/RobotControls/Bike"}});
    // Off the bike before the first shot: the fight is the robot's.
    const fixtures::json shot = {{"ev", "shot"}, {"gun", "Robot/RightArm/Hand/Gun"}};
    walk.NextBefore({{"ev", "ui.click"}, {"path", "Canvas/HUD/BikeControls/Exit"}}, shot);
    walk.Next(shot);
}

// Played as the eagle: the robot transforms, looks round, stands off beyond the guns and fires.
const LevelRow kAirLevels[] = {
    {"Battleships", 1, 150},
    {"Convoy", 7, 120},
    {"Mechs", 8, 90},
    {"Rooftops", 9, 120},  // the hover eagle: bombs on the roofs, then down on the helipad
};

INSTANTIATE_TEST_SUITE_P(Air, AutopilotLevels, ::testing::ValuesIn(kAirLevels),
                         [](const auto& info) { return std::to_string(info.param.index) + info.param.name; });

// Far out of sight of every target (350 m off, past the edge of the city) the eagle looks
// round, flies a widening square and finds the level.
TEST(AutopilotLevelsFarOff, TheEagleSearchesOutALevelFarOutOfSight) {
    for (const LevelRow& row : {LevelRow{"Battleships", 1, 200}, LevelRow{"Mechs", 8, 200}}) {
        const LevelResult r = PlayLevel(row, 1, {.farOff = true});
        std::fprintf(stderr, "far off, level %d %s: %s at %.1f s\n", row.index, row.name, r.won ? "won" : "not won",
                     r.gameTime);
        EXPECT_TRUE(r.won) << row.name << ": " << (r.failed ? "the player went down" : "the budget ran out")
                           << " at " << r.gameTime << " s, last doing: " << r.status;
    }
}

// A ground level from the same place: with nothing to stand on below, the eagle flies back over
// walkable ground before it turns into the robot, which then wins on foot.
TEST(AutopilotLevelsFarOff, OffTheCityTheEagleComesBackOverGroundAndTheRobotWins) {
    for (const LevelRow& row : {LevelRow{"HarbourBase", 0, 120}, LevelRow{"Checkpoints", 5, 60}}) {
        const LevelResult r = PlayLevel(row, 1, {.farOff = true});
        std::fprintf(stderr, "far off, level %d %s: %s at %.1f s\n", row.index, row.name, r.won ? "won" : "not won",
                     r.gameTime);
        EXPECT_TRUE(r.won) << row.name << ": " << (r.failed ? "the player went down" : "the budget ran out")
                           << " at " << r.gameTime << " s, last doing: " << r.status;
    }
}

// Hands let go mid-flight (a panel came and went) take hold again: the eagle still steers,
// throttles and fires, the hover eagle still lifts.
TEST(AutopilotLevelsLetGo, TheAirLevelsAreWonWithTheHandsLetGoEveryFewSeconds) {
    for (const LevelRow& row : {kAirLevels[2], kAirLevels[3]}) {
        const LevelResult r = PlayLevel(row, 1, {.letGoEvery = 3.1f});
        EXPECT_TRUE(r.won) << row.name << ": " << (r.failed ? "the player went down" : "the budget ran out")
                           << " at " << r.gameTime << " s, last doing: " << r.status;
    }
}

// The same for the robot: let go every few seconds, it fires, sprints and walks again.
TEST(AutopilotLevelsLetGo, TheGroundLevelsAreWonWithTheHandsLetGoEveryFewSeconds) {
    for (const LevelRow& row : {kLevels[0], kLevels[2], kLevels[3], kLevels[5]}) {
        const LevelResult r = PlayLevel(row, 1, {.letGoEvery = 3.1f});
        std::fprintf(stderr, "let go, level %d %s: %s at %.1f s\n", row.index, row.name, r.won ? "won" : "not won",
                     r.gameTime);
        EXPECT_TRUE(r.won) << row.name << ": " << (r.failed ? "the player went down" : "the budget ran out")
                           << " at " << r.gameTime << " s, last doing: " << r.status;
    }
}

}  // namespace
