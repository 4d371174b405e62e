// Music states following the match, the emergencies and the local ape's danger, with
// delayed transitions and stingers in unscaled time.
#include "engine/assets/Asset.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/SustainedAudioEvent.h"
#include "game/audio/GameMusicController.h"
#include "game/audio/MatchStateDouble.h"
#include "game/audio/Registration.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace Orvane::Audio;
using KestrumGames::Audio::AudioEventManifest;
using KestrumGames::Audio::AudioManager;
using KestrumGames::Audio::EventTypes::SustainedAudioEvent;
using Active = MatchStateDouble::ActiveState;

namespace {

class GameMusicControllerTest : public testkit::WorldFixture {
protected:
    GameMusicControllerTest() {
        RegisterGameAudioTypes();
        audio::AudioSystem::Of(world);
        Time::SetMaximumDeltaTime(10.0f);
        auto* manifest = Asset::CreateInstance<AudioEventManifest>();
        auto event = [&](std::uint64_t id) {
            auto* e = Asset::CreateInstance<SustainedAudioEvent>();
            e->eventId = id;
            e->audioSourceConfigs.resize(3);
            manifest->events.emplace_back(e);
            return e;
        };
        stinger = event(9);
        manifest->Rebuild();
        auto* go = GameObject::Create("Audio", false);
        go->AddComponent<AudioManager>()->audioEventManifest = manifest;
        go->SetActive(true);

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
        controller->musicStates[0].transitions.push_back(toGameplay);
        music->SetActive(true);
    }
    MatchStateDouble& match() { return MatchStateDouble::Current(); }
    MusicStateId Current() const {
        return controller->currentMusicState ? controller->currentMusicState->id : static_cast<MusicStateId>(-1);
    }
    bool Sounding(MusicStateId id) {
        for (auto& s : controller->musicStates)
            if (s.id == id) return s.musicEventInstance && !s.musicEventInstance->IsStoppingOrStopped();
        return false;
    }
    void Ready() {
        auto& m = match();
        m.gameManagerExists = m.taskSystemExists = m.playerSystemExists = m.localPlayerExists = true;
        m.vitals.exists = true;
    }
    SustainedAudioEvent* stinger = nullptr;
    GameMusicController* controller = nullptr;
};

TEST_F(GameMusicControllerTest, MusicFollowsTheMatchWithADelayedTransitionAndStinger) {
    match().activeState = Active::Pregame;
    Frames(3);
    EXPECT_FALSE(controller->isInitialized) << "waits for the match and the local player";
    Ready();
    Frame();
    EXPECT_TRUE(controller->isInitialized);
    EXPECT_EQ(Current(), MusicStateId::Pregame);
    EXPECT_TRUE(Sounding(MusicStateId::Pregame)) << "activated in the pregame state";

    match().activeState = Active::Play;
    Frame(0.1f);
    EXPECT_FALSE(Sounding(MusicStateId::Pregame));
    EXPECT_EQ(Current(), MusicStateId::Pregame) << "the switch waits for its delay";
    EXPECT_FALSE(AudioManager::Instance()->voicePools.at(9)[0]->IsPlaying());
    Frame(0.55f);
    EXPECT_TRUE(AudioManager::Instance()->voicePools.at(9)[0]->IsPlaying()) << "the stinger after 0.5 s";
    EXPECT_EQ(Current(), MusicStateId::Pregame);
    Frame(0.5f);
    EXPECT_EQ(Current(), MusicStateId::Gameplay);
    EXPECT_TRUE(Sounding(MusicStateId::Gameplay));

    match().activeState = Active::Other;
    Frame();
    EXPECT_FALSE(controller->isControllerActivated);
    EXPECT_FALSE(Sounding(MusicStateId::Gameplay)) << "no music outside pregame and play";
}

TEST_F(GameMusicControllerTest, EmergenciesAndDangerTakeOverAndGiveBack) {
    Ready();
    match().activeState = Active::Play;
    Frame();
    Frame(1.1f);
    ASSERT_EQ(Current(), MusicStateId::Gameplay);

    match().taskIsEmergency = {false, true};
    match().OnTasksChanged.Invoke();
    EXPECT_EQ(Current(), MusicStateId::Emergency);
    Frame();
    EXPECT_EQ(Current(), MusicStateId::Emergency) << "gameplay is not requested during an emergency";

    match().vitals.Temperature = 0.7f; // too hot
    Frame();
    EXPECT_EQ(Current(), MusicStateId::Panic);
    match().taskIsEmergency = {false};
    match().OnTasksChanged.Invoke();
    EXPECT_EQ(Current(), MusicStateId::Panic) << "panic holds; the emergency flag still follows the tasks";
    match().vitals.Downed = true; // downed: no longer in danger
    Frame();
    EXPECT_EQ(Current(), MusicStateId::Gameplay);
    EXPECT_TRUE(Sounding(MusicStateId::Gameplay));
    EXPECT_FALSE(Sounding(MusicStateId::Panic));

    // The take-off silences the pregame music: there is no Off state, so nothing plays.
    match().vitals.Downed = false;
    match().vitals.Temperature = 0;
    match().activeState = Active::Pregame;
    match().performingTakeoffSequence = true;
    Frame();
    EXPECT_EQ(controller->currentMusicState, nullptr);
    EXPECT_FALSE(Sounding(MusicStateId::Gameplay));
}

} // namespace
