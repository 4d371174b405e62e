// The monkey runner cabinet: the high-score table, waves drawn from a fixed generator state,
// a whole run on three peers with banana and obstacle triggers, and the task binding.
#include "tests/game/stations/ArcadeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "tests/support/WorldFixture.h"

#include <set>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using namespace Orvane::Stations::MonkeyRunner;
using arcade_test::AddCabinetParts;

// Exercises an arcade station from its static score table up to networked runs. The score test
// calls the table manager directly, while the other tests each build a local Runner, whose
// constructor prepares every peer and whose Spawn creates the cabinet they act on. The wave tests
// stay on peer 0 and drive the spawner by hand, choosing its generator state. The cabinet test
// goes through the title, game and win states, calls trigger handlers itself and steps the peers
// until they agree. Nothing that looks a component up by id works before Spawn has stored that id.
class MonkeyRunnerScores : public testkit::WorldFixture {};

TEST_F(MonkeyRunnerScores, EntriesGoBelowEqualScoresAndAFullTableOfBetterRunsStaysAsItIs) {
    using Table = std::vector<std::pair<std::string, int>>;
    // Loads the table afresh on each call and reduces it to pairs, so one EXPECT_EQ checks order,
    // names, scores and length together.
    auto table = [] {
        Table out;
        for (const auto& e : MonkeyRunnerHighScoreManager::LoadHighScores()) out.emplace_back(e.Initials, e.Score);
        return out;
    };
    // The scores belong to the session rather than to an object made here, so the test first puts
    // them into a known state: five placeholder rows with score 0.
    MonkeyRunnerHighScoreManager::ResetSessionScores();
    EXPECT_EQ(table(), (Table{{"---", 0}, {"---", 0}, {"---", 0}, {"---", 0}, {"---", 0}}));
    // A tie goes below its equals, so a 0 against five zeros would rank sixth and drops out of the
    // five-row table.
    MonkeyRunnerHighScoreManager::SaveHighScore("AAA", 0);
    EXPECT_EQ(table()[0].first, "---") << "a score equal to every entry changes nothing";
    // The order of saving matters: BOB comes before ANN with the same 30, so BOB must stay above
    // her. KIM's 40, saved last, has to be inserted between EVE's 50 and BOB's 30 rather than
    // appended. Five saves also push out all the placeholders.
    for (auto [name, score] : Table{{"BOB", 30}, {"EVE", 50}, {"ANN", 30}, {"JOE", 10}, {"KIM", 40}})
        MonkeyRunnerHighScoreManager::SaveHighScore(name, score);
    EXPECT_EQ(table(), (Table{{"EVE", 50}, {"KIM", 40}, {"BOB", 30}, {"ANN", 30}, {"JOE", 10}}));
    // LOW ties with JOE in the last row and would land below him, so the full table keeps JOE.
    MonkeyRunnerHighScoreManager::SaveHighScore("LOW", 10);
    EXPECT_EQ(table().back(), (std::pair<std::string, int>{"JOE", 10}));
    // A new best enters at the top, moves the rest down one row and pushes JOE off the end.
    MonkeyRunnerHighScoreManager::SaveHighScore("TOP", 60);
    EXPECT_EQ(table(), (Table{{"TOP", 60}, {"EVE", 50}, {"KIM", 40}, {"BOB", 30}, {"ANN", 30}}));
}

