// The in-house message system and the sounding button: one question at a time (and none
// after the first, nothing returns the system to Idle), and a click that runs its callbacks
// before its own sound, silent without a clip.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "fixtures/guard_world.h"
#include "ui/velk_button_ext.h"
#include "ui/velk_messaging_system.h"

namespace guardtest {
namespace {

using namespace ironhawk;

// Records what the message system hands a question panel.
class QuestionProbe : public VelkPanel {
    IH_OBJECT(QuestionProbe, VelkPanel)
public:
    static void Describe(ih::TypeBuilder<QuestionProbe>&) {}
    std::vector<std::string> headings;
    // Kept so that the test can answer later, as a player pressing a button would.
    ih::Callback<bool> answer;
    // Nothing is shown; the heading is recorded, so the length of the list tells how many
    // questions got through.
    void initMessageWithParameters(const std::string& heading, const std::string&, ih::Callback<>, ih::Callback<>,
                                   ih::Callback<bool> returnAction) override {
        headings.push_back(heading);
        answer = returnAction;
    }
};

// Bind takes an object and a member function of it; this one stores every answer in order, so an
// unexpected second call would show as well.
class Answer : public ih::Component {
    IH_OBJECT(Answer, ih::Component)
public:
    static void Describe(ih::TypeBuilder<Answer>&) {}
    std::vector<bool> got;
    void Got(bool yes) { got.push_back(yes); }
};

// Begins with a comma because it continues the entity list of BaseScene. Quiet and Loud differ in
// btnSound, and each turns off a flag of its own, so the flag tells which button's callbacks ran.
const char* kUi = R"(,
  {"name": "Messages", "components": [{"type": "VelkMessagingSystem"}]},
  {"id": "flagA", "name": "FlagA"},
  {"id": "flagB", "name": "FlagB"},
  {"name": "Quiet", "components": [{"type": "VelkButtonExt", "onClick": [{"target": "flagA", "op": "SetActive", "arg": false}]}]},
  {"name": "Loud", "components": [{"type": "VelkButtonExt", "btnSound": "fire", "onClick": [{"target": "flagB", "op": "SetActive", "arg": false}]}]})";

class VelkUi : public GuardWorld {
protected:
    void SetUp() override {
        GuardWorld::SetUp();
        // Both types are registered before a test adds them to an entity with AddComponent.
        ih::Types().Add<QuestionProbe>();
        ih::Types().Add<Answer>();
        Load(BaseScene(kUi));
    }
    // Counts over the whole trace so far, so the tests compare against an earlier count.
    size_t Sounds() const { return Lines({{"ev", "sound"}, {"clip", "fire"}}).size(); }
};

TEST_F(VelkUi, OnlyTheFirstQuestionIsShown) {
    VelkMessagingSystem* ms = VelkMessagingSystem::Instance.get();
    ASSERT_NE(ms, nullptr);
    auto* panel = Any("Messages")->AddComponent<QuestionProbe>();
    ms->questionPanel = panel;
    auto* answer = Any("Messages")->AddComponent<Answer>();
    EXPECT_TRUE(ms->canShowMessageAccordingToState());
    ms->showQuestionPanel("Quit?", "Progress is kept.", ih::Callback<bool>::Bind(answer, &Answer::Got), true);
    EXPECT_EQ(ms->myCurrentState, MessagingSystemState::ShowingQuestionMessage);
    EXPECT_FALSE(ms->canShowMessageAccordingToState());
    // The state left by the first question makes this call do nothing, so its empty callback is
    // never needed.
    ms->showQuestionPanel("Again?", "", {}, false);
    EXPECT_EQ(panel->headings, std::vector<std::string>{"Quit?"}) << "the second is dropped";
    panel->answer(true);
    EXPECT_EQ(answer->got, std::vector<bool>{true}) << "the panel answers through the caller's callback";
    EXPECT_EQ(ms->myCurrentState, MessagingSystemState::ShowingQuestionMessage) << "never back to Idle";
}

TEST_F(VelkUi, AButtonRunsItsCallbacksThenPlaysItsOwnSoundIfItHasOne) {
    auto* quiet = Any("Quiet")->GetComponent<VelkButtonExt>();
    auto* loud = Any("Loud")->GetComponent<VelkButtonExt>();
    const size_t before = Sounds();
    EXPECT_TRUE(quiet->Click());
    EXPECT_FALSE(Any("FlagA")->activeSelf()) << "a silent click still runs its callbacks";
    EXPECT_EQ(Sounds(), before);
    std::string why;
    EXPECT_TRUE(ih::ClickPath(*world, "Loud", &why)) << why;
    EXPECT_FALSE(Any("FlagB")->activeSelf());
    EXPECT_EQ(Sounds(), before + 1) << "once, on the sound player's source";
    const auto lines = trace->lines();
    // Positions in the trace, the last match winning. Both start at 0, so a missing sound line
    // fails the comparison below.
    size_t click = 0, sound = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The path is read only once the event matches, since lines of other events need not have
        // one; value() likewise supplies an empty clip where there is none.
        if (lines[i]["ev"] == "ui.click" && lines[i]["path"] == "Loud") click = i;
        if (lines[i]["ev"] == "sound" && lines[i].value("clip", "") == "fire") sound = i;
    }
    EXPECT_LT(click, sound) << "the click's handling comes first";
    loud->SetInteractable(false);
    EXPECT_FALSE(loud->Click());
    EXPECT_EQ(Sounds(), before + 1) << "a refused click makes no sound";
}

}  // namespace
}  // namespace guardtest
