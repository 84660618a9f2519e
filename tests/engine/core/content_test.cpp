/*
 * Feeds small JSON scenes through the loader into a World and checks what comes out: field values,
 * resolved references, event calls, template copies and error texts. The fixture registers the
 * component types first, then fills a library with one asset and one template, and each scene is
 * loaded against that library. Good scenes are checked on the live entities, bad ones by the exact
 * first message and an empty world. The last two tests leave that path, one loading a library from
 * a folder on disk, the other offering the type registry a clashing short name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core_fixtures.h"
#include "fixtures/log_capture.h"

using namespace ih;
using namespace coretest;

namespace {

// Starting point for the scene tests: a fresh library and an empty world per test. The asset
// "tough" and the template "Bullet" exist before a scene is loaded, so scenes can name both.
class Content : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the two Add calls, since "Tuning" and "Quiet" in the JSON are looked up
        // by their registered names.
        RegisterTestTypes();
        std::vector<std::string> errs;
        ASSERT_TRUE(lib.AddAssets(json::parse(R"({"assets": [
            {"type": "Tuning", "id": "tough", "health": 250, "mode": "Attack"}]})"),
                                  "assets/tuning.json", errs));
        ASSERT_TRUE(lib.AddTemplate("Bullet", json::parse(R"({"entities": [{"name": "Bullet",
            "components": [{"type": "Quiet", "value": 3}]}]})"),
                                    "templates/Bullet.json", errs));
    }
    ContentLibrary lib;
    World world;
};

TEST_F(Content, FieldsOfEveryKindLoad) {
    std::vector<std::string> errors;
    // References here point forward: the first entity names "h" and "q", which appear only in the
    // second, so ids have to resolve over the whole document rather than in reading order. "other"
    // names a component id and "target" an entity id.
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [
        {"id": "g", "name": "Guard", "tag": "Enemy", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Guard", "mode": "Patrol", "tuning": "tough", "bullet": "Bullet",
             "color": "#ff000080", "facing": [0, 180, 0], "friends": ["h", null],
             "route": {"points": [[0, 0, 0], [5, 0, 0]], "loop": true}},
           {"type": "Probe", "id": "p", "label": "x", "count": 3, "speed": 2.5, "other": "q", "target": "h",
            "onFire": [{"target": "q", "op": "Bump", "arg": 4}, {"target": "h", "op": "SetActive", "arg": false},
                       {"target": "q", "op": "SetLabel", "arg": "fired"}]}]},
        {"id": "h", "name": "Helper", "components": [{"type": "Probe", "id": "q"}]}]})"),
                                 "scenes/s.json", errors))
        << errors[0];
    Entity* g = world.FindWithTag("Enemy");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->layer(), 9);
    EXPECT_NEAR(g->eulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(g->forward().x, 1, 1e-5);  // yaw 90 turns forward to +X
    auto* guard = g->GetComponent<Guard>();
    EXPECT_EQ(guard->mode, Mode::Patrol);
    // The scene holds only the text "tough"; the value 250 comes from the asset that SetUp put in
    // the library.
    EXPECT_EQ(guard->tuning->health, 250);
    EXPECT_EQ(guard->tuning->mode, Mode::Attack);
    ASSERT_TRUE(guard->bullet);
    // The last two hex digits of "#ff000080" are alpha: 0x80 is 128, so 128/255, about 0.502.
    EXPECT_FLOAT_EQ(guard->color.a, 128 / 255.0f);
    EXPECT_EQ(guard->route.points.size(), 2u);
    EXPECT_TRUE(guard->route.loop);
    // The null in "friends" keeps its slot as an empty reference instead of being dropped, so the
    // size is 2 and later positions do not shift. ASSERT guards the indexing below.
    ASSERT_EQ(guard->friends.size(), 2u);
    EXPECT_EQ(guard->friends[0]->name(), "Helper");
    EXPECT_FALSE(guard->friends[1]);
    auto* p = g->GetComponent<Probe>();
    Entity* helper = world.Find("Helper");
    auto* q = helper->GetComponent<Probe>();
    EXPECT_EQ(p->other.get(), q);
    // Invoked without a value, so the entries use their own constants: Bump adds 4 to q's count of
    // 0, SetActive gets false, SetLabel gets "fired". q sits on the helper that the second entry
    // switches off, yet the entry listed after it still reaches q.
    p->onFire.Invoke();
    EXPECT_EQ(q->count, 4);
    EXPECT_EQ(q->label, "fired");
    EXPECT_FALSE(helper->activeSelf());

    // The reference holds a template, not a live entity: the Quiet value of 3 shows up only once
    // the world makes a copy from it.
    Entity* b = world.Instantiate(*guard->bullet);
    EXPECT_FLOAT_EQ(b->GetComponent<Quiet>()->value, 3);
}

TEST_F(Content, CopyRepointsInternalReferencesAndKeepsExternalOnes) {
    std::vector<std::string> errors;
    // Builds one reference of each direction: root's Probe points inward to "kidp" and outward to
    // "outside", the kid's Probe points outward to "out" and inward to "root".
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [
        {"id": "outside", "name": "Outside", "components": [{"type": "Probe", "id": "out"}]},
        {"id": "root", "name": "Root", "components": [{"type": "Probe", "label": "root", "other": "kidp",
            "target": "outside", "onFire": [{"target": "kidp", "op": "Tick"}]}],
         "children": [{"id": "kid", "name": "Kid", "components": [{"type": "Probe", "id": "kidp", "label": "kid",
            "other": "out", "target": "root"}]}]}]})"),
                                 "scenes/c.json", errors))
        << errors[0];
    Entity* root = world.Find("Root");
    // Quat(1, 0, 0, 0) takes w first, so this is the identity rotation and the copy is only moved.
    Entity* copy = world.Instantiate(*root, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    auto* cp = copy->GetComponent<Probe>();
    // Searched from the copy, because the original's child is also called "Kid" and a search of
    // the whole world could return that one.
    Entity* ckid = copy->Find("Kid");
    ASSERT_TRUE(ckid);
    auto* ckp = ckid->GetComponent<Probe>();
    EXPECT_EQ(cp->other.get(), ckp);  // inside: re-pointed
    EXPECT_EQ(ckp->target.get(), copy);
    EXPECT_EQ(cp->target.get(), world.Find("Outside"));  // outside: kept
    EXPECT_EQ(ckp->other.get(), world.Find("Outside")->GetComponent<Probe>());
    // Targets of event entries follow the same rule as plain references: the copy's event ticks
    // the copied kid once and leaves the original kid at 0.
    cp->onFire.Invoke();
    EXPECT_EQ(ckp->ticks, 1);
    EXPECT_EQ(root->Find("Kid")->GetComponent<Probe>()->ticks, 0);
    // The kid has no position of its own in the scene, so it lands exactly where the copied root
    // was placed.
    EXPECT_EQ(ckid->position(), Vec3(10, 0, 0));
    EXPECT_EQ(cp->ticks, 0);  // runtime fields start at defaults
}

TEST_F(Content, EventEntriesWithoutConstantTakeTheEventsValue) {
    std::vector<std::string> errors;
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [
        {"id": "e", "components": [{"type": "Probe", "id": "p", "onFire": [{"target": "p", "op": "Bump"}]}]}]})"),
                                 "scenes/d.json", errors))
        << errors[0];
    // The scene gives no name, and the entity is found under the default name "Entity".
    auto* p = world.Find("Entity")->GetComponent<Probe>();
    // The entry has no "arg", so the 5 passed here goes on to Bump and count goes from 0 to 5.
    p->onFire.Invoke(Arg(int32_t(5)));
    EXPECT_EQ(p->count, 5);
    p->onFire.Invoke();  // no value to give: skipped with a warning, never a crash
    p->onFire.Invoke(Arg(2.5f));  // wrong kind: skipped too
    // Still 5: had 2.5 been cut down to an integer and passed on, this would read 7.
    EXPECT_EQ(p->count, 5);
}

// One row of the table below: a scene that must be refused and the message it must give.
struct BadCase {
    // Becomes the suffix of the generated test's name, so it has to be unique in the table and
    // made of letters and digits.
    const char* name;
    // Must be well-formed JSON, since the test parses it directly; what is wrong lies in its
    // content.
    const char* scene;
    const char* error;  // expected message
};

// Builds on Content, so the library already holds "Bullet" and "tough"; a row about an unknown
// name fails because of that name, not because the library is empty.
class BadContent : public Content, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContent, ReportsFilePathAndExpectation) {
    std::vector<std::string> errors;
    const BadCase& c = GetParam();
    EXPECT_FALSE(InstantiateScene(world, lib, json::parse(c.scene), "scenes/bad.json", errors));
    // ASSERT, because the next line reads errors[0]. Further errors are allowed and not compared.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], c.error);
    // Loading is all or nothing. In DuplicateId the first entity is fine by itself, yet it must
    // not be left in the world.
    EXPECT_TRUE(world.entities().empty()) << "a bad scene creates nothing";
}

// Each message is compared whole: file, path into the JSON, then what was expected. A path ends
// where the value is judged, so a text inside a point is reported at the point (/route/points/0),
// not at its third number. 3000000000 is refused because a signed 32-bit integer ends at
// 2147483647, and 1.5 is refused rather than rounded. Operations are matched by name and argument
// kind together, which is why "Tick" with an argument of 2 counts as no such operation.
INSTANTIATE_TEST_SUITE_P(
    Table, BadContent,
    ::testing::Values(
        BadCase{"NotAnObject", R"([1, 2])", "scenes/bad.json: /: expected an object with an \"entities\" array"},
        BadCase{"UnknownType", R"({"entities": [{"components": [{"type": "Nope"}]}]})",
                "scenes/bad.json: /entities/0/components/0/type: unknown component type \"Nope\""},
        BadCase{"UnknownField", R"({"entities": [{"components": [{"type": "Probe", "speeed": 1}]}]})",
                "scenes/bad.json: /entities/0/components/0/speeed: unknown field \"speeed\" of Probe"},
        BadCase{"WrongKind", R"({"entities": [{"components": [{"type": "Probe", "count": "three"}]}]})",
                "scenes/bad.json: /entities/0/components/0/count: expected 32-bit integer, found string"},
        BadCase{"IntOutOfRange", R"({"entities": [{"components": [{"type": "Probe", "count": 3000000000}]}]})",
                "scenes/bad.json: /entities/0/components/0/count: expected 32-bit integer, found number"},
        BadCase{"FloatForInt", R"({"entities": [{"components": [{"type": "Probe", "count": 1.5}]}]})",
                "scenes/bad.json: /entities/0/components/0/count: expected 32-bit integer, found number"},
        BadCase{"Dangling", R"({"entities": [{"components": [{"type": "Probe", "other": "ghost"}]}]})",
                "scenes/bad.json: /entities/0/components/0/other: no object with id \"ghost\""},
        BadCase{"WrongRefType",
                R"({"entities": [{"id": "e", "components": [{"type": "Quiet", "id": "q"}, {"type": "Probe", "other": "q"}]}]})",
                "scenes/bad.json: /entities/0/components/1/other: \"q\" is Quiet, expected Probe"},
        BadCase{"EntityLacksComponent",
                R"({"entities": [{"id": "e", "components": [{"type": "Probe", "other": "e2"}]}, {"id": "e2"}]})",
                "scenes/bad.json: /entities/0/components/0/other: entity \"e2\" has no Probe"},
        BadCase{"DuplicateId", R"({"entities": [{"id": "a"}, {"id": "a"}]})",
                "scenes/bad.json: /entities/1/id: duplicate id \"a\""},
        BadCase{"BadEnum", R"({"entities": [{"components": [{"type": "Guard", "mode": "Dance"}]}]})",
                "scenes/bad.json: /entities/0/components/0/mode: expected one of Idle, Patrol, Attack, found \"Dance\""},
        BadCase{"BadVector", R"({"entities": [{"position": [1, 2]}]})",
                "scenes/bad.json: /entities/0/position: expected array of 3 numbers, found array"},
        BadCase{"BadNestedRecord",
                R"({"entities": [{"components": [{"type": "Guard", "route": {"points": [[0, 0, "x"]]}}]}]})",
                "scenes/bad.json: /entities/0/components/0/route/points/0: expected array of 3 numbers, found array"},
        BadCase{"UnknownTemplate", R"({"entities": [{"components": [{"type": "Guard", "bullet": "Rocket"}]}]})",
                "scenes/bad.json: /entities/0/components/0/bullet: no template named \"Rocket\""},
        BadCase{"UnknownOperation",
                R"({"entities": [{"id": "e", "components": [{"type": "Probe", "onFire": [{"target": "e", "op": "Explode"}]}]}]})",
                "scenes/bad.json: /entities/0/components/0/onFire/0: no operation \"Explode\" without argument on Entity"},
        BadCase{"OperationArgMismatch",
                R"({"entities": [{"id": "e", "components": [{"type": "Probe", "onFire": [{"target": "e", "op": "Tick", "arg": 2}]}]}]})",
                "scenes/bad.json: /entities/0/components/0/onFire/0: no operation \"Tick\" taking number on Entity"},
        BadCase{"UnknownEntityKey", R"({"entities": [{"nmae": "typo"}]})",
                "scenes/bad.json: /entities/0/nmae: unknown entity key \"nmae\""},
        BadCase{"BadLayer", R"({"entities": [{"layer": 40}]})",
                "scenes/bad.json: /entities/0/layer: expected a layer 0..31, found 40"}),
    [](const auto& info) { return std::string(info.param.name); });

// One bad template and one half-bad asset file must not cost the good entries beside them.
TEST_F(Content, LibraryReportsBadFilesAndKeepsGoodOnes) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("ih_content_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "assets");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Load reads it.
    auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
    write(dir / "templates/Good.json", R"({"entities": [{"name": "Good", "components": [{"type": "Guard", "tuning": "t1"}]}]})");
    write(dir / "templates/Broken.json", R"({"entities": [{"name": )");
    // The same id twice in one file: the second entry is the error, the first stays usable.
    write(dir / "assets/a.json", R"({"assets": [{"type": "Tuning", "id": "t1"}, {"type": "Tuning", "id": "t1"}]})");
    ContentLibrary l;
    std::vector<std::string> errors;
    // False means that something failed, not that nothing was loaded.
    EXPECT_FALSE(l.Load(dir, errors));
    ASSERT_EQ(errors.size(), 2u);
    // Only the start is checked, as the JSON parser's own wording follows it.
    EXPECT_NE(errors[0].find("templates/Broken.json: not valid JSON"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "assets/a.json: /assets/1/id: duplicate asset id \"t1\"");
    ASSERT_TRUE(l.FindTemplate("Good"));
    // Good names an asset from the folder whose error is reported after the template's, so the
    // reference must resolve whatever the order of the two folders.
    EXPECT_TRUE(l.FindTemplate("Good")->root()->GetComponent<Guard>()->tuning);
    fs::remove_all(dir);
}

// A second type with the short name of a registered one: content names types by short name.
namespace other {
// Has a field "loudness" instead of "value", so a scene shows which of the two types answers to
// "Quiet".
class Quiet : public Component {
    IH_OBJECT(Quiet, Component)
public:
    static void Describe(TypeBuilder<Quiet>& t) { t.Field("loudness", &Quiet::loudness); }
    float loudness = 0;
};
}  // namespace other

TEST_F(Content, ASecondTypeOfTheSameShortNameIsRefused) {
    fixtures::LogCapture log;
    // Declared before Add, because the refusal is logged during that call.
    log.ExpectErrors("is taken by");
    Types().Add<other::Quiet>();
    ASSERT_EQ(log.Count("is taken by"), 1);
    const std::string line = log.Lines().back();
    // The line must give both full names; the short name is the same for both and would not tell
    // them apart.
    EXPECT_NE(line.find(std::string(other::Quiet::StaticType().fullName)), std::string::npos) << line;
    EXPECT_NE(line.find(std::string(coretest::Quiet::StaticType().fullName)), std::string::npos) << line;
    // The first registration wins and the newcomer does not replace it.
    EXPECT_EQ(Types().Find("Quiet"), &coretest::Quiet::StaticType());

    Types().Add<coretest::Quiet>();  // the same type again is no conflict
    EXPECT_EQ(log.Count("is taken by"), 1);
    std::vector<std::string> errors;
    // Loads only if "Quiet" still means the first type, since the refused one has no field
    // "value".
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [{"name": "q",
        "components": [{"type": "Quiet", "value": 4}]}]})"), "scenes/q.json", errors));
    EXPECT_FLOAT_EQ(world.Find("q")->GetComponent<coretest::Quiet>()->value, 4.0f);
}

}  // namespace
