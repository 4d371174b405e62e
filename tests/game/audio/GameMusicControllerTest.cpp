// Music states following the match, the emergencies and the local ape's danger, with
// delayed transitions and stingers in unscaled time, on one peer with the real match.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/SustainedAudioEvent.h"
#include "game/audio/GameMusicController.h"
#include "game/audio/Registration.h"
#include "tests/support/game/MatchPeer.h"
#include "game/core/MissionInterfaces.h"

using namespace engine;
using namespace Orvane::Audio;
using KestrumGames::Audio::AudioEventManifest;
using KestrumGames::Audio::AudioManager;
using KestrumGames::Audio::EventTypes::SustainedAudioEvent;

namespace {

// A take-off cinematic that never ends on its own.
class HeldTakeoff : public engine::Behaviour, public Orvane::Core::IShipCinematicSequence {
    ENGINE_COMPONENT(HeldTakeoff)
public:
    // Yields without end, so once the pregame state starts this sequence it is still performing it
    // when the test looks.
    engine::Routine PerformSequence() override {
        for (;;) co_yield nullptr;
    }
    void Cleanup() override {}
};


// Fixture with one peer, an audio manager and a controller with four music states. The controller
// stays uninitialized until a test calls Ready, and SetEmergency may only be used after that,
// since it writes to the task system that Ready spawns.
class GameMusicControllerTest : public ::testing::Test {
protected:
    GameMusicControllerTest() {
        RegisterGameAudioTypes();
        m.In([&] {
            audio::AudioSystem::Of(World::Require());
            auto* manifest = Asset::CreateInstance<AudioEventManifest>();
            auto event = [&](std::uint64_t id) {
                auto* e = Asset::CreateInstance<SustainedAudioEvent>();
                e->eventId = id;
                e->audioSourceConfigs.resize(3);
                manifest->events.emplace_back(e);
                return e;
            };
            // Each music state below uses its enum value as event id, so the stinger's 9 has to
            // differ from those. StingerPlaying looks for its voice pool under the same 9.
            stinger = event(9);
            manifest->Rebuild();
            // Created inactive, so the manager already has its manifest when it wakes.
            auto* go = GameObject::Create("Audio", false);
            go->AddComponent<AudioManager>()->audioEventManifest = manifest;
            go->SetActive(true);

            // Inactive for the same reason: the states and the transition are complete before the
            // controller wakes.
            auto* music = GameObject::Create("Music", false);
            controller = music->AddComponent<GameMusicController>();
            for (auto id : {MusicStateId::Pregame, MusicStateId::Gameplay, MusicStateId::Emergency, MusicStateId::Panic}) {
                MusicState s;
                s.id = id;
                s.musicEvent = event(static_cast<std::uint64_t>(id));
                controller->musicStates.push_back(s);
            }
            MusicTransition toGameplay;
            toGameplay.nextMusicState = MusicStateId::Gameplay;
            toGameplay.nextStateDelaySeconds = 1.0f;
            toGameplay.stingerDelaySeconds = 0.5f;
            toGameplay.stinger = stinger;
            // Entry 0 is Pregame, because the loop above pushes it first. The other states get no
            // transition, so leaving them has neither delay nor stinger; the second test relies on
            // that.
            controller->musicStates[0].transitions.push_back(toGameplay);
            music->SetActive(true);
        });
    }
    // With no current state this gives -1, so a comparison with one of the four states fails
    // instead of a null pointer being read.
    MusicStateId Current() const {
        return controller->currentMusicState ? controller->currentMusicState->id : static_cast<MusicStateId>(-1);
    }
    // An instance that is still fading out already counts as silent here, so the checks need not
    // wait for the fade. A state that was never started has no instance and is silent too.
    bool Sounding(MusicStateId id) {
        for (auto& s : controller->musicStates)
            if (s.id == id) return s.musicEventInstance && !s.musicEventInstance->IsStoppingOrStopped();
        return false;
    }
    bool StingerPlaying() {
        return m.In([] { return AudioManager::Instance()->voicePools.at(9)[0]->IsPlaying(); });
    }
    // The task system comes last: the music waits for it.
    void Ready() {
        m.In([&] {
            auto* go = m.c.Runner(0)->Spawn(std::string("testkit/TaskSystem"));
            // SetEmergency needs this pointer. The order of the categories below matters as well:
            // the mission task becomes config 0 and the emergency config 1.
            tasks = go->GetComponent<TaskSystem>();
            auto* manifest = Asset::CreateInstance<TaskManifestSO>();
            for (auto category : {BaseTaskSO::TaskCategory::MissionTask, BaseTaskSO::TaskCategory::Emergency}) {
                auto* config = Asset::CreateInstance<BaseTaskSO>();
                config->Category = category;
                manifest->Tasks.emplace_back(config);
            }
            tasks->TaskManifestSO = manifest;
        });
    }
    // The scheduler's list holds a mission task, and an emergency when `on`.
    void SetEmergency(bool on) {
        // Rebuilds the list from empty on each call, so repeated calls never pile up tasks.
        m.In([&] {
            tasks->Tasks.Clear();
            TaskProgress plain;
            plain.TaskId = 1;
            tasks->Tasks.Add(plain);
            if (on) {
                TaskProgress emergency;
                emergency.TaskId = 2;
                // Points at the second config of the manifest made in Ready, the one with the
                // Emergency category. That category, not the task id, makes this an emergency.
                emergency.TaskConfigIndex = 1;
                tasks->Tasks.Add(emergency);
            }
            // Raised by hand so that the controller reacts within this call; the tests check the
            // state right afterwards without a step.
            tasks->OnTasksChanged.Invoke();
        });
    }
    Orvane::Player::PlayerVitalsController* Vitals() { return m.ape->VitalsController.Get(); }

