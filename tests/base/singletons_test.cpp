// The four singleton bases: creation, persistence, expiry and their log lines.
#include "base/singletons.h"

#include "base/sound_manager.h"
#include "shell/shell_fixtures.h"
#include "fixtures/log_capture.h"

namespace shelltest {

// Passes itself to the base template, so its accessor and instance are its own and not shared with
// other singleton types. It adds no behaviour, which leaves only the base under test.
class Keeper : public ironhawk::PersistantSingleton<Keeper> {
    IH_OBJECT(Keeper, ironhawk::PersistantSingleton<Keeper>)
public:
    static void Describe(ih::TypeBuilder<Keeper>&) {}
};

// Reaches its own accessor from its creation step.
class Eager : public ironhawk::PersistantSingleton<Eager> {
    IH_OBJECT(Eager, ironhawk::PersistantSingleton<Eager>)
public:
    static void Describe(ih::TypeBuilder<Eager>&) {}
    // Runs while the accessor is still creating the object. Instance() must already give this
    // object here; creating another would call OnCreate again without end.
    void OnCreate() override { seen = Instance(); }
    Eager* seen = nullptr;
};

// Stands for singletons that stay empty for the rest of a run once their object has been
// destroyed.
class Tutor : public ironhawk::ExpiringSingleton<Tutor> {
    IH_OBJECT(Tutor, ironhawk::ExpiringSingleton<Tutor>)
public:
    static void Describe(ih::TypeBuilder<Tutor>&) {}
};

// Stands for singletons that belong to the current scene and can be created anew in the next one.
class Pool : public ironhawk::SceneSingleton<Pool> {
    IH_OBJECT(Pool, ironhawk::SceneSingleton<Pool>)
public:
    static void Describe(ih::TypeBuilder<Pool>&) {}
};

namespace {

using ironhawk::SoundManager;

const char* kEmpty = R"({"entities": [{"name": "Ground"}]})";
// K1 comes first in the file, and the tests expect the first one to win.
const char* kTwoKeepers = R"({"entities": [{"name": "K1", "components": [{"type": "Keeper"}]},
                                           {"name": "K2", "components": [{"type": "Keeper"}]}]})";
const char* kOneKeeper =
    R"({"entities": [{"name": "TheKeeper", "components": [{"type": "Keeper"}]}]})";
const char* kTutor =
    R"({"entities": [{"name": "TutorialScene", "components": [{"type": "Tutor"}]}]})";
const char* kTwoTutors = R"({"entities": [{"name": "T1", "components": [{"type": "Tutor"}]},
                                          {"name": "T2", "components": [{"type": "Tutor"}]}]})";
const char* kTwoPools = R"({"entities": [{"name": "P1", "components": [{"type": "Pool"}]},
                                         {"name": "P2", "components": [{"type": "Pool"}]}]})";

// Holds one game whose scenes are given as text. Tests load a scene, call an accessor, and compare
// the instance and the log lines it produced.
class Singletons : public ::testing::Test {
protected:
    // The types are added before the game is made, as its scenes name them as components.
    void SetUp() override {
        ih::Types().Add<Keeper>();
        ih::Types().Add<Eager>();
        ih::Types().Add<Tutor>();
        ih::Types().Add<Pool>();
        game = std::make_unique<Game>(std::vector<std::pair<std::string, std::string>>{
            {"Empty", kEmpty},
            {"TwoKeepers", kTwoKeepers},
            {"OneKeeper", kOneKeeper},
            {"Tutor", kTutor},
            {"TwoTutors", kTwoTutors},
            {"TwoPools", kTwoPools},
            {"Sound", std::string(R"({"entities": [)") + kSoundManager + "]}"},
            {"SoundAgain",
             std::string(R"({"entities": [{"name": "Other"}, )") + kSoundManager + "]}"}});
    }
    // Asks for a scene and runs the frame that carries out the switch. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Switch(const std::string& scene) {
        ASSERT_TRUE(game->scenes().LoadScene(scene));
        game->Frame();
        ASSERT_EQ(game->w().activeSceneName, scene);
    }
    // Gives log lines as "level: message", starting at a position taken from game->Mark(); 0 means
    // from the beginning.
    std::vector<std::string> Logs(size_t from) {
        std::vector<std::string> out;
        for (auto& l : game->Lines("log", from))
            out.push_back(l["level"].get<std::string>() + ": " + l["msg"].get<std::string>());
        return out;
    }
    std::unique_ptr<Game> game;
};

