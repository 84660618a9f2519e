#pragma once
// A world with a trace, input and the UI system, and a component whose operations count the
// calls that buttons and sliders make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/runtime/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

namespace uitest {

using namespace ih;

class Receiver : public Component {
    IH_OBJECT(Receiver, Component)
public:
    static void Describe(TypeBuilder<Receiver>& t) {
        t.Op("Resume", &Receiver::Resume).Op("Take", &Receiver::Take).Op("Mark", &Receiver::Mark);
    }
    int resumes = 0;
    std::vector<float> taken;
    std::vector<int32_t> marks;
    void Resume() { ++resumes; }
    void Take(float v) { taken.push_back(v); }
    void Mark(int32_t m) { marks.push_back(m); }
};

class UiWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUiTypes();
        Types().Add<Receiver>();
        trace = world.AddSystem<Trace>(nullptr, true);
        input = world.AddSystem<Input>();
        ui = world.AddSystem<UiSystem>();
        input->SetScreenSize({800, 600});
    }
    void Load(const char* text) {
        std::vector<std::string> errors;
        ASSERT_TRUE(InstantiateScene(world, lib, json::parse(text), "scene.json", errors))
            << errors[0];
    }
    template <class T>
    T* Get(const char* path) {
        Entity* e = world.Find(path);
        EXPECT_TRUE(e) << path;
        return e ? e->GetComponent<T>() : nullptr;
    }
    // Trace lines of one kind, without the frame and time keys.
    std::vector<ojson> Events(const char* kind) const {
        std::vector<ojson> out;
        for (const ojson& l : trace->lines())
            if (l["ev"] == kind) {
                ojson c = l;
                for (const char* k : {"f", "t", "rt", "ev"}) c.erase(k);
                out.push_back(c);
            }
        return out;
    }
    void Frame() { world.RunFrame(1 / 60.f); }
    // Pointer button 0 at a point, sampled by the next frame.
    void Pointer(Vec2 p, bool down) {
        input->SetPointer(p);
        input->SetPointerButton(0, down);
        Frame();
    }

    ContentLibrary lib;
    World world;
    Trace* trace = nullptr;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
};

}  // namespace uitest
