// The galley chain: ingredients through the holder and the transmuter at each cooking
// station, the plate and its recipes, the poster's task and guidance, and the hoop.
#include "tests/game/stations/GalleyFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/ui/HudPips.h"

#include <tuple>

namespace galley_test {
namespace {

// One peer is enough here, since nothing waits on another peer. The whole body runs inside a
// single In(0), so each asset it loads by name is peer 0's copy and tag pointers can be compared
// directly.
TEST(Galley, VisualsAndRecipesAreChosenByTags) {
    Galley g(1);
    g.c.In(0, [&] {
        auto* tomato = engine::AssetDatabase::Load<CookingIngredientSO>("items/galley/Tomato.ingredient.json");
        // The streamed lambda runs only when the assertion fails. It then joins the logged errors
        // into the message, so a load failure shows its cause in the output.
        ASSERT_NE(tomato, nullptr) << [&] {
            std::string all;
            for (const auto& m : g.c.log.Messages(engine::LogType::Error)) all += m + "\n";
            return all;
        }();
        struct Look {
            std::initializer_list<const char*> tags;
            const char* visual;
        };
        // The third row carries the tags of the second plus Fried and must still get the pan
        // visual. Because the first entry met wins, the fried entry has to stand ahead of the
        // chopped one in the ingredient asset. The empty tag list falls through to the default.
        for (const Look& l : {Look{{"Tomato", "Raw"}, "TomatoVisual"}, Look{{"Tomato", "Chopped"}, "TomatoSlicesVisual"},
                              Look{{"Tomato", "Chopped", "Fried"}, "TomatoPanVisual"}, Look{{}, "TomatoVisual"}}) {
            engine::GameObject* best = tomato->GetBestPrefabFromTags(Galley::Tags(l.tags));
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(best->name(), l.visual) << "the first entry met wins, else the default";
        }
        // An offset is looked up by the prefab it was authored for. Asking with the first entry's
        // own prefab must find that entry and copy it into the out parameter.
        CookingIngredientSO::StationPrefabOffset offset;
        EXPECT_TRUE(CookingIngredientSO::GetStationPrefabOffset(tomato->FryingPan.PrefabOffsets[0].Prefab.Get(),
                                                                &tomato->FryingPan.PrefabOffsets, offset));
        EXPECT_FLOAT_EQ(offset.Position.y, 0.08f);
        // The same variable is reused on purpose: it still holds the hit from above, with y at
        // 0.08, so the null prefab and zero scale below prove that a miss clears the out parameter
        // instead of leaving stale values.
        EXPECT_FALSE(CookingIngredientSO::GetStationPrefabOffset(tomato->DefaultSinglePrefab.Get(), &tomato->FryingPan.PrefabOffsets, offset));
        EXPECT_EQ(offset.Prefab.Get(), nullptr);
        EXPECT_EQ(offset.Scale, Vector3::zero);

        // A twin of the salad listed after it, and a recipe whose two entries one item can meet.
        auto* twin = engine::Asset::CreateInstance<CookingTaskSO>();
        twin->SetName("SaladTwin");
        twin->Ingredients = Galley::Recipe("TomatoSalad")->Ingredients;
        // Entry 0 asks for Tomato and entry 1 for Chopped. A salad item carries both tags, so it
        // can fill either entry, which makes the pairing of items to entries matter.
        auto* either = engine::Asset::CreateInstance<CookingTaskSO>();
        either->SetName("Either");
        either->Ingredients.resize(2);
        either->Ingredients[0].Tags = {Galley::Tag("Tomato")};
        either->Ingredients[1].Tags = {Galley::Tag("Chopped")};
        const auto salad = Galley::Tags({"Tomato", "Chopped"});
        const auto noodle = Galley::Tags({"Noodles", "Boiled"});
        const auto raw = Galley::Tags({"Tomato", "Raw"});
        // One row of the table: the candidate recipes in list order, the tag set of each plated
        // item, and the name of the recipe expected. A null name means that nothing may match.
        struct Plate {
            std::vector<CookingTaskSO*> recipes;
            std::vector<std::vector<PickupableTagSO*>> items;
            const char* served;
        };
        auto all = I::GetAllCookingTasks(g.Here().manifest);
        // The manifest also holds the ShootHoops task added by the fixture, so a count of three
        // shows that tasks which are not cooking recipes are left out.
        ASSERT_EQ(all.size(), 3u);
        // A plate matches when its items and the recipe's entries pair off one to one, in whatever
        // order the items lie; a spare item spoils it. With the twin present both recipes fit and
        // the later one wins. For {salad, raw} against Either, the raw tomato can fill only the
        // Tomato entry, so the salad has to take Chopped although it meets both.
        for (const Plate& p : std::initializer_list<Plate>{
                 {all, {salad}, "TomatoSalad"},
                 {all, {noodle, salad}, "NoodleBowl"},
                 {all, {salad, noodle}, "NoodleBowl"},
                 {all, {salad, salad}, nullptr},
                 {all, {noodle, salad, salad}, nullptr},
                 {all, {raw}, nullptr},
                 {all, {}, nullptr},
                 {{Galley::Recipe("TomatoSalad"), twin}, {salad}, "SaladTwin"},
                 {{either}, {salad, raw}, "Either"},
                 {{either}, {salad, salad}, "Either"},
                 {{either}, {salad, salad, salad}, nullptr},
             }) {
            CookingTaskSO* got = I::MatchRecipe(p.recipes, p.items);
            EXPECT_EQ(got ? got->name() : std::string("none"), p.served ? p.served : "none") << p.items.size() << " items";
        }
        // The guidance is looser: extra items do not matter, but each entry needs its own item.
        EXPECT_TRUE(I::HoldsRecipe(*Galley::Recipe("NoodleBowl"), {raw, salad, noodle}));
        // Two salads leave the noodle entry of the bowl unfilled, whereas the raw tomato in the
        // check above was merely surplus.
        EXPECT_FALSE(I::HoldsRecipe(*Galley::Recipe("NoodleBowl"), {salad, salad}));
        EXPECT_TRUE(I::HoldsRecipe(*either, {salad, salad}));
        // A lone salad meets both entries but can fill just one of them, so the recipe is not
        // held; with two salads, as in the line before, each takes an entry.
        EXPECT_FALSE(I::HoldsRecipe(*either, {salad}));
    });
}

// Peer 1 is the cook and peer 0 the master that deals the task and watches. The raw tomato goes
// through the block into peer 1's hands, onto the plate and out as a dish. What peer 1 does is
// checked at once on peer 1, but on peer 0 it is polled with StepUntil because it has to travel
// there first.
TEST(Galley, ARecipeIsChoppedPlatedAndServedAcrossTwoPeers) {
    Galley g(2);
    const NetworkId blockId = g.Spawn(0, g.block, Vector3(0, 0, 3));
    const NetworkId plateId = g.Spawn(0, g.plate, Vector3(2, 0, 3));
    const NetworkId posterId = g.Spawn(0, g.poster, Vector3(4, 0, 3));
    const NetworkId tomatoId = g.Spawn(0, g.tomato, Vector3(2, 0, 0));
    auto block = [&](int peer) { return g.At<I::ChoppingBlockComponent>(peer, blockId); };
    // Deal returns only after each peer has the task bound, so the poster's active flag can be
    // read on peer 1 without another wait.
    const std::uint16_t task = g.Deal<I::CookingTaskComponent>(posterId, "tasks/TomatoSalad.task.json");
    EXPECT_TRUE(g.c.In(1, [&] { return g.At<I::CookingTaskComponent>(1, posterId)->IsActive.Get(); }));
    ASSERT_EQ(g.c.In(0, [&] { return g.At<I::PlatingStationTaskComponent>(0, plateId)->PlatedItems().size(); }), 0u);

    // Nobody may start the block empty-handed; a raw tomato in hand opens it.
    auto canUse = [&](int peer, I::Interactable* station) {
        return g.c.In(peer, [&] {
            I::InteractFailureType f;
            return station->CanInteract(g.Hands(peer), f);
        });
    };
    EXPECT_FALSE(canUse(1, block(1)));
    g.PickUp(1, tomatoId);
    EXPECT_TRUE(canUse(1, block(1)));
    g.Use<I::ChoppingBlockComponent>(1, blockId);
    // The tomato leaves the hand through the network, so wait until the master's block has it
    // before checking that peer 1's hand is empty.
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return block(0)->GetIngredient() != nullptr; }); }));
    EXPECT_EQ(g.Held(1), nullptr);
    EXPECT_TRUE(g.c.In(0, [&] { return block(0)->IsPickable(g.Hands(0)); })) << "a loaded block lets anyone step up";

    // Two stages of three chops; presses while the piece slides in are invalid.
    std::vector<std::string> trace;
    // The listeners sit on peer 1's block, so the trace counts what the cook's own peer raises and
    // not what peer 0 replays.
    g.c.In(1, [&] {
        console_test::Hear(block(1)->OnValidChop, trace, "valid");
        console_test::Hear(block(1)->OnInvalidChop, trace, "invalid");
        console_test::Hear(block(1)->OnChoppingComplete, trace, "complete");
    });
    auto state = [&](int peer) { return g.c.In(peer, [&] { return block(peer)->ChoppingState.Get(); }); };
    // Each pass covers one stage: an early press during Setup, three chops, then the pause with
    // the cut piece showing. The second pass relies on the wait at the end of the first to be back
    // in Setup.
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(state(1), I::ChoppingStateType::Setup);
        EXPECT_EQ(g.c.In(1, [&] { return block(1)->CurrentInvalidChops.Get(); }), 0) << "each stage starts the count again";
        // This press comes while the state is still Setup, so it adds to the invalid count. It
        // must not start the cooking either: the flag stays false in stage 0 and is true in stage
        // 1 because of the chops made before.
        g.c.In(1, [&] { block(1)->KnifePressed(); });
        EXPECT_EQ(g.c.In(1, [&] { return block(1)->CurrentInvalidChops.Get(); }), 1);
        EXPECT_EQ(g.c.In(1, [&] { return block(1)->HasCookingStarted.Get(); }), stage > 0) << "started by the first valid chop";
        ASSERT_TRUE(g.c.StepUntil([&] { return state(1) == I::ChoppingStateType::Chopping; }));
        // No step runs between the presses, so the third one must switch peer 1 to Chopped at
        // once. Peer 0 learns of it later and is polled below.
        for (int chop = 0; chop < 3; ++chop) g.c.In(1, [&] { block(1)->KnifePressed(); });
        EXPECT_EQ(state(1), I::ChoppingStateType::Chopped);
        ASSERT_TRUE(g.c.StepUntil([&] { return state(0) == I::ChoppingStateType::Chopped; }));
        EXPECT_NE(g.c.In(0, [&] { return block(0)->ChoppedIngredient(); }), nullptr) << "the other peer shows the cut piece";
        // Only the first stage leads back to Setup. After the second the block hands over the
        // finished item, so waiting for Setup there would time out.
        if (stage == 0) {
            ASSERT_TRUE(g.c.StepUntil([&] { return state(1) == I::ChoppingStateType::Setup; }));
            ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return block(0)->FinishedCount(); }) == 1u; }));
        }
    }
    // Held gives null while a pick-up is still settling, so the name is read behind a null check
    // on each poll.
    ASSERT_TRUE(g.c.StepUntil([&] { return g.Held(1) && g.Held(1)->Type->name() == "PreparedTomato"; }));
    EXPECT_EQ(g.TagNames(1, g.Held(1)), (std::vector<std::string>{"Tomato", "Chopped"})) << "raw removed, chopped added";
    // Two stages of three chops make 6 valid presses, the one early press per stage makes 2
    // invalid ones, and completion is raised once, not once per stage.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "valid"), 6);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "invalid"), 2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "complete"), 1);
    // The raw tomato must be gone from the peers and the block free again on the master; the state
    // falls back to None once nobody is using it.
    ASSERT_TRUE(g.c.StepUntil([&] { return g.Nowhere(tomatoId) && !g.c.In(0, [&] { return block(0)->IsInteracting(); }); }));
    EXPECT_EQ(state(0), I::ChoppingStateType::None);

    // Plated and served on the second peer; the poster hears it and the scheduler completes it.
    const NetworkId preparedId = g.c.In(1, [&] { return g.Held(1)->Object()->Id(); });
    g.c.In(1, [&] { g.At<I::PlatingStationTaskComponent>(1, plateId)->Interact(g.Hands(1)); });
    ASSERT_TRUE(g.c.StepUntil([&] {
        return g.c.In(0, [&] { return g.At<I::PlatingStationTaskComponent>(0, plateId)->HoldersCount.Get(); }) == 1;
    }));
    EXPECT_FALSE(g.TaskOver(task)) << "two places and no auto-submit: the plate waits";
    g.c.In(1, [&] { g.At<I::PlatingStationTaskComponent>(1, plateId)->Submit(); });
    ASSERT_TRUE(g.c.StepUntil([&] { return g.TaskOver(task); }));
    // Checked without a further wait: by the time the task is over, the plated item has to be gone
    // already. The dish may take some more steps to appear, hence the poll that follows.
    EXPECT_TRUE(g.Nowhere(preparedId));
    ASSERT_TRUE(g.c.StepUntil([&] { return g.CountOf(0, "TomatoSalad") == 1; }));
    EXPECT_EQ(g.CountOf(0, "FailedDish"), 0);
    EXPECT_EQ(g.c.In(0, [&] { return g.At<I::PlatingStationTaskComponent>(0, plateId)->HoldersCount.Get(); }), 0);
}

