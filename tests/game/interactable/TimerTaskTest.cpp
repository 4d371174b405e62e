// A timer task runs under the scheduler on an unusable station: a team timer shows its effect on
// every avatar of every peer once, and the timer running out completes (or fails) the task;
// success removes the effect. Also the stage lamps and the highlighter's looks.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/core/EventListFields.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/interactable/TaskHighlighting.h"
#include "game/interactable/TimerTaskComponent.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/player/PlayerFxController.h"
#include "tests/support/WorldFixture.h"

using Orvane::Interactable::InteractFailureType;
using Orvane::Interactable::TimerTaskComponent;

namespace {

// Overrides the one answer that decides how a run-out timer ends. With false here, expiry goes
// down the failure path, which the second test relies on.
class FailingTimerTaskSO : public TimerTaskSO {
    ENGINE_ASSET(FailingTimerTaskSO)
public:
    bool TimerExpiredSuccessStatus() const override { return false; }
};

// Extends the crew with one timer config and one failing config per peer, plus a station prefab
// for each kind. The configs are separate assets in each peer's world, so code has to pick the
// entry that belongs to the world it runs in.
struct TimerCrew : interact_test::Crew {
    // Indexed by peer: the constructor pushes one entry per pass of its loop over the peers, so
    // entry i was created in peer i's world.
    std::vector<TimerTaskSO*> timer, failing;
    // The peer whose world is current.
    size_t Peer() {
        // Worlds are matched by address, so the answer is right only inside a c.In call or a
        // prefab builder that runs in some peer's world. Anywhere else the search finds nothing
        // and throws instead of handing back a wrong index.
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    // The builder looks up its config when a station is built, not when the prefab is registered.
    // At registration the vector is still empty, and at() would throw.
    testkit::ScopedPrefab timerStation{"test/TimerStation", [this](engine::GameObject& go) {
                                           // The object stays inactive until TaskConfig is set, so
                                           // the component does not become active without its
                                           // config.
                                           go.SetActive(false);
                                           go.AddComponent<AuthorityHandler>();
                                           go.AddComponent<TimerTaskComponent>()->TaskConfig = timer.at(Peer());
                                           go.SetActive(true);
                                       }};
    testkit::ScopedPrefab failingStation{"test/FailingTimerStation", [this](engine::GameObject& go) {
                                             go.SetActive(false);
                                             go.AddComponent<AuthorityHandler>();
                                             go.AddComponent<TimerTaskComponent>()->TaskConfig = failing.at(Peer());
                                             go.SetActive(true);
                                         }};
    engine::net::NetworkId id;
    std::vector<engine::net::NetworkId> ids;

    TimerCrew() {
        // The loop below equips just the avatars that exist at that moment, so the wait makes sure
        // all three are listed on each peer first. An avatar arriving later would have no pulse
        // configs, and the count of nine in the first test would fall short.
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (c.In(i, [] { return PlayerSystem::Instance()->ActivePlayers().size(); }) != 3u) return false;
            return true;
        }));
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* t = engine::Asset::CreateInstance<TimerTaskSO>();
                auto* f = engine::Asset::CreateInstance<FailingTimerTaskSO>();
                // Both kinds go into the manifest in the same order on each peer, which keeps
                // their relative positions equal across the crew.
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(t);
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(f);
                timer.push_back(t);
                failing.push_back(f);
                // Each avatar pulses for both kinds of timer.
                for (const auto& ape : PlayerSystem::Instance()->ActivePlayers()) {
                    auto* fx = ape->gameObject()->GetComponent<Orvane::Player::PlayerFxController>();
                    // An avatar may already carry the controller; a second one is not added, since
                    // GetComponent in Showing reads a single controller per avatar.
                    if (!fx) fx = ape->gameObject()->AddComponent<Orvane::Player::PlayerFxController>();
                    auto* pulse = engine::GameObject::Create("Pulse")->AddComponent<engine::render::ParticleSystem>();
                    // The cast gives both list elements the same pointer type; without it the
                    // braced list of two different pointer types would not compile. Both kinds
                    // share the avatar's one particle system.
                    for (TimerTaskSO* kind : {t, static_cast<TimerTaskSO*>(f)}) {
                        Orvane::Player::PlayerFxController::PulseEffectConfig config;
                        config.TimerConfig = kind;
                        config.PulseFrequencyCurve = engine::AnimationCurve::Constant(0, 1, 1);
                        config.ParticleSystems = {pulse};
                        fx->pulseEffectConfigs.push_back(config);
                    }
                }
            });
    }
    TimerTaskComponent* Station(int peer, engine::net::NetworkId at) { return testkit::Find<TimerTaskComponent>(c.Runner(peer), at); }
    // Starts a task of `config` on a new station; assigned to peer 1's player when `assigned`.
    std::uint16_t Start(std::vector<TimerTaskSO*>& config, float seconds, bool assigned, engine::net::NetworkId& at) {
        // The prefab is chosen by the address of the vector, so callers must pass the member
        // itself. A copy of `timer` would compare unequal and spawn the failing station.
        at = Spawn(0, &config == &timer ? timerStation : failingStation);
        return c.In(0, [&] {
            // A pool of one leaves the scheduler no other station to choose, so the task and the
            // returned network id belong together.
            std::vector<TaskSystem::Station*> pool{Station(0, at)};
            // Entry 0 is used because this runs in peer 0's world. The callers treat a returned id
            // of 0 as no task made.
            std::uint16_t made = TaskSystem::Instance()->CreateNewTask(config[0], seconds, pool).TaskId;
            if (assigned) TaskSystem::Instance()->AssignPlayerToTask(made, Player(1));
            return made;
        });
    }
    // How many avatars, over every peer, show the effect of `config`.
    int Showing(std::vector<TimerTaskSO*>& config) {
        int n = 0;
        // Each peer is asked about its own asset, config[i], and each true answer adds one. Three
        // peers with three avatars each give at most 9. The controller is used without a null
        // check, which holds because the constructor put one on each avatar.
        for (int i = 0; i < c.Count(); ++i)
            n += c.In(i, [&] {
                int k = 0;
                for (const auto& ape : PlayerSystem::Instance()->ActivePlayers())
                    k += ape->gameObject()->GetComponent<Orvane::Player::PlayerFxController>()->HasTimerTask(config[static_cast<size_t>(i)]);
                return k;
            });
        return n;
    }
};

