/*
 * Turns a world's renderers into shape instances on the CPU and draws them with instanced OpenGL
 * calls. CollectShapes gets a mesh kind, matrix and stretch from RendererInstance and files them
 * by kind in a ShapeList, while MakeSceneView turns a camera into a SceneView.
 * GlSceneRenderer::Draw takes both, drops what lies outside the view, sorts the rest by distance
 * and streams it into an instance buffer per kind. Until Init has succeeded, Draw shows only the
 * sky. Without IH_HAVE_GL, Init fails and Draw does nothing, but collecting and view setup still
 * work.
 */
#include "engine/render/gl_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/renderer.h"

namespace ih {

// Writes both outputs and returns the mesh to draw. glm::scale multiplies on the right, so the
// size acts in local space, inside the entity's own transform.
ShapeMeshKind RendererInstance(const Renderer& r, glm::mat4& model, float& stretch) {
    const glm::mat4 m = r.entity()->localToWorld();
    const Vec3 s = glm::abs(r.size);
    stretch = 0;
    switch (r.shape) {
        case RenderShape::Sphere: {
            const float d = std::max({s.x, s.y, s.z});
            model = glm::scale(m, Vec3(d));
            return ShapeMeshKind::Sphere;
        }
        case RenderShape::Capsule: {
            const float d = std::max(s.x, s.z), h = std::max(s.y, d);
            model = glm::scale(m, Vec3(d));
            // The round ends must not be squashed, so the model scales evenly by the width and the
            // spare height becomes a stretch in mesh units. Size (2, 6, 2) gives d = 2, h = 6 and
            // stretch (6 - 2) * 0.5 / 2 = 1: each half moves 1 mesh unit, or 2 once scaled, which
            // adds the missing 4. A zero width skips the division.
            stretch = d > 0 ? (h - d) * 0.5f / d : 0;
            return ShapeMeshKind::Capsule;
        }
        case RenderShape::Cylinder: {
            const float d = std::max(s.x, s.z);
            model = glm::scale(m, Vec3(d, s.y, d));
            return ShapeMeshKind::Cylinder;
        }
        case RenderShape::Plane:
            // size.y is ignored; a Y scale of 1 leaves SceneNormal a usable Y column even when
            // size.y is 0.
            model = glm::scale(m, Vec3(s.x, 1, s.z));
            return ShapeMeshKind::Plane;
        default:  // a box; a mesh draws as its bounds
            model = glm::scale(m, s);
            return ShapeMeshKind::Box;
    }
}

// Applies the same test to components as CollectShapes, but leaves the entity's own alive and
// active state to the caller.
bool HasVisibleRenderer(const Entity& e) {
    for (auto& c : e.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->IsAlive() && r->enabled()) return true;
    return false;
}

void CollectShapes(World& w, ShapeList& out, const HiddenEntities* hidden) {
    out.Clear();
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy() || (hidden && hidden->count(e))) continue;
        for (auto& c : e->components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->IsAlive() || !r->enabled()) continue;
            glm::mat4 model;
            float stretch;
            const ShapeMeshKind k = RendererInstance(*r, model, stretch);
            out.Add(k, model, r->DrawColor(), stretch);
        }
    }
    CollectColliderShapes(w, out, hidden);
}

SceneView MakeSceneView(const Camera& c) {
    SceneView v;
    const Entity& e = *c.entity();
    // Engine camera space (x right, y up, z forward) to OpenGL eye space (z backward).
    const glm::mat4 world = glm::translate(glm::mat4(1), e.position()) * glm::mat4_cast(e.rotation());
    // The inverse takes world space to camera space and the scale then flips Z: a point 5 in front
    // has z = 5 before the flip and -5 after it, as glm::perspective expects. The entity's scale
    // is left out, so it cannot distort the view.
    v.view = glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
    // std::clamp lets a NaN through, so a non-finite angle is replaced first.
    const float fov = std::clamp(std::isfinite(c.fieldOfView) ? c.fieldOfView : 60.f, 0.01f, 179.f);
    const float nearZ = std::max(c.nearClipPlane, 0.01f);
    // Equal near and far planes would make the projection divide by zero: near 0.3 with far 0.1
    // gives a far plane of 0.6.
    const float farZ = std::max(c.farClipPlane, nearZ * 2);
    v.proj = glm::perspective(glm::radians(fov), c.aspect(), nearZ, farZ);
    v.eye = e.position();
    v.sky = c.backgroundColor;
    return v;
}

