// The task phase label on the map's HUD: the task phase counting down, a lull (at most 999 s)
// counting instead, "More tasks incoming" for good once the rest phase has been seen, and
// "All done!" outside the Play state.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/hud/TaskPhaseTimerLabelUpdater.h"
#include "game/mission/PlayStateBehaviour.h"
#include "tests/game/hud/HudCrew.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Orvane::Hud::TaskPhaseTimerLabelUpdater;

TEST(TaskPhaseLabel, CountsThePhaseOrTheLullAndKeepsTheRestPhaseText) {
    hud_test::Crew crew;
    // Reads the label on peer 1 while the changes below are made on peer 0, so each expected text
    // also has to cross the network.
    auto label = [&] {
        return crew.In(1, [] { return engine::FindObjectOfType<TaskPhaseTimerLabelUpdater>()->timerLabel->text(); });
    };
    auto onMaster = [&](const std::function<void(Orvane::Mission::PlayStateBehaviour&)>& change) {
        crew.In(0, [&] {
            auto* play = dynamic_cast<Orvane::Mission::PlayStateBehaviour*>(crew.Machine(0)->ActiveState());
            // A failed assertion here leaves only this inner lambda, so the change is skipped but
            // the test body carries on.
            ASSERT_NE(play, nullptr);
            change(*play);
        });
    };
    auto shows = [&](const std::string& text) { return crew.c.StepUntil([&] { return label() == text; }, 120); };

    onMaster([&](Orvane::Mission::PlayStateBehaviour& play) {
        play.taskPhaseExpirationTimer = engine::net::TickTimer::CreateFromSeconds(play.Runner(), 125);
    });
    // 125 s is 02:05, but time passes while the value travels, so either second is accepted.
    EXPECT_TRUE(shows("02:04") || label() == "02:05") << label();
    onMaster([&](Orvane::Mission::PlayStateBehaviour& play) {
        play.LullEnabled = true;
        // 5000 s would read 83:20; capped at 999 s it is 16 minutes and 39 seconds.
        play.LullExpireSimulationTime = play.Runner()->SimulationTime() + 5000;
    });
    EXPECT_TRUE(shows("16:39")) << "a lull shows at most 999 s: " << label();
    // The extra half second leaves the label time to read 00:30, as fractions are rounded down.
    onMaster([&](Orvane::Mission::PlayStateBehaviour& play) { play.LullExpireSimulationTime = play.Runner()->SimulationTime() + 30.5f; });
    EXPECT_TRUE(shows("00:30")) << label();
    onMaster([&](Orvane::Mission::PlayStateBehaviour& play) {
        // The lull ends in the same change that starts the rest timer, so the label no longer has
        // a lull to count.
        play.LullEnabled = false;
        play.restPhaseTimer = engine::net::TickTimer::CreateFromSeconds(play.Runner(), 2);
    });
    EXPECT_TRUE(shows("More tasks incoming")) << label();
    // The next phase begins: the label keeps its text.
    crew.c.Step(180);
    onMaster([&](Orvane::Mission::PlayStateBehaviour& play) {
        // If the label followed this new phase, it would show a countdown from about a minute.
        play.taskPhaseExpirationTimer = engine::net::TickTimer::CreateFromSeconds(play.Runner(), 60);
    });
    crew.c.Step(30);
    EXPECT_EQ(label(), "More tasks incoming");
}

class TaskPhaseLabelAlone : public testkit::WorldFixture {};

TEST_F(TaskPhaseLabelAlone, WithoutAGameManagerSaysAllDone) {
    // Created inactive so that the text component is already there when the updater is enabled;
    // the test never assigns timerLabel, so the updater has to find it itself.
    auto* go = engine::GameObject::Create("Label", false);
    go->AddComponent<engine::ui::Text>();
    auto* updater = go->AddComponent<TaskPhaseTimerLabelUpdater>();
    go->SetActive(true);
    Frame();
    EXPECT_EQ(updater->timerLabel->text(), "All done!");
}

} // namespace
