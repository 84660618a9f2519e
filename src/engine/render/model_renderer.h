#pragma once
// Draws a glTF model at its entity in a window: the file under the content folder, placed by
// an offset, rotation and scale in the entity's space, tinted, posed by the state of the
// entity's Animator, else by the clip its LegacyAnimation plays (or the fixed `state` without
// either). The shapes of the entity and of the
// children named in `replaces` stand for it and are hidden while the model draws; a model that
// cannot be read leaves them drawn. Headless runs never read the file.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/renderer.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace ih {

class ModelRenderer : public Component {
    IH_OBJECT(ModelRenderer, Component)
public:
    static void Describe(TypeBuilder<ModelRenderer>& t) {
        t.Field("model", &ModelRenderer::model)
            .Field("offset", &ModelRenderer::offset)
            .Field("rotation", &ModelRenderer::rotation)
            .Field("scale", &ModelRenderer::scale)
            .Field("tint", &ModelRenderer::tint)
            .Field("state", &ModelRenderer::state)
            .Field("animator", &ModelRenderer::animator)
            .Field("replaces", &ModelRenderer::replaces)
            .Field("tintFrom", &ModelRenderer::tintFrom)
            .Op("Flash", &ModelRenderer::Flash)
            .Op("TakeDamage", &ModelRenderer::TakeDamage)
            .Op("Wreck", &ModelRenderer::Wreck);
    }
    std::string model;  // e.g. "models/robot.glb"
    Vec3 offset{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    Color tint;
    std::string state;         // the pose without an animator ("Fly", "Ride"); empty: rest
    Ref<Animator> animator;    // empty: the entity's own
    std::vector<std::string> replaces;  // children whose shapes the model stands for
    Ref<Renderer> tintFrom;  // its colour multiplies the tint: a paint the game changes

    // Lights the model white for `seconds` of game time, fading out (a hit).
    void Flash(float seconds);
    // 0..1: how white the model is drawn now.
    float FlashAmount() const;
    // The named message every hit sends: a short flash.
    void TakeDamage(int32_t amount) {
        if (amount > 0) Flash(0.15f);
    }
    // Burnt out: drawn charred until the entity is enabled again (a pooled car's next life).
    void Wreck() { wrecked_ = true; }
    bool wrecked() const { return wrecked_; }
    // The tint drawn now: charred when wrecked.
    Color DrawTint() const;
    void OnEnable() override {
        wrecked_ = false;
        flashLength_ = 0;
    }
    // The pose's state name and seconds into it: the animator's current state, else the pose of
    // the legacy clip playing most (the word after its last '_': "mech_walk" walks,
    // "mech_death" is Dead), else `state`.
    std::string_view PoseState(float& stateTime);
    // The model's placement in its entity's space.
    glm::mat4 Placement() const;

    // Distance its entity has moved along the ground since first drawn (wheels roll by it);
    // the window updates it once a frame.
    float Travel(const Vec3& position);

private:
    double flashStart_ = 0;
    float flashLength_ = 0;
    Vec3 lastPosition_{0};
    float travelled_ = 0;
    bool seen_ = false;
    bool wrecked_ = false;
};

}  // namespace ih
