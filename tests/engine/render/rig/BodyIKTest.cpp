#include "engine/render/rig/BodyIK.h"
#include "engine/math/Mathf.h"
#include "tests/engine/render/rig/RigFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;
using namespace engine::render;
using rig_tests::ExpectNear;

// Arms hang from shoulders at (±1, 2, 0): upper arm and forearm 1 each, slightly bent forward
// so the elbow has a side to bend to; legs likewise from the hips at (±0.3, 1, 0) pointing down.
class BodyIKTest : public rig_tests::RigFixture {
protected:
    IKLimb Limb(const std::string& name, Vector3 top, Vector3 down) {
        auto* upper = GameObject::Create(name + "Upper")->transform();
        upper->SetPosition(top);
        auto* middle = GameObject::Create(name + "Middle")->transform();
        // Positions are set in world space after parenting, so each joint lands where it is given,
        // whatever its parent's transform.
        middle->SetParent(upper, false);
        // The middle joint sits 0.05 in front of the line from top to end, so each bone is sqrt(1
        // + 0.05 * 0.05), about 1.00125 long, and the limb can reach about 2.0025.
        middle->SetPosition(top + down + Vector3(0, 0, 0.05f));
        auto* end = GameObject::Create(name + "End")->transform();
        end->SetParent(middle, false);
        end->SetPosition(top + down * 2);
        IKLimb limb;
        limb.upper = upper;
        limb.middle = middle;
        limb.end = end;
        return limb;
    }
    BodyIK* Body() {
        // The four limbs start at height 2 and hang straight down, which puts hands and feet at y
        // = 0.
        auto* ik = GameObject::Create("Body")->AddComponent<BodyIK>();
        ik->leftFoot = Limb("LeftLeg", {-0.3f, 2, 0}, {0, -1, 0});
        ik->rightFoot = Limb("RightLeg", {0.3f, 2, 0}, {0, -1, 0});
        ik->leftHand = Limb("LeftArm", {-1, 2, 0}, {0, -1, 0});
        ik->rightHand = Limb("RightArm", {1, 2, 0}, {0, -1, 0});
        return ik;
    }
};

TEST_F(BodyIKTest, LimbsReachReachableGoalsAndStretchTowardsOnesOutOfReach) {
    auto* ik = Body();
    auto* handle = GameObject::Create("Handle")->transform();
    handle->SetPosition({1.5f, 2.5f, 1});
    handle->SetRotation(Quaternion::Euler(0, 90, 0));
    struct Case {
        IKEffectorType type;
        bool useTarget;
        Vector3 goal;
        bool reachable;
    } cases[] = {
        {IKEffectorType::RightHand, true, {1.5f, 2.5f, 1}, true},
        {IKEffectorType::LeftHand, false, {-1, 2, 5}, false},  // 5 away, arm 2 long
        {IKEffectorType::LeftFoot, false, {-0.3f, 0.5f, 0.8f}, true},
        {IKEffectorType::RightFoot, false, {0.3f, -3, 0}, false},
    };
    for (auto& c : cases) {
        auto& e = ik->GetEffector(c.type);
        if (c.useTarget) e.target = handle;
        else e.position = c.goal;
        e.positionWeight = 1;
        e.rotationWeight = c.useTarget ? 1 : 0;
    }
    Frame();
    for (auto& c : cases) {
        auto& e = ik->GetEffector(c.type);
        SCOPED_TRACE(EnumName(c.type));
        Transform* end = e.bone();
        ASSERT_TRUE(end);
        Transform* middle = end->parent();
        Transform* upper = middle->parent();
        // Bones keep their lengths.
        EXPECT_NEAR(Vector3::Distance(upper->position(), middle->position()), std::sqrt(1 + 0.05f * 0.05f), 1e-4f);
        EXPECT_NEAR(Vector3::Distance(middle->position(), end->position()), std::sqrt(1 + 0.05f * 0.05f), 1e-4f);
        if (c.reachable) {
            ExpectNear(end->position(), c.goal, 1e-3f);
        } else {
            float reach = 2 * std::sqrt(1 + 0.05f * 0.05f);
            Vector3 dir = (c.goal - upper->position()).normalized();
            ExpectNear(end->position(), upper->position() + dir * reach, 1e-3f);
        }
    }
    EXPECT_LT(Quaternion::Angle(ik->GetEffector(IKEffectorType::RightHand).bone()->rotation(), handle->rotation()), 0.01f);
    // A limb whose weights fall to 0 is back in its own pose the next frame, whatever its goal.
    ik->GetEffector(IKEffectorType::LeftFoot).positionWeight = 0;
    ik->GetEffector(IKEffectorType::LeftFoot).position = {5, 5, 5};
    Frame();
    ExpectNear(ik->GetEffector(IKEffectorType::LeftFoot).bone()->position(), {-0.3f, 0, 0}, 1e-5f);
}

