/*
 * Enters the render module's classes and enumerations in the shared type registry. Each
 * enumeration is given as a table that pairs a text name with its value.
 */
#include "engine/render/render_types.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/model_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace ih {

void RegisterRenderTypes() {
    Types().Add<Camera>();
    Types().Add<Texture>();
    Types().Add<Material>();
    Types().Add<Renderer>();
    Types().Add<ModelRenderer>();
    Types().Add<ParticleEffect>();
    // The pairs are written out by hand, and nothing here derives them from the enum. A shape
    // added to RenderShape needs its own row, or the registry will have no name for it.
    Types().AddEnum<RenderShape>({{"Box", RenderShape::Box},
                                  {"Sphere", RenderShape::Sphere},
                                  {"Capsule", RenderShape::Capsule},
                                  {"Cylinder", RenderShape::Cylinder},
                                  {"Plane", RenderShape::Plane},
                                  {"Mesh", RenderShape::Mesh}});
    Types().AddEnum<ParticleStyle>({{"Auto", ParticleStyle::Auto},
                                    {"Flash", ParticleStyle::Flash},
                                    {"Explosion", ParticleStyle::Explosion},
                                    {"Smoke", ParticleStyle::Smoke},
                                    {"Streak", ParticleStyle::Streak},
                                    {"Trail", ParticleStyle::Trail}});
}

}  // namespace ih
