// The sort medication cabinet: the bottle on its rail, the spawner's countdown, games won and
// lost with pills caught through trigger events on three peers, pills of two cabinets, and a
// game taken over by another player.
#include "tests/game/stations/ArcadeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/arcade/SortMedication.h"
#include "tests/support/WorldFixture.h"

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using namespace Orvane::Stations::SortMedication;

// These tests build single components by hand in one world, without peers or a state machine, and
// drive them by calling Move or Tick with chosen time steps. The cabinet tests further down use
// Pharmacy instead, which builds whole cabinets on each peer and steps them until their states
// agree.
class SortMedicationParts : public testkit::WorldFixture {};

TEST_F(SortMedicationParts, TheBottleMovesAlongItsRailOutsideTheDeadZoneAndStopsAtItsEnds) {
    // The object starts inactive so that both bounds are set before it is activated. The rail
    // length is read right after activation, before any Move, and must already be 2 - (-2) = 4.
    auto* go = engine::GameObject::Create("Bottle", false);
    auto* left = engine::GameObject::Create("Left")->transform();
    auto* right = engine::GameObject::Create("Right")->transform();
    left->SetPosition({-2, 0, 0});
    right->SetPosition({2, 0, 0});
    auto* bottle = go->AddComponent<BottleController>();
    bottle->leftBound = left;
    bottle->rightBound = right;
    go->SetActive(true);
    EXPECT_FLOAT_EQ(bottle->railLength, 4.0f);
    // Resetting puts the bottle midway between its bounds, which is the x = 0 the table below
    // starts from.
    bottle->ResetBottle();
    EXPECT_FLOAT_EQ(go->transform()->position().x, 0.0f);
    // The rows build on each other, since the bottle is not reset between them, so their order
    // matters. From 0, full deflection for 0.25 s adds 1, which means 4 units per second. Then 0.6
    // at half speed for 0.5 s adds another 1 and reaches 2. Full left for 0.5 s takes 2 off again,
    // and 5 s more would go 20 units but stops at -2.
    struct Case {
        float stick, seconds, x;
    } cases[] = {
        {0.19f, 1, 0},   // inside the dead zone
        {-0.19f, 1, 0},
        {1, 0.25f, 1},   // full deflection: baseSpeed units per second
        {0.6f, 0.5f, 2}, // half way out of the dead zone: half speed
        {1, 1, 2},       // held at the right end
        {-1, 0.5f, 0},
        {-1, 5, -2},
    };
    for (const Case& c : cases) {
        // Ten equal moves stand for the row's time, as frames would, so the distance has to add up
        // over small steps. The rounding of those steps is why the position is compared with a
        // tolerance.
        for (int i = 0; i < 10; ++i) bottle->Move(c.stick, c.seconds / 10);
        EXPECT_NEAR(go->transform()->position().x, c.x, 1e-4f) << c.stick;
    }
}

TEST_F(SortMedicationParts, TheFirstPillComesOnTheFirstTickAfterTheIntervalRanDown) {
    auto* root = engine::GameObject::Create("Spawner", false);
    auto* spawner = root->AddComponent<MedicationPillSpawner>();
    // The prefab stays outside the spawner's hierarchy. Spawned pills become children of the
    // spawner, so counting its children counts pills only.
    auto* pill = engine::GameObject::Create("Pill", false);
    pill->AddComponent<PillBehaviour>();
    spawner->targetPillPrefab = pill;
    root->SetActive(true);
    auto* tpl = engine::Asset::CreateInstance<MedicationTemplateSO>();
    tpl->SpawnInterval = 0.5f;
    // With a chance of 1 the spawner picks the target pill, so no wrong-pill prefab has to be set
    // up here.
    tpl->TargetPillSpawnChance = 1;
    auto pills = [&] { return static_cast<int>(root->transform()->Children().size()); };
    spawner->BeginSpawning(tpl);
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
        // 0.125 and 0.5 are exact in binary floating point, so four ticks take the countdown to
        // exactly zero and rounding can't move a spawn to a neighbouring tick. With the restart on
        // the spawning tick, pills come on ticks 5 and 10.
        spawner->Tick(0.125f);
        seen.push_back(pills());
    }
    // 0.5 runs down over four ticks; the fifth spawns and restarts the countdown.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2}));
    spawner->StopSpawning();
    // The count is read only after a frame, so the pills need not be gone the moment StopSpawning
    // returns.
    Frame();
    EXPECT_EQ(pills(), 0);
}

