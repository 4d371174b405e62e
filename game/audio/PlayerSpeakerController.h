#pragma once
// Decides every frame whether a player is speaking (the local player: transmitting with
// sound, or with voice detection off; others: their speaker playing), holds the state a
// moment after the last sound, shows the sign above the player and reports the state to
// the HUD through PlayerEvents every frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkObject.h"
#include "engine/render/Camera.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/VoiceNetworkObject.h"
#include "game/session/PlayerNetworkData.h"

namespace Orvane::Audio {

struct PlayerEvents {
    // Per world; raised every frame for every player.
    static engine::Event<PlayerNetworkData*, bool>& OnPlayerIsSpeakingEvent();
    static void PlayerIsSpeaking(PlayerNetworkData* player, bool speaking);
};

class PlayerSpeakerController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerSpeakerController)
public:
    static constexpr float LEVEL_EPS = 0.001f;

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::voice::Speaker> speaker;
    engine::Ref<engine::GameObject> speakingSignalObject;
    float hold = 0.2f;
    engine::Ref<engine::voice::VoiceNetworkObject> voiceNetworkObject;
    float _lastHeardTime = -999.0f;
    engine::Ref<engine::net::NetworkObject> _netObj;
    engine::Ref<engine::render::Camera> _camera;
    engine::Ref<PlayerNetworkData> playerNetworkData;

    bool IsSpeaking() const { return speaking_; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool HeardThisFrame() const;
    bool speaking_ = false;
};

} // namespace Orvane::Audio
