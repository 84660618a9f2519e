// glTF models: the game's generated files read with their named nodes, broken and hostile
// files refused with a reason (never a crash), the library's fallback to shapes, and the
// procedural poses by state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/content.h"
#include "engine/anim/anim_types.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/world.h"
#include "engine/render/gl_scene.h"
#include "engine/render/model_data.h"
#include "engine/render/model_library.h"
#include "engine/render/model_pose.h"
#include "engine/render/model_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"
#include "engine/runtime/trace.h"
#include "fixtures/log_capture.h"

using namespace ih;
namespace fs = std::filesystem;

namespace {

// The models are read from the source tree, so these tests depend on the files that lie there.
const fs::path kContent = fs::path(IH_SOURCE_DIR) / "content";

// Packs three bytes into 24 bits and cuts them into four 6-bit letters. Bytes missing at the end
// count as zero and their letters become '='. The single byte 1 gives v = 0x010000, so the indices
// are 0 and 16 and the text is "AQ==".
std::string Base64(const std::vector<uint8_t>& b) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
        const uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) |
                           (i + 2 < b.size() ? uint32_t(b[i + 2]) : 0);
        out += k[v >> 18 & 63];
        out += k[v >> 12 & 63];
        out += i + 1 < b.size() ? k[v >> 6 & 63] : '=';
        out += i + 2 < b.size() ? k[v & 63] : '=';
    }
    return out;
}

// One red triangle on a node named "leg_l" under "root", its buffer inline.
json Triangle() {
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t idx[3] = {0, 1, 2};
    // Positions take 36 bytes and indices 6; the 2 left over stay zero and round the buffer up to
    // 44. The two views in the JSON cover bytes 0 to 41, so a change of layout here has to be
    // repeated there.
    std::vector<uint8_t> bin(sizeof pos + 8);
    std::memcpy(bin.data(), pos, sizeof pos);
    std::memcpy(bin.data() + sizeof pos, idx, sizeof idx);
    json j = json::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "root", "children": [1]}, {"name": "leg_l", "translation": [1, 2, 3], "mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
      "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}]
    })");
    // Added in code because the length and the encoded data come from the bytes built above.
    j["buffers"] = json::array({json{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}});
    return j;
}

