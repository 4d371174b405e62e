// The solar collection cabinet: its score cards, the screens across three peers, games won
// and lost with scripted input, the task binding, and the shuffled passes of checkpoints.
#include "tests/game/stations/ArcadeFixture.h"

#include "engine/math/Random.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/arcade/SolarCollection.h"

#include <climits>
#include <cmath>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using arcade_test::AddCabinetParts;
using arcade_test::AddRect;
using Op = Orvane::Stations::SolarCollectionTemplateSO::OperationType;
using Card = Orvane::Stations::SolarCollectionTemplateSO::Operation;
using Checkpoint = Orvane::Stations::SolarCollectionTemplateSO::Checkpoint;

TEST(SolarCollectionCards, AdjustTheScoreAndShowTheirLabels) {
    // Each row gives a card, the score before and after it, and the card's text. Results that do
    // not fit into 32 bits are part of the contract: 0x40000000 times 2 is one above INT_MAX and
    // gives INT_MIN, and so does a division by 0.
    struct Case {
        Card card;
        std::int32_t score, expected;
        const char* label;
    } cases[] = {
        {{Op::Addition, 5}, 10, 15, "+ 5"},
        {{Op::Addition, 1}, INT_MAX, INT_MIN, "+ 1"}, // wraps in 32 bits
        {{Op::Subtraction, 4}, 10, 6, "- 4"},
        {{Op::Subtraction, 20}, 10, 0, "- 20"}, // never below 0
        {{Op::Multiplication, 3}, 7, 21, "x 3"},
        {{Op::Multiplication, 2}, 0x40000000, INT_MIN, "x 2"},
        {{Op::Division, 2}, 7, 3, "/ 2"},
        {{Op::Division, 2}, 1, 0, "/ 2"},
        {{Op::Division, 2}, -7, -4, "/ 2"}, // floor, not truncation
        {{Op::Division, 0}, 5, INT_MIN, "/ 0"},
        {{Op::Division, 0}, 0, INT_MIN, "/ 0"}, // NaN
        {{Op::None, 9}, 12, 12, "9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.card.AdjustScore(c.score), c.expected) << c.label << " on " << c.score;
        EXPECT_EQ(c.card.ToString(), c.label);
    }
    // A checkpoint is negative only if both of its cards are a subtraction or a division. One None
    // or Addition card gives the player a way round the loss, so the checkpoint no longer counts.
    EXPECT_TRUE((Checkpoint{{Op::Subtraction, 1}, {Op::Division, 2}}).IsNegative());
    EXPECT_FALSE((Checkpoint{{Op::Subtraction, 1}, {Op::None, 0}}).IsNegative());
    EXPECT_FALSE((Checkpoint{{Op::Addition, 1}, {Op::Division, 2}}).IsNegative());
}

TEST(ArcadeConversions, FloatsOutsideTheIntegerRangeGiveTheSmallestInteger) {
    // The values are doubles because 2147483647 has no exact float; as a float it would round up
    // to 2147483648 and land in the overflow case next to it.
    struct Case {
        double value;
        std::int32_t expected;
    } cases[] = {{2.9, 2}, {-2.9, -2}, {2147483647.0, INT_MAX}, {2147483648.0, INT_MIN}, {-2147483648.0, INT_MIN},
                 {-2147483649.0, INT_MIN}, {INFINITY, INT_MIN}, {-INFINITY, INT_MIN}, {NAN, INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(Arcade::TruncateToInt32(c.value), c.expected) << c.value;
    // Flooring goes down to -1 where truncating would give 0. The division card depends on this:
    // -7 / 2 is -3.5 and becomes -4.
    EXPECT_EQ(Arcade::FloorToInt32(-0.5f), -1);
}

namespace {

Checkpoint Cards(Card left, Card right) { return Checkpoint{left, right}; }

// Puts the cabinet on all peers with one template each, and keeps the per-peer assets so that
// tests can change the checkpoints before they spawn it. Configs and templates are filled in peer
// order, and the prefab picks its entry by peer.
struct Solar : arcade_test::Arcade {
    // Per peer: the task asset and its template.
    std::vector<Orvane::Stations::SolarCollectionTaskSO*> configs;
    std::vector<Orvane::Stations::SolarCollectionTemplateSO*> templates;
    testkit::ScopedPrefab cabinet{"test/SolarCabinet", [this](engine::GameObject& go) {
                                      // As long as the object is inactive the state machine cannot
                                      // start, so the states, the task and the listeners are all
                                      // in place when the title screen is first shown.
                                      go.SetActive(false);
                                      go.AddComponent<AuthorityHandler>();
                                      go.AddComponent<engine::netfsm::StateMachineController>();
                                      auto* sm = go.AddComponent<SolarCollectionStateMachine>();
                                      sm->TitleState = go.AddComponent<SolarCollectionTitleStateBehaviour>();
                                      auto* game = go.AddComponent<SolarCollectionGameStateBehaviour>();
                                      sm->GameState = game;
                                      sm->WinState = go.AddComponent<SolarCollectionWinStateBehaviour>();
                                      sm->LoseState = go.AddComponent<SolarCollectionLoseStateBehaviour>();
                                      // Long enough for every peer to render the result screens.
                                      sm->WinState->Delay = 0.5f;
                                      sm->LoseState->Delay = 0.5f;
                                      auto* task = go.AddComponent<SolarCollectionTaskComponent>();
                                      task->StateMachine = sm;
                                      task->TaskConfig = configs.at(static_cast<size_t>(PeerHere()));
                                      AddCabinetParts(go, task, task->Joystick, task->StartButton);
                                      // All peers' cabinets read the same input object, so a test
                                      // moves one stick and one button, and whether a peer acts on
                                      // them depends on who uses the cabinet.
                                      task->SetTaskInput(&input);
                                      // The play area is 100 wide and the collector 10, so its
                                      // centre can move 50 - 5 = 45 to either side; the stick test
                                      // relies on that number.
                                      game->MaskTransform = AddRect(go, "Mask", {100, 100});
                                      game->PlayerTransform = AddRect(go, "Collector", {10, 10});
                                      game->PlayerSpeed = 600;
                                      game->CheckpointBottomBuffer = 20;
                                      const int peer = PeerHere();
                                      // Stores each event under the peer's number and a name, such
                                      // as "1:won". The listeners are added before the object is
                                      // switched on, since the first title event comes with the
                                      // activation and the tests count it.
                                      auto note = [&](engine::EventList<>& e, const char* name) {
                                          e.AddListener(engine::Unowned(events.Note(peer, name)));
                                      };
                                      note(sm->TitleState->OnShowTitle, "title");
                                      note(sm->TitleState->OnHideTitle, "/title");
                                      note(sm->TitleState->OnShowActive, "active");
                                      note(sm->TitleState->OnShowNotActive, "free");
                                      note(game->OnShowGame, "game");
                                      note(game->OnHideGame, "/game");
                                      note(sm->WinState->OnShowWin, "win");
                                      note(sm->LoseState->OnShowLose, "lose");
                                      // The result screens above are expected on all three peers,
                                      // while the tests look for these two events on peer 1, the
                                      // one who plays.
                                      note(game->OnGameWin, "won");
                                      note(game->OnGameOver, "lost");
                                      go.SetActive(true);
                                  }};
    engine::net::NetworkId id;

    Solar() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                RegisterStationTypes();
                auto* t = engine::Asset::CreateInstance<Orvane::Stations::SolarCollectionTemplateSO>();
                // With a start of 10 and a goal of 20, the checkpoints chosen by a test decide how
                // a game goes: + 5 and then x 2 wins on the second one, and - 4 and then - 20
                // loses there.
                t->StartScore = 10;
                t->GoalScore = 20;
                t->CheckpointSpeed = 600;
                auto* config = engine::Asset::CreateInstance<Orvane::Stations::SolarCollectionTaskSO>();
                config->SetName("SolarCollection");
                config->Templates = {t};
                // The penalty for a lost game. EffectsOn counts it: 0 after a win and 1 after a
                // loss.
                config->GameOverSideEffects = {content.at(static_cast<size_t>(i)).dizzy};
                templates.push_back(t);
                configs.push_back(config);
            });
    }
    // Writes the same lists into every peer's template. The game's CheckpointList holds plain
    // indices, the initial checkpoints first and the additional ones after them, so peers with
    // different lists would read different cards from the same index.
    void SetCheckpoints(std::vector<Checkpoint> initial, std::vector<Checkpoint> additional = {}) {
        for (int i = 0; i < c.Count(); ++i) {
            templates[static_cast<size_t>(i)]->InitialCheckpoints = initial;
            templates[static_cast<size_t>(i)]->AdditionalCheckpoints = additional;
        }
    }
    // This name hides the base's Spawn inside the struct, which is why the call has to name Crew.
    void Spawn() { id = Crew::Spawn(0, cabinet); }
    SolarCollectionStateMachine* Machine(int peer) { return Get<SolarCollectionStateMachine>(peer, id); }
    SolarCollectionTaskComponent* Task(int peer) { return Get<SolarCollectionTaskComponent>(peer, id); }
    SolarCollectionGameStateBehaviour* Game(int peer) { return Get<SolarCollectionGameStateBehaviour>(peer, id); }
    // One state number per peer, to be compared with All(). The text must equal the name the
    // machine reports, which the first cabinet test checks.
    std::vector<int> States() { return ActiveStates(id, "Solar Collection Task State"); }
    std::vector<int> All(int state) { return std::vector<int>(static_cast<size_t>(c.Count()), state); }
};

using arcade_test::kTitle, arcade_test::kGame, arcade_test::kWin, arcade_test::kLose;

} // namespace

