#include "engine/render/particle_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/render/particle_effect.h"

namespace ih {

namespace {

// A fixed scatter per particle index and effect: the same burst every frame of its life.
float Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return float(x & 0xFFFFFF) / float(0xFFFFFF);
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

}  // namespace

int AddParticles(const ParticleEffect& fx, float elapsed, ShapeList& out) {
    const float d = std::max(fx.duration, 0.05f);
    float t = fx.loop ? std::fmod(std::max(elapsed, 0.f), d) : elapsed;
    if (!(t >= 0) || t > d) return 0;
    const float k = t / d;
    const Entity& e = *fx.entity();
    const Vec3 ls = glm::abs(e.lossyScale());
    const float s = std::clamp(std::max({ls.x, ls.y, ls.z}), 0.05f, 50.f);
    const Vec3 at = e.position();
    // Each copy its own pattern, the same in every run (an address would differ).
    const uint32_t seed = uint32_t(fx.creationOrder() * 2654435761u);
    const bool flash = d <= 0.5f;
    const int n = flash ? 6 : 16;
    for (int i = 0; i < n; ++i) {
        const float u = Hash(seed + uint32_t(i) * 3), v = Hash(seed + uint32_t(i) * 3 + 1), w = Hash(seed + uint32_t(i) * 3 + 2);
        const float yaw = u * 6.2831853f, pitch = (v - 0.3f) * 1.6f;
        const Vec3 dir(std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch));
        Vec3 p;
        float size;
        Color c;
        if (flash) {
            p = at + e.forward() * (0.1f + 0.25f * w) * s + dir * 0.12f * s;
            size = (0.22f - 0.1f * w) * (1 - k) * s;
            c = Mix({1, 0.95f, 0.55f, 1}, {1, 0.55f, 0.1f, 1}, k);
        } else {
            const float reach = (1.2f + 1.8f * w) * std::sqrt(k) * s;
            p = at + dir * reach + Vec3(0, 2.5f * k * k * s, 0);
            size = (0.35f + 0.9f * k + 0.3f * w) * s;
            c = Mix(Mix({1, 0.85f, 0.3f, 1}, {0.95f, 0.35f, 0.08f, 1}, std::min(k * 3, 1.f)), {0.3f, 0.29f, 0.28f, 1},
                    std::clamp((k - 0.3f) * 2.f, 0.f, 1.f));
        }
        if (size <= 0.005f) continue;
        out.Add(ShapeMeshKind::Sphere, glm::scale(glm::translate(glm::mat4(1), p), Vec3(size)), c);
    }
    return n;
}

int CollectParticleShapes(World& w, ShapeList& out) {
    int n = 0;
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components())
            if (auto* fx = dynamic_cast<ParticleEffect*>(c.get()); fx && fx->IsAlive() && fx->enabled() && fx->IsPlaying())
                n += AddParticles(*fx, fx->elapsed(), out);
    }
    return n;
}

}  // namespace ih
