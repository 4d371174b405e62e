// The pattern-matching console under the scheduler: on the master the eligible boards get
// seeded codes and the console points at the real one's room; the user on another peer keys a
// wrong code (every peer lights each key right or wrong, the user's ape pays and is sent off),
// then the right one, which completes the task and empties keys and boards. Also the key
// layouts and the result clock's grid.
#include "tests/game/stations/PanelsFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/stations/panels/PatternMatching.h"
#include "tests/support/WorldFixture.h"

using namespace panels_test;
using Orvane::Interactable::InteractableButtonComponent;
using Orvane::Interactable::InteractableInputSelection;
using Orvane::Interactable::PatternMatchingSolutionComponent;
using Orvane::Interactable::PatternMatchingSymbol;
using Orvane::Interactable::PatternMatchingSymbolButton;
using Orvane::Interactable::PatternMatchingTaskComponent;

namespace {

// One key and one board slot more than the three symbols of the code, so that the tests can also
// check what becomes of a key the code doesn't reach.
constexpr int kKeys = 4;
constexpr int kSlots = 4;

struct PatternCrew : PanelCrew {
    // One config per peer. StartTask is given config[0], while each console takes its own peer's
    // copy through config.at(Peer()). It is declared before the prefabs and the constructor body
    // because the console's builder reads it as soon as something is spawned.
    std::vector<PatternMatchingTaskSO*> config = AddTask<PatternMatchingTaskSO>("Pattern", [this](PatternMatchingTaskSO& so) {
        // The length is smaller than the key count, and with three symbols the codes run over 1 to
        // 3, leaving 0 for an empty key.
        so.TotalLength = 3;
        for (int i = 0; i < 3; ++i) so.Symbols.push_back({std::make_shared<engine::render::Material>("Standard")});
        // Rules out the third board (the hold), so only the two bridge boards can carry a code.
        so.NotAllowedRooms.emplace_back(Here().hold);
        // What a wrong submission costs. The first test counts it on the user's ape with
        // EffectsOn.
        so.IncorrectSubmissionSideEffects.emplace_back(Here().dizzy);
    });
    // One board per entry: in the bridge, the bridge, the hold, no room.
    int boardsMade[3] = {0, 0, 0};
    // Builds a solution board. The builder has no argument telling it which board it is making, so
    // it takes the room from a count of the boards made so far.
    testkit::ScopedPrefab board{"test/PatternBoard", [this](engine::GameObject& go) {
                                    // The object stays inactive until the room and slots are
                                    // filled in, so it doesn't go active half set up. The matching
                                    // SetActive(true) has to stay last.
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    auto* b = go.AddComponent<PatternMatchingSolutionComponent>();
                                    // Counted per peer, since each peer builds its own copies. A
                                    // single shared counter would give the same board different
                                    // rooms on different peers. Boards 0 and 1 get the bridge, 2
                                    // the hold, 3 null.
                                    const int n = boardsMade[Peer()]++;
                                    b->Room = n < 2 ? Here().bridge : n == 2 ? Here().hold : nullptr;
                                    for (int i = 0; i < kSlots; ++i)
                                        b->Symbols.emplace_back(Child(go, "Slot")->AddComponent<PatternMatchingSymbol>());
                                    go.SetActive(true);
                                }};
    // Builds the console with its keys, Submit, layout, grid and highlight renderers. The order in
    // which keys are added to Buttons gives the index k that the helpers and tests use throughout.
    testkit::ScopedPrefab console{"test/PatternConsole", [this](engine::GameObject& go) {
                                      Station(go, [&](engine::GameObject& g) {
                                          auto* s = g.AddComponent<PatternMatchingTaskComponent>();
                                          s->TaskConfig = config.at(Peer());
                                          FocusCamera(g, s);
                                          for (int i = 0; i < kKeys; ++i) {
                                              auto* keyGo = Child(g, "Key");
                                              auto* key = keyGo->AddComponent<PatternMatchingSymbolButton>();
                                              // Symbol and button sit on the same object as the
                                              // key that joins them: pressing the button changes
                                              // what this key's symbol shows.
                                              key->Symbol = keyGo->AddComponent<PatternMatchingSymbol>();
                                              key->Button = keyGo->AddComponent<InteractableButtonComponent>();
                                              key->Button->Interactable = s;
                                              s->Buttons.emplace_back(key);
                                          }
                                          auto* submitGo = Child(g, "Submit");
                                          auto* submit = submitGo->AddComponent<InteractableButtonComponent>();
                                          submit->Interactable = s;
                                          s->SubmitButton = submit;
                                          // Two keys a row; the gamepad grid adds Submit to each full row.
                                          auto* layout = g.AddComponent<PatternMatchingSymbolLayout>();
                                          // Two columns here become three in the gamepad grid,
                                          // where the second test expects key 0, key 1, Submit,
                                          // then key 2.
                                          PatternMatchingSymbolLayout::Layout rows;
                                          rows.NumColumns = 2;
                                          layout->Layouts.push_back(rows);
                                          s->Layout = layout;
                                          auto* grid = g.AddComponent<InteractableInputSelection>();
                                          grid->Direction = InteractableInputSelection::DirectionType::Both;
                                          s->InteractableInputSelection = grid;
                                          s->highlightMaterial = std::make_shared<engine::render::Material>("Highlight");
                                          // Only key 0 gets a highlight renderer, since the hint
                                          // concerns the first key alone.
                                          s->highlightedKeyRenderer = s->Buttons[0]->gameObject()->AddComponent<engine::render::MeshRenderer>();
                                          s->submitRenderer = submitGo->AddComponent<engine::render::MeshRenderer>();
                                          // Both renderers start with exactly one material.
                                          // Highlights() relies on that: a count of 1 means plain
                                          // and 2 means highlighted.
                                          for (auto* r : {s->highlightedKeyRenderer.Get(), s->submitRenderer.Get()})
                                              r->SetSharedMaterials({std::make_shared<engine::render::Material>("Standard")});
                                      });
                                  }};
    std::vector<NetworkId> boards;
    NetworkId id;

