#pragma once
// One drawn frame: the world from the main camera (shapes and models, then the overlay's
// lines), the user interface over it, the on-screen sticks and the F3 readout, into the bound
// framebuffer. Models are read from the content folder when first drawn.
#include <filesystem>
#include <string>

#include "app/window/hud.h"
#include "app/window/overlay.h"
#include "app/window/ui.h"
#include "engine/render/gl_lines.h"
#include "engine/render/gl_models.h"
#include "engine/render/gl_scene.h"
#include "engine/render/gl_textures.h"
#include "engine/render/particle_shapes.h"

namespace ih {

class PlayInput;
class PlayWindow;
class World;

class PlayView {
public:
    PlayView(PlayWindow& window, const std::filesystem::path& content);
    bool Init(std::string* error);
    // `sticks` may be null (none drawn). Returns what was drawn; frameMs is the caller's.
    FrameStats Draw(World& w, const PlayInput* sticks, float lastFrameMs);

    DebugOverlay overlay;

private:
    PlayWindow& window_;
    GlSceneRenderer scene_;
    GlModelRenderer modelPass_;
    ModelLibrary models_;
    ModelList modelList_;
    GlLineRenderer lines_;
    GlTextureCache textures_;
    UiPainter ui_;
    PlayHud hud_;
    ShapeList shapes_, effects_;
    ParticleTracks tracks_;
    LineList lineList_;
    int lastDrawCalls_ = 0;  // the whole previous frame's, for the readout
};

}  // namespace ih
