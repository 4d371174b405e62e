#pragma once
namespace engine::audio {
// Registers the sound components, the mixer asset and the sound-file importers (once per process).
void RegisterAudioTypes();
} // namespace engine::audio