namespace {

struct Runner : arcade_test::Arcade {
    // One config per peer, indexed by peer number. The prefab builder reads it, so it must be
    // filled before any cabinet is spawned.
    std::vector<MonkeyRunnerTaskSO*> configs;
    testkit::ScopedPrefab cabinet{"test/MonkeyCabinet", [this](engine::GameObject& go) {
                                      // The object stays inactive while parts are added and
                                      // linked, and is switched on only as the last step, when
                                      // every reference is in place.
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<engine::netfsm::StateMachineController>();
                                      auto* sm = go.AddComponent<MonkeyRunnerStateMachine>();
                                      sm->titleState = go.AddComponent<MonkeyRunnerTitleStateBehaviour>();
                                      auto* game = go.AddComponent<MonkeyRunnerGameStateBehaviour>();
                                      sm->gameState = game;
                                      auto* win = go.AddComponent<MonkeyRunnerWinStateBehaviour>();
                                      sm->winState = win;
                                      // A short win screen keeps the wait for the return to the
                                      // title brief.
                                      win->waitSeconds = 0.5f;
                                      auto* task = go.AddComponent<MonkeyRunnerTaskComponent>();
                                      task->stateMachine = sm;
                                      // at() throws if the building peer has no config, instead of
                                      // reading past the end.
                                      task->TaskConfig = configs.at(static_cast<size_t>(PeerHere()));
                                      AddCabinetParts(go, task, task->joystick, task->startButton);
                                      task->SetTaskInput(&input);
                                      sm->titleState->task = task;
                                      sm->titleState->joystick = task->joystick;
                                      game->task = task;
                                      game->joystick = task->joystick;
                                      win->task = task;
                                      // The parent is set before the position, so the coordinates
                                      // given are relative to the cabinet.
                                      auto child = [&](const char* name, engine::Vector3 at) {
                                          auto* g = engine::GameObject::Create(name);
                                          g->transform()->SetParent(go.transform());
                                          g->transform()->SetLocalPosition(at);
                                          return g;
                                      };
                                      auto* spawner = go.AddComponent<MonkeyRunnerSpawner>();
                                      game->spawner = spawner;
                                      // Lanes 0, 1 and 2 sit at x = -1, 0 and 1, at height 5. The
                                      // spawner and the game state get the same transforms in the
                                      // same order, so a lane index means the same place to both.
                                      for (int lane = 0; lane < 3; ++lane) {
                                          auto* t = child("Lane", {static_cast<float>(lane - 1), 5, 0})->transform();
                                          spawner->lanePositions.emplace_back(t);
                                          game->lanePositions.emplace_back(t);
                                      }
                                      spawner->parent = child("Objects", {})->transform();
                                      spawner->despawnHeightTransform = child("Floor", {0, -5, 0})->transform();
                                      auto* monkey = child("Monkey", {0, -4, 0});
                                      // The trigger handlers react to a collider with this tag;
                                      // without it the monkey would collect nothing and hit
                                      // nothing.
                                      monkey->SetTag("PuzzleObject");
                                      monkey->AddComponent<engine::physics::BoxCollider>();
                                      game->monkeyTransform = monkey->transform();
                                      // Fills one of the task's object lists with inactive
                                      // children parked at height 50, far above the lanes. Special
                                      // bananas use the same component as plain ones, so the flag
                                      // only separates obstacles from bananas.
                                      auto pool = [&](std::vector<engine::Ref<engine::GameObject>>& list, int n, bool obstacle) {
                                          for (int i = 0; i < n; ++i) {
                                              auto* g = child(obstacle ? "Rock" : "Banana", {0, 50, 0});
                                              if (obstacle)
                                                  g->AddComponent<ObstacleObjectController>();
                                              else
                                                  g->AddComponent<BananaObjectController>();
                                              g->SetActive(false);
                                              list.emplace_back(g);
                                          }
                                      };
                                      pool(task->bananaObjects, 12, false);
                                      pool(task->obstacleObjects, 6, true);
                                      pool(task->specialBananaObjects, 1, false);
                                      const int peer = PeerHere();
                                      // Each note carries the peer number, so the tests can count
                                      // an event per peer under a key such as "1:game".
                                      sm->titleState->onShowTitle.AddListener(engine::Unowned(events.Note(peer, "title")));
                                      game->onShowState.AddListener(engine::Unowned(events.Note(peer, "game")));
                                      win->onShowState.AddListener(engine::Unowned(events.Note(peer, "win")));
                                      go.SetActive(true);
                                  }};
    engine::net::NetworkId id;

