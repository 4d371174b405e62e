/*
 * Turns one player's received packets into sound. Receive pushes them into the jitter buffer;
 * Update pops one per frame of audio clock time, decodes or conceals it, and Write lays the
 * samples into a one-second ring clip that the AudioSource loops over. The write place keeps
 * moving through silence as well, so it stays in step with the clock. Awake must have made the
 * buffer before either does anything.
 */
#include "engine/voice/Speaker.h"

#include "engine/audio/AudioSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/World.h"
#include "engine/voice/VoiceConnection.h"

#include <algorithm>
#include <cmath>

namespace engine::voice {

Speaker::Speaker() = default;
Speaker::~Speaker() = default;

void Speaker::Reflect(FieldVisitor& v) { v("jitterDelayFrames", jitterDelayFrames); }

void Speaker::Awake() {
    decoder_ = std::make_unique<VoiceDecoder>();
    buffer_ = std::make_unique<JitterBuffer>(jitterDelayFrames);
    auto* source = GetComponent<audio::AudioSource>();
    if (!source) {
        source = gameObject()->AddComponent<audio::AudioSource>();
        source->playOnAwake = false;
    }
    source_ = source;
    // One second of mono samples: 48000, or exactly 50 frames, so a frame never straddles the end
    // of the ring.
    ring_ = audio::AudioClip::Create("Voice", kSampleRate, 1, kSampleRate);
    source->clip = ring_;
    source->loop = true;
    // Gives LastFrame a full frame of silence before any voice has been played.
    last_.assign(kFrameSamples, 0.0f);
}

void Speaker::OnDestroy() {
    // Removes the connection's entry for this speaker, so packets are no longer routed to it.
    if (auto* c = VoiceConnection::Instance()) c->Unbind(this);
}

void Speaker::SetActor(net::PlayerRef player) {
    actor_ = player;
    if (auto* c = VoiceConnection::Instance()) {
        // Setting a player that is not real releases the speaker from the one it had.
        if (player.IsRealPlayer())
            c->Bind(this, player);
        else
            c->Unbind(this);
    }
}

void Speaker::Receive(std::uint16_t sequence, std::vector<std::uint8_t> frame) {
    if (!buffer_) return;
    ++framesReceived;
    buffer_->Push(sequence, std::move(frame));
}

void Speaker::Write(const std::vector<float>& frame) {
    auto* ring = ring_.Get();
    if (!ring) return;
    ring->SetData(frame.data(), frame.size(), writeAt_);
    writeAt_ = (writeAt_ + kFrameSamples) % ring->samples();
}

void Speaker::Update() {
    if (!buffer_) return;
    auto* source = source_.Get();
    auto* connection = VoiceConnection::Instance();
    if (source && connection && IsLinked()) {
        // Read again at each update, so a change made on the connection reaches the source without
        // a call to the speaker.
        source->volume = connection->GetPlayerVolume(actor_);
        source->mute = connection->IsPlayerMuted(actor_);
    }
    double now = audio::AudioSettings::dspTime();
    // Zero means the clock has not been taken up yet; starting from now avoids playing out all the
    // time before the first update.
    if (due_ == 0) due_ = now;
    std::vector<float> pcm(kFrameSamples, 0.0f);
    // Catches up on every frame due: with due_ at 1.00 and now at 1.05 it runs twice and leaves
    // 1.04. The small allowance keeps rounding in the repeated 0.02 steps from delaying a frame.
    while (due_ + kFrameSeconds <= now + 1e-9) {
        due_ += kFrameSeconds;
        auto result = buffer_->Pop(packet_);
        if (result == JitterBuffer::Result::Empty) {
            playing_ = false;
            peak_ = 0;
            // An earlier pass of this loop may have left voice in `pcm`. The silence must still be
            // written, or the looping source would repeat what the ring held a second ago.
            std::fill(pcm.begin(), pcm.end(), 0.0f);
            Write(pcm);
            continue;
        }
        if (result == JitterBuffer::Result::Frame && decoder_->Decode(packet_, pcm)) {
            ++framesPlayed;
        } else {
            decoder_->Conceal(pcm);
            ++framesConcealed;
        }
        playing_ = true;
        peak_ = 0;
        for (float s : pcm) peak_ = std::max(peak_, std::fabs(s));
        last_ = pcm;
        Write(pcm);
        // After the very first write writeAt_ is 960, so reading starts at (960 + 48000 - 1920) %
        // 48000 = 47040, one frame before the new samples.
        if (source && !source->isPlaying() && source->isActiveAndEnabled()) {
            // The reader starts a frame behind the writer.
            source->SetTimeSamples((writeAt_ + ring_->samples() - 2 * kFrameSamples) % ring_->samples());
            source->Play();
        }
    }
}

} // namespace engine::voice
