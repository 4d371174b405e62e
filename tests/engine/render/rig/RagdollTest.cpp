/*
 * Drops a ragdoll from the content folder, hands it back to animation, and checks a camera blend
 * from the same content. A small component plays the animator by writing bone poses each update,
 * so the expected motion is known exactly. Enabling the ragdoll switches that component off and
 * gives the bones to physics; disabling it switches the component on again and blends from the
 * fallen pose. The tests advance frame by frame, so the blend shares and speeds they expect follow
 * from the number of frames.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/RagdollUtility.h"
#include "engine/render/rig/VirtualCamera.h"
#include "tests/engine/render/rig/RigFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace engine;
using namespace engine::physics;
using namespace engine::render;
using rig_tests::ExpectNear;

// Stands in for the animator: each update it poses the pelvis (walking along x when asked)
// and straightens the chest.
class PoseWriter final : public Behaviour {
    ENGINE_COMPONENT(PoseWriter)
public:
    Transform* pelvis = nullptr;
    Transform* chest = nullptr;
    float speed = 0;
    float x = 0;

protected:
    // Writes whole local poses, so whatever physics left in these two bones is replaced each frame
    // the component is enabled. The walk adds up in x, which keeps its value while the component
    // is off and goes on from there.
    void Update() override {
        x += speed * Time::deltaTime();
        pelvis->SetLocalPositionAndRotation({x, 1, 0}, Quaternion::identity);
        chest->SetLocalPositionAndRotation({0, 0.4f, 0}, Quaternion::identity);
    }
};

class RagdollTest : public rig_tests::RigFixture {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        SetContentRoot(dir);
        PhysicsWorld::Get(world);
    }
};

TEST_F(RagdollTest, TheContentRagdollFallsSettlesOnTheFloorAndReturnsToTheAnimation) {
    auto* floor = GameObject::Create("Floor")->AddComponent<BoxCollider>();
    // One unit thick and centred at -0.5, the floor has its top at y = 0. That is why a body at or
    // below 0 counts as sunk in further down.
    floor->SetSize({20, 1, 20});
    floor->transform()->SetPosition({0, -0.5f, 0});
    auto* avatar = Instantiate(AssetDatabase::LoadPrefab("prefabs/Ragdoll.prefab.json"));
    ASSERT_TRUE(avatar) << Errors();
    EXPECT_EQ(Errors(), "");
    avatar->transform()->SetPosition({0, 0.6f, 0});
    auto* ragdoll = avatar->GetComponent<RagdollUtility>();
    ASSERT_TRUE(ragdoll);
    Transform* pelvis = avatar->transform()->Find("Pelvis");
    Transform* chest = pelvis->Find("Chest");
    auto* pose = avatar->AddComponent<PoseWriter>();
    pose->pelvis = pelvis;
    pose->chest = chest;
    // EnableRagdoll disables whatever is set here and DisableRagdoll enables it again. Otherwise
    // the pose writer would fight physics over the bones.
    ragdoll->animator = pose;
    EXPECT_EQ(ragdoll->rigidbodies().size(), 7u);
    EXPECT_EQ(ragdoll->joints().size(), 6u);

    pose->speed = 1;
    Frames(5);
    EXPECT_FALSE(ragdoll->isRagdoll());
    // While animated, the bodies just follow the bones: kinematic, and without collisions that
    // could push other things about.
    for (auto* rb : ragdoll->rigidbodies()) {
        EXPECT_TRUE(rb->isKinematic()) << rb->name();
        EXPECT_FALSE(rb->detectCollisions()) << rb->name();
    }

    ragdoll->EnableRagdoll();
    EXPECT_FALSE(pose->enabled());
    auto* pelvisBody = pelvis->GetComponent<Rigidbody>();
    EXPECT_NEAR(pelvisBody->velocity().x, 1, 0.05f); // the walk carries into the fall
    float startY = pelvis->position().y;
    // Five seconds at 0.02 s a frame, time enough to fall and come to rest.
    Frames(250);
    EXPECT_LT(pelvis->position().y, startY - 0.3f);
    for (auto* rb : ragdoll->rigidbodies()) {
        EXPECT_FALSE(rb->isKinematic());
        EXPECT_GT(rb->position().y, 0.0f) << rb->name() << " sank into the floor";
        EXPECT_LT(rb->velocity().magnitude(), 0.2f) << rb->name() << " has not settled";
    }
    // The joints hold the limbs together.
    EXPECT_NEAR(Vector3::Distance(chest->position(), pelvis->position()), 0.4f, 0.1f);

    // Stops the walk before the pose writer comes back, so that x, and with it the target of the
    // blend, holds still while it is measured.
    pose->speed = 0;
    ragdoll->DisableRagdoll();
    EXPECT_TRUE(pose->enabled());
    EXPECT_TRUE(ragdoll->isBlendingToAnimation());
    for (auto* rb : ragdoll->rigidbodies()) EXPECT_TRUE(rb->isKinematic());
    // Read after the switch but before the next frame, so this is the pose the blend starts from.
    Vector3 fallen = pelvis->localPosition();
    Frames(6); // 0.12 of the 0.25 s blend: between the fallen pose and the animated one
    Vector3 animated{pose->x, 1, 0};
    // 1 means still at the fallen pose and 0 means fully animated. After 0.12 of 0.25 s a linear
    // blend would stand near 0.52; the wide bounds leave room for easing.
    float share = Vector3::Distance(pelvis->localPosition(), animated) / Vector3::Distance(fallen, animated);
    EXPECT_GT(share, 0.2f);
    EXPECT_LT(share, 0.8f);
    // Sixteen frames since the switch make 0.32 s, past the end of the blend.
    Frames(10);
    EXPECT_FALSE(ragdoll->isBlendingToAnimation());
    ExpectNear(pelvis->localPosition(), animated, 1e-4f);
    EXPECT_LT(Quaternion::Angle(chest->localRotation(), Quaternion::identity), 0.01f);

    // A second fall: the joints, idle while the bones were animated, hold again.
    const float standing = pelvis->position().y;
    ragdoll->EnableRagdoll();
    Frames(100);
    EXPECT_LT(pelvis->position().y, standing - 0.3f);
    EXPECT_NEAR(Vector3::Distance(chest->position(), pelvis->position()), 0.4f, 0.1f);
}

// A controller that knows no switch can come turns the recording off; the hand-over then
// carries the motion only when it was turned on again before the switch.
TEST_F(RagdollTest, TheHandOverVelocityNeedsTheRecordingOnBeforeTheSwitch) {
    auto* avatar = Instantiate(AssetDatabase::LoadPrefab("prefabs/Ragdoll.prefab.json"));
    ASSERT_TRUE(avatar) << Errors();
    auto* ragdoll = avatar->GetComponent<RagdollUtility>();
    Transform* pelvis = avatar->transform()->Find("Pelvis");
    auto* pose = avatar->AddComponent<PoseWriter>();
    pose->pelvis = pelvis;
    pose->chest = pelvis->Find("Chest");
    ragdoll->animator = pose;
    auto* pelvisBody = pelvis->GetComponent<Rigidbody>();
    pose->speed = 1;

    ragdoll->SetHandOverRecording(false);
    Frames(5);
    ragdoll->EnableRagdoll();
    // Read straight after the switch with no frame between, so neither gravity nor the joints have
    // had a chance to change the velocity.
    EXPECT_NEAR(pelvisBody->velocity().x, 0, 0.05f) << "nothing recorded, nothing handed over";

    ragdoll->DisableRagdoll();
    // Twenty frames are 0.4 s against a blend of 0.25 s. The walk must be back in full, or the
    // velocity measured later would include the blend's own movement.
    Frames(20); // past the blend back to the walk
    ASSERT_FALSE(ragdoll->isBlendingToAnimation());
    ragdoll->SetHandOverRecording(true);
    // Two frames of walking with the recording on are enough to give the speed of 1 again.
    Frames(2);
    ragdoll->EnableRagdoll();
    EXPECT_NEAR(pelvisBody->velocity().x, 1, 0.05f);
}

TEST_F(RagdollTest, TheContentCameraRigBlendsToTheOverviewByItsCustomBlend) {
    auto* rig = Instantiate(AssetDatabase::LoadPrefab("prefabs/CameraRig.prefab.json"));
    ASSERT_TRUE(rig) << Errors();
    EXPECT_EQ(Errors(), "");
    auto* brain = rig->transform()->Find("Main Camera")->GetComponent<CameraBrain>();
    auto* player = rig->transform()->Find("PlayerCamera")->GetComponent<VirtualCamera>();
    auto* overview = rig->transform()->Find("OverviewCamera")->GetComponent<VirtualCamera>();
    ASSERT_TRUE(brain && player && overview);
    // One frame lets the brain settle on the player's camera, so that activating the other one is
    // a change to blend from.
    Frame();
    EXPECT_EQ(brain->liveVirtualCamera(), player);
    overview->gameObject()->SetActive(true);
    // Starts the blend at weight 0: its own 0.25 s is not counted, which is why the next three
    // frames make 0.75 s.
    Frame(0.25f);
    EXPECT_EQ(brain->liveVirtualCamera(), overview);
    EXPECT_TRUE(brain->IsBlending());
    Frames(3, 0.25f); // 0.75 of 1.5 s, eased in and out: half way
    // An ease that is symmetric in and out passes through 0.5 at half time, whatever its exact
    // curve.
    EXPECT_NEAR(brain->blendWeight(), 0.5f, 1e-4f);
    // Three more frames bring the time to the full 1.5 s, where the blend ends.
    Frames(3, 0.25f);
    EXPECT_FALSE(brain->IsBlending());
}

} // namespace