TEST(SolarCollectionCabinet, ScreensFollowTheAuthorityOnEveryPeerAndAGameResumesForTheNextPlayer) {
    Solar s;
    // Both cards add 1, so the collector's place does not matter, and from 10 it takes ten
    // checkpoints to reach 20. That leaves room for two players to take turns before the game is
    // won.
    s.SetCheckpoints({Cards({Op::Addition, 1}, {Op::Addition, 1})});
    s.Spawn();
    EXPECT_EQ(s.States(), s.All(kTitle));
    for (int i = 0; i < 3; ++i) {
        s.c.In(i, [&] {
            auto* m = s.Machine(i)->Machine();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Name(), "Solar Collection Task State");
            EXPECT_EQ(s.Machine(i)->GameState->StateId(), kGame);
            EXPECT_EQ(s.Machine(i)->LoseState->StateId(), kLose);
        });
        EXPECT_EQ(s.events.Count(std::to_string(i) + ":title"), 1) << i;
        EXPECT_EQ(s.events.Count(std::to_string(i) + ":free"), 1) << i;
    }

    // A start press without a user does nothing.
    s.PressStart();
    // Use() has not been called yet, so the press must leave every peer on the title.
    EXPECT_EQ(s.States(), s.All(kTitle));

    s.Use(1, s.id);
    s.PressStart();
    EXPECT_EQ(s.States(), s.All(kGame));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.events.Count(std::to_string(i) + ":/title"), 1) << i;
        EXPECT_EQ(s.events.Count(std::to_string(i) + ":game"), 1) << i;
        // There is a single template, yet the index reads 1 during a game, because 0 is the value
        // it has when none is chosen, as after a Reset.
        EXPECT_EQ(s.On<SolarCollectionTaskComponent>(i, s.id, [](auto& t) { return t.TemplateIndex.Get(); }), 1) << i;
    }
    s.c.Step(10);
    // The score is read on peer 2, which only watches, so it also shows that the player's score is
    // shared.
    const int scoreWhenLeft = s.On<SolarCollectionGameStateBehaviour>(2, s.id, [](auto& g) { return g.Score.Get(); });
    EXPECT_GT(scoreWhenLeft, 10);

    // Leaving pauses the game; the next player resumes it where it stood.
    s.Leave(1, s.id);
    EXPECT_TRUE(s.On<SolarCollectionGameStateBehaviour>(2, s.id, [](auto& g) { return g.IsPaused.Get(); }));
    s.c.Step(10);
    // Ten steps are enough for the score to rise in a running game, as shown above, so an equal
    // score here means the pause really holds.
    EXPECT_EQ(s.On<SolarCollectionGameStateBehaviour>(0, s.id, [](auto& g) { return g.Score.Get(); }), scoreWhenLeft);
    s.Use(2, s.id);
    EXPECT_FALSE(s.On<SolarCollectionGameStateBehaviour>(0, s.id, [](auto& g) { return g.IsPaused.Get(); }));
    EXPECT_EQ(s.States(), s.All(kGame));
    s.c.Step(10);
    EXPECT_GT(s.On<SolarCollectionGameStateBehaviour>(0, s.id, [](auto& g) { return g.Score.Get(); }), scoreWhenLeft);
}

