#pragma once
// The angle clamp of the flight and gun aiming code. `angle` is in degrees as the engine reads
// Euler angles back (0..360); limits either side of 0 (-30..30) or both above it (10..50). An
// angle outside the limits is first brought round by one turn, and when that does not bring it
// inside, it goes to the nearer limit by the shortest way round (the upper one on a tie).
namespace ironhawk {

float ClampAngle(float angle, float min, float max);

}  // namespace ironhawk
