// Force volumes on the test ship: the force sequence's steps in time and its end, the blast
// that throws an ape for its lifetime, the jump pad's arc to its destination, the vents'
// point force, and the local volumes' pushes turned with the volume.
#include "tests/game/player/ApeArena.h"
#include "tests/support/NetTestObjects.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/ForceVolumes.h"
#include "game/ship/PointForceProcessor.h"
#include "game/ship/RoomVentComponent.h"
#include "game/utilities/SessionLink.h"

#include <cmath>

using namespace player_test;
using engine::Vector3;
using Orvane::Player::ForceSequenceProcessor;
using Orvane::Player::ForceSequenceStep;

namespace {

// A trigger box of `size` around the object's origin.
engine::physics::BoxCollider* Trigger(engine::GameObject& go, Vector3 size) {
    auto* box = go.AddComponent<engine::physics::BoxCollider>();
    box->SetSize(size);
    // As a trigger the box reports the ape inside it without blocking it, so the volumes below can
    // be placed over the ape.
    box->SetIsTrigger(true);
    return box;
}

TEST(ForceVolumes, AForceSequenceStepLastsUpToAndIncludingItsEnd) {
    // Each step's second value is its length, not its end time. The first step covers 0 to 1 s and
    // the second, 2 s long, runs on from there to 3 s.
    const std::vector<ForceSequenceStep> steps = {{{0, 0, 1}, 1.0f, false}, {{1, 0, 0}, 2.0f, true}};
    struct Case {
        float elapsed;
        Vector3 force;
        bool stun;
    };
    // Both boundaries belong to the step that ends there: 1.0 still gives the first push and 3.0
    // the second. At 3.01 the steps are used up, which gives a zero force and no stun.
    for (const Case& c : {Case{0.0f, {0, 0, 1}, false}, Case{0.5f, {0, 0, 1}, false}, Case{1.0f, {0, 0, 1}, false},
                          Case{1.5f, {1, 0, 0}, true}, Case{3.0f, {1, 0, 0}, true}, Case{3.01f, {}, false}}) {
        ForceSequenceStep step = ForceSequenceProcessor::StepAt(steps, c.elapsed);
        EXPECT_EQ(step.force, c.force) << c.elapsed;
        EXPECT_EQ(step.shouldStun, c.stun) << c.elapsed;
    }
    EXPECT_EQ(ForceSequenceProcessor::StepAt({}, 0.0f).force, Vector3::zero) << "no steps: the zero step";
}

TEST(ForceVolumes, AForceSequencePushesStepByStepThenDespawnsAtTheEndOfItsSteps) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    // The sequence acts only while the session's game is not being left.
    a.c.In(0, [] {
        auto* manager = engine::GameObject::Create("Game")->AddComponent<engine::Behaviour>();
        Orvane::Utilities::SessionLink::LinkGameManager(manager, [] { return false; });
    });
    testkit::ScopedPrefab prefab("tests/ForceSequence", [](engine::GameObject& go) {
        Trigger(go, {4, 4, 4});
        auto* sequence = go.AddComponent<ForceSequenceProcessor>();
        // The two pushes lie on different axes, so the velocity tells which step is acting.
        // Together they last 1 + 2 = 3 s, which is 180 steps of the arena's clock.
        sequence->forceSequenceSteps = {{{0, 0, 60}, 1.0f, false}, {{60, 0, 0}, 2.0f, true}};
    });
    engine::net::NetworkObject* volume =
        a.c.In(0, [&] { return a.c.Runner(0)->Spawn(prefab.id(), {0, 1, -10}); });
    ASSERT_NE(volume, nullptr);
    // The id is kept because the object is expected to despawn. Looking it up later by id needs no
    // use of the old pointer.
    engine::net::NetworkId id = volume->Id();
    auto velocity = [&] { return ape->CharacterMotor->Data().DynamicVelocity; };

    a.c.Step(30); // 0.5 s: the first step
    // The pushes are checked by direction with loose thresholds, since the exact speed also
    // depends on the ape's own movement. An x still near zero shows that the second step has not
    // begun early.
    EXPECT_GT(velocity().z, 0.3f);
    EXPECT_NEAR(velocity().x, 0, 0.05f);
    EXPECT_FALSE(ape->IsStunned());

    a.c.Step(60); // 1.5 s: the second step, which stuns
    EXPECT_GT(velocity().x, 0.3f);
    EXPECT_TRUE(ape->IsStunned());

    // 30 + 60 + 80 makes 170 steps, or about 2.83 s, so the volume must still exist. The wait that
    // follows allows 30 more, up to about 3.33 s, for the despawn at 3 s.
    a.c.Step(80); // just before 3 s
    EXPECT_NE(a.c.Runner(0)->FindObject(id), nullptr);
    EXPECT_TRUE(a.c.StepUntil([&] { return a.c.Runner(0)->FindObject(id) == nullptr; }, 30)) << "gone after 3 s";
}