    testkit::MatchPeer m;
    SustainedAudioEvent* stinger = nullptr;
    GameMusicController* controller = nullptr;
    TaskSystem* tasks = nullptr;
};

TEST_F(GameMusicControllerTest, MusicFollowsTheMatchWithADelayedTransitionAndStinger) {
    m.Enter<Orvane::Mission::PregameStateBehaviour>();
    // Several frames pass with the match running but no task system, to show that the controller
    // really waits.
    m.c.Step(3);
    EXPECT_FALSE(controller->isInitialized) << "waits for the match, the tasks and the local player";
    Ready();
    m.c.Step();
    EXPECT_TRUE(controller->isInitialized);
    EXPECT_EQ(Current(), MusicStateId::Pregame);
    EXPECT_TRUE(Sounding(MusicStateId::Pregame)) << "activated in the pregame state";

    m.Enter<Orvane::Mission::PlayStateBehaviour>();
    m.c.Step(5);
    // The old music stops as soon as the switch is requested, while currentMusicState moves only
    // after the delay. In between there is silence, broken by the stinger.
    EXPECT_FALSE(Sounding(MusicStateId::Pregame));
    EXPECT_EQ(Current(), MusicStateId::Pregame) << "the switch waits for its delay";
    EXPECT_FALSE(StingerPlaying());
    m.c.Step(30); // 0.6 s after the request
    EXPECT_TRUE(StingerPlaying()) << "the stinger after 0.5 s";
    EXPECT_EQ(Current(), MusicStateId::Pregame);
    // Now 65 steps after the request, past the 1 s delay.
    m.c.Step(30);
    EXPECT_EQ(Current(), MusicStateId::Gameplay);
    EXPECT_TRUE(Sounding(MusicStateId::Gameplay));

    m.Enter<Orvane::Mission::SummaryStateBehaviour>();
    EXPECT_FALSE(controller->isControllerActivated);
    EXPECT_FALSE(Sounding(MusicStateId::Gameplay)) << "no music outside pregame and play";
}

TEST_F(GameMusicControllerTest, EmergenciesAndDangerTakeOverAndGiveBack) {
    Ready();
    m.Enter<Orvane::Mission::PlayStateBehaviour>();
    // Outlasts the 1 s delay of a switch from Pregame, so the music has settled in Gameplay before
    // the emergency begins.
    m.c.Step(70);
    ASSERT_EQ(Current(), MusicStateId::Gameplay);

    SetEmergency(true);
    EXPECT_EQ(Current(), MusicStateId::Emergency);
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Emergency) << "gameplay is not requested during an emergency";

    // Danger is read from the vitals on a step, unlike the emergency, which arrives through the
    // task event.
    Vitals()->Temperature = 0.7f; // too hot
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Panic);
    // The emergency ends while panic hides it. Were its flag not cleared now, the end of the panic
    // would lead back to Emergency instead of Gameplay.
    SetEmergency(false);
    EXPECT_EQ(Current(), MusicStateId::Panic) << "panic holds; the emergency flag still follows the tasks";
    Vitals()->Downed = true; // downed: no longer in danger
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Gameplay);
    EXPECT_TRUE(Sounding(MusicStateId::Gameplay));
    EXPECT_FALSE(Sounding(MusicStateId::Panic));

    // Each threshold of the ape's animator bridge puts it in danger; so does sickness.
    Vitals()->Downed = false;
    // The heat must go before the next step, or it would cause the panic by itself and the oxygen
    // check would prove nothing.
    Vitals()->Temperature = 0;
    m.ape->AnimatorController()->lowOxygenThreshold = 0.5f; // any oxygen below 0.5 is too little
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Panic);
    // The threshold goes back in the same step in which the sickness begins, so sickness alone has
    // to hold the panic.
    m.ape->AnimatorController()->lowOxygenThreshold = -0.666f;
    Vitals()->Sick = true;
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Panic);
    Vitals()->Sick = false;
    m.c.Step();
    EXPECT_EQ(Current(), MusicStateId::Gameplay);

    // The take-off silences the pregame music: there is no Off state, so nothing plays.
    m.Enter<Orvane::Mission::PregameStateBehaviour>();
    m.In([&] {
        // Set before RPC_StartGame, so that the start finds a sequence to perform.
        m.machine->PregameState->takeoffSequence = m.machine->gameObject()->AddComponent<HeldTakeoff>();
        m.machine->PregameState->RPC_StartGame();
    });
    m.c.Step();
    ASSERT_TRUE(m.In([&] { return m.machine->PregameState->IsPerformingTakeoffSequence(); }));
    EXPECT_EQ(controller->currentMusicState, nullptr);
    EXPECT_FALSE(Sounding(MusicStateId::Gameplay));
}

} // namespace