// Writes the block's state fields directly and presses the knife once per row, which reaches the
// exact edges of the grace window without timing real frames. One peer both owns the block and
// reads the results.
TEST(Galley, AKnifePressCountsInChoppingAndInTheGraceWindowWhichStartsThePauseAgain) {
    Galley g(1);
    const NetworkId blockId = g.Spawn(0, g.block, Vector3(0, 0, 3));
    const NetworkId tomatoId = g.Spawn(0, g.tomato, Vector3(2, 0, 0));
    auto* block = g.At<I::ChoppingBlockComponent>(0, blockId);
    g.PickUp(0, tomatoId);
    g.Use<I::ChoppingBlockComponent>(0, blockId);
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return block->ChoppingState.Get() == I::ChoppingStateType::Chopping; }); }));
    // The chop count, grace window and pause are read from the spawned block, so the table follows
    // the prefab if its values are tuned.
    const auto [chops, buffer, pause] =
        g.c.In(0, [&] { return std::tuple{block->NumChops(), block->InvalidChopBuffer, block->ChoppedDelay}; });
    // With a single chop per stage the first valid press would already end it, and the row
    // expecting the state to remain Chopping could not hold.
    ASSERT_GT(chops, 1);
    // The final part steps for the pause less 0.1 s, which has to be a positive time.
    ASSERT_GT(pause, 0.1f);

    using S = I::ChoppingStateType;
    struct Press {
        S state;
        float time;
        int chopsBefore;
        bool valid;
        S stateAfter;
        float timeAfter;
    };
    // In Chopped, a press up to and including the window's end still counts: the chops go one past
    // the stage's number and the time returns to 0. Just 0.05 s later it is invalid and leaves the
    // time alone. The press that completes the stage also sets the time to 0.
    for (const Press& p : std::initializer_list<Press>{
             {S::Setup, 0.1f, 0, false, S::Setup, 0.1f},
             {S::Chopping, 0, 0, true, S::Chopping, 0},
             {S::Chopping, 0, chops - 1, true, S::Chopped, 0},
             {S::Chopped, buffer / 2, chops, true, S::Chopped, 0},
             {S::Chopped, buffer, chops, true, S::Chopped, 0},
             {S::Chopped, buffer + 0.05f, chops, false, S::Chopped, buffer + 0.05f},
         }) {
        SCOPED_TRACE(testing::Message() << "state " << int(p.state) << " at " << p.time << " s after " << p.chopsBefore << " chops");
        // The fields are set, the knife pressed and the results read with no step in between, so
        // the time can be compared with its exact expected value.
        g.c.In(0, [&] {
            block->ChoppingState = p.state;
            block->ChoppingTime = p.time;
            block->CurrentChops = std::uint8_t(p.chopsBefore);
            block->CurrentInvalidChops = 0;
            block->KnifePressed();
            EXPECT_EQ(block->CurrentChops.Get(), p.chopsBefore + (p.valid ? 1 : 0));
            EXPECT_EQ(block->CurrentInvalidChops.Get(), p.valid ? 0 : 1);
            EXPECT_EQ(block->ChoppingState.Get(), p.stateAfter);
            EXPECT_FLOAT_EQ(block->ChoppingTime.Get(), p.timeAfter);
        });
    }

    // A chop late in the grace window holds the cut piece for a whole pause after it.
    g.c.In(0, [&] {
        block->ChoppingState = S::Chopped;
        block->ChoppingTime = buffer;
        block->CurrentChops = std::uint8_t(chops);
        block->KnifePressed();
    });
    // At 60 steps a second this stops 0.1 s short of a full pause counted from the press. Had the
    // press not set the time back to 0, it would by now stand at the window plus the pause less
    // 0.1 s.
    g.c.Step(int((pause - 0.1f) * 60));
    EXPECT_EQ(g.c.In(0, [&] { return block->ChoppingState.Get(); }), S::Chopped);
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return block->ChoppingState.Get() == S::Setup; }); }, 60));
    EXPECT_EQ(g.c.In(0, [&] { return block->CurrentStage.Get(); }), 1) << "the next stage";
}