    PatternCrew() {
        // The manifest's rooms go in before anything is spawned and in the same order on each
        // peer, because the console refers to its room by index: bridge 0, hold 1.
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] { content[static_cast<size_t>(i)].manifest->Rooms = {Here().bridge, Here().hold}; });
        // The spawn order matters: boards[b] is the board that saw count b in the prefab's
        // builder, so boards 0 and 1 are the bridge pair.
        for (int b = 0; b < 4; ++b) boards.push_back(Spawn(0, board));
        id = Spawn(0, console);
    }
    // This name hides the base's At template, so the call has to spell out ConsoleCrew. The
    // pointer belongs to that peer's world and is used inside c.In for the same peer.
    PatternMatchingTaskComponent* At(int peer) { return console_test::ConsoleCrew::At<PatternMatchingTaskComponent>(peer, id); }
    PatternMatchingSolutionComponent* Board(int peer, int b) {
        return console_test::ConsoleCrew::At<PatternMatchingSolutionComponent>(peer, boards.at(static_cast<size_t>(b)));
    }
    // Copies the code out as a plain vector, so the tests can keep and compare it outside the
    // peer's scope.
    std::vector<std::uint8_t> Code(int peer) { return c.In(peer, [&] { return At(peer)->SolutionValues.ToVector(); }); }
    std::vector<std::uint8_t> Shown(int peer, int b) { return c.In(peer, [&] { return Board(peer, b)->ShownCode(); }); }
    // The symbol a key shows, counted from 1, with 0 for an empty key.
    std::uint8_t KeyValue(int peer, int k) { return c.In(peer, [&] { return At(peer)->Buttons[static_cast<size_t>(k)]->Value(); }); }
    // The user on peer 1 presses key k until it shows `value`.
    void Key(int k, std::uint8_t value) {
        // A press moves a key on by one symbol and 3 wraps to 1, so from empty at most three
        // presses are needed. The guard keeps a key that doesn't react from looping forever, and
        // the check after the loop then reports it.
        for (int guard = 0; guard < 4 && KeyValue(1, k) != value; ++guard)
            Press(1, [this, k] { return At(1)->Buttons[static_cast<size_t>(k)]->Button.Get(); });
        EXPECT_EQ(KeyValue(1, k), value);
    }
    void Submit() { Press(1, [this] { return At(1)->SubmitButton.Get(); }); }
    // Materials on the user's key-0 and Submit renderers: 2 while highlighted.
    using Lit = std::pair<size_t, size_t>;
    // Read on peer 1 because the highlight is for the user. Highlighting adds a second material,
    // so {2, 1} means that key 0 is lit and Submit is not.
    Lit Highlights() {
        return c.In(1, [&] {
            return std::pair(At(1)->highlightedKeyRenderer->sharedMaterials().size(), At(1)->submitRenderer->sharedMaterials().size());
        });
    }
    // The symbol a hint press shows: the one before the code's first.
    static std::uint8_t HintFor(std::uint8_t first) { return static_cast<std::uint8_t>(first == 1 ? 3 : first - 1); }
};

} // namespace

