/*
 * Ties a networked object to the voice of the player holding its input authority. Bind runs at
 * spawn and again on each Render, so local_ and bound_ follow a change of authority, and the two
 * lookups answer from them.
 */
#include "engine/voice/VoiceNetworkObject.h"

#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/voice/VoiceConnection.h"

namespace engine::voice {

Speaker* VoiceNetworkObject::SpeakerInUse() const {
    if (local_ || !bound_.IsRealPlayer()) return nullptr;
    return GetComponentInChildren<Speaker>(true);
}

Recorder* VoiceNetworkObject::RecorderInUse() const {
    if (!local_) return nullptr;
    auto* connection = VoiceConnection::Instance();
    return connection ? connection->PrimaryRecorder.Get() : nullptr;
}

void VoiceNetworkObject::Bind() {
    auto* object = Object();
    if (!object) return;
    local_ = HasInputAuthority();
    net::PlayerRef player = object->InputAuthority();
    // Render comes here constantly; this keeps an unchanged player from searching for or adding a
    // Speaker again.
    if (player == bound_) return;
    bound_ = player;
    if (local_) return;
    auto* speaker = GetComponentInChildren<Speaker>(true);
    if (!speaker) speaker = gameObject()->AddComponent<Speaker>();
    speaker->SetActor(player);
}

void VoiceNetworkObject::Spawned() { Bind(); }

// Input authority can move to another player after the spawn.
void VoiceNetworkObject::Render() { Bind(); }

void VoiceNetworkObject::Despawned(net::NetworkRunner*, bool) {
    if (auto* speaker = GetComponentInChildren<Speaker>(true)) speaker->SetActor(net::PlayerRef::None());
    // Clearing this lets a respawn for the same player bind again.
    bound_ = net::PlayerRef::None();
}

} // namespace engine::voice
