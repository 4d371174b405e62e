// Voice over the UDP relay on loopback, with real sockets and the real clock: the frames go
// unreliably, so lost datagrams are concealed instead of waited for.
#include "engine/audio/AudioSystem.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/TestSignal.h"
#include "engine/voice/VoiceConnection.h"
#include "tests/engine/net/udp/UdpLoopback.h"

namespace {

using namespace engine;
using namespace engine::voice;

// The talker sends over an ordinary link and only the listener's transport is lossy, so the test
// ends on the side that must fill the gaps.
TEST(VoiceOverUdp, ATonePlaysOnTheOtherPeerDespiteLoss) {
    udptest::UdpLoopback udp;
    udp.AddRelay();
    // One datagram in ten is lost; the fixed seed starts the loss sequence from the same point on
    // each run.
    auto lossy = udptest::UdpLoopback::Link();
    lossy.lossRate = 0.1;
    lossy.lossSeed = 3;
    int talker = udp.AddPeer();
    int listener = udp.AddPeer(std::make_shared<net::udp::UdpTransport>(udp.Endpoint(0), lossy));
    ASSERT_TRUE(udp.Start(talker).Ok);
    ASSERT_TRUE(udp.Start(listener).Ok);
    // Read before the listener is set up, because its Speaker needs this player to know whose
    // voice to play.
    net::PlayerRef talkerPlayer = udp.Runner(talker)->LocalPlayer();
    udp.In(talker, [&] {
        audio::AudioSystem::Of(World::Require());
        AddToneDevice("Tone", 400.0f);
        auto* go = GameObject::Create("Voice");
        auto* connection = go->AddComponent<VoiceConnection>();
        auto* recorder = go->AddComponent<Recorder>();
        // The recorder finds the tone by the name it was registered under two steps earlier, so
        // both strings must match.
        recorder->MicrophoneDevice.IDString = "Tone";
        recorder->TransmitEnabled = true;
        connection->PrimaryRecorder = recorder;
        return 0;
    });
    Speaker* speaker = udp.In(listener, [&] {
        audio::AudioSystem::Of(World::Require());
        GameObject::Create("Voice")->AddComponent<VoiceConnection>();
        auto* s = GameObject::Create("Talker")->AddComponent<Speaker>();
        s->SetActor(talkerPlayer);
        return s;
    });
    ASSERT_TRUE(udp.PumpUntil([&] { return speaker->framesPlayed >= 60; })) << speaker->framesPlayed;
    EXPECT_GE(speaker->framesReceived, speaker->framesPlayed) << "every frame played was received; more may wait in the buffer";
    EXPECT_GT(speaker->framesConcealed, 0u) << "some frames were lost and concealed";
    float peak = 0;
    // Counters alone would also pass for silence, whose peak is 0; the loudest absolute sample
    // shows that sound came through.
    for (float s : speaker->LastFrame()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.2f);
}

} // namespace