namespace {

// The fixture for whole cabinets. Every peer gets its own template and config object, and the
// prefab builder picks the one of the peer it runs on.
struct Pharmacy : arcade_test::Arcade {
    // Entry i belongs to peer i, here and in templates. The constructor fills both in peer order,
    // and that has to happen before a cabinet is built, because the builder indexes configs by
    // peer.
    std::vector<SortMedicationTaskSO*> configs;
    std::vector<MedicationTemplateSO*> templates;
    testkit::ScopedPrefab cabinet{"test/MedicationCabinet", [this](engine::GameObject& go) {
                                      // The cabinet stays inactive until the last line of the
                                      // builder, so its components are not activated before their
                                      // references to each other, the config and the input are
                                      // set.
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<engine::netfsm::StateMachineController>();
                                      auto* sm = go.AddComponent<SortMedicationStateMachine>();
                                      auto* task = go.AddComponent<SortMedicationTaskComponent>();
                                      task->stateMachine = sm;
                                      task->TaskConfig = configs.at(static_cast<size_t>(PeerHere()));
                                      arcade_test::AddCabinetParts(go, task, task->joystick, task->startButton);
                                      task->SetTaskInput(&input);
                                      sm->titleState = go.AddComponent<SortMedicationTitleStateBehaviour>();
                                      sm->titleState->task = task;
                                      auto* game = go.AddComponent<SortMedicationGameStateBehaviour>();
                                      sm->gameState = game;
                                      game->task = task;
                                      sm->winState = go.AddComponent<SortMedicationWinStateBehaviour>();
                                      sm->loseState = go.AddComponent<SortMedicationLoseStateBehaviour>();
                                      sm->completeState = go.AddComponent<SortMedicationCompleteStateBehaviour>();
                                      // The three screens have different types, so the list names
                                      // their common base to let one loop set the task and the
                                      // delay.
                                      for (SortMedicationResultState* s :
                                           std::initializer_list<SortMedicationResultState*>{sm->winState.Get(), sm->loseState.Get(),
                                                                                             sm->completeState.Get()}) {
                                          s->task = task;
                                          s->returnDelay = 0.5f;
                                      }
                                      auto child = [&](const char* name, engine::Transform* parent) {
                                          auto* g = engine::GameObject::Create(name);
                                          g->transform()->SetParent(parent);
                                          return g;
                                      };
                                      auto* spawnerGo = child("Spawner", go.transform());
                                      spawnerGo->transform()->SetLocalPosition({0, 5, 0});
                                      auto* spawner = spawnerGo->AddComponent<MedicationPillSpawner>();
                                      game->spawner = spawner;
                                      // Both pill prefabs hang under the cabinet, not under the
                                      // spawner, and are inactive. Pills() looks at the spawner's
                                      // active children and so does not take them for falling
                                      // pills.
                                      auto pill = [&](const char* name) {
                                          auto* p = child(name, go.transform());
                                          p->AddComponent<engine::physics::BoxCollider>();
                                          p->AddComponent<engine::physics::Rigidbody>();
                                          p->AddComponent<PillBehaviour>();
                                          p->SetActive(false);
                                          return p;
                                      };
                                      spawner->targetPillPrefab = pill("Pill");
                                      spawner->failPillPrefabs.emplace_back(pill("WrongPill"));
                                      // Catch finds this object and the floor by name among the
                                      // cabinet's direct children, so the names and the place in
                                      // the hierarchy have to stay as they are.
                                      auto* mouth = child("Mouth", go.transform());
                                      mouth->SetTag("GoalTrigger");
                                      mouth->AddComponent<engine::physics::BoxCollider>()->SetIsTrigger(true);
                                      auto* floor = child("Floor", go.transform());
                                      floor->SetTag("FailTrigger");
                                      floor->AddComponent<engine::physics::BoxCollider>()->SetIsTrigger(true);
                                      // The peer is part of each noted event, so the tests can ask
                                      // for one peer's share, such as "1:fail" or "0:complete".
                                      const int peer = PeerHere();
                                      sm->winState->onShowWin.AddListener(engine::Unowned(events.Note(peer, "win")));
                                      sm->completeState->onShow.AddListener(engine::Unowned(events.Note(peer, "complete")));
                                      sm->loseState->onShowLose.AddListener(engine::Unowned(events.Note(peer, "lose")));
                                      game->onFail.AddListener(engine::Unowned(events.Note(peer, "fail")));
                                      go.SetActive(true);
                                  }};

