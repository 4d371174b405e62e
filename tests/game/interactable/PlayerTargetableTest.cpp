// Another player's ape as a target of the pick ray, on the peer looking at it: who may take
// it, the highlight that lapses unless refreshed, and the carry an interaction starts.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/session/FrontEndSeams.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/support/NetCluster.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <string>

using Orvane::Interactable::PlayerTargetableController;
using ::Player::PlayerController;

namespace {

// What the tutorial's manager is to the areas below it: a live behaviour registered in its seam.
class PlayerTargetableTutorialStandIn : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerTargetableTutorialStandIn)
};

class TargetablePeers {
public:
    TargetablePeers() : c(2) {
        testkit::MatchPeer::RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(2);
        for (int i = 0; i < 2; ++i)
            c.In(i, [&] {
                c.Runner(i)->Spawn(std::string("testkit/Ape"), engine::Vector3::zero, engine::Quaternion::identity,
                                   c.Runner(i)->LocalPlayer());
            });
        EXPECT_TRUE(c.StepUntil([&] { return Ape(0, 0) && Ape(1, 0) && Ape(1, 1); }));
        target = c.In(0, [&] {
            auto* t = Ape(1, 0)->gameObject()->AddComponent<PlayerTargetableController>();
            t->playerController = Ape(1, 0);
            return t;
        });
    }
    PlayerController* Ape(int owner, int viewer) {
        return c.In(viewer, [&] {
            auto* system = PlayerSystem::Instance();
            return system ? system->GetPlayer(c.Runner(owner)->LocalPlayer()) : nullptr;
        });
    }
    Orvane::Interactable::PlayerInteractController* Hands(int owner) { return Orvane::Interactable::PlayerInteractController::Of(Ape(owner, 0)); }
    bool Pickable(Orvane::Interactable::PlayerInteractController* hands) {
        return c.In(0, [&] { return target->IsPickable(hands); });
    }
    int Tick() { return c.In(0, [&] { return c.Runner(0)->Tick(); }); }

    testkit::NetCluster c;
    PlayerTargetableController* target = nullptr;
};

} // namespace

TEST(PlayerTargetable, WhoMayTakeAnApe) {
    TargetablePeers s;
    EXPECT_TRUE(s.Pickable(s.Hands(0))) << "a living ape can be taken by another player";
    EXPECT_FALSE(s.Pickable(s.Hands(1))) << "not by its own hands";
    EXPECT_FALSE(s.Pickable(nullptr));
    EXPECT_TRUE(s.c.In(0, [&] { return s.target->HasUIAttachPosition() && !s.target->IsForAssist(); }));

    auto* tutorial = s.c.In(0, [&] {
        auto* manager = engine::GameObject::Create("Tutorial")->AddComponent<PlayerTargetableTutorialStandIn>();
        Orvane::Session::TutorialSeam::Register(manager);
        return manager;
    });
    EXPECT_FALSE(s.Pickable(s.Hands(0))) << "no ape is pickable during the tutorial";
    s.c.In(0, [&] { engine::Object::Destroy(tutorial->gameObject()); });
    s.c.Step();
    EXPECT_TRUE(s.Pickable(s.Hands(0)));

    // A stunned ape cannot be carried: its own client stuns it, the looker sees it replicated.
    s.c.In(1, [&] { s.Ape(1, 1)->StunType = PlayerController::StunTypeEnum::Standard; });
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Pickable(s.Hands(0)); }, 30));

    // Interacting takes the ape into the looker's hands; an ape already carried is not pickable.
    s.c.In(1, [&] { s.Ape(1, 1)->StunType = PlayerController::StunTypeEnum::None; });
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Pickable(s.Hands(0)); }, 30));
    s.c.In(0, [&] { s.target->Interact(s.Hands(0)); });
    EXPECT_EQ(s.c.In(0, [&] { return s.Hands(0)->HeldPlayer(); }), s.Ape(1, 0));
    ASSERT_TRUE(s.c.StepUntil([&] { return s.c.In(0, [&] { return s.Ape(1, 0)->IsBeingCarried(); }); }, 60));
    EXPECT_FALSE(s.Pickable(s.Hands(0)));
}

TEST(PlayerTargetable, AHighlightLapsesTwoTicksAfterItWasLastSet) {
    TargetablePeers s;
    const int set = s.Tick();
    s.c.In(0, [&] { s.target->SetLookingHighlight(true); });
    EXPECT_EQ(s.target->LastHighlightTick(), set + 1);
    EXPECT_TRUE(s.target->IsHighlighted());
    EXPECT_TRUE(s.target->IsLooking());

    // Refreshed every frame, it stays.
    for (int i = 0; i < 10; ++i) {
        s.c.Step();
        s.c.In(0, [&] { s.target->SetLookingHighlight(true); });
    }
    EXPECT_TRUE(s.target->IsHighlighted());

    // Not refreshed: still on two ticks later, gone within the next tick or two (the fixed
    // step that clears it runs before the frame's network tick).
    const int last = s.Tick();
    for (int i = 0; i < 10 && s.Tick() < last + 2; ++i) s.c.Step();
    EXPECT_TRUE(s.target->IsHighlighted()) << "two ticks are not yet enough";
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.target->IsHighlighted(); }, 30));
    EXPECT_LE(s.Tick(), last + 5);
    EXPECT_EQ(s.target->LastHighlightTick(), 0);
    EXPECT_FALSE(s.target->IsLooking()) << "cleared as an interest highlight";

    s.c.In(0, [&] { s.target->SetInterestHighlight(true); });
    EXPECT_FALSE(s.target->IsLooking());
    s.c.In(0, [&] { s.target->SetInterestHighlight(false); });
    EXPECT_EQ(s.target->LastHighlightTick(), 0);
}
