// The ape's movement states on the test ship, driven by scripted inputs per tick.
#include "tests/game/player/ApeArena.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

using namespace player_test;

namespace {

// The position comes from the motor's own data, not from the transform.
engine::Vector3 Pos(PlayerController* ape) { return ape->CharacterMotor->Data().TargetPosition; }

// The first index at which `states` holds `s`, or -1.
int FirstOf(const std::vector<State>& states, State s) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] == s) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST(ApeMovement, WalksAndJumpsWithHeavierGravityOnTheWayDown) {
    ApeArena a(2);
    PlayerController* ape = a.Spawn(0, {0, 0, 0});
    ASSERT_NE(ape, nullptr);
    a.c.Step(10);
    // Later gravity checks are made against this captured value, since the jump changes the
    // gravity in Env while it lasts.
    const engine::Vector3 base = ape->BaseGravity();
    EXPECT_FLOAT_EQ(base.y, -20.0f) << "the prefab's gravity, captured at spawn";

    int tick = 0;
    a.scripts[0] = [&] { return Stick{0, 1, false}; };
    auto walk = a.Run(ape, 60);
    EXPECT_EQ(ApeArena::Distinct(walk), (std::vector<State>{State::GROUNDED_MOVEMENT}));
    // At full speed from the first tick the ape would cover 5 m in these 60 steps. Speeding up
    // costs it roughly 0.3 m.
    EXPECT_NEAR(Pos(ape).z, 4.7f, 0.35f) << "one second at 5 m/s after the acceleration";
    EXPECT_NEAR(Pos(ape).x, 0.0f, 1e-3f);

    // One press: the jump, then the landing.
    a.scripts[0] = [&] { return Stick{0, 0, tick++ == 0}; };
    // The three lists are filled in the same step, so one index means the same moment in each of
    // them.
    std::vector<State> jump;
    std::vector<float> gravityY, velocityY;
    for (int f = 0; f < 90; ++f) {
        a.c.Step();
        jump.push_back(ape->currentStateEnum.Get());
        gravityY.push_back(ape->Env->Gravity.y);
        velocityY.push_back(ape->CharacterMotor->Data().DynamicVelocity.y);
    }
    EXPECT_EQ(ApeArena::Distinct(jump), (std::vector<State>{State::GROUNDED_JUMP, State::GROUNDED_MOVEMENT}))
        << "the press of the first tick jumps in that tick";
    // The gravity checks in the loop run only for ticks that match, so these flags make sure that
    // both the rise and the fall were really seen.
    bool sawRising = false, sawFalling = false;
    for (size_t i = 0; i < jump.size(); ++i) {
        if (jump[i] != State::GROUNDED_JUMP) continue;
        // Speeds between -0.5 and 0.5 are left out, because around the top of the jump the gravity
        // may be on either side of its switch.
        if (velocityY[i] > 0.5f) {
            sawRising = true;
            EXPECT_FLOAT_EQ(gravityY[i], base.y) << "rising at tick " << i;
        }
        if (velocityY[i] < -0.5f) {
            sawFalling = true;
            // With a base of -20 the fall runs at -40.
            EXPECT_FLOAT_EQ(gravityY[i], 2 * base.y) << "falling at tick " << i;
        }
    }
    EXPECT_TRUE(sawRising && sawFalling);
    EXPECT_FLOAT_EQ(ape->Env->Gravity.y, base.y) << "the saved gravity returns when the jump ends";

    // The other peer sees the same state and the ape where it stands.
    PlayerController* copy = a.Copy(1, ape);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->currentStateEnum.Get(), State::GROUNDED_MOVEMENT);
    EXPECT_NEAR(copy->transform()->position().z, Pos(ape).z, 0.05f);
}

TEST(ApeMovement, HopsOntoAClimbableWallClimbsAndJumpsOff) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, 7});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    a.scripts[0] = [] { return Stick{0, 1, false}; };
    auto toWall = a.Run(ape, 60);
    int hop = FirstOf(toWall, State::HOP_TO_CLIMB);
    int climb = FirstOf(toWall, State::CLIMBING);
    ASSERT_GE(hop, 0);
    ASSERT_GT(climb, hop);
    EXPECT_NEAR(climb - hop, 30, 1) << "the hop lasts 0.5 s of ticks";
    EXPECT_EQ(ApeArena::Distinct(toWall),
              (std::vector<State>{State::GROUNDED_MOVEMENT, State::HOP_TO_CLIMB, State::CLIMBING}));
    EXPECT_FLOAT_EQ(ape->Env->Gravity.y, -0.001f) << "climbing holds a tiny gravity";
    // The normal points back along -z, towards the ape that walked up in +z.
    EXPECT_NEAR(ape->LastWallNormal().z, -1.0f, 1e-3f);
    float yAtStart = Pos(ape).y;
    a.Run(ape, 12);
    EXPECT_GT(Pos(ape).y, yAtStart + 0.5f) << "the stick's forward climbs up";
    // The wall's face is at z = 9.5, so the ape's centre rests one radius in front of it.
    EXPECT_NEAR(Pos(ape).z, 9.5f - ape->CharacterMotor->radius(), 0.06f) << "held within 0.1 of the wall";

    // The counter makes the stick press jump on the first tick only. One press must be enough to
    // leave the wall, and the stick is neutral so that it does not steer the ape back.
    int tick = 0;
    a.scripts[0] = [&] { return Stick{0, 0, tick++ == 0}; };
    auto off = a.Run(ape, 120);
    EXPECT_EQ(off.front(), State::CLIMBING_JUMP);
    EXPECT_EQ(off.back(), State::GROUNDED_MOVEMENT);
    EXPECT_FLOAT_EQ(ape->Env->Gravity.y, ape->BaseGravity().y) << "gravity is back after the climb";
    EXPECT_LT(Pos(ape).z, 9.0f) << "the climbing jump leaves the wall";
}