    // Runs in each peer's own context, in peer order, so that configs[i] belongs to peer i. The
    // one-second duration lets a test step through a whole run quickly.
    Runner() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                RegisterStationTypes();
                auto* config = engine::Asset::CreateInstance<MonkeyRunnerTaskSO>();
                config->SetName("MonkeyRunner");
                config->GameDurationSeconds = 1;
                configs.push_back(config);
            });
    }
    void Spawn() { id = Crew::Spawn(0, cabinet); }
    MonkeyRunnerTaskComponent* Task(int peer) { return Get<MonkeyRunnerTaskComponent>(peer, id); }
    MonkeyRunnerSpawner* Spawner(int peer) { return Get<MonkeyRunnerSpawner>(peer, id); }
    std::vector<int> States() { return ActiveStates(id, "MonkeyRunner"); }
    // The expected result when every peer is in the same state, for comparison with States().
    std::vector<int> All(int state) { return std::vector<int>(static_cast<size_t>(c.Count()), state); }
    int Score(int peer) { return On<MonkeyRunnerTaskComponent>(peer, id, [](auto& t) { return t.Score.Get(); }); }
    // Objects of a kind that the spawner has on screen.
    template <class T>
    int OnScreen(int peer) {
        int n = 0;
        for (const auto& o : Spawner(peer)->activeObjects) {
            auto* go = o.Get();
            if (!go || !go->GetComponent<T>()) continue;
            // Special bananas share the plain banana's component, so they are left out by their
            // flag. The branch is chosen at compile time because obstacles need not have an
            // isSpecial member for this to compile.
            if constexpr (std::is_same_v<T, BananaObjectController>)
                n += go->GetComponent<T>()->isSpecial ? 0 : 1;
            else
                n += 1;
        }
        return n;
    }
};

using arcade_test::kTitle, arcade_test::kGame, arcade_test::kWin;

} // namespace

TEST(MonkeyRunnerWaves, WavesFromAFixedGeneratorKeepTheirLanesApartAndRepeat) {
    Runner r;
    r.Spawn();
    r.c.In(0, [&] {
        MonkeyRunnerSpawner* s = r.Spawner(0);
        s->Init(r.Task(0));
        std::set<int> rowCounts, specials;
        // Fixed seeds make the outcome the same on every run, and 200 of them are enough for the
        // coverage checks after the loop.
        for (int seed = 1; seed <= 200; ++seed) {
            s->networkRng = engine::net::NetworkRNG(seed);
            s->StartWave();
            rowCounts.insert(s->rowsRemainingInWave);
            // Integer division: waves of 3, 4, 5 and 6 rows give 1, 2, 2 and 3.
            EXPECT_EQ(s->singleItemRow, s->rowsRemainingInWave / 2);
            EXPECT_EQ(s->rowsUntilNextWave, 3);
            // Starts with the banana lane; insert() reports false for a lane already present,
            // which is how a clash shows. Obstacle and special lanes are optional, so empty ones
            // are skipped.
            std::set<int> used{s->bananaLane};
            for (auto lane : {s->obstacleLane1, s->obstacleLane2})
                if (lane) {
                    EXPECT_TRUE(used.insert(*lane).second) << "an obstacle shares a lane, seed " << seed;
                }
            if (s->specialLane) {
                EXPECT_TRUE(used.insert(*s->specialLane).second) << "the special banana shares a lane, seed " << seed;
                specials.insert(*s->specialLane);
            }
            // The same generator state gives the same wave.
            const auto first = std::tuple{s->rowsRemainingInWave, s->bananaLane, s->obstacleLane1, s->obstacleLane2, s->specialLane};
            // Drawing a wave advances the generator, so it must be put back to the seed before the
            // repeat.
            s->networkRng = engine::net::NetworkRNG(seed);
            s->StartWave();
            EXPECT_EQ(first, std::tuple(s->rowsRemainingInWave, s->bananaLane, s->obstacleLane1, s->obstacleLane2, s->specialLane));
        }
        // Equality works both ways: each length from 3 to 6 turned up, and no other did.
        EXPECT_EQ(rowCounts, (std::set<int>{3, 4, 5, 6}));
        EXPECT_FALSE(specials.empty());
    });
}