TEST(PanelsPatternMatching, TheRealBoardsCodeKeyedOnAnotherPeerCompletesTheTaskAWrongOneCostsAndSendsOff) {
    PatternCrew crew;
    const std::uint16_t task = crew.StartTask(crew.config[0], crew.id);
    // Peer 2 is neither master nor user, so what it sees has come over the network. Both bridge
    // boards must be filled before the code is compared with them.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        return crew.Code(2).size() == 3 && crew.Shown(2, 0).size() == 3 && crew.Shown(2, 1).size() == 3;
    }));
    crew.c.Step(3);
    const std::vector<std::uint8_t> code = crew.Code(2);
    // The seeded draw may pick either bridge board, so the test accepts both instead of depending
    // on the draw.
    EXPECT_TRUE(code == crew.Shown(2, 0) || code == crew.Shown(2, 1)) << "the code is one bridge board's";
    for (std::uint8_t v : code) EXPECT_TRUE(v >= 1 && v <= 3);
    EXPECT_EQ(crew.c.In(2, [&] { return crew.Board(2, 2)->ValuesCount.Get(); }), 0) << "the hold is not allowed";
    EXPECT_EQ(crew.c.In(2, [&] { return crew.Board(2, 3)->ValuesCount.Get(); }), 0) << "a board without a room never is";
    EXPECT_EQ(crew.c.In(2, [&] { return crew.At(2)->RoomConfigIndex.Get(); }), 0) << "the bridge, first room of the manifest";
    // With a code of three symbols keys 0 to 2 are in use, so key 3 is the first unused one and
    // key 2 the last used one.
    EXPECT_TRUE(crew.c.In(2, [&] { return crew.At(2)->Buttons[3]->IsUnused.Get(); })) << "a key beyond the code";
    EXPECT_FALSE(crew.c.In(2, [&] { return crew.At(2)->Buttons[2]->IsUnused.Get(); }));

    std::vector<std::string> lit;
    // The listeners sit on peer 2, the onlooker, to show that the lights reach a peer that isn't
    // at the console. They must be in place before the first submission.
    crew.c.In(2, [&] {
        for (int k = 0; k < kKeys; ++k) {
            Hear(crew.At(2)->Buttons[static_cast<size_t>(k)]->OnShowSuccess, lit, "right" + std::to_string(k));
            Hear(crew.At(2)->Buttons[static_cast<size_t>(k)]->OnShowFailure, lit, "wrong" + std::to_string(k));
        }
    });
    std::vector<std::string> judged;
    crew.c.In(1, [&] {
        Hear(crew.At(1)->OnSubmitSuccess, judged, "success");
        Hear(crew.At(1)->OnSubmitFailed, judged, "failed");
    });

    // With every key empty, using the console presses key 0 once by itself (highlighted), so
    // that one real press shows the code's first symbol.
    crew.Use<PatternMatchingTaskComponent>(1, crew.id);
    // For a code starting with 1 the hint shows 3, for 2 it shows 1 and for 3 it shows 2.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.KeyValue(2, 0) == PatternCrew::HintFor(code[0]); }));
    EXPECT_EQ(crew.Highlights(), PatternCrew::Lit(2, 1));
    // Wrong first symbol, right others; the first press ends the key hint, the last key set
    // highlights Submit (the unused fourth key counts for nothing), submitting ends that.
    crew.Key(0, static_cast<std::uint8_t>(code[0] % 3 + 1));
    // Key 0 now shows the symbol after the right one (1 gives 2, 2 gives 3, 3 gives 1). That is
    // two presses on from the hint, passing the right symbol on the way.
    EXPECT_EQ(crew.Highlights(), PatternCrew::Lit(1, 1));
    crew.Key(1, code[1]);
    crew.Key(2, code[2]);
    EXPECT_EQ(crew.Highlights(), PatternCrew::Lit(1, 2));
    crew.Submit();
    EXPECT_EQ(crew.Highlights(), PatternCrew::Lit(1, 1));
    ASSERT_TRUE(crew.c.StepUntil([&] { return judged.size() == 1; }, 60 * 5));
    EXPECT_EQ(judged[0], "failed");
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(1, 1) == 1; })) << "the user's ape takes the side effect";
    // The master has to let go of the user first, as the second try below starts by using the
    // console again.
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.InUseBy<PatternMatchingTaskComponent>(0, crew.id, 1); }));
    // Peer 2 must have finished showing the results before the list is searched, or the light of a
    // later key might not have been recorded yet.
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(2, [&] { return crew.At(2)->IsShowingResults(); }); }));
    EXPECT_NE(std::find(lit.begin(), lit.end(), "wrong0"), lit.end());
    EXPECT_NE(std::find(lit.begin(), lit.end(), "right1"), lit.end());
    EXPECT_NE(std::find(lit.begin(), lit.end(), "right2"), lit.end());
    // Key 1 was right and must not have been lit as wrong too: keys are judged one by one, not by
    // the verdict on the whole code.
    EXPECT_EQ(std::find(lit.begin(), lit.end(), "wrong1"), lit.end());
    EXPECT_FALSE(crew.TaskOver(task));

    // The keys keep their symbols for the next try, and a console with keys set gives no hint.
    crew.Use<PatternMatchingTaskComponent>(1, crew.id);
    // Long enough for a hint to have appeared if one were coming, since there is no event to wait
    // for when nothing happens.
    crew.c.Step(60);
    EXPECT_EQ(crew.Highlights(), PatternCrew::Lit(1, 1));
    // Only key 0 needs changing, two presses from the wrong symbol round to the right one. Keys 1
    // and 2 still hold theirs.
    crew.Key(0, code[0]);
    crew.Submit();
    ASSERT_TRUE(crew.c.StepUntil([&] { return judged.size() == 2; }, 60 * 5));
    EXPECT_EQ(judged[1], "success");
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    // The boards keep their three entries and show them as 0, so the comparison is with three
    // zeros and not with an empty list.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.KeyValue(2, 0) == 0 && crew.Shown(2, 0) == std::vector<std::uint8_t>{0, 0, 0}; }))
        << "the reset empties keys and boards";
    // Still the one side effect from the first try: a right code costs nothing.
    EXPECT_EQ(crew.EffectsOn(1, 1), 1);
}

