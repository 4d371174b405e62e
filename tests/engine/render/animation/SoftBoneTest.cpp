/*
 * Simulates a chain of three transforms with a soft bone and compares where the tip ends up with
 * the pose it started from. The fixture builds the chain and each test sets forces and
 * coefficients, runs frames and reads world positions. Bounds are used instead of exact places
 * wherever the result depends on the simulation's details.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/animation/SoftBone.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::render::SoftBone;

namespace {

// A straight chain root -> middle -> tip along +x, one unit per bone, simulated by a soft bone
// on the root; nothing animates it, so its animated pose is the rest pose.
class SoftBoneTest : public testkit::WorldFixture {
protected:
    SoftBoneTest() {
        auto* rootGo = GameObject::Create("Root");
        auto* middleGo = GameObject::Create("Middle");
        auto* tipGo = GameObject::Create("Tip");
        middleGo->transform()->SetParent(rootGo->transform(), false);
        middleGo->transform()->SetLocalPosition({1, 0, 0});
        tipGo->transform()->SetParent(middleGo->transform(), false);
        tipGo->transform()->SetLocalPosition({1, 0, 0});
        root = rootGo->transform();
        middle = middleGo->transform();
        tip = tipGo->transform();
        // Added last, when the chain is complete, so that both children are there to be gathered.
        bone = rootGo->AddComponent<SoftBone>();
    }
    // Whatever the forces do, a bone may turn but not stretch: neighbours stay 1 apart to within a
    // thousandth.
    void ExpectLengthsKept() const {
        EXPECT_NEAR(Vector3::Distance(root->position(), middle->position()), 1.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Distance(middle->position(), tip->position()), 1.0f, 1e-3f);
    }
    Transform* root = nullptr;
    Transform* middle = nullptr;
    Transform* tip = nullptr;
    SoftBone* bone = nullptr;
};

TEST_F(SoftBoneTest, GathersTheChainThroughFirstChildren) {
    // The root counts as a bone too, so two segments give three entries, with the tip at index 2.
    ASSERT_EQ(bone->boneCount(), 3);
    EXPECT_EQ(bone->bone(0), root);
    EXPECT_EQ(bone->bone(2), tip);
}

TEST_F(SoftBoneTest, RestingResponseToGravityByElasticityAndStiffness) {
    struct Row {
        const char* name;
        Vector3 gravity;
        float elasticity, stiffness;
        float tipYMin, tipYMax;
    };
    // The chain is 2 long and hangs from a root at y = 0, so -2 is the lowest the tip can get and
    // 2 the highest. The rows that hold the pose allow only rounding.
    const Row rows[] = {
        {"no force keeps the pose", {}, 0.0f, 0.0f, -1e-4f, 1e-4f},
        {"loose chain hangs down", {0, -10, 0}, 0.0f, 0.0f, -2.0f, -0.5f},
        {"half elasticity sags a little", {0, -10, 0}, 0.5f, 0.0f, -0.05f, -0.0005f},
        {"full elasticity holds the pose", {0, -10, 0}, 1.0f, 0.0f, -1e-4f, 1e-4f},
        {"full stiffness holds the pose", {0, -10, 0}, 0.0f, 1.0f, -1e-4f, 1e-4f},
        {"gravity upwards lifts the tip", {0, 10, 0}, 0.0f, 0.0f, 0.5f, 2.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bone->gravity = row.gravity;
        bone->elasticity = row.elasticity;
        bone->stiffness = row.stiffness;
        // The same component serves all the rows; without the restart a row would begin with the
        // swing left over from the row before.
        bone->SetEnabled(false);
        bone->SetEnabled(true); // particles back on the pose
        Frames(150);
        EXPECT_GE(tip->position().y, row.tipYMin);
        EXPECT_LE(tip->position().y, row.tipYMax);
        ExpectLengthsKept();
        EXPECT_EQ(root->position(), Vector3::zero) << "the root keeps its animated place";
    }
}

TEST_F(SoftBoneTest, TrailsAMovedRootAndSettlesBackOnThePose) {
    bone->elasticity = 0.1f;
    bone->damping = 0.2f;
    Frame();
    // The root jumps by 1 in z after a frame at the old place. The tip has to follow only part of
    // the way in the next frame, then come to rest at its rest offset of 2 in x from the new root.
    root->SetPosition({0, 0, 1});
    Frame();
    EXPECT_LT(tip->position().z, 0.9f) << "the tip lags behind the root";
    EXPECT_GT(tip->position().z, 0.0f);
    ExpectLengthsKept();
    Frames(300);
    EXPECT_NEAR(tip->position().z, 1.0f, 1e-3f);
    EXPECT_NEAR(tip->position().x, 2.0f, 1e-3f);
}

TEST_F(SoftBoneTest, DisabledLeavesTheBonesAlone) {
    // These are the settings of the loose chain above, which pulls the tip down by at least 0.5,
    // so an unmoved tip shows that the disabled component writes nothing.
    bone->gravity = {0, -10, 0};
    bone->stiffness = 0;
    bone->elasticity = 0;
    bone->SetEnabled(false);
    Frames(50);
    EXPECT_EQ(tip->position(), (Vector3{2, 0, 0}));
}

} // namespace
