// The map's hull breach across two peers: dealing it opens a patch template and takes 10
// oxygen units from its room once; every peer samples the same outline; the player at the
// station welds the nearest unwelded point, each point once, and every peer shows the welds;
// the weld that reaches the configured share patches it and gives the oxygen back.
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/stations/hazards/PatchHullRepairComponent.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::net::PlayerRef;
using Orvane::Interactable::InteractFailureType;
using Orvane::Interactable::PatchHullRepairComponent;

struct BreachPeers : hazard_test::HazardPeers {
    PatchHullRepairComponent* Breach(int i) { return Find<PatchHullRepairComponent>(i, "HullBreach"); }
    int Oxygen(int i) {
        return In(i, [&] { return static_cast<int>(Room(i, "Engines")->OxygenValue.Get()); });
    }
    // Deals the breach and shows template `index` (1-based) on every peer.
    std::uint16_t Open(std::uint16_t index) {
        std::uint16_t task = Deal(Breach(0));
        EXPECT_NE(task, 0);
        EXPECT_TRUE(c.StepUntil([&] { return Breach(1)->IsActive.Get(); }, 60));
        In(0, [&] { Breach(0)->TemplateIndex = index; });
        EXPECT_TRUE(c.StepUntil([&] { return Breach(1)->TemplateIndex.Get() == index; }, 60));
        c.Step(2);
        return task;
    }
    Orvane::Interactable::PlayerInteractController* Hands(int i) {
        return In(i, [] { return Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()); });
    }
    // Peer i's ape picks up the engine room's welding tool.
    void Arm(int i) {
        auto* tool = Find<Orvane::Pickupable::Pickupable>(i, "EnginesWeldingTool");
        ASSERT_NE(tool, nullptr);
        In(i, [&] { tool->Pickup(Hands(i), false); });
        ASSERT_TRUE(c.StepUntil([&] { return In(i, [&] { return Hands(i)->HeldPickupable() == tool; }); }, 120));
        // Until every peer agrees on the pickup, its confirmation rebuilds the carried visual.
        ASSERT_TRUE(c.StepUntil([&] {
            for (int k = 0; k < 2; ++k)
                if (Find<Orvane::Pickupable::Pickupable>(k, "EnginesWeldingTool")->HoldingPlayer.Get() != Player(i)) return false;
            return !In(i, [&] { return tool->TryingToPickup(); });
        }, 120));
    }
    // Peer i's ape takes the station (and with it the breach's authority), welding tool in hand.
    void Take(int i) {
        Arm(i);
        In(i, [&] { Breach(i)->Interact(Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local())); });
        ASSERT_TRUE(c.StepUntil([&] { return In(i, [&] { return Breach(i)->HasStateAuthority(); }); }, 120));
        ASSERT_EQ(In(i, [&] { return Breach(i)->FocusPlayer.Get(); }), Player(i));
    }
    void Press(int i, engine::Vector2 texel) {
        In(i, [&] { Breach(i)->OnTexelDown(Breach(i)->LineTrace.Get(), true, texel, {}); });
    }
    // Peer `viewer` shows peer `welder`'s welding tool in the ape's hand.
    bool ToolInHand(int viewer, int welder) {
        return In(viewer, [&] {
            auto* hands = Orvane::Interactable::PlayerInteractController::Of(PlayerSystem::Instance()->GetPlayer(Player(welder)));
            engine::GameObject* visual = hands ? hands->HoldingPickupableVisual() : nullptr;
            return visual && hands->rightHandPickupVisualAttachPointTransform.IsAlive() &&
                   visual->transform()->parent() == hands->rightHandPickupVisualAttachPointTransform.Get();
        });
    }
    std::vector<std::uint16_t> Welded(int i) {
        return In(i, [&] {
            std::vector<std::uint16_t> out;
            for (int k = 0; k < Breach(i)->RepairedTexelIndicesCount.Get(); ++k) out.push_back(Breach(i)->RepairedTexelIndices.Get(k));
            return out;
        });
    }
};

