// `ironhawk play` for real: the built command under a virtual X display (xvfb-run, Mesa's
// software OpenGL), its screenshots read back and their pixels checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "play_png_read.h"

namespace {

namespace fs = std::filesystem;

using Result = fixtures::ChildResult;

const std::string kExe = std::string(IH_BINARY_DIR) + "/src/app/ironhawk";
const std::string kFixture = std::string(IH_SOURCE_DIR) + "/tests/fixtures/play";
const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Under the sanitizer build the window stack (D-Bus, Mesa's JIT) keeps allocations until exit
// that are not ours: leak checks of the windowed child say nothing useful.
Result Spawn(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
    const char* asan = getenv("ASAN_OPTIONS");
    env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
    return fixtures::RunChild(std::move(args), env);
}

struct Temp {
    fs::path root;
    Temp() {
        static int n = 0;
        root = fs::temp_directory_path() / ("ih_play_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(root);
        fs::create_directories(root / "data");
    }
    ~Temp() { fs::remove_all(root); }
};

// A screenshot of `frames` frames of a scene, optionally driven by a script.
playtest::Pixels Shot(const Temp& t, const std::string& content, const std::string& scene, int frames,
               const std::string& script = "") {
    const std::string png = (t.root / ("shot" + std::to_string(frames) + (script.empty() ? "" : "s") + ".png")).string();
    std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", kExe, "play", "--content", content,
                                     "--scene", scene, "--data", (t.root / "data").string(), "--screenshot", png,
                                     "--frames", std::to_string(frames)};
    if (!script.empty()) {
        const fs::path f = t.root / "script.json";
        std::ofstream(f) << script;
        args.insert(args.end(), {"--script", f.string()});
    }
    // xvfb-run -a can lose the race for a display number to a parallel test: try again.
    Result r = Spawn(args);
    for (int i = 0; i < 3 && r.exit != 0 && r.err.find("Xvfb failed to start") != std::string::npos; ++i) r = Spawn(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    std::string error;
    playtest::Pixels img;
    EXPECT_TRUE(playtest::ReadPng(png, img, &error)) << error << "\n" << r.err;
    return img;
}

struct Rgb {
    int r, g, b;
};

// Screen rectangles here are in image pixels: x right, y down from the top row.
Rgb At(const playtest::Pixels& im, int x, int y) {
    const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// The share of pixels in a rectangle that pass a test.
double Share(const playtest::Pixels& im, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& f) {
    int n = 0, yes = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, ++n) yes += f(At(im, x, y)) ? 1 : 0;
    return n ? double(yes) / n : 0;
}

bool Greenish(Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; }

class PlayScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    }
    Temp tmp;
};

TEST_F(PlayScreenshot, DrawsTheWorldAndTheInterfaceAndOpensAPanelByClick) {
    const playtest::Pixels before = Shot(tmp, kFixture, "PlayTest", 10);
    const playtest::Pixels after = Shot(tmp, kFixture, "PlayTest", 60, R"([{"at": 0.5, "click": "Canvas/Open"}])");
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(before.height, 720);
    ASSERT_EQ(after.width, 1280);

    // The camera's sky above the horizon, the lit ground below it: not a black frame.
    EXPECT_TRUE(Near(At(before, 640, 120), {0x8C, 0xBF, 0xF2}, 8));
    EXPECT_GT(Share(before, 0, 400, 1280, 720, Greenish), 0.95);
    // The shapes with their colours and light: the red box, the yellow sphere, the blue capsule.
    EXPECT_GT(Share(before, 470, 285, 570, 365, [](Rgb c) { return c.r > 90 && c.g < 60 && c.b < 60; }), 0.5);
    EXPECT_GT(Share(before, 610, 265, 670, 320, [](Rgb c) { return c.r > 150 && c.g > 120 && c.b < 80; }), 0.5);
    EXPECT_GT(Share(before, 745, 280, 775, 340, [](Rgb c) { return c.b > 80 && c.b > 2 * c.r; }), 0.5);
    // A collider without a renderer is drawn too, in its default grey.
    EXPECT_GT(Share(before, 825, 275, 875, 320, [](Rgb c) {
                  return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.g > 60 && c.g < 200;
              }), 0.6);
    // A button in its colour; the one that is not interactable greyed; a half-filled bar.
    EXPECT_TRUE(Near(At(before, 30, 30), {0x20, 0x60, 0xD0}, 4));
    EXPECT_FALSE(Near(At(before, 250, 30), {0x20, 0x60, 0xD0}, 30));
    EXPECT_TRUE(Near(At(before, 1000, 35), {0x30, 0xD0, 0x40}, 4));
    EXPECT_TRUE(Near(At(before, 1200, 35), {0x8C, 0xBF, 0xF2}, 8));

    // A raw image shows its texture the right way up: yellow rows on top of cyan ones.
    EXPECT_TRUE(Near(At(before, 84, 720 - 140), {255, 255, 0}, 6));
    EXPECT_TRUE(Near(At(before, 84, 720 - 28), {0, 255, 255}, 6));

    // The panel's colour is in its rectangle (400x200 at the centre) only after the click.
    auto magenta = [](Rgb c) { return Near(c, {0xD0, 0x20, 0x90}, 6); };
    EXPECT_EQ(Share(before, 440, 260, 840, 460, magenta), 0);
    EXPECT_GT(Share(after, 440, 260, 840, 460, magenta), 0.85);  // its title sits on it
    EXPECT_EQ(Share(after, 0, 480, 1280, 720, magenta), 0);
    EXPECT_EQ(Share(after, 0, 80, 430, 250, magenta), 0);
}

TEST_F(PlayScreenshot, TheGameplaySceneShowsItsPausePanelAfterThePauseButton) {
    if (!fs::exists(kContent + "/scenes/GamePlayWithBike.json")) GTEST_SKIP() << "no gameplay scene yet";
    const std::string pause = R"([{"at": 1, "click": "Canvas/HUD/Pause"}])";
    const playtest::Pixels playing = Shot(tmp, kContent, "GamePlayWithBike", 90);
    const playtest::Pixels paused = Shot(tmp, kContent, "GamePlayWithBike", 90, pause);
    ASSERT_EQ(playing.width, 1280);
    ASSERT_EQ(paused.width, 1280);
    // Resume: 220x70, 60 px above the centre, in the panel's button colour once paused.
    auto button = [](Rgb c) { return Near(c, {0x2A, 0x3D, 0x5C}, 6); };
    EXPECT_LT(Share(playing, 540, 270, 740, 320, button), 0.05);
    EXPECT_GT(Share(paused, 540, 270, 740, 320, button), 0.6);
    // The panel darkens the whole frame around its buttons.
    auto luma = [](const playtest::Pixels& im, int x0, int y0, int x1, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4, ++n) {
                const Rgb c = At(im, x, y);
                sum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            }
        return sum / n;
    };
    EXPECT_LT(luma(paused, 0, 400, 400, 720), 0.5 * luma(playing, 0, 400, 400, 720));
    // The world under it: a scene with a ground shows it in the lower half, not the sky.
    std::ifstream in(kContent + "/scenes/GamePlayWithBike.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"name\": \"Ground\"") != std::string::npos) {
        const Rgb sky = At(playing, 640, 5);
        EXPECT_GT(Share(playing, 0, 500, 1280, 720, [&](Rgb c) { return !Near(c, sky, 10); }), 0.9);
    }
}