// Peer 1 does the plating and the master's plate is the one measured. The steps build on each
// other: a is plated, b swaps with it, the raw tomato is refused, b is taken back, and finally
// both are plated and submitted as a failure.
TEST(Galley, ThePlateTakesBackSwapsAndFailsWhatMatchesNoRecipe) {
    Galley g(2);
    const NetworkId plateId = g.Spawn(0, g.plate, Vector3(2, 0, 3));
    const NetworkId a = g.SpawnChopped(Vector3(1, 0, 0)), b = g.SpawnChopped(Vector3(1.5f, 0, 0));
    const NetworkId rawId = g.Spawn(0, g.tomato, Vector3(2.5f, 0, 0));
    auto plate = [&](int peer) { return g.At<I::PlatingStationTaskComponent>(peer, plateId); };
    auto count = [&] { return g.c.In(0, [&] { return plate(0)->HoldersCount.Get(); }); };
    // Id of the item placed last, as the master sees it, or an empty id when the plate holds
    // nothing.
    auto top = [&] {
        return g.c.In(0, [&] {
            auto items = plate(0)->PlatedItems(plate(0)->HoldersCount.Get());
            return items.empty() ? NetworkId{} : items.back()->Object()->Id();
        });
    };
    // The options are plain fields on each peer's own component, so they are set on both peers to
    // keep the two in agreement.
    auto setAll = [&](bool autoSubmit, bool autoTake) {
        for (int i = 0; i < 2; ++i)
            g.c.In(i, [&] {
                plate(i)->AutoSubmit = autoSubmit;
                plate(i)->AutoTakeIngredient = autoTake;
            });
    };
    auto canUse = [&] {
        return g.c.In(1, [&] {
            I::InteractFailureType f;
            return plate(1)->CanInteract(g.Hands(1), f);
        });
    };
    auto drop = [&](NetworkId id) {
        g.c.In(1, [&] { g.At<P::Pickupable>(1, id)->Drop(nullptr, true, false, 1.0f); });
        // A failed ASSERT leaves just this lambda, not the test, so the steps after a failed drop
        // still run and may report failures of their own.
        ASSERT_TRUE(g.c.StepUntil([&] { return !g.Held(1); }));
    };
    // A use that ends once `done` holds.
    auto use = [&](const std::function<bool()>& done) {
        g.c.In(1, [&] { plate(1)->Interact(g.Hands(1)); });
        ASSERT_TRUE(g.c.StepUntil(done));
        // Ends the use on peer 1 and waits until the master sees the plate free, so that the next
        // use does not start on a station still taken.
        g.c.In(1, [&] { plate(1)->EndInteract(); });
        ASSERT_TRUE(g.c.StepUntil([&] { return !g.c.In(0, [&] { return plate(0)->IsInteracting(); }); }));
    };
    auto bring = [&](NetworkId id, const std::function<bool()>& done) {
        // The id matters only when the hand is empty. If peer 1 already holds something, that item
        // is what gets used.
        if (!g.Held(1)) g.PickUp(1, id);
        use(done);
    };
    setAll(true, false);
    EXPECT_FALSE(canUse()) << "auto-submit wants an ingredient";
    setAll(false, false);
    EXPECT_TRUE(canUse()) << "empty hands get the plate's buttons";

    bring(a, [&] { return count() == 1 && top() == a && !g.Held(1); });
    // A similar ingredient swaps with the top one.
    bring(b, [&] { return top() == b && g.Held(1) && g.Held(1)->Object()->Id() == a; });
    // A swap replaces the top item, so the count stays at 1 while b lies on the plate and a is
    // back in the hand.
    EXPECT_EQ(count(), 1);
    drop(a);
    // A raw tomato is no plated ingredient; with take-back on, empty hands take the top item.
    g.PickUp(1, rawId);
    setAll(true, false);
    EXPECT_FALSE(canUse());
    setAll(false, true);
    // The raw tomato is still in hand here. It is dropped before the next use because taking an
    // item back needs empty hands.
    EXPECT_FALSE(g.c.In(1, [&] { return plate(1)->ShouldUseFocusCamera(g.Hands(1)); }));
    drop(rawId);
    use([&] { return count() == 0 && g.Held(1) && g.Held(1)->Object()->Id() == b; });
    setAll(false, false);
    // Two salads match no recipe: the failed dish, and no poster hears of it.
    bring(b, [&] { return count() == 1 && !g.Held(1); });
    g.PickUp(1, a);
    // With the list emptied on the peer that interacts, a second prepared tomato no longer swaps
    // with the one on the plate but is laid beside it, which is how the count gets to 2.
    g.c.In(1, [&] { plate(1)->SimilarIngredientsList.clear(); });
    bring(a, [&] { return count() == 2 && !g.Held(1); });
    std::vector<std::string> trace;
    // Each bring ends its use, so peer 1 has to step up to the plate again before it can submit.
    g.Use<I::PlatingStationTaskComponent>(1, plateId);
    g.c.In(1, [&] {
        console_test::Hear(plate(1)->OnFail, trace, "fail");
        console_test::Hear(plate(1)->OnSuccess, trace, "success");
        plate(1)->Submit();
    });
    ASSERT_TRUE(g.c.StepUntil([&] { return g.CountOf(0, "FailedDish") == 1 && g.Nowhere(a) && g.Nowhere(b); }));
    // Comparing the whole trace also shows that success was not raised along with the failure.
    EXPECT_EQ(trace, std::vector<std::string>{"fail"});
    ASSERT_TRUE(g.c.StepUntil([&] { return count() == 0 && !g.c.In(0, [&] { return plate(0)->IsInteracting(); }); }))
        << "a submission empties the plate and ends the use";
    // An empty plate submits nothing and the use goes on.
    g.Use<I::PlatingStationTaskComponent>(1, plateId);
    g.c.In(1, [&] { plate(1)->Submit(); });
    // Gives a wrong submission a few steps to show itself before the unchanged dish count and
    // trace are checked.
    g.c.Step(5);
    EXPECT_TRUE(g.c.In(1, [&] { return plate(1)->IsInteracting(); }));
    EXPECT_EQ(g.CountOf(0, "FailedDish"), 1);
    EXPECT_EQ(trace, std::vector<std::string>{"fail"});
}

