#pragma once
// The thrusters console's engine sound: its designer-bound events start and stop the loop
// and feed it the throttle. Without an event every operation does nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/audio/ThrusterAudioEvent.h"

#include <memory>

namespace Orvane::Audio {

class ThrusterTaskSfxPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(ThrusterTaskSfxPlayer)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<KestrumGames::Audio::EventTypes::ThrusterAudioEvent> thrusterAudioEvent;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> thrusterAudioEventInstance;

    void Play();
    void Stop();
    // Clamped by the event's declared throttle range.
    void SetThrusterValue(float thrusterValue);

protected:
    void Start() override;
    void OnDestroy() override;
};

} // namespace Orvane::Audio
