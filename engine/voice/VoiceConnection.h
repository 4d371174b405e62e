#pragma once
// The voice link of one peer, over its network runner: it sends the local recorder's frames
// as unreliable messages to the session service, which relays each frame to the players of
// the session who listen to the frame's interest group, and hands received frames to the
// speaker bound to their sender. Interest group 0 is heard by everyone; 255 by no one.
// Per remote player a volume (0..1) and a mute apply to that player's speaker.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/net/PlayerRef.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

namespace engine::net {
class NetworkRunner;
}

namespace engine::voice {

class Recorder;
class Speaker;
class VoiceConnection;

class VoiceClient {
public:
    static constexpr std::uint8_t kGlobalGroup = 0;
    static constexpr std::uint8_t kNoGroup = 255;

    // The groups heard from now on: `groupsToRemove` taken out, then `groupsToAdd` put in
    // (group 0 stays heard whatever the lists say). Sent to the service as soon as the
    // runner is in a session; answers false for 255, which nobody can hear.
    bool OpChangeGroups(const std::vector<std::uint8_t>& groupsToRemove, const std::vector<std::uint8_t>& groupsToAdd);
    const std::set<std::uint8_t>& Groups() const { return groups_; }

private:
    friend class VoiceConnection;
    std::set<std::uint8_t> groups_{kGlobalGroup};
    bool dirty_ = false;
};

class VoiceConnection : public Behaviour {
    ENGINE_COMPONENT(VoiceConnection)
public:
    VoiceConnection();
    ~VoiceConnection() override;

    // The first enabled connection of the current world (null without one).
    static VoiceConnection* Instance();

    VoiceClient& Client() { return client_; }
    // The recorder whose frames this peer sends.
    Ref<Recorder> PrimaryRecorder;
    // The runner on this object, else the world's first running one.
    net::NetworkRunner* Runner() const;

    void SetPlayerVolume(net::PlayerRef player, float volume);
    float GetPlayerVolume(net::PlayerRef player) const;
    void SetPlayerMuted(net::PlayerRef player, bool muted);
    bool IsPlayerMuted(net::PlayerRef player) const;

    // Used by recorders and speakers.
    bool SendFrame(std::uint8_t group, std::uint16_t sequence, std::span<const std::uint8_t> frame);
    void Bind(Speaker* speaker, net::PlayerRef player);
    void Unbind(Speaker* speaker);
    Speaker* SpeakerOf(net::PlayerRef player) const;

    std::uint64_t framesSent = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t framesReceived = 0;
    // Frames from a muted player or one without a speaker, and malformed ones.
    std::uint64_t framesDiscarded = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Attach(net::NetworkRunner* runner);
    void OnRelay(std::span<const std::uint8_t> message);

    VoiceClient client_;
    Ref<net::NetworkRunner> runner_;
    bool attached_ = false;
    std::map<net::PlayerRef, Ref<Speaker>> speakers_;
    std::map<net::PlayerRef, float> volumes_;
    std::set<net::PlayerRef> muted_;
};

} // namespace engine::voice