// Noodles: goal 6 s, fail 3 s; spoon limits 1 and 6 rad/s.
TEST(Galley, TheSpoonsSpeedDecidesWhichTimersRunInThePot) {
    struct Case {
        float speed;
        bool goal, fail;
    };
    // Below 1 rad/s both timers run, from 1 to just under 6 the goal alone, and from 6 on neither.
    // The rows at exactly 1 and 6 show that each limit already belongs to the faster side.
    for (const Case& k : {Case{0, true, true}, Case{0.5f, true, true}, Case{1, true, false}, Case{3, true, false},
                          Case{6, false, false}, Case{9, false, false}}) {
        SCOPED_TRACE(k.speed);
        // A new galley for each speed, so both timers start from zero.
        Galley g(2);
        const NetworkId potId = g.Spawn(0, g.pot, Vector3(0, 0, 3));
        const NetworkId noodleId = g.Spawn(0, g.noodles, Vector3(2, 0, 0));
        auto pot = [&](int peer) { return g.At<I::BoilingPotTaskComponent>(peer, potId); };
        g.PickUp(1, noodleId);
        g.Use<I::BoilingPotTaskComponent>(1, potId);
        ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return pot(0)->HasIngredient.Get() && pot(0)->SingleIngredient(); }); }));
        // The speed is set again before each step, so whatever slows the wheel within a step
        // cannot carry over and move the case into another band.
        auto spin = [&] {
            g.c.In(1, [&] { pot(1)->SpoonWheel->wheel->SetAngularVelocity(Vector3(0, k.speed, 0)); });
        };
        g.c.In(1, [&] { pot(1)->SetHeat(true); });
        // Thirty steps are half a second, well under the 3 s fail limit, so neither timer can run
        // out before it is read.
        for (int i = 0; i < 30; ++i) {
            spin();
            g.c.Step(1);
        }
        const float goal = g.c.In(1, [&] { return pot(1)->CurrentGoalTime.Get(); });
        const float fail = g.c.In(1, [&] { return pot(1)->CurrentFailTime.Get(); });
        EXPECT_EQ(goal > 0, k.goal) << goal;
        EXPECT_EQ(fail > 0, k.fail) << fail;
        g.c.In(1, [&] { pot(1)->SetHeat(false); });
        // The goal time was read just before the heat went off, so the other peer has to arrive at
        // that very value. The fail time is compared after those steps and must not have moved
        // either.
        ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return pot(0)->CurrentGoalTime.Get(); }) == goal; }))
            << "the heat off pauses both; the other peer follows";
        EXPECT_EQ(g.c.In(1, [&] { return pot(1)->CurrentFailTime.Get(); }), fail);
        g.c.In(1, [&] { pot(1)->SetHeat(true); });
        // Left alone with a still spoon the pot over-boils into the spoiled item.
        if (k.speed == 0) {
            // Nothing stirs the spoon now. Both timers run at the same time and the fail limit of
            // 3 s comes before the goal of 6 s, so the noodles spoil. The bound of 1200 steps is
            // 20 s, ample for that.
            ASSERT_TRUE(g.c.StepUntil([&] { return g.CountOf(0, "SpoiledFood") == 1; }, 1200));
            EXPECT_TRUE(g.Nowhere(noodleId));
            EXPECT_EQ(g.Held(1), nullptr);
            EXPECT_FALSE(g.c.In(1, [&] { return pot(1)->HasCookingStarted.Get() || pot(1)->IsHeatOn.Get(); }));
        }
        // Stirred within the band the noodles boil and reach the cook's hands.
        if (k.speed == 3) {
            // The condition itself spins the wheel, so each poll keeps the spoon at 3 rad/s. About
            // 5.5 s of the goal remain, some 330 steps of the 1200 allowed.
            ASSERT_TRUE(g.c.StepUntil(
                [&] {
                    spin();
                    return g.Held(1) && g.Held(1)->Type->name() == "PreparedNoodles";
                },
                1200));
            EXPECT_EQ(g.TagNames(1, g.Held(1)), (std::vector<std::string>{"Noodles", "Boiled"}));
            EXPECT_EQ(g.CountOf(0, "SpoiledFood"), 0);
        }
    }
}