// Sets the right hand's goal in its LateUpdate and turns the forearm's x angle each Update,
// as an animation keying one axis does.
class BodyIKTestDriver : public Behaviour {
    ENGINE_COMPONENT(BodyIKTestDriver)
public:
    BodyIK* ik = nullptr;
    Transform* forearm = nullptr;
    Vector3 goal;
    float forearmX = 0;
    std::vector<Vector3> forearmEulerSeen;

protected:
    void Update() override {
        forearmEulerSeen.push_back(forearm->localEulerAngles());
        Vector3 e = forearm->localEulerAngles();
        forearm->SetLocalEulerAngles({forearmX, e.y, e.z});
    }
    void LateUpdate() override {
        auto& hand = ik->GetEffector(IKEffectorType::RightHand);
        hand.position = goal;
        hand.positionWeight = 1;
    }
};

TEST_F(BodyIKTest, SolvesAfterTheLateUpdatesAndLaysItsSolveOverThePoseNotIntoIt) {
    auto* ik = Body();
    auto* driver = GameObject::Create("Driver")->AddComponent<BodyIKTestDriver>();
    driver->ik = ik;
    driver->forearm = ik->rightHand.middle.Get();
    Quaternion upperRest = ik->rightHand.upper->localRotation();
    // Goals set in a LateUpdate are reached in the same frame, wherever the driver runs.
    for (Vector3 goal : {Vector3(1.5f, 1, 1), Vector3(0.5f, 1.5f, 1.2f)}) {
        driver->goal = goal;
        Frame();
        ExpectNear(ik->GetEffector(IKEffectorType::RightHand).bone()->position(), goal, 1e-3f);
    }
    // Each Update sees the pose without the solve: the forearm's other axes as they were.
    ASSERT_GE(driver->forearmEulerSeen.size(), 2u);
    for (const Vector3& e : driver->forearmEulerSeen) {
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, 0), 0, 1e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, 0), 0, 1e-3f);
    }
    // Switched off, the limb is its own again.
    ik->SetEnabled(false);
    Frame();
    EXPECT_LT(Quaternion::Angle(ik->rightHand.upper->localRotation(), upperRest), 1e-3f);
}

TEST_F(BodyIKTest, TheKneeBendsTowardsItsBendGoalAndHalfWeightGoesHalfWay) {
    auto* ik = Body();
    auto* knee = GameObject::Create("KneeGoal")->transform();
    knee->SetPosition({0.3f, 1, -3}); // behind
    ik->rightFoot.bendGoal = knee;
    auto& foot = ik->GetEffector(IKEffectorType::RightFoot);
    foot.position = {0.3f, 0.6f, 0};
    foot.positionWeight = 1;
    // Solved directly, so the result can be read without running a frame.
    ik->Solve();
    Transform* middle = foot.bone()->parent();
    ExpectNear(foot.bone()->position(), {0.3f, 0.6f, 0}, 1e-3f);
    // The foot is 1.4 below the hip, which puts the knee sqrt(1.0025 - 0.49), about 0.72, out to
    // the side. The rest pose bends forward, so a negative z comes from the bend goal behind.
    EXPECT_LT(middle->position().z, -0.5f);

    auto& hand = ik->GetEffector(IKEffectorType::LeftHand);
    Vector3 start = hand.bone()->position();
    hand.position = start + Vector3(0, 1, 0);
    hand.positionWeight = 0.5f;
    ik->Solve();
    // Half the weight moves the goal to half-way between the present place and the given one, and
    // the hand reaches that point exactly.
    ExpectNear(hand.bone()->position(), start + Vector3(0, 0.5f, 0), 1e-3f);
}

} // namespace
