/*
 * Assembles one frame from the world and reports its cost. Draw starts the ImGui frame, collects
 * and renders the scene when there is a main camera, queues HUD, interface and sticks into ImGui's
 * lists, then renders those on top. The collected lists are members that pass from the collectors
 * to the renderers. The caller presents the result, as nothing here swaps buffers.
 */
#include "app/window/view.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "app/window/effects.h"
#include "app/window/input.h"
#include "app/window/window.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"

namespace ih {

// The font pointer is read once here, so the window must already be open with its fonts added.
PlayView::PlayView(PlayWindow& window, const std::filesystem::path& content)
    : window_(window), models_(content), ui_(textures_, window.uiFont()) {}

// Stops at the first renderer that fails, leaving that one's reason in error.
bool PlayView::Init(std::string* error) { return scene_.Init(error) && modelPass_.Init(error) && lines_.Init(error); }

static void DrawStick(ImDrawList* dl, const ScreenStick& s, const Vec2& screen, float ppp) {
    const ImVec2 c(s.center.x / ppp, (screen.y - s.center.y) / ppp);
    const float r = s.radius / ppp;
    const bool held = s.owner != ScreenStick::kFree;
    dl->AddCircleFilled(c, r, IM_COL32(255, 255, 255, held ? 40 : 24), 40);
    dl->AddCircle(c, r, IM_COL32(255, 255, 255, 90), 40, 2);
    // The knob travels three quarters of the radius at a value of 1; y is subtracted because the
    // stick's y points up and ImGui's down.
    const ImVec2 k(c.x + s.value.x * r * 0.75f, c.y - s.value.y * r * 0.75f);
    dl->AddCircleFilled(k, r * 0.38f, IM_COL32(255, 255, 255, held ? 150 : 90), 32);
}

FrameStats PlayView::Draw(World& w, const PlayInput* sticks, float lastFrameMs) {
    FrameStats st;
    st.frameMs = lastFrameMs;
    const Vec2 px = window_.drawableSize();
    const float ppp = window_.pixelsPerPoint();
    window_.BeginImGuiFrame();
    glViewport(0, 0, GLsizei(px.x), GLsizei(px.y));

    Camera* cam = Camera::Main(w);
    if (cam) {
        const SceneView v = MakeSceneView(*cam);
        // Runs before the particle and shape collectors because both are given modelList_.hidden.
        CollectModels(w, models_, modelList_);
        // Two collectors add to this list, so it is emptied once before them.
        effects_.Clear();
        CollectParticleShapes(w, effects_, &tracks_, &modelList_.hidden);
        AddShotEffects(w, effects_);
        CollectShapes(w, shapes_, &modelList_.hidden);
        shapes_.Append(effects_);
        scene_.Draw(v, shapes_);
        modelPass_.Draw(v, models_, modelList_);
        st.drawCalls += scene_.drawCalls() + modelPass_.drawCalls();
        st.sceneDrawCalls = scene_.drawCalls() + modelPass_.drawCalls();
        // Batches without instances do not count as a drawn kind.
        for (const ModelBatch& b : modelList_.byModel) st.modelKinds += b.instances.empty() ? 0 : 1;
        st.shapes = int(shapes_.size());
        st.drawnShapes = scene_.drawnShapes();
        st.models = int(modelList_.size());
        st.drawnModels = modelPass_.drawnModels();
        if (overlay.shown) {
            overlay.CollectLines(w, lineList_);
            lines_.Draw(v.viewProj(), lineList_);
            st.drawCalls += lines_.drawCalls();
            st.lines = int(lineList_.lineCount());
        }
    } else {
        glClearColor(0.08f, 0.08f, 0.1f, 1);  // no main camera: the interface on a plain ground
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    UiFrame f;
    f.screen = px;
    f.pixelsPerPoint = ppp;
    f.camera = cam;
    // Without an input system the pointer stays at the origin, not pressed.
    if (const Input* in = w.GetSystem<Input>()) {
        f.pointer = in->pointerPosition();
        f.pointerDown = in->GetPointerButton(0);
    }
    // The bars and the minimap under the scene's panels (a pause panel covers them).
    HudFrame hf;
    hf.screen = px;
    hf.pixelsPerPoint = ppp;
    hf.camera = cam;
    st.uiElements = hud_.Draw(w, ImGui::GetBackgroundDrawList(), hf);
    st.uiElements += ui_.Draw(w, ImGui::GetBackgroundDrawList(), f);
    if (sticks && sticks->sticksShown)
        for (int i = 0; i < 2; ++i) DrawStick(ImGui::GetForegroundDrawList(), sticks->stick(i), px, ppp);
    // The readout is itself part of the ImGui data counted below, so this frame's total is not
    // known yet and it shows the previous one.
    FrameStats shown = st;
    shown.drawCalls = lastDrawCalls_;
    overlay.Readout(w, shown);

    ImGui::Render();
    ImDrawData* dd = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(dd);
    // Counted after Render has filled the lists; empty commands and user callbacks are left out.
    for (int i = 0; i < dd->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer)
            if (cmd.ElemCount > 0 && !cmd.UserCallback) ++st.drawCalls;
    // Comes after rendering, because the draw lists refer to textures by id until then.
    textures_.EndFrame();
    lastDrawCalls_ = st.drawCalls;
    return st;
}

}  // namespace ih
