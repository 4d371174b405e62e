/*
 * Awake fills in references that were not set, and Update then turns the raw per-frame answer of
 * HeardThisFrame into a steady speaking state by means of the time of the last sound. That state
 * goes out through PlayerEvents and, with one exception for the local player, drives the sign.
 */
#include "game/audio/PlayerSpeakerController.h"
#include "game/player/PlayerController.h"

#include "engine/core/FieldCodecs.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"

namespace Orvane::Audio {

namespace {
// A type of its own gives WorldStatic a distinct key for this event, apart from other events with
// the same signature.
struct SpeakingEvent {
    engine::Event<PlayerNetworkData*, bool> event;
};
} // namespace

engine::Event<PlayerNetworkData*, bool>& PlayerEvents::OnPlayerIsSpeakingEvent() {
    return engine::WorldStatic<SpeakingEvent>().event;
}

void PlayerEvents::PlayerIsSpeaking(PlayerNetworkData* player, bool speaking) {
    OnPlayerIsSpeakingEvent().Invoke(player, speaking);
}

void PlayerSpeakerController::Reflect(engine::FieldVisitor& v) {
    v("speaker", speaker);
    v("speakingSignalObject", speakingSignalObject);
    v("hold", hold);
    v("voiceNetworkObject", voiceNetworkObject);
    v("playerNetworkData", playerNetworkData);
}

void PlayerSpeakerController::Awake() {
    if (!voiceNetworkObject) voiceNetworkObject = gameObject()->GetComponent<engine::voice::VoiceNetworkObject>();
    if (!speaker && voiceNetworkObject) speaker = voiceNetworkObject->SpeakerInUse();
    if (!playerNetworkData) playerNetworkData = gameObject()->GetComponent<PlayerNetworkData>();
    if (auto* sign = speakingSignalObject.Get()) sign->SetActive(false);
    _netObj = gameObject()->GetComponentInParent<engine::net::NetworkObject>();
}

bool PlayerSpeakerController::HeardThisFrame() const {
    auto* net = _netObj.Get();
    // Without a network object the player is treated as remote and judged by the speaker.
    if (net && net->HasInputAuthority()) {
        auto* vno = voiceNetworkObject.Get();
        auto* rec = vno ? vno->RecorderInUse() : nullptr;
        // With voice detection on, the peak must exceed LEVEL_EPS (0.001); with it off, enabled
        // transmission alone counts as speaking.
        return rec && rec->TransmitEnabled && (!rec->VoiceDetection || rec->LevelMeter().CurrentPeakAmp() > LEVEL_EPS);
    }
    auto* s = speaker.Get();
    return s && s->IsPlaying();
}

void PlayerSpeakerController::Update() {
    auto* sign = speakingSignalObject.Get();
    // Without a sign the speaking state is neither updated nor reported.
    if (!sign) return;
    if (!_camera) _camera = engine::render::Camera::main();
    // The voice object may not have had its speaker yet in Awake, so it is asked again until it
    // has one.
    if (!speaker && voiceNetworkObject) speaker = voiceNetworkObject->SpeakerInUse();

    const float now = engine::Time::time();
    if (HeardThisFrame()) _lastHeardTime = now;
    // With hold at 0.2, sound last heard at 5.00 still counts at 5.15 but not at 5.25. The initial
    // -999 keeps a player silent until first heard.
    speaking_ = now - _lastHeardTime <= hold;
    auto* data = playerNetworkData.Get();
    if (data) PlayerEvents::PlayerIsSpeaking(data, speaking_);

    bool show = speaking_;
    // Only the sign is hidden while the local player interacts; the event above has already
    // reported the real state.
    if (data && data == PlayerNetworkData::Local()) {
        auto* local = ::Player::PlayerController::Local();
        if (local && local->IsInteracting()) show = false;
    }
    if (sign->activeSelf() != show) sign->SetActive(show);
    if (show) {
        if (auto* cam = _camera.Get()) sign->transform()->LookAt(cam->transform());
    }
}

} // namespace Orvane::Audio