// Plays a game that is bound to a task: 10 + 5 = 15 is still short of 20, then 15 x 2 = 30 passes
// it. The win sets the task's value to 1 and ends the use of the cabinet.
TEST(SolarCollectionCabinet, ReachingTheGoalDropsTheActiveFlagAndLetsThePlayerGo) {
    Solar s;
    // The collector at rest stands at x = 0 and takes the left card; the right cards would lose.
    s.SetCheckpoints({Cards({Op::Addition, 5}, {Op::Subtraction, 50}), Cards({Op::Multiplication, 2}, {Op::Division, 0})});
    s.Spawn();
    s.c.In(0, [&] { s.Task(0)->AssignTask(7); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.On<SolarCollectionTaskComponent>(2, s.id, [](auto& t) { return t.IsActive.Get(); }); }));
    s.c.Step(2);
    EXPECT_EQ(s.events.Count("2:active"), 1);
    // The value is read before play so that the 1 found after the win is known to come from the
    // game.
    EXPECT_EQ(s.On<SolarCollectionTaskComponent>(0, s.id, [](auto& t) { return t.GetValue(7); }), 0);

    s.Use(1, s.id);
    s.PressStart();
    // Passes through the whole round, since the win screen goes back to the title by itself after
    // its delay.
    EXPECT_TRUE(s.c.StepUntil([&] { return s.States() == s.All(kTitle); }));
    EXPECT_EQ(s.events.Count("1:won"), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.events.Count(std::to_string(i) + ":win"), 1) << i;
    // The score keeps the full 30 and is not cut to the goal, and it is still there after the
    // return to the title.
    EXPECT_EQ(s.On<SolarCollectionGameStateBehaviour>(2, s.id, [](auto& g) { return g.Score.Get(); }), 30);
    EXPECT_EQ(s.On<SolarCollectionTaskComponent>(0, s.id, [](auto& t) { return t.GetValue(7); }), 1);
    // No Leave() is called, so the cabinet has to release the player itself.
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Focus(0, s.id) == engine::net::PlayerRef::None(); }));
    EXPECT_EQ(s.EffectsOn(0, 1), 0);
}