bool SphereOutsideView(const glm::mat4& vp, const Vec3& c, float r) {
    // The transpose makes the rows reachable as t[0] to t[3]. A visible point has -w <= x <= w in
    // clip space, and likewise y and z, so row 3 plus or minus another row is a plane that is
    // positive on its inner side.
    const glm::mat4 t = glm::transpose(vp);
    const Vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (const Vec4& p : planes) {
        const float len = glm::length(Vec3(p));
        // Dividing by len gives a true distance to compare with the radius: with r = 2, a centre
        // 1.5 behind a plane is kept and one 2.5 behind is out. A sphere near a corner may pass
        // all six tests unseen, which only costs a draw.
        if (len > 0 && (glm::dot(Vec3(p), c) + p.w) / len < -r) return true;
    }
    return false;
}

// Facing straight up under an overhead sun, a surface takes 0.30 + 0.15 + 0.65 = 1.10 of its
// colour; facing straight down it takes 0.30. Fog goes with the square of distance: 0.25 * 0.6 =
// 15 percent sky at half of uFogEnd, 60 percent from uFogEnd on. uSun must have unit length, since
// its dot product is used as it is.
const char* const kGlSceneLighting = R"(
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uEye;
uniform float uFogEnd;
vec3 SceneNormal(mat4 m, vec3 n) {
    // m = R * S: the inverse transpose is m * S^-2, with S^2 the squared column lengths.
    mat3 r = mat3(m);
    vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
    return normalize(r * (n / max(s2, vec3(1e-12))));
}
vec4 SceneLight(vec3 n, vec3 w, vec4 c, float emit, float flash) {
    float sun = max(dot(n, -uSun), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = mix(c.rgb * (0.30 + 0.15 * sky + 0.65 * sun), c.rgb, emit);
    lit = mix(lit, vec3(1.0), flash * 0.8);
    float fog = clamp(distance(w, uEye) / uFogEnd, 0.0, 1.0);
    return vec4(mix(lit, uSky, fog * fog * 0.6), c.a);
}
)";

#ifdef IH_HAVE_GL

namespace {

// Lit per vertex: the shapes are flat-faced or smooth, and a software rasteriser spends its
// time per fragment.
const std::string kVertex = std::string(R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iStretch;
layout(location = 8) in float iGlow;
uniform mat4 uViewProj;
out vec4 vColor;
)") + kGlSceneLighting + R"(
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos.xyz + vec3(0.0, aPos.w * iStretch, 0.0), 1.0);
    vColor = SceneLight(SceneNormal(m, aNormal), w.xyz, iColor, iGlow, 0.0);
    gl_Position = uViewProj * w;
}
)";

// 16 + 4 + 1 + 1 floats, or 88 bytes. The packing in Draw, the offsets in Init and shader
// locations 2 to 8 must change together with it.
constexpr int kInstanceFloats = 22;  // mat4, colour, stretch, glow

// The bounding sphere of a shape instance.
bool Outside(const glm::mat4& vp, const glm::mat4& model, float stretch) {
    const Vec3 c(model[3]);
    const float sx = glm::length(Vec3(model[0])), sy = glm::length(Vec3(model[1])), sz = glm::length(Vec3(model[2]));
    // Half the diagonal of the scaled box. A capsule grows by its stretch at both ends, hence 1 +
    // 2 * stretch: a Y scale of 2 with stretch 1 gives a height of 6.
    const float r = 0.5f * std::sqrt(sx * sx + sy * sy * (1 + 2 * stretch) * (1 + 2 * stretch) + sz * sz);
    return SphereOutsideView(vp, c, r);
}

}  // namespace

// A name the linked program lacks gives -1, which the glUniform calls silently ignore.
void GlScenePass::Find(unsigned p) {
    program = p;
    viewProj = glGetUniformLocation(p, "uViewProj");
    sun = glGetUniformLocation(p, "uSun");
    sky = glGetUniformLocation(p, "uSky");
    eye = glGetUniformLocation(p, "uEye");
    fogEnd = glGetUniformLocation(p, "uFogEnd");
}

void GlScenePass::Begin(const SceneView& v) const {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The view flips Z (engine forward is +Z): seen through it, outward faces wind clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // The glUniform calls below act on the program in use, so this must come first.
    glUseProgram(program);
    const glm::mat4 vp = v.viewProj();
    glUniformMatrix4fv(viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform3f(sun, v.sunDirection.x, v.sunDirection.y, v.sunDirection.z);
    glUniform3f(sky, v.sky.r, v.sky.g, v.sky.b);
    glUniform3f(eye, v.eye.x, v.eye.y, v.eye.z);
    glUniform1f(fogEnd, 600.f);
}

void GlScenePass::End() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

struct GlSceneRenderer::Gl {
    GlScenePass pass;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
        GLsizei indexCount = 0;
        size_t capacity = 0;  // instance buffer bytes
    } meshes[int(ShapeMeshKind::Count)];
};

GlSceneRenderer::GlSceneRenderer() = default;

