#pragma once
namespace engine::voice {
// Registers the voice components (once per process).
void RegisterVoiceTypes();
} // namespace engine::voice