TEST(ApeMovement, MantlesOntoALowLedge) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {8, 0, 3.5f});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    a.scripts[0] = [] { return Stick{0, 1, false}; };
    auto states = a.Run(ape, 32);
    int mantle = FirstOf(states, State::MANTLE);
    ASSERT_GE(mantle, 0) << "walking into a ledge 0.75 high pulls the ape up";
    // The search starts at the mantle, because the ape was already in GROUNDED_MOVEMENT while
    // walking up. The index is therefore the mantle's length: 0.3 s at 60 frames a second is 18.
    int after = FirstOf(std::vector<State>(states.begin() + mantle, states.end()), State::GROUNDED_MOVEMENT);
    ASSERT_GT(after, 0);
    EXPECT_NEAR(after, 18, 2) << "0.3 s of frames";
    // Letting go of the stick keeps the ape from walking on, so its height is read while it rests
    // on the ledge.
    a.scripts[0] = [] { return Stick{}; };
    a.Run(ape, 30);
    EXPECT_NEAR(Pos(ape).y, 0.75f, 0.05f) << "standing on the ledge";
    EXPECT_GT(Pos(ape).z, 5.0f);
}

TEST(ApeMovement, HangsUnderABarAndDropsOrJumpsFromIt) {
    // Each stick setting gets its own arena, so the second pass starts from the floor again.
    for (bool stick : {false, true}) {
        SCOPED_TRACE(stick ? "stick held" : "stick released");
        ApeArena a(1);
        PlayerController* ape = a.Spawn(0, {-6, 0, 0});
        ASSERT_NE(ape, nullptr);
        a.c.Step(5);
        int tick = 0;
        a.scripts[0] = [&] { return Stick{0, 0, tick++ == 0}; };
        auto up = a.Run(ape, 60);
        EXPECT_EQ(ApeArena::Distinct(up), (std::vector<State>{State::GROUNDED_JUMP, State::OVERHEAD_CLIMBING}));
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, 1.0f) << "a light pull up against the ceiling";
        // The scripts share this counter by reference. Setting it back to zero makes the next
        // script press jump again on its first tick, and that press is what ends the hang.
        tick = 0;
        a.scripts[0] = [&] { return Stick{0, stick ? 1.0f : 0.0f, tick++ == 0}; };
        auto down = a.Run(ape, 2);
        EXPECT_EQ(down.front(), stick ? State::OVERHEAD_CLIMBING_JUMP : State::OVERHEAD_DROP);
    }
}

TEST(ApeMovement, CrawlsOnABeamAndFrontflipsUnderItsEnd) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {6, 3.0f, -9});
    ASSERT_NE(ape, nullptr);
    a.c.Step(10);
    EXPECT_EQ(ape->currentStateEnum.Get(), State::CRAWL_CLIMB);
    EXPECT_FLOAT_EQ(ape->Env->KinematicSpeed, ape->crawlClimbState.climbingSpeed);
    a.scripts[0] = [] { return Stick{0, 1, false}; };
    auto states = a.Run(ape, 150);
    int flip = FirstOf(states, State::CRAWL_FRONTFLIP);
    ASSERT_GE(flip, 0) << "crawling past the end flips under the beam";
    // No jump was pressed, so the flip has to come from crawling off the end and not by way of a
    // jump.
    EXPECT_EQ(FirstOf(states, State::GROUNDED_JUMP), -1);
}

TEST(ApeMovement, SlidesDownAPlainWallAndJumpsOffIt) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {-10, 0, 0});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    int tick = 0;
    // Facing -x (the camera yaw 270 turns the stick's forward there), jump at the wall.
    ape->SetRenderCameraLookRotation({0, 270});
    // The ape walks for 20 ticks first and presses jump on the next one, so it is already moving
    // towards the wall when it takes off. The stick stays forward to carry it there.
    a.scripts[0] = [&] { return Stick{0, 1, tick++ == 20}; };
    auto states = a.Run(ape, 60);
    int slide = FirstOf(states, State::WALL_SLIDE);
    ASSERT_GE(slide, 0);
    EXPECT_LT(FirstOf(states, State::GROUNDED_JUMP), slide);
    tick = 0;
    a.scripts[0] = [&] { return Stick{0, 0, tick++ == 0}; };
    auto off = a.Run(ape, 2);
    EXPECT_EQ(off.front(), State::WALL_JUMP);
}

