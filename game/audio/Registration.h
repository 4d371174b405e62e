#pragma once
namespace Orvane::Audio {
// Registers the game's audio components (and the audio events library) once per process.
void RegisterGameAudioTypes();
} // namespace Orvane::Audio
