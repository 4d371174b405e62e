// The map's extinguishers across two peers: the client's ape picks one up and sprays, one
// foam ball on the first tick and one every half second until the charge runs out; the foam
// lives its lifetime and despawns; a ball that touches burning fires knocks each of them down
// (through the master, who owns the fires) and shrinks away on every peer.
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/player/PlayerController.h"
#include "game/stations/hazards/FireComponent.h"
#include "game/stations/hazards/FireExtinguisher.h"
#include "tests/game/stations/HazardPeers.h"

#include <gtest/gtest.h>

namespace {

using Orvane::Interactable::FireComponent;
using Orvane::Stations::FireExtinguisherComponent;
using Orvane::Stations::FireExtinguisherFoamComponent;
using Orvane::Stations::FireExtinguisherFoamTriggerComponent;

// Each lookup runs inside In(i, ...), so a returned pointer belongs to peer i's own copy of the
// map and must be used with that peer.
struct SprayPeers : hazard_test::HazardPeers {
    FireExtinguisherComponent* Extinguisher(int i) { return Find<FireExtinguisherComponent>(i, "CockpitExtinguisher"); }
    Orvane::Interactable::PlayerInteractController* Hands(int i) {
        return In(i, [] { return Orvane::Interactable::PlayerInteractController::Of(::Player::PlayerController::Local()); });
    }
    // Builds a new list on each call. A ball that has shrunk to nothing still counts until it
    // despawns.
    std::vector<FireExtinguisherFoamComponent*> Foam(int i) {
        return In(i, [] { return engine::FindObjectsOfType<FireExtinguisherFoamComponent>(); });
    }
    // The client's ape holds the cockpit's extinguisher.
    void Hold() {
        In(1, [&] { Extinguisher(1)->Pickup(Hands(1), false); });
        // Waits for both ends: the master must name the client as holder, and the client must own
        // the extinguisher, because the tests then write its state from peer 1. The helper returns
        // void, as ASSERT macros require.
        ASSERT_TRUE(c.StepUntil([&] {
            return In(0, [&] { return Extinguisher(0)->HoldingPlayer.Get(); }) == Player(1) &&
                   In(1, [&] { return Extinguisher(1)->HasStateAuthority(); });
        }, 120));
    }
    void Spray(bool on) {
        In(1, [&] {
            if (on) Extinguisher(1)->OnUseStart(Hands(1));
            else Extinguisher(1)->OnUseEnd(Hands(1));
        });
    }
};

TEST(FireExtinguisher, SpraysABallOnTheFirstTickThenEveryHalfSecondUntilTheChargeRunsOut) {
    SprayPeers s;
    s.Hold();
    FireExtinguisherComponent* extinguisher = s.Extinguisher(1);
    EXPECT_FLOAT_EQ(extinguisher->Charges.Get(), 100.0f) << "a new extinguisher is full";
    // Enough charge for the balls at 0, 0.5 and 1 s, but gone before a fourth would be due at 1.5
    // s.
    s.In(1, [&] { extinguisher->Charges = 1.2f; });
    ASSERT_TRUE(s.Foam(0).empty());

    s.Spray(true);
    ASSERT_TRUE(extinguisher->IsUsing.Get());
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Foam(1).empty(); }, 5)) << "the first ball leaves at once";
    // Taken as the first ball appears, so it serves both as the start of the half-second gap and
    // as the birth of the oldest ball in the lifetime check below.
    const int start = s.Tick(1);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Foam(1).size() == 2u; }, 60));
    // Ticks times the tick length give simulated seconds, whatever the real speed of the run: at a
    // Dt of 1/60, 30 ticks would be 0.5 s.
    EXPECT_NEAR(static_cast<float>(s.Tick(1) - start) * s.Dt(), 0.5f, 0.05f);
    ASSERT_TRUE(s.c.StepUntil([&] { return !extinguisher->IsUsing.Get(); }, 120)) << "an empty extinguisher ends the use";
    EXPECT_FLOAT_EQ(extinguisher->Charges.Get(), 0.0f);
    EXPECT_EQ(s.Foam(1).size(), 3u) << "at 0, 0.5 and 1 s; the emptying tick shoots nothing";
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Foam(0).size() == 3u; }, 30)) << "the master sees the client's foam";

    // Empty, it only shows the pose.
    s.Spray(true);
    // Long enough for a ball to show, since a charged extinguisher shoots on its first tick, yet
    // short enough that the oldest of the three has not reached its 4 s.
    s.c.Step(40);
    EXPECT_EQ(s.Foam(1).size(), 3u);
    s.Spray(false);

    // Each ball lives its 4 s, then goes on every peer.
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Foam(1).size() < 3u; }, 400));
    EXPECT_NEAR(static_cast<float>(s.Tick(1) - start) * s.Dt(), 4.0f, 0.1f);
    // The last ball left about 1 s after the first, so it goes at about 5 s.
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Foam(0).empty() && s.Foam(1).empty(); }, 120));
}

