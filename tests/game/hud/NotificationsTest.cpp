// The centre banner: priorities, the 5 s show and 0.5 s pause on a manual clock, the landing
// override, and the notifications the task list gives the players it concerns.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/LandingUIController.h"
#include "game/hud/NotificationUIController.h"
#include "tests/game/hud/HudKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Orvane::Hud::NotificationUIController;
using Priority = NotificationUIController::NotificationPriority;

// `IsValid` must be set by hand, because the banner uses it to tell a real notification from an
// empty slot.
NotificationUIController::NotificationInfo Note(Priority priority, const std::string& text) {
    NotificationUIController::NotificationInfo info;
    info.Text = text;
    info.Priority = priority;
    info.IsValid = true;
    return info;
}

// A banner whose looks write what they show and hide into `shown`.
NotificationUIController* MakeBanner(std::string& shown) {
    // Created inactive and switched on at the end, so the banner doesn't run before its text and
    // listeners are in place.
    auto* go = engine::GameObject::Create("Banner", false);
    auto* banner = go->AddComponent<NotificationUIController>();
    banner->PlayerDownText = go->AddComponent<engine::ui::Text>();
    banner->OnShowPlayerDown.AddListener(engine::Unowned([&shown] { shown = "PlayerDown"; }));
    banner->OnShowEmergency.AddListener(engine::Unowned([&shown] { shown = "Emergency"; }));
    banner->OnShowWarning.AddListener(engine::Unowned([&shown] { shown = "Warning"; }));
    banner->OnShowAlert.AddListener(engine::Unowned([&shown] { shown = "Alert"; }));
    // A hide event may also come when one notification replaces another. `shown` is cleared only
    // if nothing is current, or the hide could erase the name that the new one has just written.
    banner->OnHideAlert.AddListener(engine::Unowned([&shown, banner] {
        if (!banner->currentNotification.IsValid) shown = "";
    }));
    go->SetActive(true);
    return banner;
}

// Drives one banner on a manual clock. `shown` holds the look on display and is empty when there
// is none.
class Banner : public testkit::WorldFixture {
protected:
    Banner() { banner = MakeBanner(shown); }
    // Seconds of frames of 0.05 s until `done`, or -1.
    float SecondsUntil(const std::function<bool()>& done, float limit = 20) {
        // With the default limit this runs about 400 frames of 0.05 s. It returns 0 if the
        // condition already holds, so callers test for -1 with "at least 0". Results are as coarse
        // as a frame, hence the tolerances of 0.11 s, about two frames.
        const float start = engine::Time::time();
        for (int i = 0; i < int(limit / 0.05f) && !done(); ++i) Frame(0.05f);
        return done() ? engine::Time::time() - start : -1;
    }
    NotificationUIController* banner = nullptr;
    std::string shown;
};

// A higher priority interrupts and discards what is on show; an equal one stays in the queue until
// the 5 s and the 0.5 s pause are over.
TEST_F(Banner, AHigherPriorityReplacesAtOnceAnEqualOneWaitsForTheEndAndThePause) {
    NotificationUIController::QueueNotification(Note(Priority::Warning, "Fix the fuses"));
    Frame(0.05f);
    EXPECT_EQ(shown, "Warning");
    NotificationUIController::QueueNotification(Note(Priority::PlayerDown, "Ada is down!"));
    Frame(0.05f);
    EXPECT_EQ(shown, "PlayerDown") << "replaced in the same frame";
    EXPECT_EQ(banner->PlayerDownText->text(), "Ada is down!");
    EXPECT_TRUE(banner->notificationQueue.empty()) << "the replaced one is not queued again";

    NotificationUIController::QueueNotification(Note(Priority::PlayerDown, "Bo is down!"));
    Frame(0.05f);
    EXPECT_EQ(banner->PlayerDownText->text(), "Ada is down!") << "an equal priority never interrupts";
    const float hidden = SecondsUntil([&] { return !banner->currentNotification.IsValid; });
    // Ada's banner has been up for a frame or two by now, so about 4.9 s of its 5 s remain;
    // anything from 4.79 to 5.01 passes.
    EXPECT_NEAR(hidden, 5.0f - 0.1f, 0.11f);
    const float next = SecondsUntil([&] { return banner->currentNotification.IsValid; });
    EXPECT_NEAR(next, 0.5f, 0.11f) << "the pause";
    EXPECT_EQ(banner->PlayerDownText->text(), "Bo is down!");
}