TEST(SolarCollectionCabinet, AScoreAtZeroLosesAppliesThePenaltyAndKeepsThePlayer) {
    Solar s;
    s.SetCheckpoints({Cards({Op::Subtraction, 4}, {Op::Addition, 100})}, {Cards({Op::Subtraction, 20}, {Op::Addition, 100})});
    s.Spawn();
    s.Use(1, s.id);
    s.PressStart();
    EXPECT_TRUE(s.c.StepUntil([&] { return s.States() == s.All(kLose); }));
    EXPECT_EQ(s.events.Count("1:lost"), 1);
    // 10 - 4 = 6 on the first pass, then - 20 stops at 0.
    EXPECT_EQ(s.On<SolarCollectionGameStateBehaviour>(2, s.id, [](auto& g) { return g.Score.Get(); }), 0);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.States() == s.All(kTitle); }));
    // After a loss the player stays at the cabinet, unlike after a win, and can start again at
    // once; the second game below has no new Use().
    EXPECT_EQ(s.Focus(0, s.id), s.Player(1));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.EffectsOn(0, 1) == 1; }));

    // The stick held right moves the collector onto the right cards, which win.
    s.input.stick = {1, 0};
    s.PressStart();
    // A single right card is enough, since + 100 goes past the goal of 20.
    EXPECT_TRUE(s.c.StepUntil([&] { return s.events.Count("1:won") == 1; }));
    EXPECT_GT(s.On<SolarCollectionGameStateBehaviour>(1, s.id, [](auto& g) { return g.PlayerPosition.Get().x; }), 0.0f);
    EXPECT_FLOAT_EQ(s.On<SolarCollectionGameStateBehaviour>(1, s.id, [](auto& g) { return g.PlayerPosition.Get().x; }), 45.0f)
        << "held inside the play area";
}