TEST(TimerTasks, ATeamTimerShowsOnEveryAvatarAndSucceedsWhenItRunsOut) {
    TimerCrew crew;
    engine::net::NetworkId at;
    const std::uint16_t task = crew.Start(crew.timer, 2, false, at);
    ASSERT_NE(task, 0);
    // Nine is three avatars seen on three peers, so a single peer or avatar without the effect
    // keeps the wait going until it fails.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Showing(crew.timer) == 9; }));
    for (int i = 0; i < 3; ++i)
        crew.c.In(i, [&] {
            auto* fx = ::Player::PlayerController::Local()->gameObject()->GetComponent<Orvane::Player::PlayerFxController>();
            // Each peer reads its own avatar. The timer started at 2 seconds, so the upper bound
            // rules out a restarted or lengthened timer, and the lower bound leaves up to 1.5
            // seconds for the effect to have reached all peers.
            const float left = fx->TimerTaskTimeLeft(crew.timer[static_cast<size_t>(i)]);
            EXPECT_GT(left, 0.5f);
            EXPECT_LE(left, 2.0f);
            EXPECT_FALSE(crew.Station(i, at)->IsAnnouncementPending()) << "announced once";
            InteractFailureType f;
            EXPECT_FALSE(crew.Station(i, at)->CanInteract(crew.Hands(i), f));
            EXPECT_EQ(f, InteractFailureType::CheckCanInteract);
        });
    // Progress stays at 0 while the timer runs; elapsed time does not count as progress.
    EXPECT_EQ(crew.c.In(0, [&] { return crew.Station(0, at)->GetProgress(task); }), 0);

    bool succeeded = false;
    // The listener sits on peer 2, while the task was created on peer 0, so the flag proves that
    // success travels to another peer's copy of the station.
    crew.c.In(2, [&] { crew.Station(2, at)->onSucceededTask.AddPersistentListener([&] { succeeded = true; }); });
    // The explicit limit of 900 steps has to cover what is left of the two-second timer.
    ASSERT_TRUE(crew.c.StepUntil([&] { return succeeded; }, 900));
    // Counted with no further step after the success was heard, so the effect must be gone on all
    // three peers by then.
    EXPECT_EQ(crew.Showing(crew.timer), 0);
    EXPECT_EQ(crew.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(crew.timer[0]); }), 1);
}

