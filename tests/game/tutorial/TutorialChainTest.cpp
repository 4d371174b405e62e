// The tutorial on the ship's map, hosted alone in a tutorial's room and played by the scripted
// tutorial player: every one of the eighteen states is reached and left, in order, the dummy
// crewmates go through their mishap, and the last state leaves the game.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/presentation/GameUtilities.h"
#include "game/scripting/TutorialScript.h"
#include "game/session/FrontEndSeams.h"
#include "game/tutorial/PlayerPuppetController.h"
#include "game/tutorial/PuppetWaypointController.h"
#include "game/tutorial/TutorialStateManager.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orvane::Tutorial::TutorialStateManager;
using State = Orvane::Tutorial::TutorialState;

TEST(TutorialChain, EveryStateIsReachedAndLeftOnTheShipsMapAndTheLastLeavesTheGame) {
    session_test::Peers p(1);
    p.In(0, [] { engine::GameObject::Create("GameUtilities")->AddComponent<Orvane::Presentation::GameUtilities>(); });
    // Set up before the session starts, so that it holds the closing message looked for at the
    // end, long after the room was joined.
    engine::LogCapture log;
    p.Start(0, true, true, "TUT0TESTAB");
    ASSERT_TRUE(p.c.StepUntil([&] { return p.Joined(0); }, 6000)) << "the tutorial's room did not start";
    ASSERT_TRUE(p.In(0, [] { return TutorialStateManager::Instance() != nullptr && Orvane::Session::TutorialSeam::Running() != nullptr; }))
        << "the map's tutorial root stays off";

    Orvane::Scripting::TutorialPlayerScript player;
    // Grows only when the state differs from the last one noted. A state entered again later would
    // therefore appear twice and fail the comparison with the full list.
    std::vector<State> seen;
    // These latch: once true they stay true. What they record is passing, such as a route that
    // runs for a while, and would be gone by the time the tutorial has ended.
    bool puppetsSpawned = false, wigglesDowned = false, wigglesRan = false, secondPuppetAtCheck = false;
    // The condition does the work of the loop as well. On each step it first notes what the
    // tutorial shows and then lets the scripted player act, so a state is recorded before the
    // player's next move can end it.
    const bool left = p.c.StepUntil(
        [&] {
            return p.In(0, [&] {
                auto* m = TutorialStateManager::Instance();
                // The manager disappears when the game is left, so its absence is the signal that
                // the run is over. This must come before any use of the pointer.
                if (!m) return true;
                if (seen.empty() || seen.back() != m->CurrentState()) seen.push_back(m->CurrentState());
                puppetsSpawned = puppetsSpawned || m->dummyPlayerPuppets.size() == 2;
                if (m->dummyPlayerPuppets.size() == 2) {
                    auto* wiggles = m->dummyPlayerPuppets[0].Get();
                    wigglesDowned = wigglesDowned || (wiggles && wiggles->Downed());
                    // The controller is asked whether it is alive before it is used, since this
                    // runs on every step, including those where the route object may not exist.
                    wigglesRan = wigglesRan || (m->wigglesExplodesWaypointController.IsAlive() &&
                                                m->wigglesExplodesWaypointController->IsRunning());
                    auto* second = m->dummyPlayerPuppets[1].Get();
                    // No route moves this one: only its own steering brings it to its mark.
                    secondPuppetAtCheck = secondPuppetAtCheck ||
                                          (second && second->TargetTransform.Get() == m->dummyReflexCheckPositions[1].Get() &&
                                           second->GetDistanceToTarget() < 1.0f);
                }
                player.Act();
                return false;
            });
        },
        30000);
    // The last noted state names the place where the tutorial got stuck. The list can still be
    // empty here, hence the guard around back().
    ASSERT_TRUE(left) << "the tutorial stopped in " << (seen.empty() ? std::string("none") : engine::EnumName(seen.back()));

    // The expected order is taken from the enumeration itself, so a newly added state is demanded
    // here at once, at the place where the enumeration lists it.
    std::vector<State> all;
    for (State s : engine::EnumValues<State>()) all.push_back(s);
    EXPECT_EQ(seen, all) << "each state once, in order";
    EXPECT_TRUE(puppetsSpawned);
    EXPECT_TRUE(secondPuppetAtCheck) << "the second crewmate walks to its reflex-check mark by its own fixed input";
    EXPECT_TRUE(wigglesRan) << "Wiggles runs the explosion route";
    EXPECT_TRUE(wigglesDowned) << "and falls down after it";
    EXPECT_EQ(player.TasksFinished(), 3) << "thrusters, flight plan and hull patch";
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[TutorialStateManager] Tutorial complete, leaving to the menu"));
    // The manager can vanish before the session has finished closing, so the running tutorial gets
    // up to 1200 further steps to end.
    EXPECT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return Orvane::Session::TutorialSeam::Running() == nullptr; }); }, 1200));
}