    Pharmacy() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                RegisterStationTypes();
                auto* t = engine::Asset::CreateInstance<MedicationTemplateSO>();
                // Two right pills win. That leaves room to check the count between the first catch
                // and the win.
                t->PillsNeeded = 2;
                t->SpawnInterval = 0.05f;
                auto* config = engine::Asset::CreateInstance<SortMedicationTaskSO>();
                config->SetName("SortMedication");
                config->templates = {t};
                // The penalty comes from the same peer's content, as assets are created separately
                // for each peer.
                config->gameOverSideEffects = {content.at(static_cast<size_t>(i)).dizzy};
                templates.push_back(t);
                configs.push_back(config);
            });
    }
    // Sets the chance on every peer's template, because the peer that spawns the pills is the
    // player's and may change during a game. The tests use 1 for right pills only and 0 for wrong
    // ones only.
    void Chance(float chance) {
        for (auto* t : templates) t->TargetPillSpawnChance = chance;
    }
    std::vector<int> States(engine::net::NetworkId id) { return ActiveStates(id, "Sort Medication"); }
    // The expected states when all peers agree, one entry for each. Comparing with States thus
    // also checks that a change has reached everyone.
    std::vector<int> All(int state) { return std::vector<int>(static_cast<size_t>(c.Count()), state); }
    // The pills falling on a peer.
    std::vector<PillBehaviour*> Pills(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] {
            std::vector<PillBehaviour*> out;
            auto* spawner = Get<SortMedicationGameStateBehaviour>(peer, id)->spawner.Get();
            // Inactive children and children without a pill component are left out.
            for (engine::Transform* t : spawner->transform()->Children())
                if (auto* p = t->GetComponent<PillBehaviour>(); p && t->gameObject()->activeSelf()) out.push_back(p);
            return out;
        });
    }
    // The first falling pill on `peer` touches the collider named `what`.
    void Catch(int peer, engine::net::NetworkId id, const char* what) {
        EXPECT_TRUE(c.StepUntil([&] { return !Pills(peer, id).empty(); }));
        c.In(peer, [&] {
            auto* root = Get<SortMedicationTaskComponent>(peer, id)->transform();
            engine::physics::Collider* target = nullptr;
            for (engine::Transform* t : root->Children())
                if (t->gameObject()->name() == what) target = t->GetComponent<engine::physics::Collider>();
            // The trigger event is called directly, so the result does not depend on where the
            // pill falls or on the physics step.
            Pills(peer, id).front()->OnTriggerEnter(target);
        });
        c.Step();
    }
    // The count as this peer sees it. The player's own peer can be read straight after Catch,
    // while another peer may need some steps to receive the value.
    int Count(int peer, engine::net::NetworkId id) {
        return On<SortMedicationGameStateBehaviour>(peer, id, [](auto& g) { return static_cast<int>(g.pillCount.Get()); });
    }
};

using arcade_test::kTitle, arcade_test::kGame, arcade_test::kWin, arcade_test::kLose, arcade_test::kComplete;

} // namespace

