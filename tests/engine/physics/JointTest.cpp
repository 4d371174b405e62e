/*
 * Builds jointed bodies, steps the world and checks where the bodies end up: how far a cube drops,
 * how low an arm droops, whether a hung body follows its carrier. A joint with no connectedBody
 * holds its body to the world, otherwise to that other body. Joints are configured before the
 * first frame that simulates them, and positions are read only after Frames has advanced the
 * world. Cases within a test share one world and stand apart from each other.
 */
#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::physics;
using physics_test::ExpectNear;

class JointTest : public physics_test::PhysicsFixture {
protected:
    // The collider and the body sit on the same object, so a joint added to that object acts on
    // the returned body. A kinematic cube does not fall and is moved with MovePosition, which
    // makes it usable as a carrier.
    Rigidbody* Cube(const std::string& name, Vector3 position, bool kinematic = false) {
        return Body(Box(name, position, {0.5f, 0.5f, 0.5f}), kinematic);
    }
    struct Breaks : Behaviour, IJointBreakReceiver {
        ENGINE_COMPONENT(Breaks)
    public:
        void OnJointBreak(float force) override { heard = force; }
        // Stays 0 until a break is reported, so any other value shows that the message arrived.
        float heard = 0;
    };
};

TEST_F(JointTest, ConfigurableAxesHoldLimitOrFreeTheMotion) {
    using M = ConfigurableJointMotion;
    struct Case {
        const char* what;
        M y;
        float limit;
        // Distance fallen from the start height of 10. The locked case allows slightly less than
        // zero because the solver may leave the body a little high.
        float minDrop, maxDrop;
    } cases[] = {
        {"locked", M::Locked, 0, -0.02f, 0.02f},
        {"limited to 0.5", M::Limited, 0.5f, 0.45f, 0.55f},
        {"free", M::Free, 0, 4.0f, 100.0f},
    };
    float x = 0;
    std::vector<std::pair<const Case*, Rigidbody*>> bodies;
    for (auto& c : cases) {
        auto* rb = Cube(c.what, {x, 10, 0});
        auto* j = rb->gameObject()->AddComponent<ConfigurableJoint>();
        j->xMotion = j->zMotion = M::Locked;
        j->yMotion = c.y;
        j->linearLimit = c.limit;
        bodies.emplace_back(&c, rb);
        x += 3;
    }
    // Hung from a kinematic body instead of the world: it follows the body.
    auto* carrier = Cube("carrier", {20, 10, 0}, true);
    auto* hung = Cube("hung", {20, 9, 0});
    auto* fixed = hung->gameObject()->AddComponent<FixedJoint>();
    fixed->connectedBody = carrier;

    Frames(50);
    for (auto& [c, rb] : bodies) {
        float drop = 10 - rb->position().y;
        EXPECT_GE(drop, c->minDrop) << c->what;
        EXPECT_LE(drop, c->maxDrop) << c->what;
        // c - cases is the index of the case, so the third cube is expected 3 * 2 = 6 to the right
        // of the first. As x is locked in each case, even the free cube must fall straight down.
        EXPECT_NEAR(rb->position().x, bodies.front().second->position().x + 3 * (c - cases), 0.02f) << c->what;
    }
    ExpectNear(hung->position(), {20, 9, 0}, 0.05f);
    carrier->MovePosition({22, 10, 0});
    Frames(25);
    // The carrier went from x = 20 to 22, and the hung cube keeps its place one unit below it.
    ExpectNear(hung->position(), {22, 9, 0}, 0.05f);
    EXPECT_NEAR(fixed->connectedAnchor.y, -1, 1e-4f); // auto-configured in the carrier's space
}

TEST_F(JointTest, ACharacterJointKeepsItsLimbInsideTheSwingCone) {
    // Arms stick out sideways from a pivot at (0, 5, 0) and fall under gravity.
    auto hang = [&](const std::string& name, float z, float swing) {
        auto* rb = Cube(name, {1, 5, z});
        auto* j = rb->gameObject()->AddComponent<CharacterJoint>();
        // In the cube's own space: the centre at x = 1 plus -1 puts the pivot at x = 0, matching
        // connectedAnchor below.
        j->anchor = {-1, 0, 0};
        j->connectedAnchor = {0, 5, z};
        // The connected anchor is given by hand here, so automatic configuration is turned off to
        // keep that value in use.
        j->autoConfigureConnectedAnchor = false;
        j->axis = Vector3::right;
        j->swing1Limit = j->swing2Limit = swing;
        j->lowTwistLimit = -5;
        j->highTwistLimit = 5;
        return rb;
    };
    auto* limited = hang("limited", 0, 30);
    auto* loose = hang("loose", 3, 170);
    // A hinge about the world's forward axis, turning at most 15 degrees either way.
    auto* door = Cube("door", {1, 5, 6});
    auto* hinge = door->gameObject()->AddComponent<HingeJoint>();
    hinge->anchor = {-1, 0, 0};
    hinge->axis = Vector3::forward;
    hinge->useLimits = true;
    hinge->minLimit = -15;
    hinge->maxLimit = 15;
    Frames(150);
    // Angle of the arm below the horizontal, in degrees. y is negated so that falling counts as
    // positive: an arm at (0.87, -0.5) gives about 30, one hanging straight down gives 90.
    auto droop = [](Rigidbody* rb, float z) {
        Vector3 arm = rb->position() - Vector3(0, 5, z);
        return std::atan2(-arm.y, arm.x) * Mathf::Rad2Deg;
    };
    EXPECT_NEAR(Vector3::Distance(limited->position(), {0, 5, 0}), 1, 0.05f);
    // The lower bound shows that the arm really fell, the upper one that the 30 degree cone
    // stopped it.
    EXPECT_GT(droop(limited, 0), 20);
    EXPECT_LT(droop(limited, 0), 36);
    EXPECT_GT(droop(loose, 3), 80); // hangs down
    EXPECT_GT(droop(door, 6), 10);
    EXPECT_LT(droop(door, 6), 20);
    // Turning about the forward axis keeps the door in its starting plane.
    EXPECT_NEAR(door->position().z, 6, 0.02f);
}

