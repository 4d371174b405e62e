// Voice between peers of one session: a recorder playing a known tone, speakers on the
// other peers, and what mute, interest groups, loss and an old peer do.
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/net/Protocol.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/TestSignal.h"
#include "engine/voice/VoiceConnection.h"
#include "engine/voice/VoiceNetworkObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "tests/support/NetCluster.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::net;
using namespace engine::voice;

namespace {

// Estimates pitch from sign changes, of which a clean tone has two per period. Over 20 ms one
// miscounted change shifts the result by 25 Hz, so callers need tolerances of that order. An empty
// signal gives 0/0, a NaN that fails EXPECT_NEAR.
double ToneFrequency(const std::vector<float>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(s.size()) / kSampleRate);
}

// Peer 0 talks (a 500 Hz tone); every other peer has a speaker for peer 0's player.
class VoiceCluster {
public:
    // The start result is kept in ok because fatal gtest assertions cannot be used in a
    // constructor. Each test has to assert it before going on.
    explicit VoiceCluster(int peers, testkit::ClusterOptions options = {}) : cluster(peers, options) {
        ok = cluster.StartAll();
        talker = cluster.Runner(0)->LocalPlayer();
        for (int i = 0; i < peers; ++i)
            cluster.In(i, [&] {
                audio::AudioSystem::Of(World::Require());
                auto* go = GameObject::Create("Voice");
                auto* connection = go->AddComponent<VoiceConnection>();
                connections.push_back(connection);
                if (i == 0) {
                    AddToneDevice("Tone", 500.0f);
                    recorder = go->AddComponent<Recorder>();
                    recorder->MicrophoneDevice.IDString = "Tone";
                    recorder->TransmitEnabled = true;
                    connection->PrimaryRecorder = recorder;
                    // An empty slot keeps the speaker index equal to the peer index. It must not
                    // be dereferenced, which is why Run starts at 1.
                    speakers.push_back(nullptr);
                } else {
                    auto* speaker = GameObject::Create("Talker")->AddComponent<Speaker>();
                    // Binds the speaker to peer 0's player, so that player's frames are the ones
                    // it plays.
                    speaker->SetActor(talker);
                    speakers.push_back(speaker);
                }
                return 0;
            });
    }
    // Seconds of frames; counts, per listening peer, the frames in which its speaker played.
    std::vector<int> Run(double seconds) {
        std::vector<int> playing(speakers.size(), 0);
        // The cluster is stepped 60 times per second of audio, so 2.0 gives 120 frames. Counts
        // start at zero on each call and cover just the speakers made in the constructor.
        int frames = static_cast<int>(seconds * 60);
        for (int f = 0; f < frames; ++f) {
            cluster.Step();
            for (size_t i = 1; i < speakers.size(); ++i) playing[i] += speakers[i]->IsPlaying() ? 1 : 0;
        }
        return playing;
    }

    // Owns the worlds that the raw pointers below point into. It is declared first, so it is
    // destroyed after them.
    testkit::NetCluster cluster;
    bool ok = false;
    PlayerRef talker;
    std::vector<VoiceConnection*> connections;
    std::vector<Speaker*> speakers;
    Recorder* recorder = nullptr;
};

TEST(VoiceCluster, ARemoteSpeakerPlaysTheTalkersTone) {
    VoiceCluster v(2);
    ASSERT_TRUE(v.ok);
    auto playing = v.Run(2.0);
    Speaker& s = *v.speakers[1];
    // Playback cannot start with the first step, as frames must be recorded, sent and buffered;
    // the bound leaves up to 19 of the 120 steps for that.
    EXPECT_GT(playing[1], 100) << "of 120 frames";
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_GT(s.framesPlayed, 80u);
    // The link loses nothing by default, so no frame may need concealing.
    EXPECT_EQ(s.framesConcealed, 0u);
    EXPECT_NEAR(s.CurrentPeakAmp(), 0.5f, 0.15f);
    EXPECT_NEAR(ToneFrequency(s.LastFrame()), 500.0, 30.0);
    EXPECT_GT(v.recorder->LevelMeter().CurrentPeakAmp(), 0.45f);
    EXPECT_TRUE(v.recorder->IsCurrentlyTransmitting());

    v.recorder->TransmitEnabled = false;
    // The half second lets frames already sent or buffered play out before silence is expected.
    v.Run(0.5);
    EXPECT_FALSE(s.IsPlaying()) << "the spurt ended";
    EXPECT_FALSE(v.recorder->IsCurrentlyTransmitting());
}