TEST(MonkeyRunnerWaves, ObstaclesComeOnTheSingleItemRowOnlyWhenTheWaveReachesIt) {
    Runner r;
    r.Spawn();
    struct Case {
        int rows;
        int obstacles;
    } cases[] = {{3, 0}, {4, 2}, {5, 2}, {6, 2}};
    // The obstacles come on a single row, one in each of the two lanes beside the bananas, so even
    // a six-row wave expects 2 and not more. A three-row wave expects none.
    for (const Case& k : cases) {
        r.c.In(0, [&] {
            MonkeyRunnerTaskSO* config = r.configs[0];
            config->BananaChainMin = 3;
            config->BananaChainMax = 6;
            config->ObstacleChanceLane1 = config->ObstacleChanceLane2 = 2; // always
            // A case ticks at most seven slots, so a gap of 100 rows keeps a second wave from
            // adding to the counts.
            config->WaveGapRows = 100;
            MonkeyRunnerSpawner* s = r.Spawner(0);
            s->Init(r.Task(0));
            s->Reset();
            // Draws until the wave has the wanted length (the draw is uniform over min..max).
            for (int seed = 1;; ++seed) {
                s->networkRng = engine::net::NetworkRNG(seed);
                // The probe is a copy, so trying the draw leaves the spawner's own generator
                // untouched and StartWave will get the same number. That holds only while the row
                // count is the first thing a wave draws; an earlier draw would make the prediction
                // wrong.
                engine::net::NetworkRNG probe = s->networkRng;
                // The upper bound is exclusive, so 7 stands for BananaChainMax + 1 and must change
                // along with it.
                if (probe.RangeExclusive(3, 7) == k.rows) break;
            }
            // No rows left, no gap left and no time to wait: the next Tick has to start a wave.
            s->rowsRemainingInWave = 0;
            s->rowsUntilNextWave = 0;
            s->rowSpawnTimer = 0;
            // A slot starts the wave, then one slot per row; the objects stay above the floor.
            for (int slot = 0; slot <= k.rows; ++slot) s->Tick(config->RowSpawnDelay);
            // For four rows the loop ticks five times: one slot starts the wave and four place a
            // banana each.
            EXPECT_EQ(r.OnScreen<BananaObjectController>(0), k.rows) << k.rows;
            EXPECT_EQ(r.OnScreen<ObstacleObjectController>(0), k.obstacles) << k.rows;
            EXPECT_FALSE(s->specialLane) << "both other lanes are blocked";
            // The cases share one cabinet, so objects left on screen would be counted in the next
            // case.
            s->Reset();
        });
    }
}

