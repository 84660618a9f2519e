/*
 * Advances a world in fixed steps of 1/60 s for the animation tests: a test adds a controller
 * built from a JSON body, hangs an animator on an entity, runs frames and reads the result. The
 * fixture gives each test a new world and content library, and registers the types before any JSON
 * that names them is parsed.
 */
#pragma once
// Shared by the animation tests: a world with the animation pass, controllers from JSON text,
// and a capture of log lines.
#include "fixtures/log_capture.h"
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/legacy_animation.h"
#include "engine/core/content.h"
#include "engine/core/core_types.h"
#include "engine/core/log.h"

namespace animtest {

using namespace ih;

using fixtures::LogCapture;

constexpr float kFrame = 1 / 60.f;

inline void Frames(World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.RunFrame(kFrame);
}

class AnimWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        RegisterAnimTypes();
        InstallAnimation(world);
    }
    AnimatorController* AddController(const std::string& id, const std::string& body) {
        std::vector<std::string> errors;
        // The id's closing quote and a comma are added here, so the body must start with a member
        // and have no outer braces.
        const std::string doc =
            R"({"assets": [{"type": "AnimatorController", "id": ")" + id + "\", " + body + "}]}";
        EXPECT_TRUE(lib.AddAssets(json::parse(doc), "assets/" + id + ".json", errors))
            << (errors.empty() ? "" : errors[0]);
        return lib.FindAsset<AnimatorController>(id);
    }
    Animator* MakeAnimator(AnimatorController* c, const std::string& name = "Soldier") {
        Entity* e = world.CreateEntity(name);
        auto* a = e->AddComponent<Animator>();
        a->controller = c;
        return a;
    }
    // Declared before the world, so it is destroyed after it; animators hold plain pointers to
    // controllers found here.
    ContentLibrary lib;
    World world;
};

}  // namespace animtest