// One listener mutes the talker and another turns them down, and neither choice affects the other.
// Both settings are keyed by player and made on the listener's own connection.
TEST(VoiceCluster, MuteAndVolumeArePerListener) {
    VoiceCluster v(3);
    ASSERT_TRUE(v.ok);
    v.cluster.In(1, [&] {
        v.connections[1]->SetPlayerMuted(v.talker, true);
        return 0;
    });
    v.cluster.In(2, [&] {
        v.connections[2]->SetPlayerVolume(v.talker, 0.25f);
        return 0;
    });
    auto playing = v.Run(1.5);
    EXPECT_EQ(playing[1], 0);
    // Muting happens at the listener: frames still arrive and are counted as discarded. At 50
    // voice frames a second, 1.5 seconds bring about 75.
    EXPECT_GT(v.connections[1]->framesDiscarded, 50u);
    EXPECT_GT(playing[2], 60);
    // The player volume ends up on the AudioSource beside the speaker.
    EXPECT_FLOAT_EQ(v.speakers[2]->GetComponent<audio::AudioSource>()->volume, 0.25f);

    v.cluster.In(1, [&] {
        v.connections[1]->SetPlayerMuted(v.talker, false);
        return 0;
    });
    playing = v.Run(1.0);
    EXPECT_GT(playing[1], 40);
}

TEST(VoiceCluster, InterestGroupsReachOnlyTheirListeners) {
    VoiceCluster v(3);
    ASSERT_TRUE(v.ok);
    v.recorder->InterestGroup = 5;
    v.cluster.In(1, [&] {
        // The first list holds groups to leave and the second groups to join. Peer 2 joins nothing
        // and so must receive nothing.
        EXPECT_TRUE(v.connections[1]->Client().OpChangeGroups({}, {5}));
        return 0;
    });
    auto playing = v.Run(1.5);
    EXPECT_GT(playing[1], 60);
    EXPECT_EQ(playing[2], 0);
    EXPECT_EQ(v.connections[2]->framesReceived, 0u) << "the relay sends nothing to a peer outside the group";

    v.cluster.In(1, [&] {
        v.connections[1]->Client().OpChangeGroups({5}, {});
        return 0;
    });
    // Gives the leave request time to reach the relay and frames under way time to arrive, so the
    // count taken next should stand still.
    v.Run(0.5);
    auto before = v.connections[1]->framesReceived;
    v.Run(0.5);
    EXPECT_EQ(v.connections[1]->framesReceived, before);

    // The global group reaches both listeners, including peer 1, which has left group 5, and peer
    // 2, which never joined one.
    v.recorder->InterestGroup = VoiceClient::kGlobalGroup;
    playing = v.Run(1.0);
    EXPECT_GT(playing[1], 40);
    EXPECT_GT(playing[2], 40);
    v.cluster.In(2, [&] {
        // kNoGroup is not a group that can be joined, so the request is refused with false.
        EXPECT_FALSE(v.connections[2]->Client().OpChangeGroups({}, {VoiceClient::kNoGroup}));
        return 0;
    });
}

TEST(VoiceCluster, TenPercentLossStillDecodes) {
    testkit::ClusterOptions options;
    options.link.lossRate = 0.1;
    // A fixed seed makes the same losses come up on each run, which keeps the bounds below
    // repeatable.
    options.link.seed = 7;
    VoiceCluster v(2, options);
    ASSERT_TRUE(v.ok);
    auto playing = v.Run(3.0);
    Speaker& s = *v.speakers[1];
    // Three seconds hold about 150 voice frames, of which a tenth, some 15, are lost. The bound is
    // far lower, as it only has to show that gaps were concealed.
    EXPECT_GT(s.framesConcealed, 2u);
    EXPECT_GT(s.framesPlayed, 100u);
    EXPECT_GT(playing[1], 150) << "of 180 frames";
    EXPECT_NEAR(ToneFrequency(s.LastFrame()), 500.0, 60.0);
}

// Talks to the relay directly with a hand-made join request, since a cluster's peers would send
// the current version.
TEST(VoiceProtocol, AnOlderPeerIsRefusedWithAReason) {
    relay::InProcessNetwork net;
    auto link = net.Connect();
    wire::JoinRequest join;
    join.version = wire::kProtocolVersion - 1;
    join.appVersion = "1.0";
    join.region = "eu";
    join.sessionName = "ROOM";
    join.mayCreate = true;
    link->Send(wire::EncodeJoin(join));
    // Handles the queued request and delivers the answer; Receive has nothing to return before it.
    net.Pump();
    std::vector<std::uint8_t> reply;
    ASSERT_TRUE(link->Receive(reply));
    wire::Reader r(reply);
    ASSERT_EQ(r.Type(), wire::Msg::JoinRefused);
    // The reader moves forward with each read, so the reason code must be read before the text.
    EXPECT_EQ(static_cast<ShutdownReason>(r.I32()), ShutdownReason::IncompatibleConfiguration);
    std::string why = r.Str();
    EXPECT_NE(why.find("older than the session service's"), std::string::npos) << why;
    EXPECT_NE(why.find("update the game"), std::string::npos) << why;
}

} // namespace