TEST_F(JointTest, AJointBreaksAboveItsBreakForceAndTellsItsObject) {
    auto* weak = Cube("weak", {0, 10, 0});
    auto* wj = weak->gameObject()->AddComponent<FixedJoint>();
    wj->breakForce = 1; // holding 1 kg against gravity takes 9.81
    auto* ear = weak->gameObject()->AddComponent<Breaks>();
    auto* strong = Cube("strong", {3, 10, 0});
    auto* sj = strong->gameObject()->AddComponent<FixedJoint>();
    sj->breakForce = 1000;
    // The joint is destroyed when it breaks, so it is watched through a Ref, which can still be
    // asked afterwards; the raw pointer could not.
    Ref<Joint> weakJoint(wj);
    Frames(50);
    EXPECT_FALSE(weakJoint.IsAlive());
    // The message carries the joint's breakForce of 1, not the 9.81 needed to hold the cube.
    EXPECT_FLOAT_EQ(ear->heard, 1);
    EXPECT_LT(weak->position().y, 8);
    EXPECT_NEAR(strong->position().y, 10, 0.02f);

    // A joint without a body says so and holds nothing; disabling a joint lets go.
    auto* lone = GameObject::Create("lone")->AddComponent<HingeJoint>();
    (void)lone;
    Frame();
    EXPECT_EQ(log.Messages(LogType::Error).size(), 1u);
    // With its joint gone, the strong cube has nothing to hold it and falls from 10.
    Object::Destroy(sj);
    Frames(25);
    EXPECT_LT(strong->position().y, 9.5f);
}

// A kinematic body that detects no collisions takes no part in the simulation until something
// needs it there: a dynamic body jointed to it, however the two came to be, still hangs from it.
TEST_F(JointTest, AKinematicBodyThatDetectsNothingStillCarriesWhatHangsFromIt) {
    struct Case {
        const char* what;
        bool hungStartsKinematic; // both ends kinematic at first, the hung one turned dynamic later
        bool carrierSwitchesLate; // the carrier stops detecting after the joint was built
    } cases[] = {
        {"carrier detects nothing from the start", false, false},
        {"carrier stops detecting once jointed", false, true},
        {"both kinematic, then the hung one falls", true, false},
    };
    float x = 0;
    // Keeps the starting x, so that later checks measure against a fixed place and not against
    // wherever the bodies have got to.
    struct Pair {
        const Case* c;
        Rigidbody* carrier;
        Rigidbody* hung;
        float x;
    };
    std::vector<Pair> pairs;
    for (auto& c : cases) {
        auto* carrier = Cube(std::string(c.what) + " carrier", {x, 10, 0}, true);
        if (!c.carrierSwitchesLate) carrier->SetDetectCollisions(false);
        auto* hung = Cube(std::string(c.what) + " hung", {x, 9, 0}, c.hungStartsKinematic);
        // With both ends kinematic and detecting nothing, neither is needed in the simulation at
        // first.
        if (c.hungStartsKinematic) hung->SetDetectCollisions(false);
        hung->gameObject()->AddComponent<FixedJoint>()->connectedBody = carrier;
        pairs.push_back({&c, carrier, hung, x});
        x += 3;
    }
    // These frames run before the switches below, so the late cases change bodies whose joint
    // already exists. Without them the changes would come before the first step.
    Frames(5);
    for (auto& p : pairs) {
        if (p.c->carrierSwitchesLate) p.carrier->SetDetectCollisions(false);
        if (p.c->hungStartsKinematic) {
            p.hung->SetIsKinematic(false);
            p.hung->SetDetectCollisions(true);
        }
    }
    Frames(50);
    // A hung body that had lost its carrier would have dropped well below 9 by now.
    for (auto& p : pairs) ExpectNear(p.hung->position(), {p.x, 9, 0}, 0.05f);
    for (auto& p : pairs) p.carrier->MovePosition({p.x + 1, 10, 0});
    Frames(25);
    for (auto& p : pairs) {
        SCOPED_TRACE(p.c->what);
        EXPECT_NEAR(p.carrier->position().x, p.x + 1, 1e-4f);
        // Following the carrier sideways shows that the joint tracks its movement and does not
        // merely hold the body in place: the third pair goes from x = 6 to 7.
        ExpectNear(p.hung->position(), {p.x + 1, 9, 0}, 0.05f);
    }
}

} // namespace