// Tomato in the pan: goal 5 s, fail 3 s; food band 0.2 to 3 m/s, 0.1 s grace for still food.
TEST(Galley, TheFoodsSpeedDecidesWhichTimersRunInThePan) {
    struct Case {
        float speed;
        bool goal, fail;
    };
    // Both ends of the band belong to it: 0.2 and 3 m/s cook without burning. At 5 m/s neither
    // timer runs. Still food shows both above zero, the goal because of the short grace and the
    // fail because it lies still.
    for (const Case& k : {Case{0, true, true}, Case{0.2f, true, false}, Case{1, true, false}, Case{3, true, false},
                          Case{5, false, false}}) {
        SCOPED_TRACE(k.speed);
        Galley g(2);
        const NetworkId panId = g.Spawn(0, g.pan, Vector3(0, 0, 3));
        const NetworkId tomatoId = g.Spawn(0, g.tomato, Vector3(2, 0, 0));
        auto pan = [&](int peer) { return g.At<I::FryingPanTaskComponent>(peer, panId); };
        g.PickUp(1, tomatoId);
        g.Use<I::FryingPanTaskComponent>(1, panId);
        // The food body is awaited on the cook's peer, since that is where its speed is set and
        // the timers are read.
        ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(1, [&] { return pan(1)->FoodBody() != nullptr; }); }));
        // Position and velocity are both reset before each step, and gravity is off. Otherwise
        // food at 5 m/s would travel about 2.5 m in the 30 steps and leave the pan, and the case
        // would no longer measure speed alone.
        auto toss = [&] {
            g.c.In(1, [&] {
                engine::physics::Rigidbody* food = pan(1)->FoodBody();
                food->SetUseGravity(false);
                food->transform()->SetLocalPosition(Vector3(0, 0.08f, 0));
                food->SetVelocity(Vector3(k.speed, 0, 0));
            });
        };
        g.c.In(1, [&] { pan(1)->SetHeat(true); });
        for (int i = 0; i < 30; ++i) {
            toss();
            g.c.Step(1);
        }
        const float goal = g.c.In(1, [&] { return pan(1)->CurrentGoalTime.Get(); });
        const float fail = g.c.In(1, [&] { return pan(1)->CurrentFailTime.Get(); });
        EXPECT_EQ(goal > 0, k.goal) << goal;
        EXPECT_EQ(fail > 0, k.fail) << fail;
        if (k.speed == 0) {
            // The 30 steps last 0.5 s, but the goal timer may run only for the 0.1 s of grace. A
            // value near 0.5 would mean that still food goes on cooking.
            EXPECT_LT(goal, 0.5f) << "only the grace time cooks still food";
        }
    }
}