TEST(SortMedicationCabinet, EnoughRightPillsWinAndTheTaskIsDoneWhileTheCompleteScreenShows) {
    Pharmacy p;
    p.Chance(1);
    const auto id = p.Spawn(0, p.cabinet);
    p.c.In(0, [&] { p.Get<SortMedicationTaskComponent>(0, id)->AssignTask(4); });
    p.c.Step(4);
    p.Use(1, id);
    p.PressStart();
    EXPECT_EQ(p.States(id), p.All(kGame));
    p.Catch(1, id, "Floor");
    EXPECT_EQ(p.Count(1, id), 0) << "a pill on the floor costs nothing";
    p.Catch(1, id, "Mouth");
    p.Catch(1, id, "Mouth");
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kWin); }));
    EXPECT_TRUE(p.Pills(1, id).empty()) << "the falling pills go with the game";
    // Winning alone does not finish the task: the value is still 0 on the win screen and turns 1
    // with the complete screen.
    EXPECT_EQ(p.On<SortMedicationTaskComponent>(0, id, [](auto& t) { return t.GetValue(4); }), 0);
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kComplete); }));
    EXPECT_EQ(p.On<SortMedicationTaskComponent>(0, id, [](auto& t) { return t.GetValue(4); }), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.events.Count(std::to_string(i) + ":complete"), 1) << i;
    // The scheduler's reset leaves the complete screen at once.
    p.c.In(0, [&] { p.Get<SortMedicationTaskComponent>(0, id)->Reset(); });
    // The small limit is the point of this check, as a larger one would also accept a late return.
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kTitle); }, 10));
}

TEST(SortMedicationCabinet, OneWrongPillLosesAppliesThePenaltyAndAStartInTheLoseScreenPlaysAgain) {
    Pharmacy p;
    p.Chance(0);
    const auto id = p.Spawn(0, p.cabinet);
    p.Use(1, id);
    p.PressStart();
    // One wrong pill in the mouth is enough, although two right ones would be needed to win.
    p.Catch(1, id, "Mouth");
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kLose); }));
    EXPECT_EQ(p.events.Count("1:fail"), 1);
    EXPECT_TRUE(p.c.StepUntil([&] { return p.EffectsOn(0, 1) == 1; }));
    // There is no second Use, because the player still holds the cabinet on the lose screen and
    // the start button alone begins a new game.
    p.PressStart();
    EXPECT_EQ(p.States(id), p.All(kGame));
    p.Catch(1, id, "Mouth");
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kLose); }));
    // This time nothing is pressed, so the lose screen runs out and goes back to the title by
    // itself.
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(id) == p.All(kTitle); }));
    EXPECT_EQ(p.Focus(0, id), engine::net::PlayerRef::None()) << "the lose screen lets the player go";
}

TEST(SortMedicationCabinet, PillsCountOnTheirOwnCabinetAndATakenOverGameGoesOn) {
    Pharmacy p;
    p.Chance(1);
    const auto first = p.Spawn(0, p.cabinet);
    const auto second = p.Spawn(0, p.cabinet);
    p.Use(1, second);
    p.PressStart();
    p.Catch(1, second, "Mouth");
    // Waiting for peer 0 makes sure the first pill's count has left the player's peer before that
    // player leaves.
    EXPECT_TRUE(p.c.StepUntil([&] { return p.Count(0, second) == 1; }));
    EXPECT_EQ(p.Count(0, first), 0);

    // Another player takes the game over: their own peer's spawner starts and the count goes on.
    p.Leave(1, second);
    p.Use(2, second);
    EXPECT_EQ(p.States(second), p.All(kGame));
    // One more pill wins only if the earlier one still counts: 1 + 1 reaches the 2 needed. A count
    // begun anew would stop at 1 and the wait would fail.
    p.Catch(2, second, "Mouth");
    EXPECT_TRUE(p.c.StepUntil([&] { return p.States(second) == p.All(kWin); }));
}
