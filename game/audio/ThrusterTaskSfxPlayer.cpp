/*
 * Start makes one audio event instance for this game object, Play, Stop and SetThrusterValue
 * forward to it, and OnDestroy gives it up. The instance pointer is the only state, and a null one
 * turns each of those calls into a no-op.
 */
#include "game/audio/ThrusterTaskSfxPlayer.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"

namespace Orvane::Audio {

using KestrumGames::Audio::EventTypes::ThrusterAudioEvent;

void ThrusterTaskSfxPlayer::Reflect(engine::FieldVisitor& v) { v("thrusterAudioEvent", thrusterAudioEvent); }

void ThrusterTaskSfxPlayer::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    // Listed by name, so a binding that refers to one of these names depends on it staying the
    // same.
    m("Play", &ThrusterTaskSfxPlayer::Play);
    m("Stop", &ThrusterTaskSfxPlayer::Stop);
    m("SetThrusterValue", &ThrusterTaskSfxPlayer::SetThrusterValue);
}

void ThrusterTaskSfxPlayer::Start() {
    if (auto* event = thrusterAudioEvent.Get()) thrusterAudioEventInstance = event->CreateAudioEventInstance(gameObject());
}

void ThrusterTaskSfxPlayer::OnDestroy() {
    // Release goes through the pointer, so it has to come before the reset.
    if (thrusterAudioEventInstance) thrusterAudioEventInstance->Release();
    thrusterAudioEventInstance.reset();
}

void ThrusterTaskSfxPlayer::Play() {
    if (thrusterAudioEventInstance) thrusterAudioEventInstance->Play();
}

void ThrusterTaskSfxPlayer::Stop() {
    if (thrusterAudioEventInstance) thrusterAudioEventInstance->Stop();
}

void ThrusterTaskSfxPlayer::SetThrusterValue(float thrusterValue) {
    if (thrusterAudioEventInstance)
        thrusterAudioEventInstance->SetParameter(ThrusterAudioEvent::ThrottleSpeedParameterName, thrusterValue);
}

} // namespace Orvane::Audio