TEST(Galley, ThePanStaysOnItsGuideAndPutsFoodThatLeftItBack) {
    Galley g(2);
    const NetworkId panId = g.Spawn(0, g.pan, Vector3(0, 0, 3));
    const NetworkId tomatoId = g.Spawn(0, g.tomato, Vector3(2, 0, 0));
    auto pan = [&](int peer) { return g.At<I::FryingPanTaskComponent>(peer, panId); };
    g.PickUp(1, tomatoId);
    g.Use<I::FryingPanTaskComponent>(1, panId);
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(1, [&] { return pan(1)->FoodBody() != nullptr; }); }));
    console_test::ScriptedInput input;
    g.c.In(1, [&] { pan(1)->SetTaskInput(&input); });
    input.navigate = engine::Vector2(1, 0);
    // The stick is held fully to one side until the master reads exactly 0.25. The equality works
    // because the position is clamped to the end of the guide and not merely brought near it.
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return pan(0)->PanPosX.Get(); }) == 0.25f; }))
        << "clamped to half the guide";
    input.navigate = engine::Vector2(0, 0);
    // Food flung out of the pan is put back, still.
    g.c.In(1, [&] {
        // The food is set 2 m out and moving further away, with gravity off so that it cannot fall
        // back. Left alone for two steps it would be at about 2.13 m, far beyond the 0.5 checked
        // below, so passing means it was put back.
        engine::physics::Rigidbody* food = pan(1)->FoodBody();
        food->SetUseGravity(false);
        food->transform()->SetLocalPosition(Vector3(2, 0.08f, 0));
        food->SetVelocity(Vector3(4, 0, 0));
        pan(1)->SetHeat(true);
    });
    g.c.Step(2);
    g.c.In(1, [&] {
        engine::physics::Rigidbody* food = pan(1)->FoodBody();
        EXPECT_LT(food->transform()->localPosition().magnitude(), 0.5f);
        EXPECT_LT(food->velocity().magnitude(), 0.5f);
    });
}