TEST(PanelsPatternMatching, AGamepadUserWalksTheGridOfKeysAndSubmitAndKeysTheCode) {
    PatternCrew crew;
    // Puts the scripted input in place of real devices before the console is used. From here the
    // test steers through crew.input.
    crew.Script<PatternMatchingTaskComponent>(crew.id);
    crew.StartTask(crew.config[0], crew.id);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Code(1).size() == 3; }));
    const std::vector<std::uint8_t> code = crew.Code(1);
    std::vector<std::string> judged;
    crew.c.In(1, [&] { Hear(crew.At(1)->OnSubmitSuccess, judged, "success"); });

    console_test::ScriptedInput& pad = crew.input[1];
    pad.gamepad = true;
    crew.Use<PatternMatchingTaskComponent>(1, crew.id);
    // The pointer is to peer 1's grid and is dereferenced only inside c.In(1).
    InteractableInputSelection* grid = crew.c.In(1, [&] { return crew.At(1)->InteractableInputSelection.Get(); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return grid->enabled(); }); }));
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.KeyValue(1, 0) == PatternCrew::HintFor(code[0]); })) << "the hint press";
    // Rows of two used keys, each full row ending with Submit.
    crew.c.In(1, [&] {
        const PatternMatchingTaskComponent* s = crew.At(1);
        // Key 2 opens a second row that isn't full, so no Submit follows it, and the unused key 3
        // is left out.
        const std::vector<const void*> expected{s->Buttons[0]->Button.Get(), s->Buttons[1]->Button.Get(), s->SubmitButton.Get(),
                                                s->Buttons[2]->Button.Get()};
        std::vector<const void*> got;
        for (const auto& e : grid->Selectables) got.push_back(e.Get());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(grid->NumColumns, 3);
    });

    // The direction is held for one tick and then released, so each call makes one move of the
    // selection.
    auto nav = [&](Vector2 d) {
        pad.navigate = d;
        crew.c.Step(1);
        pad.navigate = Vector2::zero;
        crew.c.Step(2);
    };
    // Checks that the selection is where the test believes it to be before pressing. A failed
    // ASSERT leaves only this lambda, and the test itself goes on.
    auto press = [&](int entry) {
        ASSERT_EQ(crew.c.In(1, [&] { return grid->CurrentSelection(); }), entry);
        pad.submit = true;
        crew.c.Step(4);
        pad.submit = false;
        crew.c.Step(4);
    };
    // Key k sits at grid entry {0, 1, 3}[k]; from entry 0, right reaches 1 and down reaches 3.
    const Vector2 toKey[3] = {Vector2::zero, Vector2(1, 0), Vector2(0, -1)};
    // Each round starts and ends on entry 0: key 1 is one step right and back, key 2 one step down
    // and back. Key 0 needs a single press after the hint, the others up to three from empty.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        if (k > 0) nav(toKey[k]);
        const int entry = k == 0 ? 0 : k == 1 ? 1 : 3;
        for (int guard = 0; guard < 4 && crew.KeyValue(1, k) != code[static_cast<size_t>(k)]; ++guard) press(entry);
        // Pressed on peer 1 but read on peer 2, so the key's value must have been replicated.
        EXPECT_EQ(crew.KeyValue(2, k), code[static_cast<size_t>(k)]);
        if (k > 0) nav(-toKey[k]);
    }
    // Two steps right from entry 0 pass key 1 and land on entry 2, the Submit at the end of the
    // first row.
    nav(Vector2(1, 0));
    nav(Vector2(1, 0));
    press(2);
    ASSERT_TRUE(crew.c.StepUntil([&] { return judged.size() == 1; }, 60 * 5));
    EXPECT_EQ(judged[0], "success");
}

