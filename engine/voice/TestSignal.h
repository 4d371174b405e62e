#pragma once
// Capture devices that play a known signal, for headless runs and tests: a recorder set to
// one of them transmits the tone or the clip as if someone spoke it.
#include "engine/audio/AudioClip.h"

namespace engine::voice {
using audio::AudioClip;
}

#include <string>

namespace engine::voice {

// A sine of `frequency` Hz at `amplitude`, on the current world.
void AddToneDevice(const std::string& name, float frequency, float amplitude = 0.5f);
// The clip's first channel, looped (resampled to the recording's rate by nearest sample).
void AddClipDevice(const std::string& name, AudioClip* clip);
// A tone for `onSeconds`, then silence for `offSeconds`, repeating: talk spurts.
void AddSpurtDevice(const std::string& name, float frequency, double onSeconds, double offSeconds);

} // namespace engine::voice