TEST(FireExtinguisher, AFoamBallTouchingTwoBurningFiresLowersBothAndShrinksAwayOnEveryPeer) {
    SprayPeers s;
    FireComponent* fire = s.Find<FireComponent>(0, "FireStation");
    FireComponent* spread = s.Find<FireComponent>(0, "FireSpread1");
    s.In(0, [&] {
        // Without children or growth, only foam can change these fires. Intensity is set after
        // Light, so 6 is the value that stands.
        for (FireComponent* f : {fire, spread}) {
            f->childrenFire.clear();
            f->intensityRate = 0;
            f->Light();
            f->Intensity = 6.0f;
        }
    });
    s.Hold();
    s.Spray(true);
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Foam(1).empty(); }, 5));
    // Released right after the first ball, so one ball exists and index 0 means the same ball on
    // both peers.
    s.Spray(false);
    FireExtinguisherFoamComponent* ball = s.Foam(1)[0];
    ASSERT_TRUE(s.c.StepUntil([&] { return s.Foam(0).size() == 1u; }, 30));
    int heard = 0;
    // Listens on the master's copy while the touches happen on the client, so it counts only a
    // despawn that crossed to the other peer.
    s.In(0, [&] { s.Foam(0)[0]->OnFireDespawning.AddListener(engine::Unowned([&] { ++heard; })); });

    // Calls the trigger's handler directly with the client's own collider of the named fire, so
    // the test does not depend on where the ball flies.
    auto touch = [&](const char* name) {
        s.In(1, [&] {
            auto* trigger = ball->gameObject()->GetComponentInChildren<FireExtinguisherFoamTriggerComponent>();
            trigger->OnTriggerEnter(s.Find<FireComponent>(1, name)->gameObject()->GetComponent<engine::physics::Collider>());
        });
    };
    // Something that is not a fire does nothing.
    s.In(1, [&] {
        auto* trigger = ball->gameObject()->GetComponentInChildren<FireExtinguisherFoamTriggerComponent>();
        trigger->OnTriggerEnter(s.Extinguisher(1)->gameObject()->GetComponent<engine::physics::Collider>());
    });
    s.c.Step(5);
    EXPECT_FALSE(ball->IsFireDespawning.Get());

    // No frame is stepped between the two touches, so the second fire is hit by the same ball
    // before the simulation moves on.
    touch("FireStation");
    touch("FireSpread1");
    ASSERT_TRUE(s.c.StepUntil([&] { return fire->Intensity.Get() < 6.0f && spread->Intensity.Get() < 6.0f; }, 30));
    // One hit takes 4, so 6 becomes 2. A fire hit twice would be at 0.
    EXPECT_FLOAT_EQ(fire->Intensity.Get(), 2.0f);
    EXPECT_FLOAT_EQ(spread->Intensity.Get(), 2.0f);
    ASSERT_TRUE(s.c.StepUntil([&] { return s.In(0, [&] { return s.Foam(0)[0]->IsFireDespawning.Get(); }); }, 30));
    // Two touches, but the despawn is announced once.
    EXPECT_EQ(heard, 1);

    // Gone from sight within 0.3 s, but it lives out its lifetime.
    s.c.Step(25);
    for (int i = 0; i < 2; ++i)
        EXPECT_LT(s.In(i, [&] { return s.Foam(i)[0]->transform()->localScale().x; }), 1e-3f) << "peer " << i;
    // Shrinking only hides the ball; the object stays until its lifetime ends.
    EXPECT_EQ(s.Foam(1).size(), 1u);
    EXPECT_TRUE(s.c.StepUntil([&] { return s.Foam(0).empty(); }, 400));
}

// A full-sized ball that touches a fire is gone in DespawnDuration on every peer, not later.
TEST(FireExtinguisher, AFullSizedBallShrinksAwayInItsDespawnDuration) {
    SprayPeers s;
    FireComponent* fire = s.Find<FireComponent>(0, "FireStation");
    s.In(0, [&] {
        fire->childrenFire.clear();
        fire->intensityRate = 0;
        fire->Light();
        fire->Intensity = 6.0f;
    });
    s.Hold();
    s.Spray(true);
    ASSERT_TRUE(s.c.StepUntil([&] { return !s.Foam(1).empty(); }, 5));
    s.Spray(false);
    FireExtinguisherFoamComponent* ball = s.Foam(1)[0];
    auto scale = [&](int i) { return s.In(i, [&] { return s.Foam(i)[0]->transform()->localScale(); }); };
    // It has swollen to its full size on both peers.
    ASSERT_TRUE(s.c.StepUntil([&] {
        // The size check must come first: scale(0) reads element 0 of the master's list, which is
        // empty until the ball arrives there.
        return s.Foam(0).size() == 1u && scale(0).x >= 1.0f && scale(1).x >= 1.0f;
    }, 120));
    s.In(1, [&] {
        auto* trigger = ball->gameObject()->GetComponentInChildren<FireExtinguisherFoamTriggerComponent>();
        trigger->OnTriggerEnter(fire->gameObject()->GetComponent<engine::physics::Collider>());
    });

    const float duration = ball->DespawnDuration;
    // Times are kept per peer, and -1 means not seen yet.
    float started[2] = {-1, -1}, gone[2] = {-1, -1};
    for (int frame = 0; frame < 300 && (gone[0] < 0 || gone[1] < 0); ++frame) {
        s.c.Step();
        for (int i = 0; i < 2; ++i)
            s.In(i, [&] {
                FireExtinguisherFoamComponent* foam = s.Foam(i)[0];
                // The flag is read after the frame has run, so the start is put at that frame's
                // beginning: seen at 2.00 s with a 0.02 s frame, it counts from 1.98 s.
                if (started[i] < 0 && foam->IsFireDespawning.Get()) started[i] = engine::Time::time() - engine::Time::deltaTime();
                const engine::Vector3 size = foam->transform()->localScale();
                // All three axes must reach zero, and only after the despawn was seen, so a ball
                // that has not begun to swell cannot pass as gone.
                if (started[i] >= 0 && gone[i] < 0 && size.x <= 0 && size.y <= 0 && size.z <= 0)
                    gone[i] = engine::Time::time();
            });
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(gone[i], 0) << "peer " << i;
        // Each peer is measured from its own start on its own clock, so the delay before the
        // master hears of the touch does not count.
        EXPECT_NEAR(gone[i] - started[i], duration, 0.04f) << "peer " << i;
    }
}

} // namespace
