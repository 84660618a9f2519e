#pragma once
// Playing particle effects as bursts of small lit spheres for the window: a short effect (half a
// second or less: a muzzle flash, a spark) a quick bright flash that shrinks; a longer one (an
// explosion) a fireball thrown out and up that cools to rising smoke. Worked out from each
// effect's elapsed time alone, so nothing is kept between frames and headless runs are unchanged.
#include "engine/render/gl_scene.h"

namespace ih {

class ParticleEffect;

// Appends the particles of every playing effect on an active entity; returns how many.
int CollectParticleShapes(World& w, ShapeList& out);
// One effect's particles at `elapsed` seconds (tests call it directly).
int AddParticles(const ParticleEffect& fx, float elapsed, ShapeList& out);

}  // namespace ih