// Drives the two hoop triggers by hand and compares two results that differ: the event raised on
// the shooting peer, and the score, read on the master. A ball may pass through the hoop without
// scoring.
TEST(Galley, BasketsCountOnceFromAboveWithinTheCooldown) {
    Galley g(2);
    const NetworkId hoopId = g.Spawn(0, g.hoop, Vector3(0, 0, 6));
    const NetworkId ballId = g.Spawn(0, g.ball, Vector3(0, 0, 0));
    const NetworkId tomatoId = g.Spawn(0, g.tomato, Vector3(1, 0, 0));
    auto hoop = [&](int peer) { return g.At<I::ShootHoopsTaskComponent>(peer, hoopId); };
    const std::uint16_t task = g.Deal<I::ShootHoopsTaskComponent>(hoopId, "tasks/ShootHoops.task.json");
    // One trace per peer, because a shot is judged by what the shooting peer heard.
    std::vector<std::string> heard[2];
    for (int i = 0; i < 2; ++i) g.c.In(i, [&] { console_test::Hear(hoop(i)->onBallThroughHoop, heard[i], "through"); });
    // Injects what the triggers of `peer` would see: the ball above the rim (or leaving it this
    // frame), then falling into the rim at `vy`.
    enum class Above { Inside, LeftThisFrame, Never };
    auto shoot = [&](int peer, NetworkId item, Above above, float vy) {
        g.c.In(peer, [&] {
            auto* ball = g.At<P::Pickupable>(peer, item);
            I::ShootHoopsHoopTrigger* rim = hoop(peer)->hoopTrigger.Get();
            I::ShootHoopsTopHoopTrigger* top = rim->topHoopTrigger.Get();
            // Clears what the previous shot left in the upper trigger, so that Never really means
            // the ball was not seen above the rim.
            top->InVolume = false;
            top->LastFrameInVolume = -1;
            if (above != Above::Never) top->OnTriggerEnter(ball->Collider());
            if (above == Above::LeftThisFrame) top->OnTriggerExit(ball->Collider());
            // The velocity has to be set before the rim is entered, because the rim's handler
            // judges the fall at that moment.
            ball->RigidBody()->SetVelocity(Vector3(0, vy, 0));
            rim->OnTriggerEnter(ball->Collider());
        });
    };
    auto score = [&](int peer) { return g.c.In(peer, [&] { return hoop(peer)->Score.Get(); }); };
    struct Shot {
        const char* what;
        int peer;
        NetworkId item;
        Above above;
        float vy;
        int scoreAfter;
        bool heard;
    };
    // The ball must be falling: a vertical speed of exactly 0 fails like an upward one. Another
    // item falling through is heard but scores nothing. The basket brings 2 points, and the one
    // after it is heard while the cooldown keeps the score at 2. Order matters, as each row's
    // score includes the rows before.
    const Shot shots[] = {
        {"thrown upwards", 1, ballId, Above::Inside, 1.0f, 0, false},
        {"at the limit speed", 1, ballId, Above::Inside, 0.0f, 0, false},
        {"never above the rim", 1, ballId, Above::Never, -2.0f, 0, false},
        {"another item", 1, tomatoId, Above::Inside, -2.0f, 0, true},
        {"a basket", 1, ballId, Above::Inside, -2.0f, 2, true},
        {"again within the cooldown", 1, ballId, Above::Inside, -2.0f, 2, true},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.what);
        const size_t before = heard[s.peer].size();
        shoot(s.peer, s.item, s.above, s.vy);
        // Ten steps let the score reach the master, yet are few enough that the last row still
        // falls within the cooldown of the basket before it.
        g.c.Step(10);
        EXPECT_EQ(heard[s.peer].size() - before, s.heard ? 1u : 0u);
        EXPECT_EQ(score(0), s.scoreAfter);
    }
    EXPECT_FALSE(g.TaskOver(task));
    // After the cooldown, one basket seen by both peers in the same frame counts once and
    // completes the task; a ball that left the volume this very frame still counts.
    g.c.StepUntil([&] { return g.c.In(1, [&] { return hoop(1)->scoreCooldown.Get().ExpiredOrNotRunning(hoop(1)->Runner()); }); });
    g.c.Step(2);
    // No step separates the two shots, so neither peer can know of the other's basket when it
    // takes its own. The score has to go from 2 to 4, not to 6.
    shoot(0, ballId, Above::LeftThisFrame, -2.0f);
    shoot(1, ballId, Above::Inside, -2.0f);
    ASSERT_TRUE(g.c.StepUntil([&] { return g.TaskOver(task); }));
    // The extra steps give a second count time to arrive before the score is compared on both
    // peers.
    g.c.Step(10);
    EXPECT_EQ(score(0), 4);
    EXPECT_EQ(score(1), 4);
    EXPECT_EQ(g.c.In(1, [&] { return hoop(1)->scoreText.Get(); }), nullptr);
}