TEST_F(PlayScreenshot, TheEagleFliesInFrontOfItsCameraAfterTheTransformButton) {
    const std::string fly = R"([{"at": 1, "click": "Canvas/HUD/Transform"},
        {"at": 2.6, "call": {"entity": "Canvas/HUD/Throttle", "op": "SetValue", "arg": 0.5}}])";
    const playtest::Pixels robot = Shot(tmp, kContent, "GamePlayWithBike", 200);
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels eagle = Shot(tmp, kContent, "GamePlayWithBike", 200, fly);
    ASSERT_EQ(eagle.width, 1280);
    // The eagle's brown wings and body, lit or in shade, around the middle of the frame.
    auto brown = [](Rgb c) { return c.r > c.b + 15 && c.r > c.g && c.g > c.b && c.r < 180; };
    EXPECT_GT(Share(eagle, 500, 380, 780, 520, brown), 0.02);
    EXPECT_LT(Share(robot, 500, 380, 780, 520, brown), 0.005);
    // Its controls replace the robot's: the Boost button (bottom right of the Fire button).
    auto boost = [](Rgb c) { return c.r > c.g + 20 && c.r > c.b + 20; };
    EXPECT_GT(Share(eagle, 935, 525, 1045, 595, boost), 0.5);
    EXPECT_LT(Share(robot, 935, 525, 1045, 595, boost), 0.05);
}