// The first access creates the object and logs it; later ones return the same object silently,
// even when a scene brings its own Keeper.
TEST_F(Singletons, PersistantCreatesOneNamedPersistentObjectWhenTheSceneHasNone) {
    game->Load("Empty");
    Keeper* k = Keeper::Instance();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->entity()->name(), "(singleton) shelltest::Keeper");
    auto logs = Logs(0);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("info: [Singleton] shelltest::Keeper: created '(singleton) shelltest::Keeper'"),
              std::string::npos);
    EXPECT_NE(logs[0].find("(singleton) shelltest::Keeper"), std::string::npos);
    // Lines before this point are left out, so the check below sees only what the second access
    // logs.
    const size_t mark = game->Mark();
    EXPECT_EQ(Keeper::Instance(), k);
    EXPECT_TRUE(Logs(mark).empty());
    Switch("OneKeeper");  // survives; the scene's own Keeper makes two live ones
    EXPECT_EQ(Keeper::Instance(), k);
}

// Two candidates give one error, not an exception or a null: the first is used and remembered, so
// the second access does not search and complain again.
TEST_F(Singletons, PersistantWithTwoInTheSceneLogsTheErrorOnceAndKeepsTheFirst) {
    fixtures::ExpectedErrors expected{"there should never be more than 1 singleton"};
    game->Load("TwoKeepers");
    Keeper* k = Keeper::Instance();
    ASSERT_TRUE(k);
    EXPECT_EQ(k->entity()->name(), "K1");
    EXPECT_EQ(Logs(0),
              std::vector<std::string>{
                  "error: [Singleton] Something went really wrong  - there should never be "
                  "more than 1 singleton! Reopening the scene might fix it."});
    const size_t mark = game->Mark();
    EXPECT_EQ(Keeper::Instance(), k);
    EXPECT_TRUE(Logs(mark).empty());
}

// Only an object made by the accessor survives a scene change. One found in a scene keeps that
// scene's lifetime, and the next access after the switch creates a replacement.
TEST_F(Singletons, PersistantFoundInTheSceneIsNotMadePersistent) {
    game->Load("OneKeeper");
    Keeper* k = Keeper::Instance();
    EXPECT_EQ(Logs(0), std::vector<std::string>{
                           "info: [Singleton] Using instance already created: TheKeeper"});
    EXPECT_FALSE(game->w().IsPersistent(k->entity()));
    Switch("Empty");
    Keeper* next = Keeper::Instance();  // the found one died with its scene: a new one
    ASSERT_TRUE(next);
    EXPECT_EQ(next->entity()->name(), "(singleton) shelltest::Keeper");
}

TEST_F(Singletons, PersistantCreationStepMayReachTheAccessor) {
    game->Load("Empty");
    Eager* e = Eager::Instance();
    ASSERT_TRUE(e);
    // Also shows that the nested call did not leave a second instance behind.
    EXPECT_EQ(e->seen, e);
}

TEST_F(Singletons, ExpiringFoundInItsSceneIsEmptyForTheRestOfTheRunOnceUnloaded) {
    game->Load("Tutor");
    Tutor* t = Tutor::Instance();
    ASSERT_TRUE(t);
    EXPECT_EQ(Logs(0), std::vector<std::string>{
                           "info: [Singleton] Using instance already created: TutorialScene"});
    EXPECT_FALSE(game->w().IsPersistent(t->entity()));
    Switch("Tutor");  // unloaded, and loaded again with another Tutor
    EXPECT_EQ(Tutor::Instance(), nullptr);
    // A live Tutor is in the reloaded scene, so the null results around this line come from expiry
    // and not from a missing object.
    ASSERT_NE(game->w().FindObjectOfType<Tutor>(), nullptr);
    EXPECT_EQ(Tutor::Instance(), nullptr);
}

