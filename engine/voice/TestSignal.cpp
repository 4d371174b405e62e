/*
 * Adds virtual microphones whose sound is computed by a function of time in seconds that returns
 * one sample. Each function captures what it needs, so the caller's arguments need not outlive the
 * call.
 */
#include "engine/voice/TestSignal.h"

#include "engine/audio/Microphone.h"
#include "engine/core/Ref.h"

#include <cmath>
#include <numbers>

namespace engine::voice {

void AddToneDevice(const std::string& name, float frequency, float amplitude) {
    audio::Microphone::AddVirtualDevice(name, [frequency, amplitude](double t) {
        return amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * t));
    });
}

void AddClipDevice(const std::string& name, AudioClip* clip) {
    // Held through a Ref, not the bare pointer, so the function can test for a missing clip and
    // give silence.
    Ref<AudioClip> held(clip);
    audio::Microphone::AddVirtualDevice(name, [held](double t) {
        const AudioClip* c = held.Get();
        if (!c || c->samples() <= 0) return 0.0f;
        // At 2.5 s, a 44100 Hz clip of 88200 samples gives 110250 % 88200 = frame 22050.
        auto frame = static_cast<std::int64_t>(t * c->frequency()) % c->samples();
        std::vector<float> s(static_cast<size_t>(c->channels()));
        c->ReadFrames(frame, 1, s.data());
        return s[0];
    });
}

void AddSpurtDevice(const std::string& name, float frequency, double onSeconds, double offSeconds) {
    audio::Microphone::AddVirtualDevice(name, [=](double t) {
        // With 1 s on and 2 s off, 4.5 s falls at 1.5 in the cycle and is silent.
        double at = std::fmod(t, onSeconds + offSeconds);
        return at < onSeconds ? 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * t)) : 0.0f;
    });
}

} // namespace engine::voice