TEST(ApeMovement, GravitySwitchAndMultiplierFollowTheSpawnGravity) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    const float base = ape->BaseGravity().y;
    a.c.In(0, [&] {
        ape->SetGravityEnabled(false);
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, 0.00001f);
        // The multiplier is set while gravity is off. It must not show yet, but it is remembered:
        // switching gravity on gives half the base at once, for example -10 from -20.
        ape->SetGlobalGravityMultiplier(0.5f);
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, 0.00001f) << "off wins over the multiplier";
        ape->SetGravityEnabled(true);
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, base * 0.5f);
        ape->SetGlobalGravityMultiplier(1.0f);
        EXPECT_FLOAT_EQ(ape->Env->Gravity.y, base);
    });
}

TEST(ApeMovement, TheStandTestIgnoresOnlyThatVeryCollider) {
    ApeArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.In(0, [&] {
        auto make = [](engine::Vector3 at) {
            auto* go = engine::GameObject::Create("Crate");
            go->transform()->SetPosition(at);
            auto* box = go->AddComponent<engine::physics::BoxCollider>();
            // A crate 1 high centred at y = 1 fills the space from 0.5 to 1.5, so it blocks an ape
            // that would stand at its place.
            box->SetSize({1, 1, 1});
            return box;
        };
        engine::physics::BoxCollider* first = make({10, 1, 10});
        engine::physics::BoxCollider* twin = make({20, 1, 20});
        // The crates were just moved and no step follows, so the physics scene has to take over
        // their positions before it is queried.
        engine::physics::Physics::SyncTransforms();
        EXPECT_TRUE(ape->IsValidStandPosition({15, 0.05f, 15}, nullptr)) << "nothing there";
        EXPECT_FALSE(ape->IsValidStandPosition({10, 0.2f, 10}, nullptr));
        EXPECT_TRUE(ape->IsValidStandPosition({10, 0.2f, 10}, first));
        // Ignoring the twin, which stands elsewhere, must not excuse the first crate, although
        // both objects are called "Crate".
        EXPECT_FALSE(ape->IsValidStandPosition({10, 0.2f, 10}, twin)) << "a collider of the same name is another one";
    });
}

TEST(ApeMovement, BackflipsOntoTheBarWhenItsEdgeIsReachedFromBelow) {
    ApeArena a(2);
    PlayerController* ape = a.Spawn(0, {-6, 0, 0});
    ASSERT_NE(ape, nullptr);
    a.c.Step(5);
    int tick = 0;
    a.scripts[0] = [&] { return Stick{0, 0, tick++ == 0}; };
    a.Run(ape, 60);
    ASSERT_EQ(ape->currentStateEnum.Get(), State::OVERHEAD_CLIMBING);

    // Hanging forward past the bar's edge flips the ape up and back onto the bar's top.
    a.scripts[0] = [] { return Stick{0, 1, false}; };
    std::vector<State> seen;
    std::vector<State> copySeen;
    PlayerController* copy = a.Copy(1, ape);
    ASSERT_NE(copy, nullptr);
    // Below zero means no landing has been recorded yet. Only the first change from the flip to
    // the ground is kept, since the stick stays forward and the ape may walk on from there.
    float topY = -1;
    for (int f = 0; f < 240; ++f) {
        a.c.Step();
        seen.push_back(ape->currentStateEnum.Get());
        copySeen.push_back(copy->currentStateEnum.Get());
        if (topY < 0 && f > 0 && seen[static_cast<size_t>(f - 1)] == State::OVERHEAD_BACKFLIP &&
            seen.back() == State::GROUNDED_MOVEMENT)
            topY = ape->transform()->position().y;
    }
    auto states = ApeArena::Distinct(seen);
    ASSERT_GE(states.size(), 3u);
    // Only the first three states are fixed, as the remaining frames may add others once the ape
    // has landed.
    EXPECT_EQ(std::vector<State>(states.begin(), states.begin() + 3),
              (std::vector<State>{State::OVERHEAD_CLIMBING, State::OVERHEAD_BACKFLIP, State::GROUNDED_MOVEMENT}));
    EXPECT_GT(topY, 2.85f) << "it lands on the bar's top (2.9), not back on the floor";
    EXPECT_LT(topY, 3.6f);
    auto copyStates = ApeArena::Distinct(copySeen);
    // The copy is asked only whether it showed the flip at some point, not for the same tick as
    // the owner.
    EXPECT_NE(std::find(copyStates.begin(), copyStates.end(), State::OVERHEAD_BACKFLIP), copyStates.end())
        << "the other peer sees the flip";
}