TEST(HullBreach, EveryPeerSamplesTheOutlineAtTheLineResolutionListingSharedEndsOnce) {
    BreachPeers s;
    struct Case {
        std::uint16_t index;
        const char* shape;
        int points;
    } cases[] = {{3, "a straight metre", 11}, {1, "a closed square of 1 m sides", 40}, {2, "a closed 1.5 x 1 m rectangle", 50}};
    s.Open(1);
    for (const Case& k : cases) {
        s.In(0, [&] { s.Breach(0)->TemplateIndex = k.index; });
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Breach(1)->TemplateIndex.Get() == k.index; }, 60));
        s.c.Step(2);
        for (int i = 0; i < 2; ++i) {
            PatchHullRepairComponent* breach = s.Breach(i);
            ASSERT_EQ(breach->ValidTexelCount(), k.points) << k.shape << " on peer " << i;
            std::set<std::pair<float, float>> distinct;
            for (int p = 0; p < k.points; ++p) distinct.insert({breach->ValidTexels()[p].x, breach->ValidTexels()[p].y});
            EXPECT_EQ(static_cast<int>(distinct.size()), k.points) << k.shape;
            EXPECT_EQ(breach->ValidTexels(), s.Breach(0)->ValidTexels()) << "the same outline on every peer";
            EXPECT_EQ(s.In(i, [&] { return breach->TemplateRoot->childCount(); }), 1) << "one template shown";
        }
    }
    // An index beyond the list shows nothing.
    s.In(0, [&] { s.Breach(0)->TemplateIndex = std::uint16_t{9}; });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Breach(1)->TemplateIndex.Get() == 9; }, 60));
    s.c.Step(2);
    EXPECT_EQ(s.Breach(1)->GetCurrentTemplate(), nullptr);
}

TEST(HullBreach, OpeningTakesTenOxygenUnitsOnceAndPatchingGivesThemBack) {
    BreachPeers s;
    ASSERT_EQ(s.Oxygen(0), 0);
    std::uint16_t task = s.Open(1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Oxygen(1) == -10; }, 60));
    PatchHullRepairComponent* breach = s.Breach(0);
    s.In(0, [&] {
        EXPECT_EQ(breach->o2UndoUnits.Get(), 10);
        EXPECT_EQ(breach->o2UndoBlamePlayer.Get(), PlayerRef::None());
        EXPECT_TRUE(s.Room(0, "Engines")->PlayersResponsibleForLowO2.ToVector().empty()) << "nobody is blamed";
    });
    // Applying again first undoes what was applied.
    s.In(0, [&] { breach->ApplyO2Change(); });
    s.c.Step(5);
    EXPECT_EQ(s.Oxygen(0), -10);
    EXPECT_EQ(s.Oxygen(1), -10);

    s.In(0, [&] { TaskSystem::Instance()->CompleteTask(task); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Oxygen(0) == 0 && s.Oxygen(1) == 0; }, 60));
    s.In(0, [&] {
        EXPECT_FALSE(breach->IsActive.Get());
        EXPECT_FALSE(breach->HasValidUndoData());
        EXPECT_EQ(breach->o2UndoBlamePlayer.Get(), PlayerRef::Invalid());
    });
    s.c.Step(10);
    EXPECT_EQ(s.Oxygen(0), 0) << "given back once";
}

TEST(HullBreach, TheClientWeldsEachPointOnceEveryPeerShowsTheWeldsAndTheEightyPercentWeldPatches) {
    BreachPeers s;
    std::uint16_t task = s.Open(2);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Oxygen(1) == -10; }, 60));
    EXPECT_FALSE(s.ToolInHand(0, 1));
    s.Take(1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.ToolInHand(0, 1) && s.ToolInHand(1, 1); }, 60)) << "welding tool in hand everywhere";
    PatchHullRepairComponent* breach = s.Breach(1);
    ASSERT_EQ(breach->ValidTexelCount(), 50);

    // The same spot again and again is one weld.
    for (int k = 0; k < 3; ++k) s.Press(1, breach->ValidTexels()[0]);
    EXPECT_EQ(s.Welded(1), (std::vector<std::uint16_t>{0}));
    // 39 of 50 is below 80 %.
    for (int p = 1; p < 39; ++p) s.Press(1, breach->ValidTexels()[p] + engine::Vector2(0.4f, 0));
    ASSERT_EQ(s.Welded(1).size(), 39u);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Welded(0).size() == 39u; }, 60));
    EXPECT_EQ(s.Welded(0), s.Welded(1));
    EXPECT_EQ(s.Breach(0)->WeldPoints().size(), 39u) << "the master shows the client's welds";
    EXPECT_TRUE(s.In(0, [&] { return s.Breach(0)->IsActive.Get(); }));

    s.Press(1, breach->ValidTexels()[45]);
    EXPECT_FALSE(breach->IsActive.Get()) << "the 40th weld patches it";
    EXPECT_TRUE(breach->WeldPoints().empty());
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Oxygen(0) == 0 && s.Oxygen(1) == 0; }, 60));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60));
    EXPECT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return s.Breach(0)->FocusPlayer.Get().IsNone(); }); }, 60))
        << "the use ended";
    EXPECT_TRUE(s.c.StepUntil([&] { return !s.ToolInHand(0, 1) && !s.ToolInHand(1, 1); }, 60)) << "the tool went back";
    // Pressing on a patched breach welds nothing more.
    const auto before = s.Welded(1);
    s.Press(1, breach->ValidTexels()[46]);
    EXPECT_EQ(s.Welded(1), before);
}