TEST(MonkeyRunnerCabinet, ARunScoresWithTriggersShowsItsScoreOnEveryPeerAndCompletesOnTheTitle) {
    Runner r;
    r.Spawn();
    EXPECT_EQ(r.States(), r.All(kTitle));
    r.c.In(0, [&] { r.Task(0)->AssignTask(5); });
    r.c.Step(4);
    // Peer 1 takes the cabinet before start is pressed, which makes it the playing peer whose
    // triggers score below.
    r.Use(1, r.id);
    r.PressStart();
    EXPECT_EQ(r.States(), r.All(kGame));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.events.Count(std::to_string(i) + ":game"), 1);

    // The monkey touches two bananas and an obstacle on the playing peer; a collider without the
    // monkey's tag does nothing.
    r.c.In(1, [&] {
        auto* task = r.Task(1);
        auto* monkey = task->stateMachine->gameState->monkeyTransform->gameObject()->GetComponent<engine::physics::Collider>();
        // A collider on the cabinet root, which has not been given the monkey's tag.
        auto* other = task->gameObject()->AddComponent<engine::physics::BoxCollider>();
        auto* banana = task->bananaObjects[0]->GetComponent<BananaObjectController>();
        // These bananas are taken straight from the list and not placed by the spawner, so the
        // test links them to the task itself.
        banana->task = task;
        banana->OnTriggerEnter(other);
        EXPECT_EQ(task->Score.Get(), 0);
        banana->OnTriggerEnter(monkey);
        task->bananaObjects[1]->GetComponent<BananaObjectController>()->task = task;
        task->bananaObjects[1]->GetComponent<BananaObjectController>()->OnTriggerEnter(monkey);
        EXPECT_EQ(task->Score.Get(), 10);
        EXPECT_FALSE(task->bananaObjects[0]->activeSelf()) << "a collected banana goes";
        auto* rock = task->obstacleObjects[0]->GetComponent<ObstacleObjectController>();
        rock->task = task;
        // The score goes from 10 to 0, so a following pickup starts again from nothing.
        rock->OnTriggerEnter(monkey);
        EXPECT_EQ(task->Score.Get(), 0) << "an obstacle lowers the score to 0, not below";
        // The handler is called directly, so the banana already collected can score again: 5 for
        // it, then 15 for the special one, makes 20.
        banana->OnTriggerEnter(monkey);
        auto* special = task->specialBananaObjects[0]->GetComponent<BananaObjectController>();
        special->task = task;
        special->isSpecial = true;
        special->OnTriggerEnter(monkey);
        EXPECT_EQ(task->Score.Get(), 20);
        EXPECT_GT(task->stateMachine->gameState->specialModeTimer, 0.0f);
        EXPECT_TRUE(r.Spawner(1)->isSpecialMode);
    });
    EXPECT_TRUE(r.c.StepUntil([&] { return r.States() == r.All(kWin); }));
    // Reaching the win state does not complete the task; the value for task 5 turns to 1 only once
    // the cabinet is back on the title.
    EXPECT_EQ(r.On<MonkeyRunnerTaskComponent>(0, r.id, [](auto& t) { return t.GetValue(5); }), 0) << "not before the title";
    EXPECT_TRUE(r.c.StepUntil([&] { return r.States() == r.All(kTitle); }));
    EXPECT_EQ(r.On<MonkeyRunnerTaskComponent>(0, r.id, [](auto& t) { return t.GetValue(5); }), 1);
    for (int i = 0; i < 3; ++i)
        r.c.In(i, [&] {
            const auto& top = MonkeyRunnerHighScoreManager::LoadHighScores()[0];
            EXPECT_EQ(top.Score, 20) << i;
            EXPECT_EQ(top.Initials.size(), 3u) << i;
        });

    // Start does nothing during a run; a new task clears the free run's score.
    r.Leave(1, r.id);
    r.c.In(0, [&] { r.Task(0)->Reset(); });
    // The reset is made on peer 0 but read on peer 2, so the peers are stepped until the cleared
    // score arrives.
    EXPECT_TRUE(r.c.StepUntil([&] { return r.Score(2) == 0; }));
    r.Use(2, r.id);
    r.PressStart();
    EXPECT_EQ(r.States(), r.All(kGame));
    r.c.In(2, [&] {
        auto* task = r.Task(2);
        auto* banana = task->bananaObjects[5]->GetComponent<BananaObjectController>();
        banana->task = task;
        banana->OnTriggerEnter(task->stateMachine->gameState->monkeyTransform->gameObject()->GetComponent<engine::physics::Collider>());
    });
    // A second press in mid-run must not restart it: the 5 points from one banana are still there,
    // and peer 0 sees them although peer 2 scored them.
    r.PressStart();
    EXPECT_EQ(r.Score(0), 5);
    EXPECT_TRUE(r.c.StepUntil([&] { return r.States() == r.All(kTitle); }));
    EXPECT_EQ(r.On<MonkeyRunnerTaskComponent>(0, r.id, [](auto& t) { return t.GetValue(0); }), 1);
    // The finished free run must not count for the new task: assigning it clears the 5 points, and
    // its value starts at 0.
    r.c.In(0, [&] { r.Task(0)->AssignTask(6); });
    EXPECT_TRUE(r.c.StepUntil([&] { return r.Score(2) == 0; }));
    EXPECT_EQ(r.On<MonkeyRunnerTaskComponent>(0, r.id, [](auto& t) { return t.GetValue(6); }), 0);
}