// Returns a fresh triangle with f's change applied, so that a test case differs from the readable
// fixture in that one respect.
json Patched(const std::function<void(json&)>& f) {
    json j = Triangle();
    f(j);
    return j;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A file that can't be opened gives an empty vector, so callers that need its content check the
// size.
std::vector<uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch content folder, deleted with all that is in it when the object goes. The process id
// keeps parallel test processes apart, but two of these alive in one process would share the
// folder, and the first to go would remove it for both.
struct Temp {
    fs::path root = fs::temp_directory_path() / ("ih_models_" + std::to_string(::getpid()));
    Temp() { fs::create_directories(root / "content" / "models"); }
    ~Temp() { fs::remove_all(root); }
    fs::path Write(const std::string& rel, const std::vector<uint8_t>& b) const {
        const fs::path p = root / "content" / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        InstallLog("off");
    }
};

// The listed models must hold the nodes that poses look up by name, and their height must be
// within 0.15 of the figure given. A model that is replaced or renamed has to keep to both.
TEST_F(ModelTest, TheGeneratedModelsReadWithTheirPosableNodesAndSizes) {
    struct Case {
        const char* file;
        std::vector<const char*> nodes;
        float height;  // rest-pose extent along Y, roughly
    };
    const std::vector<Case> cases = {
        {"robot.glb", {"leg_l", "leg_r", "arm_l", "arm_r", "head", "torso"}, 1.8f},
        {"guard.glb", {"leg_l", "arm_r", "head"}, 1.8f},
        {"civilian.glb", {"leg_r", "arm_l"}, 1.7f},
        {"eagle.glb", {"wing_l", "wing_r", "head"}, 0.6f},
        {"motorbike.glb", {"wheel_front", "wheel_back", "rider", "leg_l"}, 1.65f},
        {"flybike.glb", {"rotor_l", "rotor_r", "rider"}, 1.35f},
        {"car.glb", {"wheel_front_l", "wheel_back_r"}, 1.2f},
        {"building_tower.glb", {}, 14.3f},
    };
    for (const Case& c : cases) {
        ModelData m;
        std::string error;
        ASSERT_TRUE(LoadModelFile(kContent / "models" / c.file, m, &error)) << c.file << ": " << error;
        for (const char* n : c.nodes) EXPECT_GE(m.FindNode(n), 0) << c.file << " has no node " << n;
        EXPECT_NEAR(m.boundsMax.y - m.boundsMin.y, c.height, 0.15f) << c.file;
        EXPECT_FALSE(m.indices.empty());
        // Each vertex refers by index to a node of the model, so an index past the end would read
        // outside the node list.
        for (const ModelVertex& v : m.vertices) ASSERT_LT(v.node, m.nodes.size());
    }
    // Every file the generator writes reads (a designer's replacement is read the same way).
    int count = 0;
    // Any file in the folder that isn't a readable model fails here. The count below keeps an
    // almost empty folder from passing.
    for (const auto& f : fs::directory_iterator(kContent / "models")) {
        ModelData m;
        std::string error;
        EXPECT_TRUE(LoadModelFile(f.path(), m, &error)) << f.path() << ": " << error;
        ++count;
    }
    EXPECT_GT(count, 20);
}

TEST_F(ModelTest, LitWindowsAreEmissiveAndTheModelsRightSideIsPlusX) {
    ModelData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(kContent / "models" / "building_office.glb", m, &error)) << error;
    EXPECT_TRUE(std::any_of(m.vertices.begin(), m.vertices.end(), [](const ModelVertex& v) { return v.emissive > 0; }));
    // glTF's +X is the model's left: read into the engine's frame the right arm lies at +X.
    ASSERT_TRUE(LoadModelFile(kContent / "models" / "robot.glb", m, &error)) << error;
    // The rest pose has one matrix per node, in node order. Column 3 of a glm matrix is its
    // translation, so [3].x is where the arm is attached.
    std::vector<glm::mat4> rest;
    m.RestPose(rest);
    // FindNode gives a negative index for a missing name, which this cast would turn into a huge
    // one. The test above checks that robot.glb has both arms.
    EXPECT_GT(rest[size_t(m.FindNode("arm_r"))][3].x, 0.2f);
    EXPECT_LT(rest[size_t(m.FindNode("arm_l"))][3].x, -0.2f);
}