// The layout and the timer need a world to create objects in, but no peers.
class PatternLayoutTest : public testkit::WorldFixture {};

TEST_F(PatternLayoutTest, TheLastArrangementServingTheLengthPlacesTheSymbols) {
    auto* layout = engine::GameObject::Create("Layout")->AddComponent<PatternMatchingSymbolLayout>();
    // Builds three arrangements with one spot each, whose x equals the loop value, so the symbol's
    // position tells which arrangement placed it.
    for (int min : {0, 4, 6}) {
        PatternMatchingSymbolLayout::Layout l;
        l.MinSymbols = min;
        auto* spot = engine::GameObject::Create("Spot");
        spot->transform()->SetPosition(Vector3(static_cast<float>(min), 0, 0));
        l.Transforms.emplace_back(spot->transform());
        layout->Layouts.push_back(l);
    }
    // Raises the first minimum from 0 to 2 while its spot stays at x 0. Otherwise the first
    // arrangement would serve length 1 and no case would fall below them all.
    layout->Layouts.front().MinSymbols = 2;
    auto* symbol = engine::GameObject::Create("Symbol");
    struct Case {
        int length;
        int layout;
        float x;
    };
    // Below every MinSymbols nothing moves and the last choice stays: after 9 the symbol
    // stays on the third spot.
    const Case cases[] = {{5, 1, 4}, {6, 2, 6}, {2, 0, 0}, {9, 2, 6}, {1, 2, 6}};
    // Length 5 reaches the minimums 2 and 4 but not 6, so the second arrangement wins and x is 4.
    // The cases share one layout object and their order counts: length 1 fits nothing and must
    // find the choice left by 9.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        layout->Setup(k.length, {symbol});
        EXPECT_EQ(layout->CurrentLayout(), k.layout);
        EXPECT_EQ(symbol->transform()->position().x, k.x);
    }
    struct Tick {
        float previous, now;
        bool triggered;
    };
    // With an interval of 0.2 a tick triggers when it crosses a multiple: 0.15 to 0.25 crosses 0.2
    // and 0.39 to 0.41 crosses 0.4, while 0.21 to 0.39 lies between the two. A clock standing at 0
    // doesn't trigger.
    const Tick ticks[] = {{0.1f, 0.15f, false}, {0.15f, 0.25f, true}, {0.21f, 0.39f, false}, {0.39f, 0.41f, true}, {0, 0, false}};
    for (const Tick& t : ticks)
        EXPECT_EQ(PatternMatchingTaskComponent::RepeatingTimerJustTriggered(t.previous, t.now, 0.2f), t.triggered)
            << t.previous << " to " << t.now;
}
