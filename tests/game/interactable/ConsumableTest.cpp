// A world item eaten on the spot: the consumer's own player effects, in order, then the item
// is gone on every peer; of two apes reaching for it at once only one eats it.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/interactable/pickupable/Consumable.h"
#include "game/mission/ItemDefinitions.h"

using namespace interact_test;
using engine::net::NetworkId;
using Orvane::Interactable::Consumable;

namespace {

// Peers are separate worlds, so each gets its own ConsumableSO. The fruit prefab calls Here() when
// it is built, so nothing may be spawned before the constructor has filled snack.
struct Pantry {
    Crew crew;
    // Each peer's definition: two player effects with a station effect between them.
    std::vector<ConsumableSO*> snack;
    PlayerTaskSideEffectSo* sleepy = nullptr;
    testkit::ScopedPrefab fruit{"test/Fruit", [this](engine::GameObject& go) {
                                    // Inactive while it is put together, so that Config is set
                                    // before the item enables.
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    go.AddComponent<Consumable>()->Config = Here();
                                    go.SetActive(true);
                                }};

    Pantry() {
        for (int i = 0; i < crew.c.Count(); ++i)
            snack.push_back(crew.c.In(i, [&] {
                auto& k = crew.Here();
                auto* sleepy = engine::Asset::CreateInstance<PlayerTaskSideEffectSo>();
                sleepy->SetName("Sleepy");
                sleepy->Duration = 30;
                // Each peer adds Sleepy to its manifest at the same point, since an active effect
                // carries only a ConfigIndex, which EffectNames looks up in the manifest.
                k.manifest->TaskSideEffects.push_back(sleepy);
                auto* so = engine::Asset::CreateInstance<ConsumableSO>();
                // The lockout in the middle is the station effect; it must be left out without
                // disturbing the order of its neighbours.
                so->ConsumeSideEffects = {k.dizzy, k.lockout, sleepy};
                return so;
            }));
    }
    // Finds the current peer by comparing world addresses; null if the current world belongs to no
    // peer.
    ConsumableSO* Here() {
        for (int i = 0; i < crew.c.Count(); ++i)
            if (&crew.c.World(i) == &engine::World::Require()) return snack.at(static_cast<size_t>(i));
        return nullptr;
    }
    Consumable* At(int peer, NetworkId id) { return testkit::Find<Consumable>(crew.c.Runner(peer), id); }
    std::vector<std::string> EffectNames(int peer) {
        return crew.c.In(peer, [&] {
            std::vector<std::string> names;
            auto* penalties = crew.Penalties(peer);
            for (const auto& effect : penalties->ActiveEffects)
                names.push_back(crew.Here().manifest->GetTaskPenalty(effect.ConfigIndex)->name());
            return names;
        });
    }
};

} // namespace

TEST(Consumables, EatingGivesTheConsumerItsPlayerEffectsInOrderAndRemovesTheItem) {
    Pantry p;
    NetworkId id = p.crew.Spawn(0, p.fruit);
    EXPECT_TRUE(p.crew.c.In(2, [&] { return p.At(2, id)->HasUIAttachPosition(); }));
    p.crew.c.In(2, [&] { p.At(2, id)->Consume(p.crew.Hands(2)); });
    // Effects are read only once no runner finds the item, so the meal has been settled everywhere
    // by then.
    ASSERT_TRUE(p.crew.c.StepUntil([&] {
        for (int i = 0; i < p.crew.c.Count(); ++i)
            if (p.crew.c.Runner(i)->FindObject(id)) return false;
        return true;
    })) << "the item is gone everywhere";
    EXPECT_EQ(p.EffectNames(2), (std::vector<std::string>{"Dizzy", "Sleepy"})) << "only player effects, in order";
    EXPECT_TRUE(p.EffectNames(1).empty());
    EXPECT_TRUE(p.EffectNames(0).empty());
}

TEST(Consumables, OfTwoApesReachingForItAtOnceOnlyOneEatsIt) {
    Pantry p;
    NetworkId id = p.crew.Spawn(0, p.fruit);
    // Both calls are made before any step, so neither peer can have heard of the other's attempt.
    p.crew.c.In(1, [&] { p.At(1, id)->Consume(p.crew.Hands(1)); });
    p.crew.c.In(2, [&] { p.At(2, id)->Consume(p.crew.Hands(2)); });
    ASSERT_TRUE(p.crew.c.StepUntil([&] { return !p.crew.c.Runner(0)->FindObject(id); }));
    // The further 180 steps give a wrongly granted second meal time to show up.
    p.crew.c.Step(60 * 3);
    const size_t one = p.EffectNames(1).size(), two = p.EffectNames(2).size();
    EXPECT_EQ(one + two, 2u) << "exactly one consumer got both effects";
    // A sum of 2 would also fit one effect each; this check rules that out. Which of the two wins
    // is left open.
    EXPECT_TRUE(one == 0 || two == 0);
}

TEST(Consumables, ASicknessCureAmongItsEffectsMarksIt) {
    Pantry p;
    NetworkId id = p.crew.Spawn(0, p.fruit);
    p.crew.c.In(0, [&] {
        Consumable* item = p.At(0, id);
        EXPECT_FALSE(item->HasSicknessHeal());
        // The definition changes after the first query, so the second one passes only if the item
        // looks at the current list.
        p.Here()->ConsumeSideEffects.push_back(engine::Asset::CreateInstance<SicknessHealSideEffectSo>());
        EXPECT_TRUE(item->HasSicknessHeal());
    });
}