// Unlike the persistent kind, this one logs nothing when it creates an object or has to choose
// between two.
TEST_F(Singletons, ExpiringCreatesSilentlyAndPicksTheFirstOfTwoSilently) {
    game->Load("Empty");
    Tutor* made = Tutor::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->entity()->name(), "(singleton) shelltest::Tutor");
    EXPECT_FALSE(game->w().IsPersistent(made->entity()));
    EXPECT_TRUE(Logs(0).empty());

    ih::RunStatics::ResetAll();  // a new run in the same process
    game->Load("TwoTutors");     // the made one dies here; the flag is set again
    // Needed a second time because the load destroyed the made Tutor and so expired the accessor
    // again; without it Instance() would give null here.
    ih::RunStatics::ResetAll();
    const size_t mark = game->Mark();
    Tutor* t = Tutor::Instance();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->entity()->name(), "T1");
    EXPECT_TRUE(Logs(mark).empty());
}

// Two objects give an error and the first is used. After a scene change the accessor creates a
// fresh, non-persistent object, where an expiring singleton would stay empty.
TEST_F(Singletons, SceneSingletonReportsTwoAndUsesTheFirstOrCreatesOne) {
    fixtures::ExpectedErrors expected{"more than one"};
    game->Load("TwoPools");
    Pool* p = Pool::Instance();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->entity()->name(), "P1");
    EXPECT_EQ(Logs(0),
              std::vector<std::string>{"error: There is more than one Pool in the scene."});
    Switch("Empty");
    Pool* made = Pool::Instance();
    ASSERT_TRUE(made);
    EXPECT_NE(made, p);
    EXPECT_FALSE(game->w().IsPersistent(made->entity()));
}

// The persistent manager from the first scene meets a copy in the second. The copy must go without
// touching the ambience that is already playing.
TEST_F(Singletons, ASecondSoundManagerRemovesItselfAndTheFirstKeepsPlaying) {
    game->Load("Sound");
    game->Frame();
    SoundManager* first = SoundManager::Instance.get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(game->w().IsPersistent(first->entity()));
    first->CityBgSound(game->lib->FindAsset<ih::AudioClip>("citybg"));
    game->RunFor(1);
    // Taken after the ambience has started, so its own start is not counted among the sounds
    // below.
    const size_t mark = game->Mark();
    Switch("SoundAgain");
    game->Frame();  // the copy's removal takes effect at the end of a frame
    EXPECT_EQ(SoundManager::Instance.get(), first);
    EXPECT_EQ(game->w().FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_TRUE(first->bgAmbientCity->isPlaying());
    // One second of play plus the two frames since, one in Switch and one after it: 1 + 2/60 is
    // about 1.033. A restart would put it near 0.
    EXPECT_NEAR(first->bgAmbientCity->time(), 1 + 2.0 / 60, 0.02);
    EXPECT_TRUE(
        game->Sounds("SoundManager/CityAmbience", mark).empty());  // never stopped nor restarted
}

// Without a current world an accessor must log an error and give null, not create an object.
TEST(SingletonsOutsideARun, AccessorsGiveNothingWithoutAWorld) {
    fixtures::ExpectedErrors expected{"asked for outside a run"};
    RegisterTypes();
    {
        // Making a world current and destroying it clears whatever world an earlier test may have
        // left current.
        ih::World w;
        w.MakeCurrent();
    }  // leaves no current world
    // The precondition for the two calls below; with a world present they would test something
    // else.
    ASSERT_EQ(ih::World::Current(), nullptr);
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_EQ(Pool::Instance(), nullptr);
}

}  // namespace
}  // namespace shelltest
