/*
 * Builds the spheres and capsules that show particle effects, anew for each frame. No particle is
 * stored: AddParticles derives each one from the effect's elapsed time and a seed hashed from its
 * creation order. Streaks and trails also need their past, which ParticleTracks records under that
 * same creation order. CollectParticleShapes runs the sequence: it updates the tracks, draws the
 * playing effects with them, then lets AddOrphans draw trails whose effect has gone.
 */
#include "engine/render/particle_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"

namespace ih {

namespace {

// A fixed scatter per particle index and effect: the same burst every frame of its life.
float Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // The low 24 bits fit a float exactly, and dividing by their largest value gives 0 to 1 with
    // both ends included.
    return float(x & 0xFFFFFF) / float(0xFFFFFF);
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

const Color kWhite{1, 1, 1, 1}, kSmoke{0.55f, 0.54f, 0.52f, 1};

ParticleStyle StyleOf(const ParticleEffect& fx) {
    if (fx.style != ParticleStyle::Auto) return fx.style;
    if (fx.loop) return ParticleStyle::Smoke;
    // Exactly 0.5 s is still a flash; 0.6 s is an explosion. Auto itself is not returned from
    // here, so the switch in AddParticles has nothing to draw for it.
    return std::max(fx.duration, 0.05f) <= 0.5f ? ParticleStyle::Flash : ParticleStyle::Explosion;
}

// The colour of the entity's own shape, when it has one.
bool TintOf(const Entity& e, Color& out) {
    // The first live, enabled renderer decides. Without one `out` is left untouched, so callers
    // must check the result before using the colour.
    for (auto& c : e.components())
        if (auto* r = dynamic_cast<const Renderer*>(c.get()); r && r->IsAlive() && r->enabled()) {
            out = r->DrawColor();
            out.a = 1;
            return true;
        }
    return false;
}

float ScaleOf(const Entity& e) {
    // Mirrored axes count by their size: a scale of 2, -3, 1 gives 3. The lower clamp keeps later
    // divisions by a width or step made from this scale away from zero.
    const Vec3 ls = glm::abs(e.lossyScale());
    return std::clamp(std::max({ls.x, ls.y, ls.z}), 0.05f, 50.f);
}

Vec3 Scatter(uint32_t seed, int i, float& w) {
    // Three numbers per particle, so neighbouring indices share none.
    const float u = Hash(seed + uint32_t(i) * 3), v = Hash(seed + uint32_t(i) * 3 + 1);
    w = Hash(seed + uint32_t(i) * 3 + 2);
    // Pitch runs from -0.48 to 1.12 radians, so a burst leans upwards. The result has length 1.
    const float yaw = u * 6.2831853f, pitch = (v - 0.3f) * 1.6f;
    return {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
}

void Puff(ShapeList& out, const Vec3& p, float size, const Color& c, float glow = 0) {
    // Particles that have shrunk to almost nothing are not added, such as a flash at the end of
    // its life, where 1 - k reaches 0.
    if (size <= 0.005f) return;
    out.Add(ShapeMeshKind::Sphere, glm::scale(glm::translate(glm::mat4(1), p), Vec3(size)), c, 0, glow);
}

// A fireball thrown out that cools to smoke rising above it, at k = 0..1 of its life.
int AddBlast(const Vec3& at, float s, uint32_t seed, float k, ShapeList& out) {
    constexpr int n = 16;
    for (int i = 0; i < n; ++i) {
        float w;
        const Vec3 dir = Scatter(seed, i, w);
        // The square root throws the fire out fast and then slows it: at a quarter of its life it
        // has half its reach. The rise below grows with k squared, so it shows late.
        const float reach = (1.2f + 1.8f * w) * std::sqrt(k) * s;
        // Smoke starts at k = 0.3 and is complete at 0.8; the glow passed below fades by the same
        // amount.
        const float smoke = std::clamp((k - 0.3f) * 2.f, 0.f, 1.f);
        const Color fire = Mix({1, 0.85f, 0.3f, 1}, {0.95f, 0.35f, 0.08f, 1}, std::min(k * 3, 1.f));
        Puff(out, at + dir * reach + Vec3(0, 2.5f * k * k * s, 0), (0.35f + 0.9f * k + 0.3f * w) * s,
             Mix(fire, {0.3f, 0.29f, 0.28f, 1}, smoke), 1 - smoke);
    }
    return n;
}

// Smoke puffs along a trail's path, `now` in game time; the newest end glows hot.
int AddTrailPuffs(const ParticleTracks::Track& t, double now, ShapeList& out) {
    std::vector<ParticleTracks::Sample> path = t.samples;
    // Samples are taken at intervals, so a live trail gets its present position as the newest end.
    // A trail that has gone keeps its recorded path.
    if (t.goneAt < 0) path.push_back({t.last, now});
    if (path.size() < 2) return 0;
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += glm::length(path[i].at - path[i - 1].at);
    // Spacing follows the scale until the path grows long, then widens to hold the count near 60:
    // at scale 1 a path of 54 is stepped by 0.9, not 0.45.
    const float s = t.scale, step = std::max(0.45f * s, length / 60.f);
    int n = 0;
    float along = 0;  // from the newest end
    for (size_t i = path.size() - 1; i > 0; --i) {
        const Vec3 a = path[i].at, b = path[i - 1].at;
        const float seg = glm::length(b - a);
        // The remainder carries over a corner to keep the spacing even: with step 0.45 and a
        // segment of 1, puffs sit at 0, 0.45 and 0.9, and the next starts 0.35 into the following
        // segment. The test on seg also keeps repeated points from dividing by zero.
        for (; seg > 0 && along <= seg; along += step) {
            const float f = along / seg;
            const double born = path[i].time + (path[i - 1].time - path[i].time) * f;
            const float age = float(now - born) / float(ParticleTracks::kTrailLife);
            // The walk goes from newest to oldest, so after the first puff past its life the rest
            // are older still.
            if (age >= 1) return n;
            const uint32_t id = uint32_t(std::lround(born / 0.005));  // each puff keeps its jitter
            const Vec3 jitter(Hash(id) - 0.5f, Hash(id + 7) - 0.5f, Hash(id + 13) - 0.5f);
            const Vec3 p = a + (b - a) * f + Vec3(0, 0.7f * age * s, 0) + jitter * (0.25f * age * s);
            if (age < 0.06f && t.goneAt < 0)
                Puff(out, p, (0.18f + 0.2f * Hash(id + 3)) * s, Mix({1, 0.9f, 0.5f, 1}, {1, 0.5f, 0.15f, 1}, age / 0.06f), 1);
            else
                Puff(out, p, (0.14f + 0.6f * age) * s, Mix({0.88f, 0.87f, 0.85f, 1}, kSmoke, age));
            ++n;
        }
        along -= seg;
    }
    return n;
}

}  // namespace

void AddStreak(const Vec3& tail, const Vec3& head, float width, const Color& c, ShapeList& out) {
    const Vec3 d = head - tail;
    const float len = glm::length(d);
    // Written as a negation so that a width that is not a number is turned away too.
    if (!(width > 0) || !std::isfinite(len)) return;
    const Vec3 y = len > 1e-5f ? d / len : kUp;
    // Crossing with up fails when the streak itself runs nearly upright, so the X axis takes over
    // there. Without this the normalize could divide by zero.
    const Vec3 x = glm::normalize(std::abs(y.y) < 0.9f ? glm::cross(kUp, y) : glm::cross(Vec3(1, 0, 0), y));
    const Vec3 z = glm::cross(x, y);
    glm::mat4 m(1);
    m[0] = Vec4(x * width, 0), m[1] = Vec4(y * width, 0), m[2] = Vec4(z * width, 0);
    m[3] = Vec4((head + tail) * 0.5f, 1);
    // Half of the length beyond the width, counted in widths because the matrix already scales by
    // width: length 1.5 and width 0.1 give 7.
    const float stretch = std::max(len - width, 0.f) * 0.5f / width;
    out.Add(ShapeMeshKind::Capsule, m, c, stretch, 1);
}

int AddParticles(const ParticleEffect& fx, float elapsed, ShapeList& out, const ParticleTracks::Track* track) {
    // The floor keeps the divisions and the fmod below valid for a duration of zero.
    const float d = std::max(fx.duration, 0.05f);
    const ParticleStyle style = StyleOf(fx);
    const bool endless = fx.loop || style == ParticleStyle::Streak || style == ParticleStyle::Trail;
    // A loop starts over every d seconds: 2.5 s into a loop of 1 s is t = 0.5. The negated test
    // below also catches a time that is not a number.
    const float t = fx.loop ? std::fmod(std::max(elapsed, 0.f), d) : elapsed;
    if (!(t >= 0) || (!endless && t > d)) return 0;
    // Streaks and trails may outlast their duration, so k is held at 1.
    const float k = std::min(t / d, 1.f);
    const Entity& e = *fx.entity();
    const float s = ScaleOf(e);
    const Vec3 at = e.position();
    Color tint;
    const bool tinted = TintOf(e, tint);
    // Each copy its own pattern, the same in every run (an address would differ).
    const uint32_t seed = uint32_t(fx.creationOrder() * 2654435761u);
    // The result is how far the list grew, so puffs too small to add are not counted.
    const size_t before = out.size();
    switch (style) {
        case ParticleStyle::Flash:
            for (int i = 0; i < 6; ++i) {
                float w;
                const Vec3 dir = Scatter(seed, i, w);
                const Color c = tinted ? Mix(Mix(tint, kWhite, 0.6f), tint, k)
                                       : Mix({1, 0.95f, 0.55f, 1}, {1, 0.55f, 0.1f, 1}, k);
                Puff(out, at + e.forward() * (0.1f + 0.25f * w) * s + dir * 0.12f * s, (0.22f - 0.1f * w) * (1 - k) * s, c, 1);
            }
            break;
        case ParticleStyle::Explosion:
            AddBlast(at, s, seed, k, out);
            break;
        case ParticleStyle::Smoke: {
            const Color base = tinted ? Mix(tint, kSmoke, 0.3f) : kSmoke;
            for (int i = 0; i < 8; ++i) {
                float w;
                const Vec3 dir = Scatter(seed, i, w);
                if (fx.loop) {  // a steady column: each puff its own phase
                    // Eight phases spread evenly and wrapped: at k = 0.9 puff 2 is at 0.15, near
                    // the bottom again. As each wraps on its own, the column shows no break when k
                    // starts over.
                    const float p = std::fmod(k + float(i) / 8, 1.f);
                    Puff(out, at + dir * (0.3f * p * s) + Vec3(0, 1.2f * p * s, 0), (0.2f + 0.5f * p) * (1 - 0.4f * p * p) * s,
                         Mix(base, Mix(base, kWhite, 0.35f), p));
                } else {  // a puff of dust thrown out low
                    const Vec3 flat = glm::normalize(Vec3(dir.x, 0.15f, dir.z) + Vec3(0, 1e-4f, 0));
                    Puff(out, at + flat * ((0.4f + 0.8f * w) * std::sqrt(k) * s) + Vec3(0, 0.3f * k * s, 0),
                         (0.15f + 0.35f * k) * (1 - k * k) * s, Mix(base, Mix(base, kWhite, 0.3f), k));
                }
            }
            break;
        }
        case ParticleStyle::Streak: {
            const Color c = Mix(tinted ? tint : Color{1, 0.85f, 0.45f, 1}, kWhite, 0.35f);
            const float width = 0.07f * s;
            Vec3 dir = e.forward();
            float len = 1.5f * s;
            if (track) {
                const float moved = glm::length(track->motion);
                // An effect that has hardly moved keeps its entity's forward direction instead of
                // dividing by a length near zero.
                if (moved > 1e-4f) dir = track->motion / moved;
                // Three frames' movement within limits, but no longer than the path so far: at
                // scale 1, a move of 0.5 asks for 1.5, yet right after the start only 0.5 is
                // drawn. The tail thus does not reach back past where a straight flight began.
                len = std::min(track->travelled, std::clamp(moved * 3, 0.4f * s, 8 * s));
            }
            AddStreak(at - dir * std::max(len, width), at, width, c, out);
            break;
        }
        case ParticleStyle::Trail:
            // A trail is made from recorded positions alone, so without a track it draws nothing.
            if (track) AddTrailPuffs(*track, fx.world().time().time, out);
            break;
        case ParticleStyle::Auto:
            break;
    }
    return int(out.size() - before);
}

// Meant to run once per frame: motion is the change since the last call, so a second call in the
// same frame would set it to zero and shorten the streaks.
void ParticleTracks::Update(World& w) {
    const double now = w.time().time;
    std::unordered_set<uint64_t> seen;
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            auto* fx = dynamic_cast<ParticleEffect*>(c.get());
            if (!fx || !fx->IsAlive() || !fx->enabled() || !fx->IsPlaying()) continue;
            const ParticleStyle style = StyleOf(*fx);
            if (style != ParticleStyle::Streak && style != ParticleStyle::Trail) continue;
            const Vec3 p = e->position();
            seen.insert(fx->creationOrder());
            auto [it, added] = tracks_.try_emplace(fx->creationOrder());
            Track& t = it->second;
            // New, back from a pool or played again: its path starts here.
            if (added || t.goneAt >= 0 || fx->elapsed() < t.elapsed) {
                // Resetting clears the old samples, and setting `last` to the present position
                // makes the first motion zero, so no line is drawn from where a reused effect
                // stood before.
                t = Track{};
                t.last = p;
            }
            t.motion = p - t.last;
            t.travelled += glm::length(t.motion);
            t.last = p;
            t.elapsed = fx->elapsed();
            t.scale = ScaleOf(*e);
            t.seenAt = now;
            t.trail = style == ParticleStyle::Trail;
            if (t.trail) {
                if (t.samples.empty() || now - t.samples.back().time >= kSampleEvery) t.samples.push_back({p, now});
                const auto old = std::find_if(t.samples.begin(), t.samples.end(), [&](const Sample& s) { return now - s.time <= kTrailLife; });
                // With samples 1.2, 1.1 and 0.9 lives old, only the first goes. The 1.1 one stays
                // so the path can be followed up to the point where age reaches 1. The test above
                // keeps old - 1 from falling before the start.
                if (old != t.samples.begin()) t.samples.erase(t.samples.begin(), old - 1);  // one older: the path's far end
            }
        }
    }
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        Track& t = it->second;
        // Set at the first update that misses the effect and then left alone, so the fading counts
        // from that moment.
        if (!seen.count(it->first) && t.goneAt < 0) t.goneAt = now;
        // A streak's track goes at once; a trail's stays until both its puffs and its blast have
        // had their time.
        const bool faded = t.goneAt >= 0 && (!t.trail || now - t.goneAt > std::max(kTrailLife, kBlastLife));
        it = faded ? tracks_.erase(it) : std::next(it);
    }
}