// All three are queued before the first frame, so the banner chooses from a full queue: a, e, w go
// in and e, w, a come out.
TEST_F(Banner, ThePriorityOrderDecidesTheQueueAndAnUnknownPriorityIsRefused) {
    NotificationUIController::QueueNotification(Note(Priority::Alert, "a"));
    NotificationUIController::QueueNotification(Note(Priority::Emergency, "e"));
    NotificationUIController::QueueNotification(Note(Priority::Warning, "w"));
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        // Each round waits for a banner to appear and then to go, so the same one isn't recorded
        // twice. A wait that runs out gives -1 and ends the test.
        ASSERT_GE(SecondsUntil([&] { return banner->currentNotification.IsValid; }), 0);
        order.push_back(banner->currentNotification.Text);
        ASSERT_GE(SecondsUntil([&] { return !banner->currentNotification.IsValid; }), 0);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"e", "w", "a"}));
    // A negative result means that the first argument is shown earlier.
    EXPECT_LT(NotificationUIController::CompareNotificationPriority(Note(Priority::Emergency, ""), Note(Priority::Alert, "")), 0);
    // Called directly, past the queue, with a value outside the named priorities: it must throw
    // rather than show a banner without a look.
    EXPECT_THROW(banner->ShowNotification(Note(static_cast<Priority>(9), "?")), engine::ArgumentOutOfRangeException);
}

// Tasks are created on the host, and each peer's banner decides whether they concern its player.
// Peer 1 ends up with two candidates and peer 0 with one, which the queue sizes below tell apart.
TEST(NotificationTasks, CrewTasksReachEveryoneOwnTasksTheirPlayerAndTheLandingCountdownSilencesTheBanner) {
    hudtest::Crew s(2);
    auto stations = s.Stations(6);
    // Sized before the banners are made: their listeners keep references to these strings, which
    // growing the vector would invalidate.
    std::vector<std::string> shown(2);
    std::vector<int> newTasks(2, 0);
    std::vector<NotificationUIController*> banners;
    for (int i = 0; i < 2; ++i)
        banners.push_back(s.In(i, [&] {
            auto* b = MakeBanner(shown[size_t(i)]);
            b->OnNewTasksAvailable.AddListener(engine::Unowned([&newTasks, i] { ++newTasks[size_t(i)]; }));
            auto* landing = engine::GameObject::Create("Landing")->AddComponent<Orvane::Hud::LandingUIController>();
            // The banner looks at this controller's countdown, which stays off until the last part
            // of the test.
            b->LandingUIController = landing;
            return b;
        }));
    s.c.Step(2);
    std::uint16_t repair = 0;
    s.In(0, [&] {
        auto* tasks = s.Tasks(0);
        std::vector<Orvane::Core::IInteractable*> free(stations.begin(), stations.end());
        // Peer 1's own emergent task, a crew emergency and a mission task for peer 0.
        const std::uint16_t own = tasks->CreateNewTask(s.Config(0, "Team"), 600, free).TaskId;
        // The assignment is what makes the task peer 1's own; the emergency below is assigned to
        // nobody and so concerns both.
        tasks->AssignPlayerToTask(own, s.Player(1));
        repair = tasks->CreateNewTask(s.Config(0, "Emergency"), 600, free).TaskId;
        const std::uint16_t mission = tasks->CreateNewTask(s.Config(0, "Mission"), 600, free).TaskId;
        tasks->AssignPlayerToTask(mission, s.Player(0));
    });
    // Peer 1 has both its own task and the emergency, and the emergency wins on priority.
    ASSERT_TRUE(s.c.StepUntil([&] { return shown[0] == "Emergency" && shown[1] == "Emergency"; }, 300));
    EXPECT_EQ(newTasks, (std::vector<int>{1, 0})) << "a mission task gives no banner, only its player's event";
    EXPECT_EQ(s.In(1, [&] { return banners[1]->notificationQueue.size(); }), 1u) << "peer 1's own task waits";
    EXPECT_EQ(s.In(0, [&] { return banners[0]->notificationQueue.size(); }), 0u) << "another's task is not peer 0's";
    // The assigned team task waits as a Warning, behind the Emergency on show.
    EXPECT_EQ(s.In(1, [&] { return banners[1]->notificationQueue.front().Priority; }), Priority::Warning);
    // The same configuration again while it shows: not queued a second time.
    s.In(0, [&] {
        std::vector<Orvane::Core::IInteractable*> free(stations.begin(), stations.end());
        s.Tasks(0)->CreateNewTask(s.Config(0, "Emergency"), 600, free);
    });
    s.c.Step(3);
    // The banner on show counts as well as the queue when duplicates are dropped; otherwise this
    // would be 1.
    EXPECT_EQ(s.In(0, [&] { return banners[0]->notificationQueue.size(); }), 0u);
    EXPECT_EQ(s.In(0, [&] { return banners[0]->currentNotification.Text; }), " - ")
        << "the header and description, both empty here";

    s.In(1, [&] {
        auto* landing = banners[1]->LandingUIController.Get();
        // The flag is set directly, so no ship has to arrive for the countdown to silence the
        // banner.
        landing->countdownStarted = true;
        NotificationUIController::QueueNotification(Note(Priority::PlayerDown, "late"));
    });
    s.c.Step(2);
    EXPECT_FALSE(s.In(1, [&] { return banners[1]->currentNotification.IsValid; }));
    // The countdown doesn't just hide the banner: the emergency on show, the waiting Warning and
    // the late PlayerDown are all dropped, so none of them is left to appear afterwards.
    EXPECT_TRUE(s.In(1, [&] { return banners[1]->notificationQueue.empty(); }));
}

} // namespace
