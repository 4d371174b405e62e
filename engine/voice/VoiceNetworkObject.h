#pragma once
// The voice side of a player's networked object: on the player's own peer it gives the
// local recorder, on every other peer the speaker on the object, bound to the player who
// holds the object's input authority.
#include "engine/net/NetworkBehaviour.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"

namespace engine::voice {

class VoiceNetworkObject : public net::NetworkBehaviour {
    ENGINE_COMPONENT(VoiceNetworkObject)
public:
    Speaker* SpeakerInUse() const;
    Recorder* RecorderInUse() const;
    bool IsSpeaker() const { return SpeakerInUse() != nullptr; }
    bool IsRecorder() const { return RecorderInUse() != nullptr; }

    void Spawned() override;
    void Despawned(net::NetworkRunner* runner, bool hasState) override;
    void Render() override;

private:
    void Bind();
    net::PlayerRef bound_;
    bool local_ = false;
};

} // namespace engine::voice