TEST(ForceVolumes, ABlastThrowsTheApeInsideDuringItsLifetimeOnly) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    testkit::ScopedPrefab prefab("tests/Explosion", [](engine::GameObject& go) {
        Trigger(go, {4, 4, 4});
        // With downing turned off, the stun type and the velocity read below show the throw by
        // itself.
        go.AddComponent<Orvane::Player::ExplosionProcessor>()->shouldDownPlayer = false;
    });
    // The blast is centred 1 to the ape's negative x, so "away" means a positive x velocity. Its
    // box of 4 spans x from -3 to 1 and y from -1 to 3, which takes in the ape's spawn point.
    engine::net::NetworkObject* blast = a.c.In(0, [&] { return a.c.Runner(0)->Spawn(prefab.id(), {-1, 1, -10}); });
    ASSERT_NE(blast, nullptr);
    engine::net::NetworkId id = blast->Id();
    EXPECT_TRUE(a.c.log.Contains(engine::LogType::Log, "ExplosionProcessor Spawned: "));
    // The throw is read a few ticks after the spawn, well inside the blast's lifetime. The despawn
    // is waited for only afterwards, as the pointer to the blast may be stale by then.
    a.c.Step(3);
    EXPECT_EQ(ape->StunType.Get(), PlayerController::StunTypeEnum::Explosion);
    EXPECT_GT(ape->CharacterMotor->Data().DynamicVelocity.y, 1.0f) << "thrown up";
    EXPECT_GT(ape->CharacterMotor->Data().DynamicVelocity.x, 0.0f) << "away from the blast";
    EXPECT_TRUE(a.c.StepUntil([&] { return a.c.Runner(0)->FindObject(id) == nullptr; }, 40)) << "half a second";
}

TEST(ForceVolumes, AJumpPadFliesTheApeToTheTopOfItsArcAndLetsGoOnceLanded) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    // The start is read after the ape has had half a second to settle. The pad, its destination
    // and the expected arc are all set relative to it, so the resting height of the motor does not
    // matter.
    Vector3 start = ape->CharacterMotor->Data().TargetPosition;
    Orvane::Player::JumpPad* pad = a.c.In(0, [&] {
        auto* target = engine::GameObject::Create("PadTarget");
        target->transform()->SetPosition(start + Vector3{3, 2.5f, 0});
        auto* go = engine::GameObject::Create("Pad");
        // The box is 1 high and centred 0.5 above the start, so it reaches from the ape's position
        // to 1 above it. The ape is therefore inside the pad as soon as it exists and need not
        // walk there.
        go->transform()->SetPosition(start + Vector3{0, 0.5f, 0});
        Trigger(*go, {1.5f, 1, 1.5f});
        auto* p = go->AddComponent<Orvane::Player::JumpPad>();
        p->_destination = target->transform();
        return p;
    });
    // The highest point is tracked frame by frame, because the ape is back on the ground when the
    // loop ends. The x of that same frame is kept with it, so both parts of the destination can be
    // compared.
    float top = start.y, xAtTop = start.x;
    bool tookOver = false;
    for (int f = 0; f < 120; ++f) {
        a.c.Step();
        Vector3 at = ape->CharacterMotor->Data().TargetPosition;
        // The comma joins both assignments under the one condition. The strict comparison keeps
        // the first frame at the greatest height.
        if (at.y > top) top = at.y, xAtTop = at.x;
        // The pad holds the motor only during the flight, so having been active is latched here.
        // The check after the loop then expects it to be inactive again.
        tookOver = tookOver || ape->CharacterMotor->IsProcessorActive(pad);
    }
    EXPECT_TRUE(tookOver);
    EXPECT_NEAR(top, start.y + 2.5f, 0.3f) << "the destination is the top of the arc";
    EXPECT_NEAR(xAtTop, start.x + 3, 0.4f);
    EXPECT_TRUE(ape->CharacterMotor->Data().IsGrounded);
    EXPECT_FALSE(ape->CharacterMotor->IsProcessorActive(pad)) << "released after landing";
}