// Walks peer 1 through the salad and checks after each move where its pip points: kitchen
// entrance, poster, chopping block, plating area, plate. The pip follows the room, what the hand
// holds and what lies on the plate, so the order of the moves is part of the test.
TEST(Galley, ThePosterGuidesTheLocalApeThroughTheChain) {
    Galley g(2);
    const NetworkId blockId = g.Spawn(0, g.block, Vector3(0, 0, 3));
    const NetworkId plateId = g.Spawn(0, g.plate, Vector3(2, 0, 3));
    const NetworkId posterId = g.Spawn(0, g.poster, Vector3(4, 0, 3));
    const NetworkId rawId = g.Spawn(0, g.tomato, Vector3(1, 0, 0));
    // A second tomato, already prepared, lets the plating part run without chopping the first one.
    const NetworkId preparedId = g.SpawnChopped(Vector3(1.5f, 0, 0));
    auto poster = [&](int peer) { return g.At<I::CookingTaskComponent>(peer, posterId); };
    // Loaded on peer 1 because the rooms are compared and set there, and each peer has its own
    // copies of the assets.
    auto* kitchen = g.c.In(1, [] { return engine::AssetDatabase::Load<Orvane::Map::RoomSO>("rooms/Kitchen.room.json"); });
    auto* cargo = g.c.In(1, [] { return engine::AssetDatabase::Load<Orvane::Map::RoomSO>("rooms/Cargo.room.json"); });
    // Peer 1's HUD: a pip registry and a pip template on each station.
    g.c.In(1, [&] {
        engine::GameObject::Create("Hud")->AddComponent<Orvane::UI::HudPipManager>();
        auto* templ = engine::GameObject::Create("PipTemplate");
        auto* pip = templ->AddComponent<Orvane::UI::HudPipUiElement>();
        templ->SetActive(false);
        for (I::Interactable* s : std::initializer_list<I::Interactable*>{poster(1), g.At<I::ChoppingBlockComponent>(1, blockId),
                                                                          g.At<I::PlatingStationTaskComponent>(1, plateId)})
            s->hudPipPrefab = pip;
        poster(1)->platingAreaPipPrefab = pip;
        // Ties the block to the tag Chopped, which is how the poster can tell that a raw tomato
        // has to go there for a recipe that wants a chopped one.
        poster(1)->cookingStations.push_back({g.At<I::ChoppingBlockComponent>(1, blockId), Galley::Tag("Chopped")});
        ASSERT_EQ(poster(1)->AllPlatingStations().size(), 1u) << "found at start";
    });
    auto pipState = [&] { return g.c.In(1, [&] { return poster(1)->CurrentPipState(); }); };
    // The transform that the poster's current pip follows, or null when it shows none.
    auto tracks = [&] {
        return g.c.In(1, [&]() -> engine::Transform* {
            auto* pip = poster(1)->CurrentHudPip();
            return pip ? pip->worldParent.Get() : nullptr;
        });
    };
    // The pip may take some steps to catch up with a change, so the state is polled for up to 120
    // steps and not read at once.
    auto settle = [&](I::CookingTaskHudPipState want) { return g.c.StepUntil([&] { return pipState() == want; }, 120); };
    g.c.In(1, [&] { PlayerSystem::SetLocalPlayerCurrentRoom(cargo); });
    g.c.Step(5);
    EXPECT_EQ(pipState(), I::CookingTaskHudPipState::None) << "no recipe dealt";

    g.Deal<I::CookingTaskComponent>(posterId, "tasks/TomatoSalad.task.json");
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingRoomEntrance));
    // While the ape is in another room the poster is listed as a task pip of the kitchen, and it
    // has to leave that list once the ape enters, as checked below.
    EXPECT_EQ(g.c.In(1, [&] { return Orvane::UI::HudPipManager::Instance()->TaskPipsIn(kitchen); }),
              std::vector<Orvane::Core::IHudPipable*>{poster(1)});
    g.c.In(1, [&] { PlayerSystem::SetLocalPlayerCurrentRoom(kitchen); });
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingPoster));
    EXPECT_TRUE(g.c.In(1, [&] { return Orvane::UI::HudPipManager::Instance()->TaskPipsIn(kitchen).empty(); }));
    EXPECT_EQ(tracks(), g.c.In(1, [&] { return poster(1)->PipRoot(); }));

    g.PickUp(1, rawId);
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingCookingStation));
    EXPECT_EQ(tracks(), g.c.In(1, [&] { return g.At<I::ChoppingBlockComponent>(1, blockId)->PipRoot(); }));
    g.Use<I::ChoppingBlockComponent>(1, blockId);
    EXPECT_TRUE(settle(I::CookingTaskHudPipState::None)) << "no pip of its own while at a station";
    EXPECT_EQ(tracks(), nullptr);
    // Leaving before the first chop gives the tomato back to the world.
    g.c.In(1, [&] { g.At<I::ChoppingBlockComponent>(1, blockId)->EndInteract(); });
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingPoster));
    // Wait until the master's holder is empty before the next pick-up, so that the returned tomato
    // and the prepared one are not in transfer together.
    ASSERT_TRUE(g.c.StepUntil([&] { return !g.c.In(0, [&] { return g.At<I::ChoppingBlockComponent>(0, blockId)->InteractablePickupableHolder->HasPickupable(); }); }));
    g.PickUp(1, preparedId);
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingPlatingArea));
    g.c.In(1, [&] { g.At<I::PlatingStationTaskComponent>(1, plateId)->Interact(g.Hands(1)); });
    ASSERT_TRUE(g.c.StepUntil([&] { return g.c.In(0, [&] { return g.At<I::PlatingStationTaskComponent>(0, plateId)->HoldersCount.Get(); }) == 1; }));
    g.c.In(1, [&] { g.At<I::PlatingStationTaskComponent>(1, plateId)->EndInteract(); });
    // The plate now holds all the salad needs, so the pip moves from the plating area to this
    // particular plate, where the dish is waiting to be submitted.
    ASSERT_TRUE(settle(I::CookingTaskHudPipState::PippingPlatingStation));
    EXPECT_EQ(tracks(), g.c.In(1, [&] { return g.At<I::PlatingStationTaskComponent>(1, plateId)->PipRoot(); }));
}

TEST(Galley, APosterCompletesOnlyForItsOwnRecipe) {
    Galley g(2);
    const NetworkId posterId = g.Spawn(0, g.poster, Vector3(4, 0, 3));
    auto poster = [&](int peer) { return g.At<I::CookingTaskComponent>(peer, posterId); };
    const std::uint16_t task = g.Deal<I::CookingTaskComponent>(posterId, "tasks/TomatoSalad.task.json");
    // Reported from peer 1 although the master dealt the task, so both the refusal here and the
    // completion below cover the way between the peers.
    g.c.In(1, [&] { poster(1)->PlatedFood(Galley::Recipe("NoodleBowl")); });
    g.c.Step(10);
    EXPECT_FALSE(g.TaskOver(task));
    // The log line shows that the poster did hear of the noodle bowl and turned it down. The open
    // task alone could also mean that the report got lost.
    EXPECT_TRUE(g.c.log.Contains(engine::LogType::Log, "Plated food NoodleBowl but looking for TomatoSalad"));
    // A recipe asset of the same name is the same recipe.
    g.c.In(1, [&] {
        // A separate object with the same name: completing the task with it shows that recipes are
        // compared by name and not by pointer, as each peer holds its own copy of an asset.
        auto* same = engine::Asset::CreateInstance<CookingTaskSO>();
        same->SetName("TomatoSalad");
        poster(1)->PlatedFood(same);
    });
    ASSERT_TRUE(g.c.StepUntil([&] { return g.TaskOver(task); }));
}

} // namespace
} // namespace galley_test