GlSceneRenderer::~GlSceneRenderer() {
    // An object whose Init never succeeded makes no OpenGL calls here.
    if (!gl_) return;
    for (auto& m : gl_->meshes) {
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[3] = {m.vbo, m.ibo, m.instances};
        glDeleteBuffers(3, b);
    }
    glDeleteProgram(gl_->pass.program);
    delete gl_;
}

bool GlSceneRenderer::Init(std::string* error) {
    // gl_ is set only after the program is built, so a failed Init can be tried again, and a
    // repeated one keeps the existing objects.
    if (gl_) return true;
    const GLuint p = GlBuildProgram(kVertex.c_str(), kGlVertexColorFragment, error);
    if (!p) return false;
    gl_ = new Gl;
    gl_->pass.Find(p);
    for (int k = 0; k < int(ShapeMeshKind::Count); ++k) {
        const ShapeMesh mesh = MakeShapeMesh(ShapeMeshKind(k));
        auto& m = gl_->meshes[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glGenBuffers(1, &m.instances);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(float)), mesh.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = ShapeMesh::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        // The vertex array records this binding, so it must be bound already and must be unbound
        // before another index buffer is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                     GL_STATIC_DRAW);
        m.indexCount = GLsizei(mesh.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        const GLsizei istride = kInstanceFloats * sizeof(float);
        // Locations 2 to 5 read the matrix columns at floats 0, 4, 8 and 12, location 6 the colour
        // at 16, location 7 the stretch at 20 and location 8 the glow at 21. The divisor of 1
        // advances them once per instance instead of once per vertex.
        for (int i = 0; i < 7; ++i) {
            const GLuint loc = GLuint(2 + i);
            glEnableVertexAttribArray(loc);
            const size_t at = i < 6 ? size_t(i) * 4 : 21;  // the stretch then the glow after the colour
            glVertexAttribPointer(loc, i < 5 ? 4 : 1, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<void*>(at * sizeof(float)));
            glVertexAttribDivisor(loc, 1);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void GlSceneRenderer::Draw(const SceneView& v, const ShapeList& shapes) {
    drawCalls_ = drawn_ = 0;
    glClearColor(v.sky.r, v.sky.g, v.sky.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!gl_) return;
    gl_->pass.Begin(v);
    const glm::mat4 vp = v.viewProj();
    for (int k = 0; k < int(ShapeMeshKind::Count); ++k) {
        // Nearest first: the depth test then skips most hidden fragments.
        order_.clear();
        const auto& list = shapes.byKind[k];
        for (size_t i = 0; i < list.size(); ++i) {
            if (Outside(vp, list[i].model, list[i].stretch)) continue;
            const Vec3 d = Vec3(list[i].model[3]) - v.eye;
            // Huge flat things (the ground) hide little and lie under much: they go last.
            const float big = glm::length(Vec3(list[i].model[0])) + glm::length(Vec3(list[i].model[2])) > 120 ? 1e12f : 0;
            // Squared distance sorts like distance without the root. A ground scaled 100 by 100
            // sums to 200 and gets the 1e12, while a 50 by 50 floor sums to 100 and does not.
            order_.push_back({glm::dot(d, d) + big, uint32_t(i)});
        }
        std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        scratch_.clear();
        for (const auto& [dist, i] : order_) {
            const ShapeInstance& s = list[i];
            const float* m = &s.model[0][0];
            scratch_.insert(scratch_.end(), m, m + 16);
            scratch_.insert(scratch_.end(), {s.color.r, s.color.g, s.color.b, s.color.a, s.stretch, s.glow});
        }
        if (scratch_.empty()) continue;
        auto& mesh = gl_->meshes[k];
        const size_t bytes = scratch_.size() * sizeof(float);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
        if (bytes > mesh.capacity) {
            // With room for 10 instances (880 bytes), 11 need 968 and get 1760, so a slowly
            // growing scene rarely reallocates. The vertex array refers to the buffer by name, so
            // new storage needs no new attribute setup.
            mesh.capacity = std::max(bytes, mesh.capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), scratch_.data());
        glBindVertexArray(mesh.vao);
        const GLsizei count = GLsizei(scratch_.size() / kInstanceFloats);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        ++drawCalls_;
        drawn_ += count;
    }
    GlScenePass::End();
}

#else

struct GlSceneRenderer::Gl {};
GlSceneRenderer::GlSceneRenderer() = default;
GlSceneRenderer::~GlSceneRenderer() = default;
bool GlSceneRenderer::Init(std::string* error) {
    if (error) *error = "built without OpenGL";
    return false;
}
void GlSceneRenderer::Draw(const SceneView&, const ShapeList&) {}

#endif

}  // namespace ih