namespace {

TEST(VoiceCluster, APlayersNetworkedObjectGivesItsSpeakerAndRecorder) {
    // Registered before any spawn, because each peer builds its own copy of the object from this
    // factory.
    NetworkPrefabTable::Register("voicetest/Avatar", [] {
        auto* go = GameObject::Create("Avatar");
        go->AddComponent<NetworkObject>();
        go->AddComponent<VoiceNetworkObject>();
        return go;
    });
    VoiceCluster v(2);
    ASSERT_TRUE(v.ok);
    // Peer 0 spawns the avatar for its own player, so the local copy should use the primary
    // recorder and the remote copy a speaker.
    NetworkObject* mine = v.cluster.In(0, [&] {
        return v.cluster.Runner(0)->Spawn(NetworkPrefabTable::IdOf("voicetest/Avatar"), {}, Quaternion::identity, v.talker);
    });
    ASSERT_NE(mine, nullptr);
    // The pointer belongs to peer 0's world. The id is what both peers share, so it is used to
    // find peer 1's copy.
    NetworkId id = mine->Id();
    ASSERT_TRUE(v.cluster.StepUntil([&] { return v.cluster.Runner(1)->FindObject(id) != nullptr; }));
    auto* local = mine->GetComponent<VoiceNetworkObject>();
    v.cluster.In(0, [&] {
        EXPECT_EQ(local->RecorderInUse(), v.recorder);
        EXPECT_EQ(local->SpeakerInUse(), nullptr);
        return 0;
    });
    auto* remote = v.cluster.Runner(1)->FindObject(id)->GetComponent<VoiceNetworkObject>();
    Speaker* speaker = v.cluster.In(1, [&] {
        EXPECT_EQ(remote->RecorderInUse(), nullptr);
        return remote->SpeakerInUse();
    });
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->Actor(), v.talker);
    // An avatar speaker is not in v.speakers, so the counts Run returns leave it out and it is
    // checked directly.
    v.Run(1.5);
    EXPECT_TRUE(speaker->IsPlaying());
    EXPECT_GT(speaker->framesPlayed, 40u);
}

} // namespace

namespace {

TEST(VoiceCluster, VoiceDetectionSendsOnlyTheSpurts) {
    VoiceCluster v(2);
    ASSERT_TRUE(v.ok);
    v.cluster.In(0, [&] {
        // Bursts of 0.3 s of a 300 Hz tone, each followed by 1.0 s of silence. The device is added
        // in peer 0's world, where the recorder looks for it.
        AddSpurtDevice("Spurts", 300.0f, 0.3, 1.0);
        return 0;
    });
    v.recorder->MicrophoneDevice.IDString = "Spurts";
    v.recorder->VoiceDetection = true;
    v.recorder->VoiceDetectionDelayMs = 100;
    v.Run(2.6); // two spurts
    auto recorded = v.recorder->framesRecorded, sent = v.recorder->framesTransmitted;
    // 2.6 seconds hold 130 frames of 20 ms, and all of them are recorded whether or not they are
    // sent.
    EXPECT_GT(recorded, 120u);
    // The 100 ms delay keeps sending after the tone stops, so a spurt takes about 0.4 s, or 20
    // frames, and two take about 40.
    EXPECT_GT(sent, 25u);
    EXPECT_LT(sent, 45u) << "about 0.4 s of each 1.3 s";
    EXPECT_GT(v.speakers[1]->framesPlayed, 20u);
}

TEST(VoiceCluster, AClipDevicePlaysItsClip) {
    VoiceCluster v(2);
    ASSERT_TRUE(v.ok);
    v.cluster.In(0, [&] {
        auto* clip = audio::AudioClip::Create("Square", 4800, 1, 48000);
        std::vector<float> square(4800);
        // The sign flips every 60 samples, so a period is 120 samples and the clip holds exactly
        // 40. Played again from the start, it joins on without a break in the wave.
        for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 60) % 2 ? 0.25f : -0.25f; // 400 Hz
        clip->SetData(square.data(), square.size(), 0);
        AddClipDevice("Clip", clip);
        return 0;
    });
    v.recorder->MicrophoneDevice.IDString = "Clip";
    v.Run(1.0);
    EXPECT_FLOAT_EQ(v.recorder->LevelMeter().CurrentPeakAmp(), 0.25f);
    // Every sample of a square wave has the same magnitude, so the average equals the peak. A sine
    // would give a lower average.
    EXPECT_NEAR(v.recorder->LevelMeter().CurrentAvgAmp(), 0.25f, 1e-6f);
    EXPECT_TRUE(v.speakers[1]->IsPlaying());
    EXPECT_NEAR(ToneFrequency(v.speakers[1]->LastFrame()), 400.0, 40.0);
}

} // namespace

namespace {

TEST(VoiceCluster, APeerWithoutVoiceGetsNoFrames) {
    VoiceCluster v(2);
    ASSERT_TRUE(v.ok);
    // This peer joins after the constructor has run and so has no VoiceConnection to take voice
    // messages.
    int quiet = v.cluster.AddPeer();
    ASSERT_TRUE(v.cluster.Start(quiet, v.cluster.Args()).Ok);
    // Drops what was logged while peers started, so the warnings counted below come from the voice
    // traffic alone.
    v.cluster.log.Clear();
    auto playing = v.Run(1.0);
    EXPECT_GT(playing[1], 40);
    EXPECT_FALSE(v.cluster.log.Contains(LogType::Warning, "unknown kind"));
    EXPECT_EQ(v.cluster.log.Count(LogType::Warning), 0u);
}

} // namespace
