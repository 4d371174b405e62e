// An ape's condition changes turned into vocalizations, step by step: sickness with its
// periodic repeats and precedence over the temperature, heat and cold edges, panic and going
// down. Lines without a sound are still started, so the emitter's log shows every request.
#include "tests/support/game/ReadOnlyConsole.h"
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/core/Time.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/audio/PlayerStateVocalizationPlayer.h"
#include "game/audio/Registration.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerVitalsController.h"
#include "game/player/PlayerController.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "tests/support/LocalSession.h"
#include "tests/support/NetCluster.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/game/MatchPeer.h"

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace Orvane::Audio;

namespace {

// Fixture with one ape in a local session. Tests write the vitals directly and compare the lines
// that Step returns, in the order they were requested.
class PlayerStateVocalizationTest : public testkit::WorldFixture {
protected:
    PlayerStateVocalizationTest() {
        RegisterGameAudioTypes();
        // The pause between sick lines is drawn at random; a fixed seed makes each run draw the
        // same one.
        Random::InitState(7);
        Time::SetFixedDeltaTime(kStep); // exact in binary: one fixed step per frame, no drift
        session = std::make_unique<testkit::LocalSession>(64);
        // Stays inactive until the references and lines below are set, so no component wakes half
        // wired.
        auto* ape = GameObject::Create("Ape", false);
        ape->AddComponent<engine::net::NetworkObject>();
        emitter = ape->AddComponent<VocalizationEmitter>();
        vitals = ape->AddComponent<Orvane::Player::PlayerVitalsController>();
        animator = ape->AddComponent<Orvane::Player::PlayerAnimatorController>();
        hands = ape->AddComponent<Orvane::Interactable::PlayerInteractController>();
        controller = ape->AddComponent<::Player::PlayerController>();
        controller->interactController = hands;
        controller->VitalsController = vitals;
        player = ape->AddComponent<PlayerStateVocalizationPlayer>();
        player->playerController = controller;
        player->playerVitalsController = vitals;
        player->playerAnimatorController = animator;
        player->vocalizationEmitter = emitter;
        // Line adds to the emitter's list, so the emitter has to exist before the first of these
        // calls.
        player->dyingVocalization = Line("Dying");
        player->happyVocalization = Line("Happy");
        player->mediumPanicVocalization = Line("Panic");
        player->bigPanicVocalization = Line("BigPanic");
        player->tooHotVocalization = Line("Hot");
        player->tooColdVocalization = Line("Cold");
        player->sickVocalization = Line("Sick");
        // A range of 1 to 2 s keeps the repeat test short and gives it the bounds it checks.
        player->sicknessVocalizationPeriodMin = 1.0f;
        player->sicknessVocalizationPeriodMax = 2.0f;
        ape->SetActive(true);
        session->Spawn(ape);
        // The test writes the vitals itself, as their state authority would.
        vitals->SetEnabled(false);
        // Takes the start-up frame out of the tests, so their first Step shows only what they
        // changed themselves.
        Step();
        log.Clear();
    }
    // Makes a line without any sound and registers it with the emitter. Ids count up from 1 with
    // the list: Dying gets 1, Happy 2 and Sick, the seventh, gets 7.
    VocalizationSo* Line(const char* name) {
        auto* so = Asset::CreateInstance<VocalizationSo>();
        so->SetName(name);
        so->id = static_cast<std::int64_t>(emitter->vocalizations.size() + 1);
        VocalizationEmitter::VocalizationInstance entry;
        entry.so = so;
        emitter->vocalizations.push_back(entry);
        return so;
    }
    static constexpr float kStep = 1.0f / 64.0f;
    // One frame of one fixed step; the lines requested in it.
    std::vector<std::string> Step() {
        // Cleared first, so the result holds this frame's lines only. A test that wants to look at
        // other log messages must do so before the next Step.
        log.Clear();
        Frame(kStep);
        std::vector<std::string> out;
        const std::string prefix = "Playing vocalization: ";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. "Playing vocalization: Hot" yields "Hot", and other messages are passed
        // over.
        for (const auto& m : log.Messages(LogType::Log))
            if (m.rfind(prefix, 0) == 0) out.push_back(m.substr(prefix.size()));
        return out;
    }
    using Lines = std::vector<std::string>;
    std::unique_ptr<testkit::LocalSession> session;
    VocalizationEmitter* emitter = nullptr;
    Orvane::Player::PlayerVitalsController* vitals = nullptr;
    Orvane::Player::PlayerAnimatorController* animator = nullptr;
    Orvane::Interactable::PlayerInteractController* hands = nullptr;
    ::Player::PlayerController* controller = nullptr;
    PlayerStateVocalizationPlayer* player = nullptr;
};

TEST_F(PlayerStateVocalizationTest, SicknessRepeatsWithinItsPeriodAndSilencesTheTemperature) {
    vitals->Sick = true;
    vitals->Temperature = 0.9f; // hot as well: only the sickness is voiced
    EXPECT_EQ(Step(), Lines{"Sick"});
    // The next time is drawn when the line is voiced, so it can be read right after the step.
    const float due = player->nextSickVocalizationTime;
    // One step of slack, as the pause may be counted from a time slightly before the one read
    // here.
    EXPECT_GE(due - Time::time(), 1.0f - kStep);
    EXPECT_LE(due - Time::time(), 2.0f);
    // The longest pause, 2 s, is 128 steps of 1/64 s. The limit of 200 is therefore not reached by
    // a valid pause and only keeps a wrong one from looping forever.
    int steps = 0;
    while (Time::time() + kStep < due && steps++ < 200) EXPECT_EQ(Step(), Lines{});
    Lines repeated;
    // The loop above stops just short of the due time, so the line may come one or two frames
    // later. Stopping at the first non-empty step keeps exactly that step's lines.
    for (int i = 0; i < 3 && repeated.empty(); ++i) repeated = Step();
    EXPECT_EQ(repeated, Lines{"Sick"}) << "again once the drawn pause has passed";
    EXPECT_GT(player->nextSickVocalizationTime, due);

    vitals->Sick = false;
    // Both lines come in one step. The heat was there all along but had not been marked as voiced
    // during the sickness, so it still counts as a new edge.
    EXPECT_EQ(Step(), (Lines{"Happy", "Hot"})) << "the heat is voiced once the sickness has ended";
    // The temperature is still 0.9, yet the heat is voiced on its edge only.
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(PlayerStateVocalizationTest, HeatAndColdEdgesEachEndWithAHappyLine) {
    vitals->Temperature = 0.7f;
    EXPECT_EQ(Step(), Lines{"Hot"});
    vitals->Temperature = -0.7f; // straight from hot to cold
    // Leaving the heat takes this step by itself; the cold is noticed in the next one. So a jump
    // across both thresholds gives two lines in two steps.
    EXPECT_EQ(Step(), Lines{"Happy"});
    EXPECT_EQ(Step(), Lines{"Cold"});
    // Cold means strictly below the threshold, so being exactly on it ends the cold. The same
    // holds at the hot end, where only a value above the threshold is hot.
    vitals->Temperature = animator->coldTemperatureThreshold; // at the threshold counts as warm again
    EXPECT_EQ(Step(), Lines{"Happy"});
    vitals->Temperature = animator->hotTemperatureThreshold;
    EXPECT_EQ(Step(), Lines{}) << "at the hot threshold is not too hot";
}

TEST_F(PlayerStateVocalizationTest, GoingDownAndComingBack) {
    vitals->Downed = true;
    EXPECT_EQ(Step(), Lines{"Dying"});
    // The ape is still down, but only the change is voiced.
    EXPECT_EQ(Step(), Lines{});
    vitals->Downed = false;
    EXPECT_EQ(Step(), Lines{"Happy"});
}

TEST_F(PlayerStateVocalizationTest, WithoutAnEmitterTheFlagsStillFollow) {
    // Removed after the fixture's first step, so the player is already running when it loses its
    // emitter.
    player->vocalizationEmitter = nullptr;
    vitals->Downed = true;
    vitals->Temperature = -1.0f;
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(log.Count(LogType::Exception), 0u) << "reading the vitals without an emitter raises nothing";
    // Both flags change in the same step: being down does not keep the cold from being tracked.
    EXPECT_TRUE(player->wasDead);
    EXPECT_TRUE(player->wasFreezing);
}

// A spawned ape on one peer: panic edges outside stations.
TEST(PlayerStateVocalizationOnASpawnedApe, PanicOnItsEdgeOutsideStations) {
    // Uses its own cluster instead of the fixture, since panic and stations are tried here on an
    // ape spawned from a registered prefab.
    RegisterGameAudioTypes();
    engine::net::NetworkPrefabTable::Register("tests/VocalApe", [] {
        auto* ape = GameObject::Create("VocalApe");
        ape->AddComponent<engine::net::NetworkObject>();
        auto* emitter = ape->AddComponent<VocalizationEmitter>();
        auto* so = Asset::CreateInstance<VocalizationSo>();
        so->SetName("Panic");
        so->id = 1;
        VocalizationEmitter::VocalizationInstance entry;
        entry.so = so;
        emitter->vocalizations.push_back(entry);
        auto* controller = ape->AddComponent<::Player::PlayerController>();
        controller->interactController = ape->AddComponent<Orvane::Interactable::PlayerInteractController>();
        auto* player = ape->AddComponent<PlayerStateVocalizationPlayer>();
        player->playerController = controller;
        player->vocalizationEmitter = emitter;
        // The only line given to the player, so no other condition can add to the log.
        player->mediumPanicVocalization = so;
        return ape;
    });
    testkit::NetCluster c(1);
    ASSERT_TRUE(c.StartAll());
    auto* obj = c.In(0, [&] { return c.Runner(0)->Spawn(std::string("tests/VocalApe")); });
    ASSERT_NE(obj, nullptr);
    auto* controller = obj->GetComponent<::Player::PlayerController>();
    auto* hands = obj->GetComponent<Orvane::Interactable::PlayerInteractController>();
    c.Step(2);
    // Counts the panic lines of the next frames alone. Each comparison adds 1 for an exact match
    // and 0 otherwise.
    auto panics = [&](int frames) {
        c.log.Clear();
        c.Step(frames);
        size_t n = 0;
        for (const auto& m : c.log.Messages(LogType::Log)) n += m == "Playing vocalization: Panic";
        return n;
    };
    // Panic and station are set in one call, so there is no frame in which the ape panics outside
    // a station.
    c.In(0, [&] {
        controller->ForcedPanic = true;
        hands->SetUsingInteractable(obj->gameObject()->AddComponent<testkit::ReadOnlyConsole>(), false);
    });
    EXPECT_EQ(panics(3), 0u) << "no panic while using a station";
    c.In(0, [&] { hands->ClearUsingInteractable(); });
    // The panic began at the station, where it was neither voiced nor used up, so leaving the
    // station voices it now. Five frames show that it does not repeat.
    EXPECT_EQ(panics(5), 1u) << "once per panic";
    // The panic has to end for a frame or more before a new one counts as an edge.
    c.In(0, [&] { controller->ForcedPanic = false; });
    EXPECT_EQ(panics(2), 0u);
    c.In(0, [&] { controller->ForcedPanic = true; });
    EXPECT_EQ(panics(2), 1u);
}

// The lost-mission panic on the real match: voiced once on entering the summary passage
// after a loss, not by a seated ape, one that was down, or after a win.
TEST(PlayerStateVocalizationInAMatch, TheLostMissionPanicIsVoicedOnceByApesStillStanding) {
    RegisterGameAudioTypes();
    // One row per case: each of the last three differs from the plain loss in a single flag, so a
    // failure points to that flag. The text in `what` names the row in the message.
    struct Case {
        const char* what;
        bool crewWin, seated, downed;
        size_t panics;
    } cases[] = {{"a loss", false, false, false, 1},
                 {"a win", true, false, false, 0},
                 {"a seated ape", false, true, false, 0},
                 {"an ape that was down", false, false, true, 0}};
    for (const auto& k : cases) {
        // A new match for each row, so nothing already voiced or remembered carries over to the
        // next.
        testkit::MatchPeer m;
        m.In([&] {
            auto* go = m.ape->gameObject();
            auto* emitter = go->AddComponent<VocalizationEmitter>();
            auto* so = Asset::CreateInstance<VocalizationSo>();
            so->SetName("BigPanic");
            so->id = 1;
            VocalizationEmitter::VocalizationInstance entry;
            entry.so = so;
            emitter->vocalizations.push_back(entry);
            auto* player = go->AddComponent<PlayerStateVocalizationPlayer>();
            player->playerController = m.ape;
            player->playerVitalsController = m.ape->VitalsController;
            player->vocalizationEmitter = emitter;
            player->bigPanicVocalization = so;
            // The result is set by hand before the summary passage is entered, as the player needs
            // it at that moment.
            m.machine->SummaryState->crewWin = k.crewWin;
            if (k.seated)
                Orvane::Interactable::PlayerInteractController::Of(m.ape)->CurrentInteractAction =
                    Orvane::Interactable::PlayerInteractController::InteractActionType::Sit;
            m.ape->VitalsController->Downed = k.downed;
        });
        // Lets the new player take in the ape's condition first. The log is cleared afterwards, so
        // only lines from the passage itself are counted.
        m.c.Step(3);
        m.c.log.Clear();
        m.Enter<Orvane::Mission::SummaryStateTransitionBehaviour>();
        // More frames than the line needs, so a repeated one would raise the count above 1.
        m.c.Step(10);
        size_t n = 0;
        for (const auto& line : m.c.log.Messages(LogType::Log)) n += line == "Playing vocalization: BigPanic";
        EXPECT_EQ(n, k.panics) << k.what;
    }
}

} // namespace
