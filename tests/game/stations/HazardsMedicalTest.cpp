// The medical check every ape carries, across two peers: dealt by the master, it makes the
// client's ape sick after its delay with a weighted roll; the master's ape scans it (the
// indicator lights everywhere) and cures it with the syringe, which removes the sickness
// penalties and meets the task; a healthy ape injected pays its own penalty; going down cures;
// pills cure only with the research; a check records and applies at most eight penalties.
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Consumable.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/session/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerLinkController.h"
#include "game/player/PlayerPenaltyController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "game/stations/hazards/MedicalCheckComponent.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Interactable::Consumable;
using Orvane::Interactable::MedicalCheckComponent;
using Orvane::Pickupable::Pickupable;

TEST(MedicalCheck, TheWeightedRollWalksTheWeightsInOrder) {
    session_test::RegisterOnce();
    struct Case {
        std::vector<float> weights;
        float rng;
        int picked;  // -1: none
    } cases[] = {{{1, 0, 3}, 0.5f, 2}, {{1, 0, 3}, 0.25f, 0}, {{1, 0, 3}, 0.0f, 0}, {{1, 0, 3}, 1.0f, 2},
                 {{0, 0}, 0.5f, -1},   {{0, 2}, 0.0f, 0},     {{2, -3}, 0.5f, -1}, {{}, 0.5f, -1}};
    engine::World world;
    engine::World::Scope scope(world);
    auto* config = engine::Asset::CreateInstance<MedicalCheckTaskSO>();
    for (const Case& k : cases) {
        config->SicknessRolls.clear();
        for (float w : k.weights) config->SicknessRolls.push_back({{}, w});
        const MedicalCheckTaskSO::SicknessRoll* roll = config->Roll(k.rng);
        const int picked = roll ? static_cast<int>(roll - config->SicknessRolls.data()) : -1;
        EXPECT_EQ(picked, k.picked) << "rng " << k.rng << ", " << k.weights.size() << " weights";
    }
}

struct MedicalPeers : hazard_test::HazardPeers {
    explicit MedicalPeers(int peers = 2) : HazardPeers(peers) {
        EXPECT_TRUE(c.StepUntil([&] {
            for (int viewer = 0; viewer < peers; ++viewer)
                for (int owner = 0; owner < peers; ++owner)
                    if (!Check(viewer, owner)) return false;
            return true;
        }, 240));
    }
    // Peer `viewer`'s copy of the check of peer `owner`'s ape.
    MedicalCheckComponent* Check(int viewer, int owner) {
        return In(viewer, [&]() -> MedicalCheckComponent* {
            for (auto* check : engine::FindObjectsOfType<MedicalCheckComponent>())
                if (check->PlayerLinkController && check->PlayerLinkController->PlayerRef.Get() == Player(owner)) return check;
            return nullptr;
        });
    }
    MedicalCheckTaskSO* Config() {
        return In(0, [&] { return dynamic_cast<MedicalCheckTaskSO*>(Check(0, 1)->TaskConfig.Get()); });
    }
    // The master's content: a quick sickness of the given side effects.
    void Sickness(std::vector<const char*> effects, float delay = 0.5f) {
        In(0, [&] {
            MedicalCheckTaskSO* config = Config();
            config->TimeToSickness = delay;
            MedicalCheckTaskSO::SicknessRoll roll;
            roll.Weight = 1;
            for (const char* e : effects)
                roll.Sicknesses.emplace_back(engine::AssetDatabase::Load<BaseTaskSideEffectSO>(std::string("tasks/") + e + ".effect.json"));
            config->SicknessRolls = {roll};
        });
    }
    int Effects(int viewer, int owner) {
        return In(viewer, [&] { return PlayerSystem::Instance()->GetPlayer(Player(owner))->PenaltyController->ActiveEffects.Count(); });
    }
    Orvane::Interactable::PlayerInteractController* Hands(int i) {
        return In(i, [] { return Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()); });
    }
    void Hold(int i, const char* item) {
        In(i, [&] {
            Hands(i)->DropWhateverIHave();
            Find<Pickupable>(i, item)->Pickup(Hands(i), false);
        });
        ASSERT_TRUE(c.StepUntil([&] { return In(i, [&] { return Find<Pickupable>(i, item)->HoldingPlayer.Get() == Player(i); }); }, 120))
            << item;
        c.Step(3);
    }
    void Hit(int i, int owner) {
        In(i, [&] { Check(i, owner)->HitWithPickupable(Hands(i)); });
        c.Step(10);
    }
    bool Sick(int viewer) {
        return In(viewer, [&] { return Check(viewer, 1)->hasTriggeredSickness.Get(); });
    }
};