TEST_F(PlayScreenshot, TheRobotIsDrawnAsItsModelAndAsItsCapsuleWhenTheModelIsBrokenUnderTheHud) {
    // A copy of the content whose robot model is corrupt: the game still plays, says why, and
    // draws the robot's capsule.
    const fs::path broken = tmp.root / "content";
    fs::copy(kContent, broken, fs::copy_options::recursive);
    std::ofstream(broken / "models" / "robot.glb", std::ios::binary | std::ios::trunc) << "glTF\x02 corrupt";
    const playtest::Pixels model = Shot(tmp, kContent, "GamePlayWithBike", 90);
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels capsule = Shot(tmp, broken.string(), "GamePlayWithBike", 90);
    ASSERT_EQ(model.width, 1280);
    ASSERT_EQ(capsule.width, 1280);
    // The robot stands in the middle of the frame, its back to the camera: the model shows its
    // pale shoulder plates; the capsule is all one lit blue.
    auto pale = [](Rgb c) { return c.r > 140 && c.g > 140 && c.b > 140 && std::abs(c.r - c.b) < 50; };
    auto blue = [](Rgb c) { return c.b > 120 && c.b > 2 * c.r; };
    // (The gun is a model of its own: it is drawn in the hand either way.)
    EXPECT_GT(Share(model, 495, 400, 540, 430, pale), 0.1);
    EXPECT_LT(Share(capsule, 495, 400, 540, 430, pale), 0.005);
    EXPECT_GT(Share(capsule, 530, 480, 590, 560, blue), 0.7);

    // The HUD over it: the minimap at the top left (its dark ground, the player's white arrow at
    // the centre, the city's blocks as grey footprints) and the robot's full health bar.
    auto mapGround = [](Rgb c) { return c.r < 60 && c.g < 75 && c.b < 60 && c.g >= c.b; };
    auto white = [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; };
    auto footprint = [](Rgb c) { return c.r > 110 && c.r < 170 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 20; };
    EXPECT_GT(Share(model, 20, 20, 212, 212, mapGround), 0.4);
    EXPECT_GT(Share(model, 108, 106, 124, 124, white), 0.2);
    EXPECT_GT(Share(model, 20, 20, 212, 212, footprint), 0.02);
    EXPECT_EQ(Share(model, 240, 20, 400, 200, mapGround), 0) << "the map keeps to its square";
    EXPECT_GT(Share(model, 495, 682, 785, 696, [](Rgb c) { return c.g > 180 && c.r < 100 && c.b < 100; }), 0.9);
}

// The main menu in the window: its buttons, the level strip opened by the mouse with level 1
// open and level 2 locked, and the bike carousel turned to the second bike by a finger.
TEST_F(PlayScreenshot, TheMenuTheLevelStripAndTheBikeCarouselAnswerTheMouseAndTouch) {
    const playtest::Pixels menu = Shot(tmp, kContent, "MainMenu", 30);
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels levels = Shot(tmp, kContent, "MainMenu", 60,
                                         R"([{"at": 0.3, "pointer": {"down": [310, 320]}}, {"at": 0.4, "pointer": {"up": [310, 320]}}])");
    const std::string toBikes = R"({"at": 0.3, "touch": {"down": [310, 420]}}, {"at": 0.35, "touch": {"up": [310, 420]}},
        {"at": 0.8, "touch": {"down": [1120, 70]}}, {"at": 0.85, "touch": {"up": [1120, 70]}})";
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels firstBike = Shot(tmp, kContent, "MainMenu", 150, "[" + toBikes + "]");
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels secondBike = Shot(tmp, kContent, "MainMenu", 240, "[" + toBikes + R"(,
        {"at": 1.5, "touch": {"down": [900, 300]}}, {"at": 1.6, "touch": {"move": [700, 300]}},
        {"at": 1.7, "touch": {"move": [500, 300]}}, {"at": 1.8, "touch": {"move": [300, 300]}},
        {"at": 1.85, "touch": {"up": [300, 300]}}])");
    ASSERT_EQ(menu.width, 1280);
    ASSERT_EQ(levels.width, 1280);
    ASSERT_EQ(firstBike.width, 1280);
    ASSERT_EQ(secondBike.width, 1280);

    // Play: 300x80 at the left, in the button colour around its label.
    auto button = [](Rgb c) { return Near(c, {0x2A, 0x3D, 0x5C}, 6); };
    EXPECT_GT(Share(menu, 165, 262, 455, 338, button), 0.6);
    // Level 1's picture, its sky as drawn; level 2's under its lock.
    auto sky1 = [](Rgb c) { return Near(c, {110, 170, 230}, 8); };
    EXPECT_GT(Share(levels, 175, 252, 345, 285, sky1), 0.9);
    EXPECT_GT(Share(levels, 395, 252, 565, 285, [](Rgb c) { return c.r < 90 && c.g < 70 && c.b < 50; }), 0.9);
    EXPECT_EQ(Share(menu, 175, 252, 345, 285, sky1), 0) << "the strip is not on the main menu";
    // The selected bike in front of the camera: the red one, then the blue one after the drag.
    auto red = [](Rgb c) { return c.r > c.g + 40 && c.r > c.b + 40; };
    auto blue = [](Rgb c) { return c.b > c.r + 40 && c.b > c.g + 20; };
    EXPECT_GT(Share(firstBike, 650, 345, 740, 375, red), 0.3);
    EXPECT_GT(Share(secondBike, 650, 345, 740, 375, blue), 0.3);
    EXPECT_LT(Share(secondBike, 650, 345, 740, 375, red), 0.05);
}

