#pragma once
// The world as lit, coloured shapes: what to draw (ShapeList, collected from the renderers on
// the CPU) and the OpenGL pass that draws it with one instanced call per shape kind, depth,
// a directional light and a sky colour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gl_meshes.h"

namespace ih {

class Camera;
class Entity;
class Renderer;
class World;

struct ShapeInstance {
    glm::mat4 model{1};
    Color color;
    float stretch = 0;  // capsules: how far each half moves along local Y, in unit-mesh units
    float glow = 0;     // 0 lit, 1 its own colour whatever the light (fire, tracers)
};

struct ShapeList {
    std::vector<ShapeInstance> byKind[int(ShapeMeshKind::Count)];
    void Clear() {
        for (auto& v : byKind) v.clear();
    }
    size_t size() const {
        size_t n = 0;
        for (auto& v : byKind) n += v.size();
        return n;
    }
    void Add(ShapeMeshKind k, const glm::mat4& model, const Color& c, float stretch = 0, float glow = 0) {
        byKind[int(k)].push_back({model, c, stretch, glow});
    }
    void Append(const ShapeList& o) {
        for (int k = 0; k < int(ShapeMeshKind::Count); ++k) byKind[k].insert(byKind[k].end(), o.byKind[k].begin(), o.byKind[k].end());
    }
};

// The instance that draws a renderer's shape through its entity's transform.
ShapeMeshKind RendererInstance(const Renderer& r, glm::mat4& model, float& stretch);
// Every visible renderer of the world's active entities, then every enabled solid collider on
// an active entity without a renderer, in a default colour by tag and layer (ground grey,
// players blue, enemies red); `out` is cleared first. Entities in `hidden` (those a model
// stands for) draw no shapes.
using HiddenEntities = std::unordered_set<const Entity*>;
void CollectShapes(World& w, ShapeList& out, const HiddenEntities* hidden = nullptr);
// The collider half of CollectShapes (appends).
void CollectColliderShapes(World& w, ShapeList& out, const HiddenEntities* hidden = nullptr);
// The default colour of an entity drawn from its collider.
Color DefaultShapeColor(const Entity& e);
bool HasVisibleRenderer(const Entity& e);

struct SceneView {
    glm::mat4 view{1}, proj{1};
    Vec3 eye{0};
    Color sky{0.19f, 0.3f, 0.47f, 1};
    Vec3 sunDirection = glm::normalize(Vec3(-0.35f, -1.f, 0.45f));  // the way the light travels
    glm::mat4 viewProj() const { return proj * view; }
};
// The camera's view over its pixel size (the world's screen size).
SceneView MakeSceneView(const Camera& c);
// True when the sphere lies wholly behind one of the view's clip planes.
bool SphereOutsideView(const glm::mat4& viewProj, const Vec3& centre, float radius);
// GLSL shared by the shapes' and the models' vertex shaders (after their inputs): the uniforms
// uSun, uSky, uEye, uFogEnd; SceneNormal(m, n), the normal through m = R * S; SceneLight(n, world
// position, colour, emissive 0..1, flash 0..1), lit by sun and sky, fogged with distance.
extern const char* const kGlSceneLighting;

// A lit pass over the world (shapes, models): its program's uniforms, found once; Begin sets the
// depth test, back-face culling and the uniforms for a view; End puts the culling back.
struct GlScenePass {
    unsigned program = 0;
    int viewProj = -1, sun = -1, sky = -1, eye = -1, fogEnd = -1;
    void Find(unsigned program);
    void Begin(const SceneView& v) const;
    static void End();
};


// Needs a current OpenGL 3.3 core context from Init to the destructor.
class GlSceneRenderer {
public:
    GlSceneRenderer();
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    bool Init(std::string* error);
    // Clears colour and depth to the sky and draws the shapes inside the view.
    void Draw(const SceneView& v, const ShapeList& shapes);
    int drawCalls() const { return drawCalls_; }  // of the last Draw
    int drawnShapes() const { return drawn_; }    // after culling

private:
    struct Gl;
    Gl* gl_ = nullptr;
    std::vector<float> scratch_;
    std::vector<std::pair<float, uint32_t>> order_;
    int drawCalls_ = 0, drawn_ = 0;
};

}  // namespace ih
