// The task result messages on the map's HUD: one message at a time with a gap between two,
// every waiting failure told by one message, each outcome told once however often the list
// changes afterwards, and a station entered dropping the task messages that wait.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/hud/TasksFinishedMessageUiController.h"
#include "game/interactable/Interactable.h"
#include "tests/game/hud/HudCrew.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Orvane::Hud::TasksFinishedMessageUiController;
using Message = TasksFinishedMessageUiController::Message;

struct Shown {
    Message message;
    float from, to; // unscaled seconds of the peer's clock
};

// Steps the crew for `frames` and returns the messages peer `i` showed, in order.
std::vector<Shown> WatchMessages(hud_test::Crew& crew, int i, int frames, const std::function<void(int)>& atFrame = {}) {
    std::vector<Shown> shown;
    Message last = Message::Count;
    for (int f = 0; f < frames; ++f) {
        if (atFrame) atFrame(f);
        crew.c.Step();
        const auto [now, time] = crew.In(i, [] {
            return std::make_pair(engine::FindObjectOfType<TasksFinishedMessageUiController>()->ShowingMessage(),
                                  engine::Time::unscaledTime());
        });
        if (now != last && last != Message::Count) shown.back().to = time;
        if (now != last && now != Message::Count) shown.push_back({now, time, -1});
        last = now;
    }
    return shown;
}

std::vector<Message> Kinds(const std::vector<Shown>& shown) {
    std::vector<Message> kinds;
    for (const auto& s : shown) kinds.push_back(s.message);
    return kinds;
}

TEST(TaskResultMessages, ASuccessThenOneMessageForAllFailuresEachOutcomeToldOnce) {
    hud_test::Crew crew;
    ASSERT_NE(crew.In(1, [] { return engine::FindObjectOfType<TasksFinishedMessageUiController>(); }), nullptr)
        << "the map's HUD holds the messages";
    std::vector<std::uint16_t> ids;
    for (const char* name : {"EngineStation", "EngineStation2", "EngineStation3"}) ids.push_back(crew.Deal({name}));
    for (auto id : ids) ASSERT_NE(id, 0);
    crew.c.Step(30);
    crew.In(0, [&] {
        TaskSystem::Instance()->CompleteTask(ids[0]);
        TaskSystem::Instance()->FailTask(ids[1]);
        TaskSystem::Instance()->FailTask(ids[2]);
    });
    // Later changes of the list (a new task dealt) while the finished ones are still listed.
    const auto shown = WatchMessages(crew, 1, 60 * 12, [&](int f) {
        if (f == 60 || f == 200) crew.Deal({"WiringStation"});
    });
    ASSERT_EQ(Kinds(shown), (std::vector<Message>{Message::TaskSucceeded, Message::MultipleFailure}));
    const float gap = crew.In(1, [] { return engine::FindObjectOfType<TasksFinishedMessageUiController>()->minSecondsBetweenMessages; });
    EXPECT_GT(shown[0].to, shown[0].from + 0.5f) << "the message plays its animation";
    EXPECT_GE(shown[1].from - shown[0].to, gap - 0.02f) << "the gap between two messages";
    EXPECT_GT(shown[1].to, 0) << "the failure message ended";
}

TEST(TaskResultMessages, EnteringAStationDropsTheWaitingTaskMessagesAndHoldsNewOnes) {
    hud_test::Crew crew;
    std::vector<std::uint16_t> ids;
    for (const char* name : {"EngineStation", "EngineStation2", "EngineStation3"}) ids.push_back(crew.Deal({name}));
    crew.c.Step(30);
    auto* messages = crew.In(1, [] { return engine::FindObjectOfType<TasksFinishedMessageUiController>(); });
    auto* station = crew.In(1, [] {
        return engine::GameObject::Find("WiringStation")->GetComponent<Orvane::Interactable::Interactable>();
    });
    crew.In(0, [&] {
        TaskSystem::Instance()->CompleteTask(ids[0]);
        TaskSystem::Instance()->CompleteTask(ids[1]);
    });
    // The first success shows; the player sits down at a station while it does.
    const auto first = WatchMessages(crew, 1, 60 * 6, [&](int f) {
        if (f == 0) return;
        if (crew.In(1, [&] { return messages->ShowingMessage() == Message::TaskSucceeded && !messages->playerIsInTaskMode; }))
            crew.In(1, [&] { messages->OnInteractableModeEnterOrExit(station); });
    });
    EXPECT_EQ(Kinds(first), std::vector<Message>{Message::TaskSucceeded}) << "the second success was dropped";
    // A task that fails while the player works waits until they step away.
    crew.In(0, [&] { TaskSystem::Instance()->FailTask(ids[2]); });
    EXPECT_TRUE(WatchMessages(crew, 1, 60 * 3).empty()) << "no message starts at a station";
    crew.In(1, [&] { messages->OnInteractableModeEnterOrExit(nullptr); });
    EXPECT_EQ(Kinds(WatchMessages(crew, 1, 60 * 4)), std::vector<Message>{Message::SingleFailure});
}

} // namespace