TEST(MedicalCheck, TheClientFallsSickTheMasterScansAndCuresItAndAHealthyApeInjectedPaysItsPenalty) {
    MedicalPeers s;
    s.Sickness({"SicknessSluggish", "SicknessFever"});
    EXPECT_TRUE(s.In(0, [&] { return s.Config()->IsAssignableToPlayer(s.Player(1)); }));
    std::uint16_t task = s.Deal(s.Check(0, 1));
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Check(1, 1)->isActive.Get(); }); }, 60));
    EXPECT_FALSE(s.In(0, [&] { return s.Config()->IsAssignableToPlayer(s.Player(1)); })) << "one check at a time";
    EXPECT_TRUE(s.In(0, [&] { return s.Config()->IsAssignableToPlayer(s.Player(0)); }));
    EXPECT_EQ(s.Effects(1, 1), 0) << "incubating";

    ASSERT_TRUE(s.c.StepUntil([&] { return s.Sick(1) && s.Effects(1, 1) == 2; }, 120));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Check(1, 1)->activePenaltyUIDs.Count(); }) == 2; }, 60))
        << "the check recorded both penalties";

    // Scanning lights the indicator on every peer; the scanner wins over a held syringe.
    s.Hold(0, "MedicalScanner");
    s.Hit(0, 1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.In(1, [&] { return s.Check(1, 1)->isIndicatorActive.Get(); }); }, 60));
    EXPECT_EQ(s.Effects(1, 1), 2) << "a scan cures nothing";

    s.Hold(0, "MedicalSyringe");
    s.Hit(0, 1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 0 && s.Effects(0, 1) == 0; }, 60)) << "the sickness is gone";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60));
    s.In(1, [&] {
        EXPECT_FALSE(s.Check(1, 1)->isActive.Get());
        EXPECT_FALSE(s.Check(1, 1)->isIndicatorActive.Get());
    });

    // Injected while healthy: the jab's own penalty, and the scanner says healthy.
    s.Hit(0, 1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 1; }, 60));
    int healthy = 0;
    s.In(0, [&] { s.Check(0, 1)->OnShowHealthy.AddListener(engine::Unowned([&] { ++healthy; })); });
    s.Hold(0, "MedicalScanner");
    s.Hit(0, 1);
    EXPECT_EQ(healthy, 1);
    EXPECT_FALSE(s.In(1, [&] { return s.Check(1, 1)->isIndicatorActive.Get(); }));
}

TEST(MedicalCheck, ASicknessOfTenEffectsAppliesTheEightItCanRecordAndGoingDownCuresThemAll) {
    MedicalPeers s;
    s.Sickness(std::vector<const char*>(10, "SicknessSluggish"));
    std::uint16_t task = s.Deal(s.Check(0, 1));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Sick(0) && s.Effects(1, 1) >= 8; }, 120));
    s.c.Step(20);
    EXPECT_EQ(s.Effects(1, 1), 8);
    EXPECT_EQ(s.In(0, [&] { return s.Check(0, 1)->activePenaltyUIDs.Count(); }), 8);

    s.In(1, [&] { ::Player::PlayerController::Local()->VitalsController->SetDowned(true); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 0; }, 120)) << "every applied penalty is removed";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 60));
}

