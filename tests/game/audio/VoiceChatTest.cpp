// Voice chat: push-to-talk in both talk modes, the listen channels of the voice manager and
// the speaking signs of three peers, and the media-volume bridge that is a no-op here.
#include "tests/support/game/ReadOnlyConsole.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/Speaker.h"
#include "engine/voice/TestSignal.h"
#include "engine/voice/VoiceConnection.h"
#include "game/audio/PlayerSpeakerController.h"
#include "game/audio/PushToTalkController.h"
#include "game/audio/Registration.h"
#include "game/audio/VoiceManager.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "tests/support/NetCluster.h"
#include "tests/support/WorldFixture.h"

#include <memory>

using namespace engine;
using namespace Orvane::Audio;

namespace {

// Drives push-to-talk with queued key events, then runs voice channels and speaking signs on small
// net clusters. The push-to-talk fixture wires one recorder, one key action and one controller
// together, and the helper that changes the key also runs a frame, so an assertion reads the state
// after the controller has reacted. In the cluster tests, objects are built inside a callback run
// for one peer, which places them in that peer's world, and time moves only when the test steps
// the cluster. Pointers collected in those callbacks let the test body compare what different
// peers show at the same moment.
class PushToTalkTest : public testkit::WorldFixture {
protected:
    PushToTalkTest() {
        RegisterGameAudioTypes();
        input::InputDeviceDescription d;
        d.interfaceName = "Test";
        d.native = true;
        keyboard = inputSystem.AddDevice<input::Keyboard>("", d);
        asset->AddActionMap("Voice").AddAction("PushToTalk", input::InputActionType::Button, "<Keyboard>/t");
        // The object stays inactive while the recorder and the action reference are assigned, so
        // the controller first becomes active with both in place.
        auto* go = GameObject::Create("Voice", false);
        recorder = go->AddComponent<voice::Recorder>();
        recorder->RecordingEnabled = false;
        // Both flags start as true on purpose. The test expects them to read false right after
        // construction, which shows that the controller cleared them and that they were not simply
        // false from the beginning.
        recorder->TransmitEnabled = true;
        recorder->VoiceDetection = true;
        controller = go->AddComponent<PushToTalkController>();
        controller->recorder = recorder;
        controller->pushToTalkActionRef = input::InputActionReference(asset, "Voice/PushToTalk");
        go->SetActive(true);
        // The handler is added after activation, so whatever the controller raises while starting
        // up is not in the list, and the first entry belongs to the first key press.
        PushToTalkController::OnIsTalkingEvent().Add(engine::Unowned([this](bool talking) { events.push_back(talking); }));
    }
    // Queueing alone changes nothing yet; the frame lets the input system process the event and
    // the controller see the edge before the caller asserts.
    void Key(bool down) {
        keyboard->QueueKeyEvent(input::Key::T, down);
        Frame();
    }
    // This reference and the asset below have default initialisers, which run before the
    // constructor body that uses them. The keyboard and the two component pointers are filled in
    // by that body.
    input::InputSystem& inputSystem = input::InputSystem::Of(world);
    std::shared_ptr<input::Keyboard> keyboard;
    std::shared_ptr<input::InputActionAsset> asset = std::make_shared<input::InputActionAsset>("Test");
    voice::Recorder* recorder = nullptr;
    PushToTalkController* controller = nullptr;
    std::vector<bool> events;
};

TEST_F(PushToTalkTest, HoldAndToggleModesFollowThePreferenceAtEachEdge) {
    EXPECT_FALSE(recorder->TransmitEnabled) << "starts silent";
    EXPECT_FALSE(recorder->VoiceDetection);
    // No preference: toggle. Press, release, press: on, on, off; releases raise nothing.
    Key(true);
    EXPECT_TRUE(recorder->TransmitEnabled);
    Key(false);
    EXPECT_TRUE(recorder->TransmitEnabled);
    Key(true);
    EXPECT_FALSE(recorder->TransmitEnabled);
    Key(false);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    // Emptied so that the second half can be compared alone. Toggle mode needed two presses to
    // produce true, false; hold mode produces the same pair from one press and its release.
    events.clear();
    // The controller is neither rebuilt nor told about the change, so it has to look the
    // preference up again by the next key edge. The value 0 selects hold mode.
    PlayerPrefs::SetInt(PushToTalkController::kTalkModeKey, 0);
    Key(true);
    EXPECT_TRUE(recorder->TransmitEnabled);
    Key(false);
    EXPECT_FALSE(recorder->TransmitEnabled);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // Replaces the 0 written above, so hold mode does not remain stored when the test ends.
    PlayerPrefs::SetInt(PushToTalkController::kTalkModeKey, 1);
}

TEST(VoiceManagerTest, TheMediaVolumeBridgeRecordsItsCallsAndChannelsChangeInterestGroups) {
    testkit::NetCluster cluster(1);
    ASSERT_TRUE(cluster.StartAll());
    cluster.In(0, [&] {
        RegisterGameAudioTypes();
        audio::AudioSystem::Of(World::Require());
        auto* go = GameObject::Create("Voice");
        auto* connection = go->AddComponent<voice::VoiceConnection>();
        auto* rec = go->AddComponent<voice::Recorder>();
        auto* manager = go->AddComponent<VoiceManager>();
        // Chosen before Init, because Init is the step that hands the microphone on to the
        // recorder; the check on the recorder below reads the same "Desk".
        manager->chosenMicrophone.IDString = "Desk";
        int inits = 0;
        // Subscribed before Init, since the event is raised during that call and a later
        // subscriber would count 0.
        manager->OnVoiceInit.Add(engine::Unowned([&] { ++inits; }));
        manager->Init(connection, rec);
        EXPECT_EQ(inits, 1);
        EXPECT_EQ(rec->MicrophoneDevice.IDString, "Desk");
        manager->JoinListenChannel(7);
        // Group 0 is in the set without being joined and is still there after channel 7 is
        // cleared, so the set goes from {0, 7} back to {0}.
        EXPECT_EQ(connection->Client().Groups(), (std::set<std::uint8_t>{0, 7}));
        manager->ClearListenChannel(7);
        EXPECT_EQ(connection->Client().Groups(), (std::set<std::uint8_t>{0}));
        EXPECT_EQ(manager->GetVolumeControl(), VoiceManager::kStreamMusic);
        manager->SetVolumeControl();
        // The query two lines above is itself the first recorded call, so the order of the two
        // calls matters here. The second entry also carries the stream number that was passed, 3.
        EXPECT_EQ(manager->volumeControlCalls, (std::vector<std::string>{"GetVolumeControl", "SetVolumeControl 3"}));
        return 0;
    });
}

// Peer 0 talks on channel 5; peer 1 listens to it, peer 2 does not. Each listener shows the
// talker's sign from its speaker.
TEST(SpeakingSignsInACluster, SignsFollowTheChannelAndHoldAfterTheLastSound) {
    testkit::NetCluster cluster(3);
    ASSERT_TRUE(cluster.StartAll());
    // The talker's identity is taken from peer 0's runner and later given to the speaker on each
    // listening peer, which ties that speaker to peer 0's voice.
    const auto talker = cluster.Runner(0)->LocalPlayer();
    voice::Recorder* recorder = nullptr;
    // Slot 0 stays null, because the talking peer builds no avatar and returns early below. Only
    // indexes 1 and 2 may be dereferenced.
    std::vector<PlayerSpeakerController*> signs(3, nullptr);
    std::vector<std::vector<bool>> reported(3);
    for (int i = 0; i < 3; ++i)
        cluster.In(i, [&] {
            RegisterGameAudioTypes();
            audio::AudioSystem::Of(World::Require());
            auto* go = GameObject::Create("Voice");
            auto* connection = go->AddComponent<voice::VoiceConnection>();
            auto* manager = go->AddComponent<VoiceManager>();
            if (i == 0) {
                // The recorder picks this generated device by the same name, "Tone", so the talker
                // has a steady sound without a real microphone.
                voice::AddToneDevice("Tone", 400.0f);
                recorder = go->AddComponent<voice::Recorder>();
                recorder->MicrophoneDevice.IDString = "Tone";
                recorder->InterestGroup = 5;
                recorder->TransmitEnabled = true;
                connection->PrimaryRecorder = recorder;
                manager->Init(connection, recorder);
                return 0;
            }
            manager->Init(connection, nullptr);
            // This is the only difference between the two listeners. Peer 2 gets the same speaker,
            // data and sign, so a sign that stays dark there is due to the channel alone.
            if (i == 1) manager->JoinListenChannel(5);
            auto* avatar = GameObject::Create("Talker", false);
            auto* speaker = avatar->AddComponent<voice::Speaker>();
            speaker->SetActor(talker);
            auto* data = avatar->AddComponent<PlayerNetworkData>();
            auto* sign = GameObject::Create("Speaking sign");
            auto* controller = avatar->AddComponent<PlayerSpeakerController>();
            controller->speaker = speaker;
            controller->speakingSignalObject = sign;
            avatar->SetActive(true);
            signs[static_cast<size_t>(i)] = controller;
            PlayerEvents::OnPlayerIsSpeakingEvent().Add(
                engine::Unowned([&reported, i, data](PlayerNetworkData* who, bool speaking) {
                    // The event carries the data of the player it concerns; only reports about
                    // this peer's own copy of the talker are kept. The index and the data pointer
                    // are captured by value because the handler runs in later steps, after this
                    // callback has returned.
                    if (who == data) reported[static_cast<size_t>(i)].push_back(speaking);
                }));
            return 0;
        });
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) cluster.Step();
    };
    // Sixty frames are one second at 60 a second, which leaves time for the channel to be joined
    // and the tone to reach the listeners.
    run(60);
    EXPECT_TRUE(signs[1]->speakingSignalObject->activeSelf()) << "peer 1 listens to channel 5";
    EXPECT_FALSE(signs[2]->speakingSignalObject->activeSelf()) << "peer 2 does not";
    // Has to stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(reported[2].empty());
    EXPECT_FALSE(reported[2].back()) << "reported every frame, also when silent";

    // Peer 1's own record while it uses a console: its sign is hidden, the HUD still hears.
    cluster.In(1, [&] {
        // Makes the talker's record count as peer 1's own player. The sign is hidden only by this
        // together with the console use set up below, which is found through the local player
        // controller.
        PlayerNetworkData::SetLocal(signs[1]->playerNetworkData.Get());
        auto* ape = GameObject::Create("Ape");
        auto* hands = ape->AddComponent<Orvane::Interactable::PlayerInteractController>();
        hands->SetUsingInteractable(ape->AddComponent<testkit::ReadOnlyConsole>(), false);
        auto* controller = ape->AddComponent<::Player::PlayerController>();
        controller->interactController = hands;
        ::Player::PlayerController::SetLocal(controller);
        return 0;
    });
    run(2);
    EXPECT_FALSE(signs[1]->speakingSignalObject->activeSelf());
    // The event still says true while the sign is dark, so hiding the sign does not silence the
    // report that others rely on.
    EXPECT_TRUE(reported[1].back());
    cluster.In(1, [&] {
        ::Player::PlayerController::Local()->InteractController()->ClearUsingInteractable();
        return 0;
    });

    run(1);
    EXPECT_TRUE(signs[1]->speakingSignalObject->activeSelf());

    recorder->TransmitEnabled = false;
    auto* speaker = signs[1]->speaker.Get();
    // Sound already received plays on after transmission stops. The speaker must fall silent
    // first, within 120 steps, or the hold measured below would include leftover playback.
    int drain = 0;
    while (speaker->IsPlaying() && drain++ < 120) cluster.Step();
    ASSERT_FALSE(speaker->IsPlaying());
    // The sign holds 0.2 s after the last sound: 12 frames at 60 a second.
    int framesUntilOff = 0;
    // The limit of 120 ends the loop if the sign never goes off; the upper bound below then
    // reports the failure.
    while (signs[1]->speakingSignalObject->activeSelf() && framesUntilOff < 120) {
        cluster.Step();
        ++framesUntilOff;
    }
    // The expected count is 0.2 × 60 = 12, with one frame of tolerance on either side for where
    // the silence falls within a step.
    EXPECT_GE(framesUntilOff, 11);
    EXPECT_LE(framesUntilOff, 13);
}

} // namespace