const ParticleTracks::Track* ParticleTracks::Find(const ParticleEffect& fx) const {
    auto it = tracks_.find(fx.creationOrder());
    // A track that has gone is withheld, as AddOrphans draws it and it would otherwise appear
    // twice.
    return it == tracks_.end() || it->second.goneAt >= 0 ? nullptr : &it->second;
}

int ParticleTracks::AddOrphans(double now, ShapeList& out) const {
    const size_t before = out.size();
    for (const auto& [id, t] : tracks_) {
        if (t.goneAt < 0 || !t.trail) continue;
        AddTrailPuffs(t, now, out);
        const float k = float((now - t.goneAt) / kBlastLife);
        // A smaller blast marks the place where a trail ended, whatever ended it: being stopped,
        // disabled or running out of duration.
        if (k < 1) AddBlast(t.last, 0.45f * t.scale, uint32_t(id * 2654435761u), k, out);
    }
    return int(out.size() - before);
}

int CollectParticleShapes(World& w, ShapeList& out, ParticleTracks* tracks, HiddenEntities* hidden) {
    // Must come before the drawing loop, so that Find returns this frame's motion and tracks that
    // ended are already marked for AddOrphans.
    if (tracks) tracks->Update(w);
    const size_t before = out.size();
    for (Entity* e : w.entities()) {
        if (!e->IsAlive() || !e->activeInHierarchy()) continue;
        for (auto& c : e->components()) {
            auto* fx = dynamic_cast<ParticleEffect*>(c.get());
            if (!fx || !fx->IsAlive() || !fx->enabled()) continue;
            // Done before the playing test, so the entity's own shape stays hidden while its
            // effect is idle as well.
            if (hidden && StyleOf(*fx) != ParticleStyle::Trail) hidden->insert(e);  // a trail follows its shape
            if (fx->IsPlaying()) AddParticles(*fx, fx->elapsed(), out, tracks ? tracks->Find(*fx) : nullptr);
        }
    }
    if (tracks) tracks->AddOrphans(w.time().time, out);
    return int(out.size() - before);
}

}  // namespace ih