// A game begun without a task gives way when one is assigned, and a Reset then clears the active
// flag and the template index.
TEST(SolarCollectionCabinet, AnAssignedTaskSendsAFreeGameBackToTheTitle) {
    Solar s;
    // Cards that add 0 keep the score at 10, so the game can neither be won nor lost and only the
    // assigned task can bring the title back.
    s.SetCheckpoints({Cards({Op::Addition, 0}, {Op::Addition, 0})});
    s.Spawn();
    s.Use(1, s.id);
    s.PressStart();
    EXPECT_EQ(s.States(), s.All(kGame));
    s.c.In(0, [&] { s.Task(0)->AssignTask(3); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.States() == s.All(kTitle); }));
    EXPECT_TRUE(s.On<SolarCollectionTaskComponent>(2, s.id, [](auto& t) { return t.IsActive.Get(); }));
    s.c.In(0, [&] { s.Task(0)->Reset(); });
    EXPECT_TRUE(s.c.StepUntil([&] { return !s.On<SolarCollectionTaskComponent>(2, s.id, [](auto& t) { return t.IsActive.Get(); }); }));
    EXPECT_EQ(s.On<SolarCollectionTaskComponent>(2, s.id, [](auto& t) { return t.TemplateIndex.Get(); }), 0);
    EXPECT_EQ(s.States(), s.All(kTitle));
}

TEST(SolarCollectionCabinet, PassesAreShuffledSoNegativeRunsStayBelowTheCap) {
    Solar s;
    const Checkpoint up = Cards({Op::Addition, 0}, {Op::Addition, 0});
    // Negative by the kind of its cards, but - 0 and / 1 leave the score as it is, so the shuffle
    // can be examined without the game ending.
    const Checkpoint down = Cards({Op::Subtraction, 0}, {Op::Division, 1});
    s.SetCheckpoints({up}, {down});
    s.Spawn();
    s.Use(1, s.id);
    s.PressStart();
    s.c.In(1, [&] {
        SolarCollectionGameStateBehaviour* g = s.Game(1);
        g->IsPaused = true;
        // The first fill takes only the initial list; index 1, the additional checkpoint, joins
        // with the refills.
        EXPECT_EQ(g->CheckpointList.ToVector(), std::vector<std::uint16_t>{0}) << "the initial checkpoints in order";
        // After a pass that ended on a negative checkpoint, a pass never begins with one.
        for (int seed = 1; seed <= 30; ++seed) {
            engine::Random::InitState(seed);
            // One negative checkpoint counts as just passed. The order {1, 0} would put a second
            // one right after it, so only {0, 1} is left, whatever the seed; the shuffle is
            // repeated until it comes up.
            g->SequentialNegativeCheckpointsPassed = 1;
            g->CheckpointList.Clear();
            g->RefillCheckpoints();
            EXPECT_EQ(g->CheckpointList.ToVector(), (std::vector<std::uint16_t>{0, 1})) << seed;
        }
        // When no order passes, the eleventh is taken as it is.
        for (int i = 0; i < 3; ++i) s.templates[1]->AdditionalCheckpoints = {down, down};
        // Now no order can pass. With one checkpoint carried over and two more negative ones,
        // index 0 in front leaves two in a row behind it, in the middle it leaves 1 + 1 = 2 before
        // it, and at the end 1 + 2 = 3.
        g->SequentialNegativeCheckpointsPassed = 1;
        g->CheckpointList.Clear();
        g->RefillCheckpoints();
        auto order = g->CheckpointList.ToVector();
        // Which order the last try gives is left to chance, so the list is sorted first and the
        // check is only that each index is there once.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<std::uint16_t>{0, 1, 2}));
    });
}
