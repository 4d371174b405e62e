/*
 * Links recorders and speakers to the network runner. Outgoing frames get their sequence number in
 * front and leave through SendFrame; relayed messages come back through a handler on the runner to
 * OnRelay, which finds the sender's speaker and passes the frame on. Update follows the runner as
 * it starts, stops or changes, and sends the set of heard groups whenever it is marked dirty.
 * Enabled connections are listed per world, and the first in the list serves as the instance.
 */
#include "engine/voice/VoiceConnection.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"
#include "engine/voice/Speaker.h"

#include <algorithm>

namespace engine::voice {

namespace {
struct Connections {
    std::vector<VoiceConnection*> enabled;
};
} // namespace

bool VoiceClient::OpChangeGroups(const std::vector<std::uint8_t>& groupsToRemove, const std::vector<std::uint8_t>& groupsToAdd) {
    // Tested before anything changes, so a refused call leaves the groups as they were.
    if (std::find(groupsToAdd.begin(), groupsToAdd.end(), kNoGroup) != groupsToAdd.end()) return false;
    // The global group can't be removed. Removals come before additions, so a group named in both
    // lists ends up heard.
    for (auto g : groupsToRemove)
        if (g != kGlobalGroup) groups_.erase(g);
    for (auto g : groupsToAdd) groups_.insert(g);
    dirty_ = true;
    return true;
}

VoiceConnection::VoiceConnection() = default;
VoiceConnection::~VoiceConnection() = default;

VoiceConnection* VoiceConnection::Instance() {
    auto& list = WorldStatic<Connections>().enabled;
    // When the first connection is disabled, the one enabled next after it takes over.
    return list.empty() ? nullptr : list.front();
}

void VoiceConnection::OnEnable() { WorldStatic<Connections>().enabled.push_back(this); }

void VoiceConnection::OnDisable() {
    std::erase(WorldStatic<Connections>().enabled, this);
    // Takes the handler off the runner, so a disabled connection receives no more voice.
    Attach(nullptr);
}

net::NetworkRunner* VoiceConnection::Runner() const {
    // A runner on the same object goes before the default one.
    if (auto* own = GetComponent<net::NetworkRunner>()) return own;
    return net::NetworkRunner::Default();
}

void VoiceConnection::Attach(net::NetworkRunner* runner) {
    // Nothing to do when the handler is already on this runner, or when there was no runner and
    // still is none.
    if (runner_.Get() == runner && (attached_ || !runner)) return;
    if (auto* old = runner_.Get(); old && attached_) old->SetMessageHandler(net::wire::Msg::VoiceRelay, {});
    runner_ = runner;
    attached_ = false;
    if (!runner) return;
    // The handler may outlive this component, so it holds a Ref and checks it at each message
    // instead of capturing `this`.
    Ref<VoiceConnection> self(this);
    runner->SetMessageHandler(net::wire::Msg::VoiceRelay, [self](std::span<const std::uint8_t> message) {
        if (auto* c = self.Get()) c->OnRelay(message);
    });
    attached_ = true;
    client_.dirty_ = true; // the service learns the groups of this link
}

void VoiceConnection::Update() {
    auto* runner = Runner();
    // A stopped runner counts as none. The link is dropped, and when the runner runs again Attach
    // installs the handler anew and marks the groups to be sent.
    if (runner && !runner->IsRunning()) runner = nullptr;
    Attach(runner);
    if (runner && client_.dirty_) {
        net::wire::Writer w(net::wire::Msg::SetInterestGroups);
        std::vector<std::uint8_t> all;
        // Covers groups 1 to 254; 0 and 255 are never listed for removal. With only group 5 heard,
        // the list holds the other 253.
        for (int g = 1; g < 255; ++g)
            if (!client_.groups_.count(static_cast<std::uint8_t>(g))) all.push_back(static_cast<std::uint8_t>(g));
        w.Bytes(all); // every group not heard is removed
        std::vector<std::uint8_t> heard(client_.groups_.begin(), client_.groups_.end());
        w.Bytes(heard);
        // If sending fails the mark stays, and the next update tries again.
        if (runner->SendChannelMessage(w.Take())) client_.dirty_ = false;
    }
}

bool VoiceConnection::SendFrame(std::uint8_t group, std::uint16_t sequence, std::span<const std::uint8_t> frame) {
    auto* runner = runner_.Get();
    // The two extra bytes are the sequence number, which counts towards the size limit.
    if (!runner || !runner->IsRunning() || frame.size() + 2 > net::wire::kMaxVoiceBytes) return false;
    std::vector<std::uint8_t> payload;
    payload.reserve(frame.size() + 2);
    // Low byte first: 0x1234 is sent as 34 12, and OnRelay puts it together in the same order.
    payload.push_back(static_cast<std::uint8_t>(sequence & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(sequence >> 8));
    payload.insert(payload.end(), frame.begin(), frame.end());
    net::wire::Writer w(net::wire::Msg::Voice);
    w.U8(group);
    w.Bytes(payload);
    auto bytes = w.Take();
    // Read before the move below, after which `bytes` can't be relied on to keep its size.
    size_t size = bytes.size();
    if (!runner->SendChannelMessage(std::move(bytes))) return false;
    ++framesSent;
    bytesSent += size;
    return true;
}

void VoiceConnection::OnRelay(std::span<const std::uint8_t> message) {
    net::wire::Reader r(message);
    net::PlayerRef sender = r.Player();
    (void)r.U8(); // the group it was sent to
    auto payload = r.Bytes(net::wire::kMaxVoiceBytes);
    r.End();
    // Two bytes of sequence and at least one of voice are needed. A shorter payload counts as
    // discarded but not as received.
    if (payload.size() < 3) {
        ++framesDiscarded;
        return;
    }
    ++framesReceived;
    Speaker* speaker = SpeakerOf(sender);
    // Such a frame is counted both as received and as discarded.
    if (!speaker || IsPlayerMuted(sender)) {
        ++framesDiscarded;
        return;
    }
    auto sequence = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
    speaker->Receive(sequence, std::vector<std::uint8_t>(payload.begin() + 2, payload.end()));
}

void VoiceConnection::Bind(Speaker* speaker, net::PlayerRef player) {
    // Clears the speaker's earlier player first, so it never plays two. A speaker already bound to
    // the new player is replaced.
    Unbind(speaker);
    speakers_[player] = speaker;
}

void VoiceConnection::Unbind(Speaker* speaker) {
    // Also clears entries whose speaker no longer exists. Erasing yields the next iterator, so the
    // loop advances only when it keeps an entry.
    for (auto it = speakers_.begin(); it != speakers_.end();)
        it = it->second.Get() == speaker || !it->second ? speakers_.erase(it) : std::next(it);
}

Speaker* VoiceConnection::SpeakerOf(net::PlayerRef player) const {
    auto it = speakers_.find(player);
    return it == speakers_.end() ? nullptr : it->second.Get();
}

void VoiceConnection::SetPlayerVolume(net::PlayerRef player, float volume) { volumes_[player] = std::clamp(volume, 0.0f, 1.0f); }
float VoiceConnection::GetPlayerVolume(net::PlayerRef player) const {
    auto it = volumes_.find(player);
    // A player whose volume was never set plays at full volume.
    return it == volumes_.end() ? 1.0f : it->second;
}
void VoiceConnection::SetPlayerMuted(net::PlayerRef player, bool muted) {
    if (muted)
        muted_.insert(player);
    else
        muted_.erase(player);
}
bool VoiceConnection::IsPlayerMuted(net::PlayerRef player) const { return muted_.count(player) != 0; }

} // namespace engine::voice
