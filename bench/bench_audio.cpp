// Sound and voice: CPU per second of audio for 64 playing sources on the null back end and
// through the software mix a device plays, Opus encode and decode of one second of voice,
// and the bytes per second one talker costs each listener at the session service.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/net/Protocol.h"
#include "engine/net/relay/SessionService.h"
#include "engine/voice/VoiceCodec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>

using namespace engine;

namespace {

constexpr int kSources = 64;

// 64 looping, 3D, pitched sources in a world of their own.
struct Scene {
    World world{"bench"};
    World::Scope scope{world};
    Scene() {
        Debug::SetConsoleEnabled(false);
        audio::AudioSystem::Of(world);
        auto* clip = audio::AudioClip::Create("Loop", 48000, 1, 48000);
        std::vector<float> tone(48000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * i / 48000.0));
        clip->SetData(tone.data(), tone.size(), 0);
        for (int i = 0; i < kSources; ++i) {
            auto* go = GameObject::Create("S");
            go->transform()->SetPosition(Vector3(static_cast<float>(i % 8), 0, static_cast<float>(i / 8)));
            auto* s = go->AddComponent<audio::AudioSource>();
            s->clip = clip;
            s->loop = true;
            s->spatialBlend = 1;
            s->pitch = 0.8f + 0.01f * static_cast<float>(i);
            s->Play();
        }
    }
};

// One second of audio in 60 frames: the null back end only moves every source on.
void BM_NullBackend64SourcesPerAudioSecond(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.world.StepFrames(60, 1.0f / 60.0f);
    state.counters["sources"] = kSources;
}
BENCHMARK(BM_NullBackend64SourcesPerAudioSecond)->Unit(benchmark::kMillisecond);

// The mix a sound device gets: one second of 48 kHz stereo from 64 sources.
void BM_SoftwareMix64SourcesPerAudioSecond(benchmark::State& state) {
    Scene scene;
    auto& system = audio::AudioSystem::Of(scene.world);
    std::vector<float> out(2 * 800);
    for (auto _ : state)
        for (int f = 0; f < 60; ++f) {
            system.Render(out.data(), 800);
            system.Advance(1.0 / 60.0);
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_SoftwareMix64SourcesPerAudioSecond)->Unit(benchmark::kMillisecond);

std::vector<std::vector<float>> SpeechLikeSecond() {
    std::vector<std::vector<float>> frames(50, std::vector<float>(voice::kFrameSamples));
    for (int f = 0; f < 50; ++f)
        for (int i = 0; i < voice::kFrameSamples; ++i) {
            double t = (f * voice::kFrameSamples + i) / 48000.0;
            frames[static_cast<size_t>(f)][static_cast<size_t>(i)] = static_cast<float>(
                0.3 * std::sin(2 * std::numbers::pi * 180 * t) * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) +
                0.1 * std::sin(2 * std::numbers::pi * 1200 * t));
        }
    return frames;
}

void BM_OpusEncodeOneSecond(benchmark::State& state) {
    auto frames = SpeechLikeSecond();
    voice::VoiceEncoder encoder;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (auto& f : frames) bytes += encoder.Encode(f).size();
    }
    state.counters["bytes_per_second"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OpusEncodeOneSecond)->Unit(benchmark::kMillisecond);

void BM_OpusDecodeOneSecond(benchmark::State& state) {
    auto frames = SpeechLikeSecond();
    voice::VoiceEncoder encoder;
    std::vector<std::vector<std::uint8_t>> packets;
    for (auto& f : frames) packets.push_back(encoder.Encode(f));
    voice::VoiceDecoder decoder;
    std::vector<float> out(voice::kFrameSamples);
    for (auto _ : state)
        for (auto& p : packets) {
            decoder.Decode(p, out);
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_OpusDecodeOneSecond)->Unit(benchmark::kMillisecond);

// Two players of one session on the service: what the listener receives per second while
// the other talks (voice messages as the service sends them, before transport headers).
struct Counting final : net::relay::IServiceOutput {
    std::map<net::relay::ClientId, std::uint64_t> bytes;
    void Send(net::relay::ClientId c, std::vector<std::uint8_t> m) override {
        if (!m.empty() && m[0] == static_cast<std::uint8_t>(net::wire::Msg::VoiceRelay)) bytes[c] += m.size();
    }
    void Close(net::relay::ClientId) override {}
};

void Join(net::relay::SessionService& service, net::relay::ClientId id) {
    service.OnConnect(id);
    static const net::wire::JoinRequest join = [] {
        net::wire::JoinRequest j;
        j.appVersion = "1.0";
        j.region = "eu";
        j.sessionName = "ROOM";
        j.mayCreate = true;
        return j;
    }();
    auto m = net::wire::EncodeJoin(join);
    service.OnMessage(id, m);
}

void BM_VoiceBytesPerTalkerPerListener(benchmark::State& state) {
    Debug::SetConsoleEnabled(false);
    Counting out;
    net::relay::SessionService service(out, [] { return 0.0; });
    Join(service, 1);
    Join(service, 2);
    auto frames = SpeechLikeSecond();
    voice::VoiceEncoder encoder;
    std::vector<std::vector<std::uint8_t>> messages;
    std::uint16_t seq = 0;
    for (auto& f : frames) {
        auto frame = encoder.Encode(f);
        std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(seq & 0xFF), static_cast<std::uint8_t>(seq >> 8)};
        ++seq;
        payload.insert(payload.end(), frame.begin(), frame.end());
        net::wire::Writer w(net::wire::Msg::Voice);
        w.U8(0);
        w.Bytes(payload);
        messages.push_back(w.Take());
    }
    std::uint64_t seconds = 0;
    for (auto _ : state) {
        for (auto& m : messages) service.OnMessage(1, m);
        ++seconds;
    }
    state.counters["bytes_per_second_per_listener"] = static_cast<double>(out.bytes[2]) / static_cast<double>(seconds);
    state.counters["messages_per_second"] = 50;
}
BENCHMARK(BM_VoiceBytesPerTalkerPerListener)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