TEST_F(PlayScreenshot, TheMotorbikeIsDrawnAsItsModelWithItsRider) {
    const playtest::Pixels bike = Shot(tmp, kContent, "GamePlayWithBike", 200, R"([{"at": 1, "click": "Canvas/HUD/RobotControls/Bike"}])");
    ASSERT_EQ(bike.width, 1280);
    // Seen from behind in the middle of the frame: the rider's pale helmet over the blue suit,
    // the red frame under it; the shapes had a blue capsule there and no helmet.
    auto pale = [](Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; };
    auto suit = [](Rgb c) { return c.b > 120 && c.b > 2 * c.r; };
    auto paint = [](Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; };
    EXPECT_GT(Share(bike, 626, 326, 654, 346, pale), 0.3);
    EXPECT_GT(Share(bike, 620, 352, 660, 390, suit), 0.4);
    EXPECT_GT(Share(bike, 620, 395, 660, 430, paint), 0.2);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bright yellow-white of tracers and muzzle flashes (they glow, whatever the light).
bool Hot(Rgb c) { return c.r > 235 && c.g > 190 && c.b > 90 && c.b < 215; }

// The share of a health bar that is lost: along the row, the run of dark after the run of green
// (the bar's fill), found between x0 and x1; -1 without a bar.
double BarLost(const playtest::Pixels& im, int y, int x0, int x1) {
    auto green = [](Rgb c) { return c.g > 180 && c.r < 100 && c.b < 100; };
    auto dark = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
        if (green(At(im, x, y))) {
            if (first < 0) first = x;
            last = x;
        }
    if (first < 0) return -1;
    int lost = 0;
    while (last + 1 + lost < im.width && dark(At(im, last + 1 + lost, y))) ++lost;
    return double(lost) / double(last - first + 1 + lost);
}

// The robot fires at the harbour base's western sentry: before the trigger no shot shows; two
// frames after it the muzzle flash glows at the gun, the tracer runs up toward the sentry, and
// the sentry's health bar over its head has lost a part.
TEST_F(PlayScreenshot, TheRobotsShotsShowAFlashATracerAndTheSentrysBarDrops) {
    const std::string script = ReadText(std::string(IH_SOURCE_DIR) + "/tests/e2e/robot_combat_script.json");
    const playtest::Pixels aiming = Shot(tmp, kContent, "GamePlayWithBike", 778, script);
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels firing = Shot(tmp, kContent, "GamePlayWithBike", 782, script);
    ASSERT_EQ(aiming.width, 1280);
    ASSERT_EQ(firing.width, 1280);
    EXPECT_LT(Share(aiming, 590, 360, 670, 430, Hot), 0.002);
    EXPECT_GT(Share(firing, 600, 404, 660, 430, Hot), 0.05) << "the flash at the gun";
    EXPECT_GT(Share(firing, 600, 360, 660, 402, Hot), 0.01) << "the tracer above it";
    EXPECT_LT(Share(firing, 0, 0, 1280, 340, Hot), 0.001) << "nothing hot elsewhere";
    EXPECT_NEAR(BarLost(aiming, 279, 560, 720), 0, 0.02) << "a full bar";
    EXPECT_GT(BarLost(firing, 279, 560, 720), 0.1) << "a hit's worth lost";
}

// The eagle flies up the road and fires a rocket: a trail of grey smoke runs ahead of it up the
// road that was not there before the shot; its brown wings, its full health bar, the throttle's
// fill and the minimap with the player's arrow are drawn.
TEST_F(PlayScreenshot, TheEaglesRocketLeavesASmokeTrailOverItsHud) {
    const std::string fly = R"([{"at": 1, "click": "Canvas/HUD/Transform"},
        {"at": 2.6, "call": {"entity": "Canvas/HUD/Throttle", "op": "SetValue", "arg": 0.5}},
        {"at": 3.0, "call": {"entity": "Canvas/HUD/EagleControls/Fire", "op": "Press"}}])";
    const playtest::Pixels before = Shot(tmp, kContent, "GamePlayWithBike", 178, fly);
    fs::remove_all(tmp.root / "data");
    const playtest::Pixels after = Shot(tmp, kContent, "GamePlayWithBike", 215, fly);
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(after.width, 1280);
    auto smoke = [](Rgb c) { return std::abs(c.r - c.b) < 14 && std::abs(c.r - c.g) < 14 && c.r > 120; };
    EXPECT_LT(Share(before, 624, 330, 656, 480, smoke), 0.03);
    EXPECT_GT(Share(after, 624, 330, 656, 480, smoke), 0.12);
    EXPECT_LT(Share(after, 400, 330, 560, 480, smoke), 0.01) << "a trail, not a haze";
    auto brown = [](Rgb c) { return c.r > c.b + 15 && c.r > c.g && c.g > c.b && c.r < 180; };
    EXPECT_GT(Share(after, 560, 440, 720, 470, brown), 0.25);
    EXPECT_GT(Share(after, 495, 682, 785, 696, [](Rgb c) { return c.g > 180 && c.r < 100 && c.b < 100; }), 0.95);
    EXPECT_GT(Share(after, 56, 490, 104, 650, [](Rgb c) { return c.b > 200 && c.r < 100 && c.g > 130; }), 0.9);
    auto mapGround = [](Rgb c) { return c.r < 60 && c.g < 75 && c.b < 60 && c.g >= c.b; };
    EXPECT_GT(Share(after, 20, 20, 212, 212, mapGround), 0.4);
    EXPECT_GT(Share(after, 108, 106, 124, 124, [](Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }), 0.2);
}

