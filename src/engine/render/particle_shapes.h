#pragma once
// Playing particle effects as small lit or glowing shapes for the window, by the effect's style:
// - Flash (Auto for half a second or less): a quick bright flash in front of the entity that
//   shrinks (a muzzle flash, a spark);
// - Explosion (Auto when longer): a fireball thrown out and up that cools to rising smoke;
// - Smoke (Auto when looping): puffs that rise, grow and fade from the entity, over and over;
// - Streak: a glowing streak stretched back along the way the entity moves (a tracer);
// - Trail: smoke puffs left along the path the entity flew, hot at its end; when the entity is
//   gone its puffs fade where they are and a small blast marks where it ended (a rocket).
// Flashes, smoke and streaks take the colour of a Renderer on the effect's entity; an entity
// with an enabled effect other than a trail draws that instead of its Renderer shape. Bursts are worked out from
// the effect's elapsed time alone; streaks and trails need the path, which ParticleTracks keeps
// between frames. Only the window calls this: headless runs are unchanged.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_scene.h"

namespace ih {

class ParticleEffect;

// The path of each streak and trail effect, in game time, kept by the window from frame to frame.
class ParticleTracks {
public:
    struct Sample {
        Vec3 at;
        double time;
    };
    struct Track {
        std::vector<Sample> samples;  // oldest first, one per kSampleEvery seconds
        Vec3 last{0}, motion{0};      // the latest position and the move of the latest frame
        float travelled = 0, elapsed = 0, scale = 1;
        Color color{1, 1, 1, 1};
        double seenAt = 0, goneAt = -1;
        bool trail = false;
    };
    static constexpr double kSampleEvery = 0.03, kTrailLife = 0.9, kBlastLife = 0.6;

    // Brings every track up to the world's time; drops those whose last puff has faded.
    void Update(World& w);
    const Track* Find(const ParticleEffect& fx) const;
    size_t size() const { return tracks_.size(); }
    // The puffs of trails whose entity is gone, and their blasts.
    int AddOrphans(double now, ShapeList& out) const;

private:
    std::unordered_map<uint64_t, Track> tracks_;  // by the effect's creation order
};

// Appends the shapes of every playing effect on an active entity and returns how many; with
// `hidden`, adds the entities whose Renderer shapes the effects stand for. Without tracks a
// streak is drawn at a fixed length and a trail not at all.
int CollectParticleShapes(World& w, ShapeList& out, ParticleTracks* tracks = nullptr, HiddenEntities* hidden = nullptr);
// One effect's shapes at `elapsed` seconds (tests call it directly).
int AddParticles(const ParticleEffect& fx, float elapsed, ShapeList& out, const ParticleTracks::Track* track = nullptr);
// A glowing streak from `tail` to `head`, `width` across.
void AddStreak(const Vec3& tail, const Vec3& head, float width, const Color& c, ShapeList& out);

}  // namespace ih