TEST(HullBreach, APressBetweenTwoPointsWeldsTheLaterListedAndPressesOffTheSurfaceAreIgnored) {
    BreachPeers s;
    s.Open(3);
    s.Take(1);
    PatchHullRepairComponent* breach = s.Breach(1);
    ASSERT_EQ(breach->ValidTexelCount(), 11);
    // Two neighbours an even number of texels apart have an exact midpoint.
    int pair = -1;
    for (int p = 0; p + 1 < 11 && pair < 0; ++p) {
        const engine::Vector2 gap = breach->ValidTexels()[p + 1] - breach->ValidTexels()[p];
        if (static_cast<int>(gap.sqrMagnitude()) % 4 == 0 && gap.y == 0 && static_cast<int>(gap.x) % 2 == 0) pair = p;
    }
    ASSERT_GE(pair, 0);
    const engine::Vector2 mid = (breach->ValidTexels()[pair] + breach->ValidTexels()[pair + 1]) * 0.5f;
    s.In(1, [&] { breach->OnTexelDown(breach->LineTrace.Get(), false, mid, {}); });
    EXPECT_TRUE(s.Welded(1).empty()) << "outside the surface";
    s.Press(1, mid);
    EXPECT_EQ(s.Welded(1), (std::vector<std::uint16_t>{static_cast<std::uint16_t>(pair + 1)}));
}

TEST(HullBreach, DamageAtItsMaximumStartsTheAttemptOver) {
    BreachPeers s;
    s.Open(1);
    s.Take(1);
    PatchHullRepairComponent* breach = s.Breach(1);
    s.In(1, [&] {
        auto* config = breach->GetConfig();
        config->MaxDamage = 1;
        config->DamagePerPoint = 0.5f;
    });
    for (int p = 0; p < 5; ++p) s.Press(1, breach->ValidTexels()[p]);
    ASSERT_EQ(s.Welded(1).size(), 5u);
    s.In(1, [&] { breach->AddDamage(); });
    EXPECT_FLOAT_EQ(breach->Damage.Get(), 0.5f);
    EXPECT_EQ(s.Welded(1).size(), 5u);
    s.In(1, [&] { breach->AddDamage(); });
    EXPECT_FLOAT_EQ(breach->Damage.Get(), 0.0f);
    EXPECT_TRUE(s.Welded(1).empty()) << "the welds are lost";
    EXPECT_TRUE(breach->IsActive.Get()) << "still open";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return s.Breach(0)->FocusPlayer.Get().IsNone(); }); }, 60))
        << "the use ended";
}

// The breach asks for the welding tool: an ape without it is refused with the reason the
// player sees, and the same ape with the tool in its hands takes the station.
TEST(HullBreach, OnlyAnApeWithTheWeldingToolTakesTheStation) {
    BreachPeers s;
    s.Open(3);
    InteractFailureType refusal = InteractFailureType::None;
    EXPECT_FALSE(s.In(1, [&] { return s.Breach(1)->CanInteract(s.Hands(1), refusal); }));
    EXPECT_EQ(refusal, InteractFailureType::RequiredPickupable);
    s.Take(1);
}

} // namespace