TEST(ForceVolumes, AJumpPadBelowTheApeNeverTakesOver) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    Vector3 start = ape->CharacterMotor->Data().TargetPosition;
    Orvane::Player::JumpPad* pad = a.c.In(0, [&] {
        auto* target = engine::GameObject::Create("PadTarget");
        // This destination lies 1 below the ape, so no rising arc can have its top there. The rest
        // of the setup matches the test above, which leaves the height as the only cause of the
        // different result.
        target->transform()->SetPosition(start + Vector3{3, -1, 0});
        auto* go = engine::GameObject::Create("Pad");
        go->transform()->SetPosition(start + Vector3{0, 0.5f, 0});
        Trigger(*go, {1.5f, 1, 1.5f});
        auto* p = go->AddComponent<Orvane::Player::JumpPad>();
        p->_destination = target->transform();
        return p;
    });
    for (int f = 0; f < 30; ++f) {
        a.c.Step();
        // Checked after each step, since a short takeover would be gone again by the end of the
        // loop.
        EXPECT_FALSE(ape->CharacterMotor->IsProcessorActive(pad));
    }
    EXPECT_NEAR(ape->CharacterMotor->Data().TargetPosition.x, start.x, 0.05f);
}

TEST(ForceVolumes, AVentsPointForcePushesOnlyWhileTheVentsRun) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    int active = 0, inactive = 0;
    testkit::ScopedPrefab prefab("tests/Vent", [](engine::GameObject& go) {
        auto* point = go.AddComponent<Orvane::Map::PointForceProcessor>();
        point->Force = -8; // pulls
        // The vent is given the point force it controls. Turning the vent on and off below is what
        // changes the point's IsActive.
        go.AddComponent<Orvane::Map::RoomVentComponent>()->PointForceProcessor = point;
    });
    engine::net::NetworkObject* obj = a.c.In(0, [&] { return a.c.Runner(0)->Spawn(prefab.id(), {0, 0, -14}); });
    ASSERT_NE(obj, nullptr);
    auto* point = obj->GetComponent<Orvane::Map::PointForceProcessor>();
    auto* vent = obj->GetComponent<Orvane::Map::RoomVentComponent>();
    // The whole exchange happens in one call with no steps between. OnStay is called by hand, so
    // each reading of the external force holds just the contribution of the call before it.
    a.c.In(0, [&] {
        vent->OnActive.AddListener(engine::Unowned([&active] { ++active; }));
        vent->OnInactive.AddListener(engine::Unowned([&inactive] { ++inactive; }));
        auto& motor = *ape->CharacterMotor;
        motor.SetExternalForce(Vector3::zero);
        point->OnStay(motor, motor.Data());
        EXPECT_EQ(motor.Data().ExternalForce, Vector3::zero) << "off: nothing although the ape is inside";

        vent->SetActive(true);
        EXPECT_TRUE(point->IsActive.Get());
        Vector3 pos = motor.Data().TargetPosition;
        point->OnStay(motor, motor.Data());
        // This is the unit vector from the ape to the point, times 8. For an ape at (0, 0, -10) it
        // is (0, 0, -4) / 4 * 8 = (0, 0, -8): the negative Force pulls, and its strength here does
        // not depend on the distance.
        Vector3 expected = (Vector3{0, 0, -14} - pos) / Vector3::Distance({0, 0, -14}, pos) * 8.0f;
        EXPECT_NEAR(motor.Data().ExternalForce.x, expected.x, 1e-3f);
        EXPECT_NEAR(motor.Data().ExternalForce.y, expected.y, 1e-3f);
        EXPECT_NEAR(motor.Data().ExternalForce.z, expected.z, 1e-3f);

        vent->SetActive(false);
        EXPECT_FALSE(point->IsActive.Get());
        // The pull is cleared so that it does not stay on the motor after the test's direct calls.
        motor.SetExternalForce(Vector3::zero);
    });
    // One switch on and one switch off must raise each event exactly once.
    EXPECT_EQ(active, 1);
    EXPECT_EQ(inactive, 1);
}

