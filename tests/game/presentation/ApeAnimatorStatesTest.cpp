// The ape's animator content: each emote plays the clip that names it and ends when its state
// is left, and the carry layer lifts the arms over whatever else plays.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/render/animation/Animator.h"
#include "game/player/PlayerRegistration.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::render::Animator;

class ApeAnimatorStates : public testkit::GameWorldFixture {
protected:
    ApeAnimatorStates() {
        ape = engine::Instantiate(engine::AssetDatabase::LoadPrefab(Orvane::Player::kApePrefab));
        animator = ape ? ape->GetComponentsInChildren<Animator>(true).front() : nullptr;
    }
    // Steps the animator alone until `done`, at most `frames` frames of 1/60 s.
    template <class F>
    bool Until(F done, int frames = 240) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            animator->Update(1.0f / 60.0f);
        }
        return done();
    }
    bool In(const std::string& state, int layer = 0) const {
        return animator->GetCurrentAnimatorStateInfo(layer).IsName(state) && !animator->IsInTransition(layer);
    }
    engine::GameObject* ape = nullptr;
    Animator* animator = nullptr;
};

TEST_F(ApeAnimatorStates, EachEmotePlaysTheClipThatNamesItAndLeavingItsStateEndsIt) {
    ASSERT_NE(animator, nullptr);
    struct Row {
        int emote;
        const char* state;
        bool endsByItself;
    };
    // Dance1, Dance2, Victory, Victory2, ThumbsUp and Help.
    for (const Row row : {Row{1, "EmoteDance", false}, Row{2, "EmoteDance", false}, Row{3, "EmoteCheer", true},
                          Row{4, "EmoteCheer", true}, Row{5, "Emote", true}, Row{10, "Emote", true}}) {
        SCOPED_TRACE(row.emote);
        animator->Play("Idle", 0, 0);
        animator->SetInteger("EmoteType", row.emote);
        ASSERT_TRUE(Until([&] { return In(row.state); })) << "never reached " << row.state;
        if (row.endsByItself) {
            EXPECT_TRUE(Until([&] { return In("Idle"); })) << "the clip ran out and the state was left";
            EXPECT_EQ(animator->GetInteger("EmoteType"), 0);
        } else {
            // A looping dance goes on until something else takes over: here a jump.
            Until([] { return false; }, 180);
            EXPECT_TRUE(In(row.state));
            EXPECT_EQ(animator->GetInteger("EmoteType"), row.emote);
            animator->SetBool("Jump", true);
            ASSERT_TRUE(Until([&] { return In("Jump"); }));
            EXPECT_EQ(animator->GetInteger("EmoteType"), 0) << "so landing does not dance again";
            animator->SetBool("Jump", false);
        }
    }
}

TEST_F(ApeAnimatorStates, CarryingLiftsTheArmsOverTheWalkAndLettingGoGivesThemBack) {
    ASSERT_NE(animator, nullptr);
    engine::Transform* arm = nullptr;
    for (auto* t : ape->GetComponentsInChildren<engine::Transform>(true))
        if (t->name() == "LeftArm") arm = t;
    ASSERT_NE(arm, nullptr);
    animator->SetFloat("MotionSpeed", 0.5f);
    ASSERT_TRUE(Until([&] { return In("Move"); }));
    ASSERT_TRUE(In("Empty", 1));
    auto armPitch = [&] {
        float x = arm->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    };
    EXPECT_GT(std::abs(armPitch() + 150), 60) << "the walk swings the arms low";
    animator->SetBool("Carrying", true);
    ASSERT_TRUE(Until([&] { return In("Carry", 1); }));
    animator->Update(1.0f / 60.0f);
    EXPECT_TRUE(In("Move")) << "the legs still walk";
    // -150 about x, read back as Euler angles of the same rotation.
    engine::Quaternion up = engine::Quaternion::Euler(-150, 0, 0);
    engine::Quaternion now = arm->localRotation();
    EXPECT_GT(std::abs(up.x * now.x + up.y * now.y + up.z * now.z + up.w * now.w), 0.99f) << "the arms are up";
    animator->SetBool("Carrying", false);
    ASSERT_TRUE(Until([&] { return In("Empty", 1); }));
    animator->Update(1.0f / 60.0f);
    EXPECT_GT(std::abs(armPitch() + 150), 60);
}

} // namespace