// The sick ape eats the pills through its hands; its check hears of it and cures only with
// the research.
TEST(MedicalCheck, PillsTheSickApeEatsCureOnlyWithTheResearch) {
    for (bool research : {false, true}) {
        SCOPED_TRACE(research ? "with the research" : "without the research");
        MedicalPeers s;
        s.Sickness({"SicknessSluggish"});
        s.Deal(s.Check(0, 1));
        ASSERT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 1; }, 120));
        s.In(0, [&] {
            auto data = Orvane::Session::GameManager::Instance()->NetworkedResearchProgressData.Get();
            data.medicalPillsHealSicknessPurchased = research ? 1 : 0;
            Orvane::Session::GameManager::Instance()->NetworkedResearchProgressData = data;
        });
        ASSERT_TRUE(s.c.StepUntil([&] {
            return s.In(1, [] { return Orvane::Session::GameManager::Instance()->NetworkedResearchProgressData.Get().medicalPillsHealSicknessPurchased; }) ==
                   (research ? 1 : 0);
        }, 60));
        const engine::net::NetworkId pills = s.In(1, [&] { return s.Find<Consumable>(1, "MedicalPills")->Object()->Id(); });
        s.In(1, [&] { s.Hands(1)->UseConsumable(s.Find<Consumable>(1, "MedicalPills")); });
        // Eaten pills leave the session; the map's copy of them stays behind, inert.
        ASSERT_TRUE(s.c.StepUntil([&] { return !s.Net(0)->FindObject(pills) && !s.Net(1)->FindObject(pills); }, 120))
            << "the pills are eaten";
        if (research) {
            EXPECT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 0; }, 60));
            EXPECT_FALSE(s.In(1, [&] { return s.Check(1, 1)->isActive.Get(); }));
        } else {
            s.c.Step(20);
            EXPECT_EQ(s.Effects(1, 1), 1);
            EXPECT_TRUE(s.In(1, [&] { return s.Check(1, 1)->isActive.Get(); }));
        }
    }
}

// A crewmate who is neither the sick ape nor the master cures it with the syringe: it takes
// the check over first, and the sick ape's peer takes the penalties off at its word. A
// removal from a peer that does not hold the check is still refused.
TEST(MedicalCheck, AThirdApesSyringeCuresWhileAForgedRemovalIsRefused) {
    MedicalPeers s(3);
    s.Sickness({"SicknessSluggish", "SicknessFever"});
    std::uint16_t task = s.Deal(s.Check(0, 1));
    ASSERT_NE(task, 0);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 2; }, 240));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return s.Check(0, 1)->activePenaltyUIDs.Count(); }) == 2; }, 120));
    const std::vector<std::uint32_t> uids = s.In(0, [&] { return s.Check(0, 1)->activePenaltyUIDs.ToVector(); });

    // Peer 2 asks to remove one without holding the check.
    s.In(2, [&] {
        auto* penalties = PlayerSystem::Instance()->GetPlayer(s.Player(1))->PenaltyController.Get();
        penalties->RequestRemoveTaskPenalty(s.Player(1), uids[0]);
    });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.log.Contains(engine::LogType::Warning, "Rpc_RequestRemoveTaskPenalty refused"); },
                              600));
    EXPECT_EQ(s.Effects(1, 1), 2) << "a forged removal";

    // A third ape's scan lights the indicator on every peer, the sick ape's included.
    s.Hold(2, "MedicalScanner");
    s.Hit(2, 1);
    EXPECT_TRUE(s.c.StepUntil([&] {
        for (int viewer = 0; viewer < 3; ++viewer)
            if (!s.In(viewer, [&] { return s.Check(viewer, 1)->isIndicatorActive.Get(); })) return false;
        return true;
    }, 240)) << "the scan is written by whoever holds the check";

    s.Hold(2, "MedicalSyringe");
    s.Hit(2, 1);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Effects(1, 1) == 0 && s.Effects(0, 1) == 0 && s.Effects(2, 1) == 0; }, 240))
        << "the third ape's jab cured it";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Task(task).IsComplete(); }, 120));
}

} // namespace
