#pragma once
namespace ih {
// Adds the audio types to the type registry. Safe to call more than once.
void RegisterAudioTypes();
}  // namespace ih
