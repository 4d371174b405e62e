// The tail: its maths step by step as tables, and the chain following, stretching no further
// than its limit, and switching between simulation and the default pose.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/presentation/PresentationRegistration.h"
#include "game/presentation/TailController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Quaternion;
using engine::Vector3;
using Orvane::Presentation::TailController;

// Checks the tail in two layers: its static maths are called directly with tables of inputs, and
// whole chains are built in a world and stepped frame by frame. The maths tests cover the default
// pose angles, the links tested for collision, and the follow, stretch and bend rules. The chain
// tests give a controller its bones while its body is inactive, wake the body, run frames and read
// the bones' transforms back. That order matters, because the controller has to find its bones and
// pose list in place when it wakes.
class TailMathsTest : public testkit::WorldFixture {};

TEST_F(TailMathsTest, TheDefaultPoseContinuesItsLastEntryPastTheList) {
    const auto& defaults = *engine::GameObject::Create("Tail")->AddComponent<TailController>();
    const auto ten = TailController::DefaultPoseEulers(defaults.defaultPoseRotations, 10);
    ASSERT_EQ(ten.size(), 10u);
    // The pose grows by 15 degrees about Y and 10 about Z per entry, so entry 6 is (0, 6 * 15, 6 *
    // 10) = (0, 90, 60). The later entries must keep that step instead of repeating the last one.
    EXPECT_EQ(ten[6], Vector3(0, 90, 60));
    EXPECT_EQ(ten[7], Vector3(0, 105, 70));
    EXPECT_EQ(ten[8], Vector3(0, 120, 80));
    EXPECT_EQ(ten[9], Vector3(0, 135, 90));
    EXPECT_EQ(TailController::DefaultPoseEulers(defaults.defaultPoseRotations, 3).size(), 3u);
    EXPECT_TRUE(TailController::DefaultPoseEulers({}, 4).empty()) << "nothing to build from";
}

TEST(TailMaths, LinksTestedAgainstTheBackpack) {
    struct Case {
        int bones, check, skip;
        std::vector<int> tested;
    };
    // Each row gives the bone count, the check value, the skip value and the links that must be
    // tested. Check 2 with skip 2 gives links 2 to 4, and check 1 with skip 0 gives link 1 alone,
    // which fits a window that starts at the skip and reaches that many links further. In the last
    // row the skip lies past the chain's end, so nothing is tested.
    const Case cases[] = {
        {6, 2, 2, {2, 3, 4}},
        {6, 0, 2, {2, 3, 4, 5}},  // lastCheck is 5: every link from 2 on
        {6, 5, 2, {2, 3, 4, 5}},  // not below count - 1: the same
        {4, 1, 0, {1}},           // the root link is no link
        {6, 2, 9, {}},
    };
    for (const Case& c : cases) {
        const int last = TailController::LastCheck(c.check, c.bones);
        std::vector<int> tested;
        // The loop starts at 1, so the table says nothing about what TestsCollision answers for
        // link 0.
        for (int link = 1; link < c.bones; ++link)
            if (TailController::TestsCollision(link, c.skip, last)) tested.push_back(link);
        EXPECT_EQ(tested, c.tested) << c.bones << " bones, check " << c.check << ", skip " << c.skip;
    }
}

TEST(TailMaths, FollowingStretchingAndBending) {
    struct Follow {
        float dt, damping, stretch, t;
    };
    // With no stretch the factor is plain dt * damping: 0.02 * 0.2 = 0.004. A stretch of 0.001
    // already lifts it to 0.018, and 0.1 brings it to 1, a full catch-up within the step.
    for (const Follow& f : {Follow{0.02f, 0.2f, 0, 0.004f}, Follow{0.02f, 0.2f, -0.01f, 0},  // compressed: stays
                            Follow{0.02f, 0.2f, 0.1f, 1}, Follow{0.02f, 0.2f, 0.001f, 0.018f}})
        EXPECT_NEAR(TailController::FollowFactor(f.dt, f.damping, f.stretch), f.t, 1e-6f) << f.stretch;

    // The first point is the anchor and stays put. The second is pulled back along the line
    // between them when it is further than the limit, so 3 away with a limit of 2 becomes 2, while
    // 1 away is left as it is.
    EXPECT_EQ(TailController::ClampStretch(Vector3(), Vector3(0, 0, 3), 2), Vector3(0, 0, 2));
    EXPECT_EQ(TailController::ClampStretch(Vector3(), Vector3(0, 0, 1), 2), Vector3(0, 0, 1));
    // Angles are wrapped to the signed range before they are clamped: 200 is -160 and so ends at
    // -45. Clamping the raw 200 would give +45 and bend the joint the wrong way.
    EXPECT_EQ(TailController::ClampBend(Vector3(200, 30, -90), 45), Vector3(-45, 30, -45));
    EXPECT_EQ(TailController::ClampBend(Vector3(350, 10, 0), 45), Vector3(-10, 10, 0));
}

