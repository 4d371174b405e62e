#pragma once
// Plays one remote player's voice: received frames wait in a jitter buffer and are decoded
// one per 20 ms of the world's audio clock into a looping clip of the object's AudioSource
// (added when missing). A lost frame is concealed. The player's volume and mute, set on the
// voice connection, apply to the source.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/net/PlayerRef.h"
#include "engine/voice/JitterBuffer.h"
#include "engine/voice/VoiceCodec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::voice {

class Speaker : public Behaviour {
    ENGINE_COMPONENT(Speaker)
public:
    Speaker();
    ~Speaker() override;
    void Reflect(FieldVisitor& v) override;

    // Frames held back before playing starts, against late and reordered frames.
    int jitterDelayFrames = 3;

    // The player whose voice this speaker plays; binds it on the world's voice connection.
    net::PlayerRef Actor() const { return actor_; }
    void SetActor(net::PlayerRef player);
    bool IsLinked() const { return actor_.IsRealPlayer(); }
    // A frame (received or concealed) is sounding now.
    bool IsPlaying() const { return playing_; }
    // The largest magnitude in the frame sounding now (0 when silent).
    float CurrentPeakAmp() const { return peak_; }
    const std::vector<float>& LastFrame() const { return last_; }

    void Receive(std::uint16_t sequence, std::vector<std::uint8_t> frame);

    std::uint64_t framesPlayed = 0;
    std::uint64_t framesConcealed = 0;
    std::uint64_t framesReceived = 0;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Write(const std::vector<float>& frame);

    net::PlayerRef actor_;
    std::unique_ptr<VoiceDecoder> decoder_;
    std::unique_ptr<JitterBuffer> buffer_;
    Ref<audio::AudioSource> source_;
    Ref<audio::AudioClip> ring_;
    int writeAt_ = 0;
    double due_ = 0;
    bool playing_ = false;
    float peak_ = 0;
    std::vector<float> last_;
    std::vector<std::uint8_t> packet_;
};

} // namespace engine::voice
