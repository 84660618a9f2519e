// The objective panel: a line typed on game time, held, then the panel hidden and the
// background sound levels restored.
#include <gtest/gtest.h>

#include "base/sound_manager.h"
#include "engine/ui/graphics.h"
#include "fixtures/guard_world.h"
#include "missions/objective_manager.h"

namespace guardtest {
namespace {

using ironhawk::ObjectiveManager;

// The sound player with its two background sources, and the panel with its two labels.
const char* kPanel = R"(,
    {"name": "Music", "components": [{"type": "AudioSource", "id": "music", "volume": 0.2}]},
    {"name": "Ambience", "components": [{"type": "AudioSource", "id": "ambience", "volume": 0.3}]},
    {"name": "Objectives", "components": [{"type": "ObjectiveManager", "txt": "line", "missionStatement": "heading",
        "panel": "panel"}]},
    {"id": "panel", "name": "Panel", "active": false, "children": [
        {"name": "Heading", "components": [{"type": "Text", "id": "heading"}]},
        {"name": "Line", "components": [{"type": "Text", "id": "line"}]}]})";

// The fixture extends the base scene with the panel and two background sources, then reads the
// labels and the panel state through the registered ObjectiveManager.
class Objectives : public GuardWorld {
protected:
    void SetUp() override {
        GuardWorld::SetUp();
        std::string scene = BaseScene(kPanel);
        const std::string sound = R"("effects": "fx",)";
        // The two source ids are spliced into the sound player's fields by exact text. If the base
        // scene no longer contained that text, find would return npos and replace would throw, so
        // the tests cannot run on without the sources.
        scene.replace(scene.find(sound), sound.size(), R"("effects": "fx", "bgMission": "music", "bgAmbientCity": "ambience",)");
        Load(scene);
        om = ObjectiveManager::instance.get();
        ASSERT_NE(om, nullptr);
    }
    std::string Line() const { return om->txt->text; }
    std::string Heading() const { return om->missionStatement->text; }
    bool Shown() const { return om->panel->activeSelf(); }
    ObjectiveManager* om = nullptr;
};

TEST_F(Objectives, AFiftyCharacterLineIsTypedInHalfASecondAndThePanelHidesAbout2Point5SecondsLater) {
    const std::string line(50, 'x');
    const double start = world->time().time;
    om->StartText(line, "Enemy Base");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Heading(), "Enemy Base");
    EXPECT_EQ(Line(), "x") << "the first character at once";
    // A quarter of a second at one character per hundredth gives about 25 characters. One per
    // frame at 60 frames a second would give about 15, which the lower bound of 20 rules out.
    Run(0.25);
    EXPECT_GT(Line().size(), 20u);
    EXPECT_LT(Line().size(), 30u) << "one character every hundredth of a second, not one per frame";
    // This brings the total to 0.51 s, just past the half second that 50 characters need.
    Run(0.26);
    EXPECT_EQ(Line(), line);
    ASSERT_TRUE(RunUntil(4, [&] { return !Shown(); }));
    // Half a second of typing and 2.5 s of holding make 3 s. The tolerance of one and a half
    // frames, 0.025 s, allows for waits that end on a frame boundary.
    EXPECT_NEAR(world->time().time - start, 0.5 + 2.5, 1.5 / 60);
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(Heading(), "");
    auto* sm = ironhawk::SoundManager::Instance.get();
    // The scene gave the sources volumes of 0.2 and 0.3, yet both end at 0.8: a set level is
    // applied, not the values the scene began with.
    EXPECT_FLOAT_EQ(sm->bgMission->volume, 0.8f);
    EXPECT_FLOAT_EQ(sm->bgAmbientCity->volume, 0.8f);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "Sound/Effects"}, {"op", "stop"}}).size(), 1u);
}

TEST_F(Objectives, AnEmptyLineShowsOnlyTheHeadingFor2Point5Seconds) {
    om->StartText("", "Battleships");
    // The two runs bracket the hold: the panel is still up at 2.45 s and gone at 2.55 s.
    Run(2.45);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Heading(), "Battleships");
    EXPECT_EQ(Line(), "");
    Run(0.1);
    EXPECT_FALSE(Shown());
}

TEST_F(Objectives, ALineIsTypedAfterWhatTheLabelStillHolds) {
    // StartText does not clear the line label first. The routine appends to whatever text is
    // there, so leftovers stay in front of the new line.
    om->txt->SetText("old ");
    om->StartText("new", "");
    Run(0.1);
    EXPECT_EQ(Line(), "old new");
}

TEST_F(Objectives, TwoLinesTypeSideBySideAndTheFirstToFinishHidesThePanel) {
    om->StartText("aaaa", "first");
    om->StartText("bbbbbbbbbbbbbbbbbbbb", "second");
    // The field keeps only the latest line, but the first routine goes on typing its own text, as
    // the four letters counted below show.
    EXPECT_EQ(om->objectivetext, "bbbbbbbbbbbbbbbbbbbb");
    Run(0.3);
    const std::string both = Line();
    // The two routines append to one label in turn, so their letters mix. Counting each letter
    // avoids depending on the order within a frame.
    EXPECT_EQ(std::count(both.begin(), both.end(), 'a'), 4);
    EXPECT_EQ(std::count(both.begin(), both.end(), 'b'), 20);
    // The first line ends after 0.04 s of typing and 2.5 s of holding, at about 2.54 s. The second
    // needs 0.2 s of typing and ends at about 2.7 s.
    ASSERT_TRUE(RunUntil(3, [&] { return !Shown(); }));
    const double firstDone = world->time().time;
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(Heading(), "");
    // The second routine, 0.16 s behind, finds the labels empty and hides the panel again.
    om->txt->SetText("later");
    // The run is longer than the 0.16 s by which the second routine lags, so its clearing of the
    // labels falls inside it.
    Run(0.3);
    EXPECT_EQ(Line(), "") << "cleared by the second line's end at " << firstDone + 0.16;
}

TEST_F(Objectives, AtSceneStartTheLastStartedPanelIsTheOne) {
    ih::Entity* second = world->CreateEntity("Second");
    auto* other = second->AddComponent<ObjectiveManager>();
    EXPECT_EQ(ObjectiveManager::instance.get(), om) << "at creation only when none is registered";
    // The frame runs the new component's start-up, which takes over the registration even though
    // one is already set.
    Frame();
    EXPECT_EQ(ObjectiveManager::instance.get(), other);
}

}  // namespace
}  // namespace guardtest