class TailControllerTest : public testkit::WorldFixture {
protected:
    TailControllerTest() { Orvane::Presentation::RegisterPresentationTypes(); }
    // A chain of `bones` links 0.25 apart trailing back along -Z, each along its parent's -X
    // (the root turned a quarter about Y), as the controller lays a chain out.
    TailController* Tail(int bones) {
        // The body is created inactive so that the component can be added and handed its bones
        // before SetActive(true) wakes it.
        auto* body = engine::GameObject::Create("Ape", false);
        engine::Transform* parent = body->transform();
        std::vector<engine::Ref<engine::Transform>> chain;
        for (int i = 0; i < bones; ++i) {
            auto* bone = engine::GameObject::Create("Tail" + std::to_string(i))->transform();
            bone->SetParent(parent, false);
            bone->SetLocalPosition(i == 0 ? Vector3(0, 1, 0) : Vector3(-0.25f, 0, 0));
            // Turning the root by -90 about Y carries its local -X onto the body's -Z. The other
            // bones need no rotation of their own, as they inherit this one; with four bones the
            // tip rests at z = -0.75.
            if (i == 0) bone->SetLocalRotation(Quaternion::Euler(0, -90, 0));
            chain.emplace_back(bone);
            parent = bone;
        }
        auto* tail = body->AddComponent<TailController>();
        tail->tailBones = chain;
        body->SetActive(true);
        return tail;
    }
};

TEST_F(TailControllerTest, TheChainTrailsTheBodyAndNeverStretchesPastItsLimit) {
    TailController* tail = Tail(4);
    // The final check expects the tip about three full links behind the body, which needs a nearly
    // straight chain, so the curl is taken out before the first frame.
    tail->curl = 0;
    tail->jointOrientation = Vector3::up;
    // No frame has run yet, so the probe has to be available as soon as the body is awake. Its
    // name carries the body's name, here "Ape".
    ASSERT_NE(tail->probe(), nullptr);
    EXPECT_EQ(tail->probe()->name(), "TailProbe_Ape");
    Frames(2);
    engine::Transform* body = tail->transform();
    const Vector3 tipBefore = tail->tailBones[3]->position();
    // The body leaps forward: the links lag behind, held at most 1.25 rest lengths apart.
    body->SetPosition(Vector3(0, 0, 3));
    for (int frame = 0; frame < 5; ++frame) {
        Frames(1);
        // The limit is checked after each of the five frames, since an overstretch that corrects
        // itself a frame later would be missed by a single check at the end. The bound is 0.25 *
        // 1.25 = 0.3125, plus a little for rounding.
        for (int i = 1; i < 4; ++i)
            EXPECT_LE(Vector3::Distance(tail->tailBones[size_t(i)]->position(), tail->tailBones[size_t(i - 1)]->position()),
                      0.25f * 1.25f + 1e-4f);
    }
    EXPECT_GT(tail->tailBones[3]->position().z, tipBefore.z) << "the tip follows";
    Frames(200);
    // The body stands at z = 3 and three links of 0.25 trail behind it, so the tip should come to
    // rest near 2.25.
    EXPECT_NEAR(tail->tailBones[3]->position().z, 3 - 0.75f, 0.1f) << "and settles behind the body";
}

TEST_F(TailControllerTest, SwitchedOffItHoldsTheDefaultPoseAndResumesFromTheStartingPose) {
    TailController* tail = Tail(3);
    // Taken before any frame runs, so this is the starting pose and not one the simulation has
    // already changed.
    const Quaternion rest = tail->tailBones[1]->localRotation();
    Frames(1);
    tail->SetTailAnimationEnabled(false);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.9999 allows a difference of about 1.6 degrees. No frame runs after the switch, so
    // the call itself must apply the pose; bone 2 takes entry 2, which is (0, 30, 20).
    EXPECT_GT(std::fabs(Quaternion::Dot(tail->tailBones[2]->localRotation(), Quaternion::Euler(0, 30, 20))), 0.9999f);
    Frames(3);
    EXPECT_GT(std::fabs(Quaternion::Dot(tail->tailBones[1]->localRotation(), Quaternion::Euler(0, 15, 10))), 0.9999f)
        << "the default pose holds while off";
    tail->SetTailAnimationEnabled(true);
    // Read before the next frame, so switching on must itself restore the starting pose; a later
    // reading would already include simulated movement.
    EXPECT_GT(std::fabs(Quaternion::Dot(tail->tailBones[1]->localRotation(), rest)), 0.9999f) << "back to the start";

    // A tail of one bone is never simulated.
    TailController* stub = Tail(1);
    const Quaternion before = stub->tailBones[0]->rotation();
    Frames(3);
    EXPECT_EQ(stub->tailBones[0]->rotation(), before);
}

TEST_F(TailControllerTest, AnEmptyDefaultPoseWithBonesFallsBackToTheStartingPose) {
    // Built by hand because the pose list has to be emptied while the body is still inactive, and
    // Tail() returns a body that is already awake.
    auto* body = engine::GameObject::Create("Ape", false);
    auto* root = engine::GameObject::Create("Root")->transform();
    root->SetParent(body->transform(), false);
    auto* tip = engine::GameObject::Create("Tip")->transform();
    tip->SetParent(root, false);
    tip->SetLocalPosition(Vector3(0, 0, -0.3f));
    // The 20 degrees make the fallback recognisable: an unrotated tip, or the usual entry 1 of (0,
    // 15, 10), would both fail the last check.
    tip->SetLocalRotation(Quaternion::Euler(0, 20, 0));
    auto* tail = body->AddComponent<TailController>();
    tail->tailBones = {engine::Ref<engine::Transform>(root), engine::Ref<engine::Transform>(tip)};
    tail->defaultPoseRotations.clear();
    body->SetActive(true);
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "defaultPoseRotations is empty"));
    tail->SetTailAnimationEnabled(false);
    Frames(2);
    EXPECT_GT(std::fabs(Quaternion::Dot(tip->localRotation(), Quaternion::Euler(0, 20, 0))), 0.9999f);
}

} // namespace
