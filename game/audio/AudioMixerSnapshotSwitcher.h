#pragma once
// Moves the mixer to one snapshot when the object is enabled and to another when disabled.
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane::Audio {

class AudioMixerSnapshotSwitcher : public engine::Behaviour {
    ENGINE_COMPONENT(AudioMixerSnapshotSwitcher)
public:
    void Reflect(engine::FieldVisitor& v) override;
    engine::Ref<engine::audio::AudioMixerSnapshot> snapshotOnEnable;
    engine::Ref<engine::audio::AudioMixerSnapshot> snapshotOnDisable;
    float easeIn = 1.0f;
    float easeOut = 1.0f;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Orvane::Audio