TEST(ForceVolumes, LocalVolumesTurnTheirPushWithTheVolumeAndZeroDoesNothing) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    struct Case {
        const char* what;
        Vector3 impulse;
        Vector3 velocity; // dynamic, before
        Vector3 expectedVelocity;
        Vector3 expectedImpulse; // external, world space
    };
    // In the second case the impulse points along (0.707, 0.707, 0) in the world. Each velocity
    // component loses its own share: x goes from 2 to 0.586 and y from 4 to 1.172, while z stays.
    // Removing the projection instead would take 3 from both and leave (-1, 1, 2).
    const Case cases[] = {
        // The volume is turned 90 degrees about y: +z becomes +x.
        {"along the impulse", {0, 0, 10}, {2, 3, 4}, {0, 3, 4}, {10, 0, 0}},
        {"component by component, not a projection", {0, 10, 10}, {2, 4, 2}, {2 - 2 * 0.70710678f, 4 - 4 * 0.70710678f, 2},
         {10, 10, 0}},
        {"zero", {0, 0, 0}, {2, 3, 4}, {2, 3, 4}, {0, 0, 0}},
    };
    a.c.In(0, [&] {
        auto* go = engine::GameObject::Create("Volumes");
        // The object has no collider and lies far below the ape, so only the direct OnEnter and
        // OnStay calls below apply its push. The rotation makes a push left in local space show up
        // on the wrong axis.
        go->transform()->SetPositionAndRotation({0, -50, 0}, engine::Quaternion::Euler(0, 90, 0));
        auto* impulse = go->AddComponent<Orvane::Player::DynamicImpulseProcessor>();
        auto* force = go->AddComponent<Orvane::Player::DynamicForceProcessor>();
        auto& motor = *ape->CharacterMotor;
        for (const Case& c : cases) {
            // Everything the processors may touch is reset for each case, so nothing carries over.
            // The kinematic velocity starts non-zero because otherwise its clearing could not be
            // seen.
            motor.SetKinematicVelocity({1, 0, 1});
            motor.SetDynamicVelocity(c.velocity);
            motor.SetExternalImpulse(Vector3::zero);
            motor.SetExternalForce(Vector3::zero);
            Vector3 before = motor.Data().TargetPosition;
            // Both processors get the same vector, so one expected world vector serves for the
            // external impulse and the external force.
            impulse->_impulse = c.impulse;
            force->_force = c.impulse;
            impulse->OnEnter(motor, motor.Data());
            force->OnStay(motor, motor.Data());
            const auto& d = motor.Data();
            for (int k = 0; k < 3; ++k) {
                // Both handlers have run by now, yet the expected velocity has been cut only once.
                // A second cut in the diagonal case would leave x at about 0.17 instead of 0.586.
                EXPECT_NEAR(d.DynamicVelocity[k], c.expectedVelocity[k], 1e-4f) << c.what << " " << k;
                EXPECT_NEAR(d.ExternalImpulse[k], c.expectedImpulse[k], 1e-4f) << c.what << " " << k;
                EXPECT_NEAR(d.ExternalForce[k], c.expectedImpulse[k], 1e-4f) << c.what << " " << k;
            }
            // A non-zero push clears the kinematic velocity as a whole, not just the part along
            // the push. A zero push must leave it alone.
            EXPECT_EQ(d.KinematicVelocity, (c.impulse == Vector3::zero ? Vector3{1, 0, 1} : Vector3::zero)) << c.what;
            EXPECT_EQ(d.TargetPosition, before) << c.what;
        }
        motor.SetExternalImpulse(Vector3::zero);
        motor.SetExternalForce(Vector3::zero);
    });
}

} // namespace

TEST(ForceVolumes, AReviveTankRevivesTheDownedApeInsideOnlyWhileItIsOn) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    a.c.Step(30);
    testkit::ScopedPrefab prefab("tests/ReviveTank", [](engine::GameObject& go) {
        Trigger(go, {4, 4, 4});
        // The tank stays on for 1 s, or 60 steps. That is longer than the 30 steps allowed for the
        // revival and shorter than the 120 allowed for switching off.
        go.AddComponent<Orvane::Player::ReviveTankProcessor>()->activationTime = 1.0f;
    });
    engine::net::NetworkObject* volume = a.c.In(0, [&] { return a.c.Runner(0)->Spawn(prefab.id(), {0, 1, -10}); });
    ASSERT_NE(volume, nullptr);
    auto* tank = volume->GetComponent<Orvane::Player::ReviveTankProcessor>();
    Orvane::Player::PlayerVitalsController* vitals = ape->VitalsController.Get();
    ASSERT_NE(vitals, nullptr);
    auto downed = [&] { return a.c.In(0, [&] { return vitals->Downed.Get(); }); };

    // The ape is already inside the box when it is downed, so the only thing the idle tank lacks
    // is being turned on.
    a.c.In(0, [&] { vitals->SetDowned(true); });
    a.c.Step(30);
    EXPECT_TRUE(downed()) << "an idle tank revives nobody";
    EXPECT_FALSE(a.c.In(0, [&] { return tank->IsOn(); }));

    a.c.In(0, [&] { tank->ActionTurnOn(); });
    EXPECT_TRUE(a.c.In(0, [&] { return tank->IsOn(); }));
    EXPECT_TRUE(a.c.StepUntil([&] { return !downed(); }, 30)) << "revived while the tank is on";

    // Once its time is up it is idle again and a second down stays.
    ASSERT_TRUE(a.c.StepUntil([&] { return !a.c.In(0, [&] { return tank->IsOn(); }); }, 120));
    // The ape has not left the volume since its revival. Staying downed for another 30 steps shows
    // that being inside is not enough once the tank is off.
    a.c.In(0, [&] { vitals->SetDowned(true); });
    a.c.Step(30);
    EXPECT_TRUE(downed());
}