TEST(PlayCommand, BadArgumentsAndNoDisplayAreClearErrors) {
    Temp t;
    const std::string data = (t.root / "data").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--size", "12"}, "--size must be WxH"},
        {{"--size", "800x"}, "--size must be WxH"},
        {{"--scene", "99"}, "no scene with build index 99"},
        {{"--scene", "Nowhere"}, "Nowhere"},
        {{"--screenshot", "/tmp/x.png", "--frames", "0"}, "--frames must be at least 1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {kExe, "play", "--content", kFixture, "--data", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Spawn(args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(r.exit, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A window that cannot open (no such video driver): an error, not a crash.
    const Result r = Spawn({kExe, "play", "--content", kFixture, "--data", data, "--screenshot",
                            (t.root / "x.png").string()},
                           {{"SDL_VIDEODRIVER", "none-such"}});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("error: no display"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(t.root / "x.png"));
}

TEST(PlayCommand, AScreenshotThatCannotBeWrittenLeavesNothing) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    Temp t;
    const fs::path png = t.root / "missing-folder" / "x.png";
    const Result r = Spawn({"xvfb-run", "-a", kExe, "play", "--content", kFixture, "--data", (t.root / "data").string(),
                            "--screenshot", png.string(), "--frames", "2"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find(png.string()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(png.string() + ".part"));
}

TEST(PlayCommand, HeadlessRunsNeedNoDisplay) {
    Temp t;
    const Result r = Spawn({kExe, "run", "--content", kFixture, "--data", (t.root / "data").string(), "--frames", "3",
                            "--trace", "-"},
                           {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out.rfind(R"({"f":0,"t":0.0,"rt":0.0,"ev":"scene.load","name":"PlayTest","index":0})", 0), 0u) << r.out;
}

}  // namespace
