// The map's slippery puddles across two peers: an ape's own client trips it when it walks in
// (not when it stands still, is stunned or is someone else's ape), everybody sees the slip,
// and the same ape cannot slip on the same puddle again until its cooldown (stun plus buffer)
// has run out on the puddle's authority, while another puddle trips it at once.
#include "engine/kcc/CharacterController.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerController.h"
#include "game/stations/hazards/PlayerSlipComponent.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

namespace {

using engine::net::PlayerRef;
using Orvane::Interactable::PlayerSlipComponent;
using ::Player::PlayerController;

struct SlipPeers : hazard_test::HazardPeers {
    std::vector<std::string> heard[2];
    SlipPeers() {
        for (int i = 0; i < 2; ++i)
            for (const char* name : {"SlipPuddle", "SlipPuddle2"})
                In(i, [&] { Slip(i, name)->OnSlip.AddListener(engine::Unowned([this, i, name] { heard[i].push_back(name); })); });
    }
    PlayerSlipComponent* Slip(int i, const char* name = "SlipPuddle") { return Find<PlayerSlipComponent>(i, name); }
    PlayerController* Ape(int viewer, int owner) {
        return In(viewer, [&] { return PlayerSystem::Instance()->GetPlayer(Player(owner)); });
    }
    // Peer `viewer` sees the ape of peer `owner` enter the puddle, walking or not.
    void Enter(int viewer, int owner, const char* name, bool walking) {
        In(viewer, [&] {
            PlayerController* ape = Ape(viewer, owner);
            if (walking) ape->CharacterMotor->SetKinematicVelocity({2, 0, 0});
            Slip(viewer, name)->OnTriggerEnter(ape->CharacterMotor->collider());
        });
    }
    bool Stunned(int i) {
        return In(i, [&] { return Ape(i, i)->IsStunned(); });
    }
    bool Cooling(int viewer, int owner, const char* name = "SlipPuddle") {
        return In(viewer, [&] { return Slip(viewer, name)->PlayerSlipTimes.ContainsKey(Player(owner)); });
    }
};

TEST(PlayerSlip, AWalkingApeSlipsOnceUntilStunAndBufferHavePassedButAnotherPuddleTripsItAtOnce) {
    SlipPeers s;
    ASSERT_TRUE(s.In(0, [&] { return s.Slip(0)->HasStateAuthority(); }));
    // Standing still in it does nothing.
    s.Enter(1, 1, "SlipPuddle", false);
    s.c.Step(5);
    EXPECT_FALSE(s.Stunned(1));
    EXPECT_FALSE(s.Cooling(0, 1));

    const int slipped = s.Tick(0);
    s.Enter(1, 1, "SlipPuddle", true);
    EXPECT_TRUE(s.Stunned(1)) << "the ape's own peer knocks it over at once";
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Cooling(1, 1); }, 30)) << "the puddle's authority records the cooldown";
    EXPECT_NEAR(s.In(0, [&] {
        float left = 0;
        s.Slip(0)->PlayerSlipTimes.TryGet(s.Player(1), left);
        return left + static_cast<float>(s.Tick(0) - slipped) * s.Dt();
    }), 2.5f, 0.05f) << "1.5 s of stun and 1 s of buffer";
    EXPECT_EQ(s.heard[0], (std::vector<std::string>{"SlipPuddle"}));
    EXPECT_EQ(s.heard[1], (std::vector<std::string>{"SlipPuddle"}));

    // Up again but still cooling down here: this puddle lets it pass, the other trips it.
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Stunned(1); }, 600));
    ASSERT_TRUE(s.Cooling(0, 1));
    s.Enter(1, 1, "SlipPuddle", true);
    EXPECT_FALSE(s.Stunned(1));
    s.Enter(1, 1, "SlipPuddle2", true);
    EXPECT_TRUE(s.Stunned(1));

    // The cooldown runs out 2.5 s after the slip.
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Cooling(0, 1); }, 600));
    EXPECT_NEAR(static_cast<float>(s.Tick(0) - slipped) * s.Dt(), 2.5f, 0.05f);
}

TEST(PlayerSlip, TwoApesSlippingInOneTickGetTheirOwnEntriesAndNoPeerSlipsAnotherPeersApe) {
    SlipPeers s;
    // The master sees the client's ape walk in: that ape's own client decides, not the master.
    s.Enter(0, 1, "SlipPuddle", true);
    s.c.Step(5);
    EXPECT_FALSE(s.Cooling(0, 1));
    EXPECT_FALSE(s.Stunned(1));
    EXPECT_TRUE(s.heard[0].empty());

    s.Enter(0, 0, "SlipPuddle", true);
    s.Enter(1, 1, "SlipPuddle", true);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Cooling(1, 0) && s.Cooling(1, 1); }, 30));
    EXPECT_EQ(s.In(0, [&] { return s.Slip(0)->PlayerSlipTimes.Count(); }), 2);
    EXPECT_TRUE(s.Stunned(0));
    EXPECT_TRUE(s.Stunned(1));
}

TEST(PlayerSlip, ASlipReportNamingAnotherPlayerIsRefused) {
    SlipPeers s;
    s.In(0, [&] { s.Slip(0, "SlipPuddle2")->Rpc_PlayerSlipped(s.Player(1)); });
    s.In(1, [&] { s.Slip(1, "SlipPuddle2")->Rpc_PlayerSlipped(s.Player(0)); });
    s.c.Step(10);
    EXPECT_FALSE(s.Cooling(0, 1, "SlipPuddle2"));
    EXPECT_FALSE(s.Cooling(0, 0, "SlipPuddle2"));
    EXPECT_TRUE(s.heard[0].empty());
    EXPECT_TRUE(s.heard[1].empty());
    // Its own report is heard.
    s.In(1, [&] { s.Slip(1, "SlipPuddle2")->Rpc_PlayerSlipped(s.Player(1)); });
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Cooling(0, 1, "SlipPuddle2"); }, 30));
}

} // namespace
