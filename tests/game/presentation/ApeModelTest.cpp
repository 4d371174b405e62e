// The ape's skinned model: the prefab's bones are the model's skin joints in its order and
// rest pose, and the animator's clips turn them.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/animation/Animator.h"
#include "game/player/PlayerRegistration.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using namespace engine::render;

// Each test instantiates the ape prefab afresh and works on the first skinned renderer found under
// it, so no pose or animator state carries from one test to the next.
class ApeModelTest : public testkit::GameWorldFixture {
protected:
    // Gives null when the hierarchy holds no skinned renderer, so a caller has to assert on the
    // result before using it.
    static SkinnedMeshRenderer* Skin(GameObject* root) {
        auto all = root->GetComponentsInChildren<SkinnedMeshRenderer>(true);
        return all.empty() ? nullptr : all.front();
    }
    // Returns the largest absolute difference between matching elements. It walks 16 floats on
    // from m00, so the matrix has to keep its elements contiguous; row or column order does not
    // matter, as both sides are read alike.
    static float Difference(const Matrix4x4& a, const Matrix4x4& b) {
        float d = 0;
        const float* x = &a.m00;
        const float* y = &b.m00;
        for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(x[i] - y[i]));
        return d;
    }
};

TEST_F(ApeModelTest, ThePrefabsBonesAreTheSkinsJointsInTheirRestPose) {
    // The model file is instantiated by itself as the reference for the bone count, order and
    // names.
    GameObject* model = Instantiate(AssetDatabase::LoadPrefab("models/Ape.glb"));
    ASSERT_NE(model, nullptr);
    SkinnedMeshRenderer* fromFile = Skin(model);
    ASSERT_NE(fromFile, nullptr);
    GameObject* ape = Instantiate(AssetDatabase::LoadPrefab(Orvane::Player::kApePrefab));
    ASSERT_NE(ape, nullptr);
    SkinnedMeshRenderer* body = Skin(ape);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->sharedMesh);
    const Mesh& mesh = *body->sharedMesh;
    EXPECT_EQ(mesh.boneWeights().size(), size_t(mesh.vertexCount()));
    // Both counts are asserted, not just expected, because the loop below indexes all three lists
    // with the same j.
    ASSERT_EQ(mesh.bindposes().size(), fromFile->bones.size());
    ASSERT_EQ(body->bones.size(), fromFile->bones.size());
    // A material per sub-mesh of the file; the ape's outline added one holding them all.
    EXPECT_EQ(body->sharedMaterials().size() + 1, size_t(mesh.subMeshCount()));
    // The last sub-mesh repeats the triangles of all the others, so it is half of the whole list:
    // parts of 300 and 600 indices give an outline of 900 and a total of 1800.
    EXPECT_EQ(mesh.GetTriangles(mesh.subMeshCount() - 1).size() * 2, mesh.triangles().size());
    // Going through the renderer's own space keeps the ape's place in the world out of the
    // comparison.
    const Matrix4x4 toBody = body->transform()->worldToLocalMatrix();
    for (size_t j = 0; j < body->bones.size(); ++j) {
        const Transform* bone = body->bones[j].Get();
        ASSERT_NE(bone, nullptr) << "bone " << j;
        EXPECT_EQ(bone->name(), fromFile->bones[j]->name()) << "bone " << j;
        // Bound as it stands: bone to body space undoes the bind pose.
        EXPECT_LT(Difference(toBody * bone->localToWorldMatrix() * mesh.bindposes()[j], Matrix4x4::identity), 1e-4f)
            << bone->name() << " is not where the skin was bound";
    }
    EXPECT_EQ(body->rootBone->name(), "Pelvis");
}

TEST_F(ApeModelTest, TheAnimatorsClipsTurnTheBones) {
    GameObject* ape = Instantiate(AssetDatabase::LoadPrefab(Orvane::Player::kApePrefab));
    ASSERT_NE(ape, nullptr);
    SkinnedMeshRenderer* body = Skin(ape);
    ASSERT_NE(body, nullptr);
    auto bone = [&](const char* name) -> Transform* {
        for (auto& b : body->bones)
            if (b && b->name() == name) return b.Get();
        return nullptr;
    };
    Transform* leg = bone("LeftLeg");
    ASSERT_NE(leg, nullptr);
    auto* animator = ape->GetComponentsInChildren<Animator>(true).front();
    // Drops what loading and instantiating logged, so the checks at the end see only what playing
    // the states logs.
    log.Clear();
    struct Step {
        const char* state;
        const char* moved;
    };
    for (const Step s : {Step{"Move", "LeftLeg"}, Step{"Run", "RightLeg"}, Step{"Jump", "LeftShin"},
                         Step{"Interact", "RightArm"}, Step{"Emote", "RightArm"}, Step{"Idle", "Chest"}}) {
        SCOPED_TRACE(s.state);
        Transform* t = bone(s.moved);
        ASSERT_NE(t, nullptr);
        // Fast enough to run, so the run state stays.
        animator->SetFloat("MotionSpeed", std::string(s.state) == "Run" ? 1.0f : 0.0f);
        animator->Play(s.state, 0, 0);
        // The first sample comes after the new state has posed the bone. Sampled earlier, the
        // change of state itself could pass for movement.
        animator->Update(0.05f);
        const Quaternion first = t->localRotation();
        animator->Update(0.15f);
        const Quaternion now = t->localRotation();
        // The absolute dot product is the cosine of half the angle between the rotations, and the
        // sign is dropped because q and -q are the same rotation. Below 0.99999 means a turn of
        // more than about half a degree.
        const float dot = std::fabs(first.x * now.x + first.y * now.y + first.z * now.z + first.w * now.w);
        EXPECT_LT(dot, 0.99999f) << s.moved << " does not move";
    }
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
    EXPECT_TRUE(log.Messages(LogType::Warning).empty());
}

} // namespace
