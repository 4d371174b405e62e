// The ship's ambience loops by room and phase, and the thrusters console's engine sound.
#include "engine/core/GameObject.h"
#include "framework/audio/ThrusterAudioEvent.h"
#include "game/audio/AmbienceSfxManager.h"
#include "game/audio/Registration.h"
#include "game/audio/ThrusterTaskSfxPlayer.h"
#include "game/player/PlayerSystem.h"
#include "game/core/RoomSO.h"
#include "tests/framework/audio/AudioTestFixture.h"

#include <algorithm>

using namespace engine;
using namespace Orvane::Audio;
using audio_test::RecordingEvent;
using KestrumGames::Audio::EventTypes::ThrusterAudioEvent;

namespace {

// Runs two scene components against audio events that keep the calls made on them as text, then
// checks those lists or the live instances. The ambience test moves through rooms and phases,
// stepping a frame whenever the loops have to be re-evaluated. The thruster test reads the value
// that ends up in the instance's parameter table. Both tests start the manager first, build their
// object inactive, fill in its fields and only then activate it.
class ShipSoundPlayersTest : public audio_test::AudioFixture {
protected:
    ShipSoundPlayersTest() { RegisterGameAudioTypes(); }
    // Compares the whole recorded string, so an entry with any extra text would not be counted.
    static int Count(const RecordingEvent* e, const std::string& call) {
        return static_cast<int>(std::count(e->calls.begin(), e->calls.end(), call));
    }
};

TEST_F(ShipSoundPlayersTest, AmbienceFollowsTheRoomAndThePhaseWithoutRestartingALoop) {
    auto* everywhereInFlight = Event(1);
    auto* galleyInFlight = Event(2);
    auto* beforeLaunch = Event(3);
    for (auto* e : {everywhereInFlight, galleyInFlight, beforeLaunch}) e->perpetual = true;
    StartManager();
    auto* galley = Asset::CreateInstance<Orvane::Map::RoomSO>();
    auto* bridge = Asset::CreateInstance<Orvane::Map::RoomSO>();

    auto* go = GameObject::Create("Ambience", false);
    auto* ambience = go->AddComponent<AmbienceSfxManager>();
    auto entry = [](KestrumGames::Audio::AudioEvent* e, Orvane::Map::RoomSO* room, bool before, bool flight) {
        AmbienceSfxManager::AmbienceInfo info;
        info.ambience = e;
        info.room = room;
        info.playBeforeLaunch = before;
        info.playInFlight = flight;
        return info;
    };
    // A null room makes an entry match every room, while the galley entry is tied to one. The two
    // flags choose the phase, before launch or in flight.
    ambience->ambiences = {entry(everywhereInFlight, nullptr, false, true), entry(galleyInFlight, galley, false, true),
                           entry(beforeLaunch, nullptr, true, false)};
    go->SetActive(true);
    Frames(2);
    EXPECT_TRUE(beforeLaunch->calls.empty()) << "nothing sounds before the first evaluation";

    // The two frames above start nothing because no room has been set. Setting the bridge brings
    // the first evaluation, and the pre-launch loop matches it through its null room.
    PlayerSystem::SetLocalPlayerCurrentRoom(bridge);
    Frame();
    EXPECT_EQ(Count(beforeLaunch, "Play"), 1);
    EXPECT_TRUE(everywhereInFlight->calls.empty());

    // One phase change swaps the loops: the pre-launch loop stops and the in-flight loop for every
    // room starts. The galley loop stays silent because the player is still on the bridge.
    ambience->NotifyEnteredSpace();
    Frame();
    EXPECT_EQ(Count(everywhereInFlight, "Play"), 1);
    EXPECT_EQ(Count(beforeLaunch, "Stop"), 1);
    EXPECT_EQ(Count(galleyInFlight, "Play"), 0) << "another room's loop";

    // The galley loop starts on the first and third moves, giving two plays. The loop with no room
    // matches at every step, so its count stays at one.
    for (Orvane::Map::RoomSO* room : {galley, bridge, galley}) {
        PlayerSystem::SetLocalPlayerCurrentRoom(room);
        Frame();
    }
    EXPECT_EQ(Count(galleyInFlight, "Play"), 2);
    EXPECT_EQ(Count(everywhereInFlight, "Play"), 1) << "a loop for every room is not restarted by walking";
    EXPECT_EQ(log.Count(LogType::Warning), 0u);

    // Landing from flight is an expected transition, so it logs no warning. None of the entries
    // covers the landed phase, so the running loop is stopped.
    ambience->NotifyLandedSuccessfully();
    Frame();
    EXPECT_EQ(ambience->currentState, AmbienceSfxManager::ShipAmbienceState::Landed);
    EXPECT_EQ(everywhereInFlight->calls.back(), "Stop");
    EXPECT_EQ(log.Count(LogType::Warning), 0u);

    ambience->NotifyLandedSuccessfully(); // not from flight: warns, still switches
    EXPECT_TRUE(log.Contains(LogType::Warning, "Tried to transition from Landed to Landed"));
    // No frame runs before the checks, so both the warning and the state change must happen inside
    // the notification itself.
    ambience->NotifyEnteredSpace();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Tried to transition from Landed to InFlight"));
    EXPECT_EQ(ambience->currentState, AmbienceSfxManager::ShipAmbienceState::InFlight);

    // Taken before the destroy, because the component's list cannot be read once the component is
    // gone.
    auto instance = ambience->ambienceInstances[0];
    Object::Destroy(go);
    Frame();
    EXPECT_TRUE(instance->IsReleased());
    // The room is set through a static call and does not belong to the destroyed object, so it is
    // cleared by hand.
    PlayerSystem::SetLocalPlayerCurrentRoom(nullptr);
}

TEST_F(ShipSoundPlayersTest, TheThrusterSoundTakesTheClampedThrottle) {
    auto* event = Event<ThrusterAudioEvent>(7, 1, KestrumGames::Audio::VoiceStealBehavior::Oldest, 3);
    event->parameters = event->RequiredParameters(); // as authored: the throttle in 0..10
    event->OnAfterLoad();
    StartManager();
    auto* console = GameObject::Create("Thrusters", false);
    auto* player = console->AddComponent<ThrusterTaskSfxPlayer>();
    player->thrusterAudioEvent = event;
    // This second player is left without an event, so activation must leave its instance empty.
    auto* silent = console->AddComponent<ThrusterTaskSfxPlayer>();
    console->SetActive(true);
    Frame();
    ASSERT_TRUE(player->thrusterAudioEventInstance);
    EXPECT_FALSE(silent->thrusterAudioEventInstance);
    silent->Play(); // without an event every operation does nothing
    silent->SetThrusterValue(3);
    silent->Stop();

    player->Play();
    Frame();
    EXPECT_FALSE(player->thrusterAudioEventInstance->IsStoppingOrStopped());
    // A reference, not a copy, so each check below reads the table that the last call wrote to.
    auto& values = player->thrusterAudioEventInstance->instanceContext->ParameterValues;
    // 4 lies inside 0..10 and is kept, 25 is cut to 10 and -2 is raised to 0. The first pair is
    // spelled out to give the list its element type.
    for (auto [given, kept] : {std::pair{4.0f, 4.0f}, {25.0f, 10.0f}, {-2.0f, 0.0f}}) {
        player->SetThrusterValue(given);
        EXPECT_FLOAT_EQ(values.at(ThrusterAudioEvent::ThrottleSpeedParameterName), kept) << given;
    }
    player->Stop();
    EXPECT_TRUE(player->thrusterAudioEventInstance->IsStoppingOrStopped());
    auto instance = player->thrusterAudioEventInstance;
    Object::Destroy(console);
    Frame();
    EXPECT_TRUE(instance->IsReleased());
}

} // namespace