TEST(TimerTasks, AnAssignedTimerShowsNoEffectAndAFailingOneFailsWhenItRunsOut) {
    TimerCrew crew;
    engine::net::NetworkId at;
    const std::uint16_t task = crew.Start(crew.failing, 1, true, at);
    ASSERT_NE(task, 0);
    // Waits until each copy of the station is active and has its announcement behind it. Checking
    // for zero effects earlier would prove nothing, since the announcement might still be on its
    // way.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (crew.c.In(i, [&] { return crew.Station(i, at)->IsAnnouncementPending() || !crew.Station(i, at)->IsActiveTask(); }))
                return false;
        return true;
    }));
    EXPECT_EQ(crew.Showing(crew.failing), 0);
    bool failed = false, succeeded = false;
    // Both outcomes are heard on peer 1, whose player holds the task. The success flag catches a
    // station that reports both results.
    crew.c.In(1, [&] {
        crew.Station(1, at)->onFailedTask.AddPersistentListener([&] { failed = true; });
        crew.Station(1, at)->onSucceededTask.AddPersistentListener([&] { succeeded = true; });
    });
    ASSERT_TRUE(crew.c.StepUntil([&] { return failed; }, 900));
    EXPECT_FALSE(succeeded);
    // A failed run must not enter the team's completion count.
    EXPECT_EQ(crew.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(crew.failing[0]); }), 0);
}

class TaskLooksTest : public testkit::WorldFixture {};

TEST_F(TaskLooksTest, StageLampAndHighlighterLooks) {
    auto* lamp = engine::GameObject::Create("Lamp")->AddComponent<Orvane::Interactable::TaskStageResult>();
    std::vector<std::string> seen;
    // All four events write to one list, so the single comparison at the end checks which call
    // raises which event, their order, and that no extra event fired.
    lamp->OnShow.AddPersistentListener([&] { seen.push_back("show"); });
    lamp->OnHide.AddPersistentListener([&] { seen.push_back("hide"); });
    lamp->OnCompleted.AddPersistentListener([&] { seen.push_back("done"); });
    lamp->OnNotCompleted.AddPersistentListener([&] { seen.push_back("not done"); });
    lamp->Initialize(true);
    lamp->Initialize(false);
    lamp->SetResult(true);
    lamp->SetResult(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "hide", "done", "not done"}));

    // Without renderer or particles: only the object's activity changes.
    auto* bare = engine::GameObject::Create("Bare")->AddComponent<Orvane::Interactable::TaskHighlighter>();
    bare->SetHighlightForOtherPlayerTask();
    EXPECT_TRUE(bare->gameObject()->activeSelf());
    bare->ClearHighlight();
    EXPECT_FALSE(bare->gameObject()->activeSelf());

    // Three separate materials, compared by pointer, so the renderer's current one identifies the
    // look.
    auto original = std::make_shared<engine::render::Material>();
    auto mine = std::make_shared<engine::render::Material>();
    auto theirs = std::make_shared<engine::render::Material>();
    auto* go = engine::GameObject::Create("Highlight");
    // Renderer, original material and highlight materials are set before activation, so the
    // highlighter finds them complete when it becomes active.
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::render::MeshRenderer>();
    renderer->SetMaterial(original);
    auto* h = go->AddComponent<Orvane::Interactable::TaskHighlighter>();
    h->meshRenderer = renderer;
    h->playerTaskMaterial = mine;
    h->otherPlayerTaskMaterial = theirs;
    go->SetActive(true);
    EXPECT_EQ(h->OriginalMaterial(), original);
    h->SetHighlightForPlayerTask();
    EXPECT_EQ(renderer->sharedMaterial(), mine);
    // Switches straight from one highlight to the other without clearing. The later ClearHighlight
    // must therefore bring back `original`, not the material that was showing before the last
    // switch.
    h->SetHighlightForOtherPlayerTask();
    EXPECT_EQ(renderer->sharedMaterial(), theirs);
    h->ClearHighlight();
    EXPECT_EQ(renderer->sharedMaterial(), original);
    EXPECT_FALSE(go->activeSelf());
}

} // namespace