TEST_F(ModelTest, BrokenAndHostileFilesAreRefusedWithAReason) {
    Temp t;
    const fs::path folder = t.root / "content" / "models";
    // Written one level above the models folder, where "../secret.bin" leads. The file exists and
    // is as long as that case declares, so the refusal must come from where it lies.
    t.Write("secret.bin", std::vector<uint8_t>(64, 0));
    std::vector<uint8_t> glb = ReadAll(kContent / "models" / "robot.glb");
    // The lines below cut the file in half and write to bytes 12 to 14, so it must have been found
    // and be long enough.
    ASSERT_GT(glb.size(), 100u);
    std::vector<uint8_t> truncated(glb.begin(), glb.begin() + long(glb.size() / 2));
    std::vector<uint8_t> badChunk = glb;
    // A GLB header is 12 bytes long and the first chunk's length follows, low byte first. These
    // are its low three bytes.
    badChunk[12] = 0xFF, badChunk[13] = 0xFF, badChunk[14] = 0xFF;  // the JSON chunk claims 16 MiB
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The reason is a piece of text the error must contain; an empty one accepts any message. A
    // count of 3000 positions would need 36000 bytes from a view of 36. A count of 2 leaves only
    // vertices 0 and 1 for an index of 2. The scale 1e39 is beyond the largest float, about
    // 3.4e38, and turns infinite.
    const std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"text", Bytes("hello, not a model"), "not a readable glTF"},
        {"truncated glb", truncated, "not a readable glTF"},
        {"glb with a lying chunk", badChunk, "not a readable glTF"},
        {"accessor past its buffer", Bytes(Patched([](json& j) { j["accessors"][0]["count"] = 3000; }).dump()), "past"},
        {"index past the vertices", Bytes(Patched([](json& j) { j["accessors"][0]["count"] = 2; }).dump()), "past the primitive"},
        {"node in its own tree", Bytes(Patched([](json& j) { j["nodes"][1]["children"] = {0}; }).dump()), "twice"},
        {"missing mesh", Bytes(Patched([](json& j) { j["nodes"][1]["mesh"] = 7; }).dump()), ""},
        {"no triangles", Bytes(Patched([](json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }).dump()), "no triangles"},
        {"non-finite transform", Bytes(Patched([](json& j) { j["nodes"][1]["scale"] = {1, 1e39, 1}; }).dump()), "non-finite"},
        {"buffer outside the folder", Bytes(Patched([](json& j) { j["buffers"][0]["uri"] = "../secret.bin"; j["buffers"][0]["byteLength"] = 64; }).dump()), "not a readable glTF"},
        {"absolute buffer", Bytes(Patched([](json& j) { j["buffers"][0]["uri"] = "/etc/hostname"; }).dump()), "not a readable glTF"},
        {"sparse accessor", Bytes(Patched([](json& j) { j["accessors"][0]["sparse"] = {{"count", 1}, {"indices", {{"bufferView", 1}, {"componentType", 5123}}}, {"values", {{"bufferView", 0}}}}; }).dump()), ""},
    };
    for (const Case& c : cases) {
        ModelData m;
        std::string error;
        EXPECT_FALSE(LoadModelBytes(c.bytes, folder, m, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(error.empty()) << c.name;
        // A refused file must leave no nodes or vertices behind, so a caller can't draw half a
        // model.
        EXPECT_TRUE(m.nodes.empty() && m.vertices.empty()) << c.name;
    }
    // The fixture itself reads: the cases above fail for their fault alone.
    ModelData m;
    std::string error;
    ASSERT_TRUE(LoadModelBytes(Bytes(Triangle().dump()), folder, m, &error)) << error;
    ASSERT_EQ(m.nodes.size(), 2u);
    EXPECT_EQ(m.nodes[1].name, "leg_l");
    EXPECT_EQ(m.nodes[1].translation, Vec3(-1, 2, 3));  // mirrored into the engine's frame
    EXPECT_EQ(m.vertices[0].color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(LoadModelFile(folder / "nowhere.glb", m, &error));
    EXPECT_EQ(error, "no such file");
}

TEST_F(ModelTest, AModelThatReadsHidesTheShapesItReplacesAndABrokenOneLeavesThem) {
    Temp t;
    t.Write("models/good.gltf", Bytes(Triangle().dump()));
    t.Write("models/corrupt.glb", Bytes("glTF\x02\0\0\0garbage"));
    World w;
    // Builds one entity with a model, a shape of its own and two children with shapes. Only
    // "Wheel" is listed as replaced, and it is created before "Flag", so it is children()[0].
    auto make = [&](const std::string& name, const std::string& file) {
        Entity* e = w.CreateEntity(name);
        auto* mr = e->AddComponent<ModelRenderer>();
        mr->model = file;
        mr->replaces = {"Wheel"};
        e->AddComponent<Renderer>();
        Entity* wheel = w.CreateEntity("Wheel", e);
        wheel->AddComponent<Renderer>()->shape = RenderShape::Sphere;
        Entity* flag = w.CreateEntity("Flag", e);
        flag->AddComponent<Renderer>();
        return e;
    };
    Entity* good = make("Good", "models/good.gltf");
    make("Corrupt", "models/corrupt.glb");
    make("Missing", "models/none.glb");
    // The path leads back to the good file, yet it must be refused for leaving the content folder
    // on the way.
    make("Outside", "../content/models/good.gltf");
    w.RunFrame(1.f / 60);

    ModelLibrary lib(t.root / "content");
    ModelList models;
    const fixtures::ExpectedErrors refused({"its shapes are drawn instead"});
    CollectModels(w, lib, models);
    // Of the four entities only Good has a model that reads. The batch lookup below relies on it,
    // as a refused model's index is −1.
    ASSERT_EQ(models.size(), 1u);
    const ModelBatch& b = models.byModel[size_t(lib.Get("models/good.gltf"))];
    ASSERT_EQ(b.instances.size(), 1u);
    EXPECT_EQ(b.nodes.size(), 2u);  // one matrix per node
    // The model replaces the entity's own shape as well as the child it names.
    EXPECT_TRUE(models.hidden.count(good));
    EXPECT_TRUE(models.hidden.count(good->children()[0]));   // the named child
    EXPECT_FALSE(models.hidden.count(good->children()[1]));  // not named: still drawn
    EXPECT_EQ(models.hidden.size(), 2u);
    // Four entities with three shapes each make 12; Good's own shape and its wheel are hidden,
    // which leaves 10. The spheres are the wheels of the other three.
    ShapeList shapes;
    CollectShapes(w, shapes, &models.hidden);
    // Good keeps its flag; the three that did not read keep their box, wheel and flag.
    EXPECT_EQ(shapes.size(), 1u + 3u * 3u);
    EXPECT_EQ(shapes.byKind[int(ShapeMeshKind::Sphere)].size(), 3u);

    EXPECT_EQ(lib.Get("models/corrupt.glb"), -1);
    EXPECT_NE(lib.ErrorOf("models/corrupt.glb").find("not a readable glTF"), std::string::npos);
    EXPECT_EQ(lib.ErrorOf("models/none.glb"), "no such file");
    EXPECT_EQ(lib.ErrorOf("../content/models/good.gltf"), "the file is outside the content folder");
    // Only models that read are counted, so the three refused paths add nothing, and collecting
    // again leaves the count at 1.
    EXPECT_EQ(lib.count(), 1);  // each file read once, however often drawn
    CollectModels(w, lib, models);
    EXPECT_EQ(lib.count(), 1);
}

TEST_F(ModelTest, StatesPoseTheNodesTheyName) {
    ModelData m;
    std::string error;
    ASSERT_TRUE(LoadModelFile(kContent / "models" / "robot.glb", m, &error)) << error;
    // Poses the model and follows a point 0.8 below the node's origin, where a hand or foot would
    // be. Its z then shows how far the limb has swung forward or back.
    auto foot = [&](const char* state, float t, const char* node) {
        std::vector<glm::mat4> pose;
        PoseModel(m, {state, t, 0}, pose);
        return Vec3(pose[size_t(m.FindNode(node))] * Vec4(0, -0.8f, 0, 1));  // near the end of a limb
    };
    // A quarter of a walk stride: the legs swing opposite ways, the arms against them.
    const float quarter = 0.25f / 1.4f;
    // The walk makes 1.4 strides a second, so a quarter stride falls at 0.25 / 1.4 ≈ 0.18 s.
    const float left = foot("Walk", quarter, "leg_l").z, right = foot("Walk", quarter, "leg_r").z;
    EXPECT_GT(std::abs(left), 0.2f);
    EXPECT_NEAR(left, -right, 0.01f);
    // The product is negative only when arm and leg are on opposite sides, so the check holds
    // whichever leg leads.
    EXPECT_LT(foot("walk", quarter, "arm_l").z * left, -0.01f);  // names match without regard to case
    // Rescales the time to the run's 2.2 strides a second: 0.25 / 2.2 ≈ 0.11 s, the same point of
    // the stride, so the two swings can be compared.
    EXPECT_GT(std::abs(foot("Run", quarter / 2.2f * 1.4f, "leg_l").z), std::abs(left));  // a longer stride
    EXPECT_NEAR(foot("Idle", quarter, "leg_l").z, 0, 0.05f);
    EXPECT_GT(foot("Shoot", 0, "arm_r").z, 0.6f);  // aimed forward
    // Dead: lying down, the head near the ground.
    std::vector<glm::mat4> pose;
    // Two seconds in, the body must be down. The same vector is then posed again for Idle, which
    // has to replace the earlier matrices.
    PoseModel(m, {"Dead", 2, 0}, pose);
    EXPECT_LT(pose[size_t(m.FindNode("head"))][3].y, 0.6f);
    PoseModel(m, {"Idle", 2, 0}, pose);
    EXPECT_GT(pose[size_t(m.FindNode("head"))][3].y, 1.4f);
    // Wings beat and fold; wheels roll with the distance travelled.
    EXPECT_NE(NodeMotion("wing_l", {"Flap", 0.08f, 0}), NodeMotion("wing_l", {"Flap", 0.25f, 0}));
    // The left wing stretches along −X, so a point one unit out shows where the tip goes: folded,
    // it must hang almost straight down.
    const Vec3 folded = NodeMotion("wing_l", {"Perch", 0, 0}) * Vec3(-1, 0, 0);
    EXPECT_LT(folded.y, -0.8f);
    EXPECT_EQ(NodeMotion("wing_r", {"Sit", 0, 0}), NodeMotion("wing_r", {"perch", 0, 0}));  // the hover eagle's names
    // The identity rotation, w first. With no distance covered the wheel must not have turned,
    // whatever the state; the next line moves it one unit.
    EXPECT_EQ(NodeMotion("wheel_front", {"Ride", 0, 0}), Quat(1, 0, 0, 0));
    EXPECT_NE(NodeMotion("wheel_front", {"Ride", 0, 1}), Quat(1, 0, 0, 0));
}

}  // namespace

namespace {

// Damage reaches the model as a message to its entity and shows at once, before another frame.
// Twelve frames of 1/60 s, 0.2 s in all, must be enough for the flash to end.
TEST_F(ModelTest, AHitFlashesTheModelAndAWreckCharsItUntilItsNextLife) {
    World w;
    Entity* car = w.CreateEntity("Car");
    auto* m = car->AddComponent<ModelRenderer>();
    w.RunFrame(1.f / 60);
    EXPECT_EQ(m->FlashAmount(), 0);
    w.SendMessage(car, "TakeDamage", int32_t(5));  // what every gun and rocket sends
    EXPECT_GT(m->FlashAmount(), 0.9f);
    for (int i = 0; i < 12; ++i) w.RunFrame(1.f / 60);
    EXPECT_EQ(m->FlashAmount(), 0) << "the flash fades within a fraction of a second";
    m->Wreck();
    EXPECT_LT(m->DrawTint().r, 0.3f);
    // Switching the entity off and on clears the wreck and gives back the default colour. Without
    // that a reused car would still look burnt.
    car->SetActive(false);
    car->SetActive(true);  // a pooled car comes back whole
    EXPECT_EQ(m->DrawTint(), Color{});
}

// A menu's robot takes the paint the game gives its body renderer; a wreck chars the paint too.
TEST_F(ModelTest, APaintFromARendererTintsTheModel) {
    World w;
    Entity* robot = w.CreateEntity("Robot");
    auto* m = robot->AddComponent<ModelRenderer>();
    auto* body = w.CreateEntity("Body", robot)->AddComponent<Renderer>();
    m->tint = {1, 1, 0.5f, 1};
    m->tintFrom = body;
    body->SetColor({0.8f, 0.2f, 0.2f, 1});
    w.RunFrame(1.f / 60);
    // Paint and the model's own tint are multiplied channel by channel: blue is 0.2 × 0.5 = 0.1,
    // and with the next paint 0.7 × 0.5 = 0.35.
    EXPECT_EQ(m->DrawTint(), (Color{0.8f, 0.2f, 0.1f, 1}));
    body->SetColor({0.6f, 0.6f, 0.7f, 1});  // the next paint
    // No frame has run since the paint changed, so the renderer's colour must be read when the
    // tint is asked for.
    EXPECT_EQ(m->DrawTint(), (Color{0.6f, 0.6f, 0.35f, 1}));
    m->Wreck();
    // Red was 0.6, so a wreck must keep less than a quarter of it.
    EXPECT_LT(m->DrawTint().r, 0.15f);
}

// Without an animator the clip a legacy animation plays poses the model: the word after the
// clip's last '_' is the state, a death clip lays it down, no clip leaves the fixed state.
TEST_F(ModelTest, TheLegacyClipPlayingPosesTheModel) {
    RegisterAnimTypes();
    World w;
    Entity* mech = w.CreateEntity("Mech");
    auto* m = mech->AddComponent<ModelRenderer>();
    m->state = "Ride";
    auto* anim = mech->AddComponent<LegacyAnimation>();
    // With automatic play on, a clip could already be running at the first check, which needs
    // none.
    anim->playAutomatically = false;
    for (const char* clip : {"mech_walk", "mech_death", "Idle"}) anim->clips.push_back({clip, 1, true});
    w.RunFrame(1.f / 60);
    float t = -1;
    EXPECT_EQ(m->PoseState(t), "Ride") << "nothing playing";
    // "walk" keeps the clip's own spelling, "death" is turned into the state "Dead", and "Idle"
    // has no '_', so the whole name is the state.
    const struct {
        const char* clip;
        const char* state;
    } cases[] = {{"mech_walk", "walk"}, {"mech_death", "Dead"}, {"Idle", "Idle"}};
    for (const auto& c : cases) {
        // Each Play starts its clip from zero: after one frame of 0.25 s the pose time is 0.25 on
        // every pass, not a running total.
        anim->Play(c.clip);
        w.RunFrame(0.25f);
        EXPECT_EQ(m->PoseState(t), c.state) << c.clip;
        EXPECT_NEAR(t, 0.25f, 1e-3f) << c.clip;
    }
}

}  // namespace
