/*
 * Drives the tutorial state manager through its debug skip and debug jump and checks the state,
 * the running sequence and the log after each step. The fixture builds the manager on an inactive
 * object and hands it sequences that never end, so a state does not move on because its sequence
 * finished. Tests set the remaining fields, activate the object and then step frames, since the
 * manager does its work over frames. The run mode comes from a replaceable source in SessionLink,
 * which decides whether skips and jumps take effect.
 */
#include "engine/core/GameObject.h"
#include "game/core/MissionInterfaces.h"
#include "game/player/PlayerController.h"
#include "game/tutorial/TutorialStateManager.h"
#include "game/utilities/SessionLink.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::Tutorial::TutorialState;
using Orvane::Tutorial::TutorialStateManager;

namespace {

// A cinematic that plays until it is cleaned up.
class TutorialEndlessSequence : public engine::Behaviour, public Orvane::Core::IShipCinematicSequence {
    ENGINE_COMPONENT(TutorialEndlessSequence)
public:
    int cleanups = 0;
    engine::Routine PerformSequence() override {
        for (;;) co_yield nullptr;
    }
    // Counts calls instead of setting a flag, so a second cleanup of the same sequence would show.
    void Cleanup() override { ++cleanups; }
};

class TutorialManagerTest : public testkit::WorldFixture {
protected:
    // Returns the manager still inactive: the caller sets its debug fields first and then
    // activates the object. Without a local ape the manager stays in Init.
    TutorialStateManager* Make(bool withLocalApe) {
        if (withLocalApe)
            Player::PlayerController::SetLocal(engine::GameObject::Create("Ape")->AddComponent<Player::PlayerController>());
        auto* go = engine::GameObject::Create("Tutorial");
        // Must come before AddComponent, so that the manager does not start while its sequences
        // are still unset.
        go->SetActive(false);
        auto* m = go->AddComponent<TutorialStateManager>();
        tracked = engine::GameObject::Create("Intro")->AddComponent<TutorialEndlessSequence>();
        plain = engine::GameObject::Create("WelderScene")->AddComponent<TutorialEndlessSequence>();
        m->drVegaIntroSequence = tracked;
        m->welderSequence = plain;
        return m;
    }
    // Skips one state per frame. The order has 17 steps from the first value, so 20 tries reach
    // any later state and the bound only ends a loop that is stuck. A failed assertion here leaves
    // this helper, not the test that called it.
    void SkipTo(TutorialStateManager* m, TutorialState state) {
        for (int i = 0; i < 20 && m->CurrentState() != state; ++i) {
            m->SkipToNextState();
            Frame();
        }
        ASSERT_EQ(m->CurrentState(), state);
    }
    TutorialEndlessSequence* tracked = nullptr;
    TutorialEndlessSequence* plain = nullptr;
};

} // namespace

TEST(TutorialStates, TheNextStateFollowsTheOrderAndStopsAtComplete) {
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(TutorialStateManager::GetNextState(TutorialState(i)), TutorialState(i + 1)) << i;
    EXPECT_EQ(TutorialStateManager::GetNextState(TutorialState::Complete), TutorialState::Complete);
    // A value outside the order, such as 40, comes back unchanged instead of becoming 41.
    EXPECT_EQ(TutorialStateManager::GetNextState(TutorialState(40)), TutorialState(40));
}

TEST_F(TutorialManagerTest, SkippingIsForDebugRunsAndCleansUpOnlyATrackedSequence) {
    auto* m = Make(false);
    m->gameObject()->SetActive(true);
    Frame();
    ASSERT_EQ(m->CurrentState(), TutorialState::Init) << "Init waits for the local ape";

    Orvane::Utilities::SessionLink::SetRunModeSource([] { return Orvane::Utilities::SessionLink::RunModeType::Release; });
    m->SkipToNextState();
    Frames(2);
    EXPECT_EQ(m->CurrentState(), TutorialState::Init) << "a release run has no skip";
    Orvane::Utilities::SessionLink::SetRunModeSource([] { return Orvane::Utilities::SessionLink::RunModeType::Debug; });

    SkipTo(m, TutorialState::DrVegaIntro);
    Frames(3);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[TutorialStateManager] Skipping from Init to FadeIn"));
    ASSERT_EQ(m->CurrentlyRunningSequence(), static_cast<Orvane::Core::IShipCinematicSequence*>(tracked));
    m->SkipToNextState();
    // Checked before the next frame, so the cleanup has to happen inside the skip call itself.
    EXPECT_EQ(tracked->cleanups, 1) << "a tracked sequence is cleaned up before the skip";
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[TutorialStateManager] Cleaning up running sequence: Intro"));
    Frame();

    SkipTo(m, TutorialState::Welder);
    Frames(3);
    m->SkipToNextState();
    Frame();
    EXPECT_EQ(m->CurrentState(), TutorialState::PatchHull);
    EXPECT_EQ(plain->cleanups, 0) << "a plain sequence is not";

    SkipTo(m, TutorialState::Complete);
    // Empties the log so that the message below can only come from the last skip.
    log.Clear();
    m->SkipToNextState();
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[TutorialStateManager] Already at final state: Complete"));
}

TEST_F(TutorialManagerTest, TheDebugJumpFromInitHappensOnlyInADebugRun) {
    using Mode = Orvane::Utilities::SessionLink::RunModeType;
    for (Mode mode : {Mode::Debug, Mode::Playtest, Mode::Release}) {
        SCOPED_TRACE(int(mode));
        Orvane::Utilities::SessionLink::SetRunModeSource([mode] { return mode; });
        auto* m = Make(true);
        m->enableDebugJumpToState = true;
        m->debugJumpToState = TutorialState::Welder;
        // The fade-in gets the sequence that counts, which shows whether that state was entered
        // and left: one cleanup after a jump to Welder, none while the manager stays in FadeIn.
        m->fadeInSequence = tracked;
        m->gameObject()->SetActive(true);
        Frames(3);
        if (mode == Mode::Debug) {
            EXPECT_EQ(m->CurrentState(), TutorialState::Welder);
            EXPECT_EQ(tracked->cleanups, 1) << "the fade-in is cleaned up";
        } else {
            EXPECT_EQ(m->CurrentState(), TutorialState::FadeIn);
            EXPECT_EQ(tracked->cleanups, 0);
        }
        // The next round builds another manager, so this one has to be gone first; the frame lets
        // the destruction finish and the instance clear.
        engine::Object::Destroy(m->gameObject());
        Frame();
        EXPECT_EQ(TutorialStateManager::Instance(), nullptr);
    }
}
