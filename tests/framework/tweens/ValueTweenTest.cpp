/*
 * Checks the values that tweens write to transforms, rects and graphics. Most tests set a known
 * pose, play a linear tween of 1 s and step it by 0.125 s, so four steps are half way and eight
 * are the end. The expected numbers show when a start value is read, at creation or at Play, how
 * blendable tweens add to the current pose, and how tweens on one object share its axes and colour
 * channels.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/framework/tweens/TweenTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KestrumGames::Tweens;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using X = TweenExtensions;

namespace {

class ValueTweens : public tween_tests::TweenWorld {};

// The label goes into each axis's failure message, so a test that runs a table shows which case
// broke.
void ExpectVector(Vector3 actual, Vector3 expected, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

} // namespace

// Every transform kind, half way (Linear) and at its end, from a known pose.
TEST_F(ValueTweens, TransformKindsHalfWayAndAtTheEnd) {
    using engine::Transform;
    // make returns the tween without an ease, which the loop then sets to Linear; read picks the
    // property that the kind is expected to change. half and end are full vectors, so a tween that
    // disturbs another axis fails too.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<TransformTween>(Transform*)> make;
        std::function<Vector3(const Transform&)> read;
        Vector3 half, end;
    };
    auto pos = [](const Transform& t) { return t.position(); };
    auto local = [](const Transform& t) { return t.localPosition(); };
    auto scale = [](const Transform& t) { return t.localScale(); };
    auto euler = [](const Transform& t) { return t.localEulerAngles(); };
    // Expected values depend on the start pose, which the loop picks by name. LocalPos starts at
    // local (-2, 1, 0), so half way to (3, 3, 3) is (0.5, 2, 1.5); Pos starts at world (1, 1, 1),
    // so half way to (3, 5, 7) is (2, 3, 4).
    const std::vector<Case> cases = {
        {"Pos", [](Transform* t) { return X::TweenPos(t, {3, 5, 7}, 1); }, pos, {2, 3, 4}, {3, 5, 7}},
        {"PosY", [](Transform* t) { return X::TweenPosY(t, 5, 1); }, pos, {1, 3, 1}, {1, 5, 1}},
        {"LocalPos", [](Transform* t) { return X::TweenLocalPos(t, {3, 3, 3}, 1); }, local, {0.5f, 2, 1.5f}, {3, 3, 3}},
        {"LocalPosZ", [](Transform* t) { return X::TweenLocalPosZ(t, -1, 1); }, local, {-2, 1, -0.5f}, {-2, 1, -1}},
        {"Scale", [](Transform* t) { return X::TweenScale(t, {3, 3, 3}, 1); }, scale, {2, 2, 2}, {3, 3, 3}},
        {"ScaleX", [](Transform* t) { return X::TweenScaleX(t, 0, 1); }, scale, {0.5f, 1, 1}, {0, 1, 1}},
        {"MoveBy", [](Transform* t) { return X::TweenMoveBy(t, {2, 2, 2}, 1); }, pos, {2, 2, 2}, {3, 3, 3}},
        {"MoveByX", [](Transform* t) { return X::TweenMoveByX(t, 4, 1); }, pos, {3, 1, 1}, {5, 1, 1}},
        {"LocalMoveByY", [](Transform* t) { return X::TweenLocalMoveByY(t, 2, 1); }, local, {-2, 2, 0}, {-2, 3, 0}},
        {"ScaleBy", [](Transform* t) { return X::TweenScaleBy(t, {1, 0, -1}, 1); }, scale, {1.5f, 1, 0.5f}, {2, 1, 0}},
        {"LocalRotZ", [](Transform* t) { return X::TweenLocalRotZ(t, 90, 1); }, euler, {0, 0, 45}, {0, 0, 90}},
        {"LocalRotateBy", [](Transform* t) { return X::TweenLocalRotateBy(t, {0, 60, 0}, 1); }, euler, {0, 30, 0}, {0, 60, 0}},
        {"LocalRot", [](Transform* t) { return X::TweenLocalRot(t, {40, 80, 20}, 1); }, euler, {20, 40, 10}, {40, 80, 20}},
        {"LocalRotY", [](Transform* t) { return X::TweenLocalRotY(t, 50, 1); }, euler, {0, 25, 0}, {0, 50, 0}},
        {"LocalMoveBy", [](Transform* t) { return X::TweenLocalMoveBy(t, {2, 0, -2}, 1); }, local, {-1, 1, -1}, {0, 1, -2}},
        {"LocalMoveByZ", [](Transform* t) { return X::TweenLocalMoveByZ(t, 4, 1); }, local, {-2, 1, 2}, {-2, 1, 4}},
        {"ScaleZ", [](Transform* t) { return X::TweenScaleZ(t, 3, 1); }, scale, {1, 1, 2}, {1, 1, 3}},
        // Blendable: a linear tween over 8 steps adds offset × (1 + 2 + … + 8) / 8 = offset × 4.5
        // in all, offset × 1.25 after 4 steps.
        {"BlendableScaleBy", [](Transform* t) { return X::TweenBlendableScaleBy(t, {0.1f, 0, 0}, 1); }, scale,
         {1.125f, 1, 1}, {1.45f, 1, 1}},
        {"BlendableLocalRotateBy", [](Transform* t) { return X::TweenBlendableLocalRotateBy(t, {0, 0, 2}, 1); }, euler,
         {0, 0, 2.5f}, {0, 0, 9}},
        {"BlendableLocalMoveByX", [](Transform* t) { return X::TweenBlendableLocalMoveByX(t, 1, 1); }, local,
         {-0.75f, 1, 0}, {2.5f, 1, 0}},
        {"MoveByZ", [](Transform* t) { return X::TweenMoveByZ(t, -2, 1); }, pos, {1, 1, 0}, {1, 1, -1}},
        {"PosX", [](Transform* t) { return X::TweenPosX(t, -3, 1); }, pos, {-1, 1, 1}, {-3, 1, 1}},
    };
    for (const auto& c : cases) {
        auto* parent = GameObject::Create("Parent")->transform();
        // The offset makes world and local positions differ, so a tween that writes in the wrong
        // space misses its numbers.
        parent->SetPosition({1, 1, 1});
        auto* t = GameObject::Create(c.name)->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition({-2, 1, 0}); // world (-1, 2, 1)
        // rfind with position 0 tests for a prefix, so "LocalPos" and "LocalMoveBy" do not match
        // and keep the local pose. Renaming a case can thus change its start. This must come
        // before make is called, because a By tween takes its start when it is created.
        if (std::string(c.name).rfind("Pos", 0) == 0 || std::string(c.name).rfind("Move", 0) == 0)
            t->SetPosition({1, 1, 1});
        auto tween = X::SetEase(c.make(t), Ease::Linear);
        tween->Play(true);
        Step(4);
        ExpectVector(c.read(*t), c.half, std::string(c.name) + " half way");
        Step(4);
        ExpectVector(c.read(*t), c.end, std::string(c.name) + " at the end");
    }
}

TEST_F(ValueTweens, UnsetEaseJumpsToTheGoalAtPlay) {
    auto jump = X::TweenScale(target, {2, 2, 2}, 1.0f);
    jump->Play(true);
    ExpectVector(target->localScale(), {2, 2, 2}, "at Play");
    Step(4);
    ExpectVector(target->localScale(), {2, 2, 2}, "held");

    // The first tween still has half its time to run and stays in the list. The linear one is
    // played after it and so writes last in each step, which is why its values are the ones seen.
    target->SetLocalScale({1, 1, 1});
    auto grow = X::SetEase(X::TweenScale(target, {2, 2, 2}, 1.0f), Ease::Linear);
    grow->Play(true);
    ExpectVector(target->localScale(), {1, 1, 1}, "linear at Play");
    Step(2);
    ExpectVector(target->localScale(), {1.25f, 1.25f, 1.25f}, "linear a quarter in");
}

// The value each step applies is start + change × the curve at the elapsed fraction.
TEST_F(ValueTweens, EveryEaseShapesTheValuePerStep) {
    // The bound is a plain number: an ease numbered above 35 is not covered until it is raised. A
    // tween finishes on its eighth step, so it no longer writes when the next ease starts.
    for (int e = 1; e <= 35; ++e) {
        target->SetLocalPosition({0, 0, 0});
        auto t = X::SetEase(X::TweenLocalPosX(target, 8.0f, 1.0f), static_cast<Ease>(e));
        t->Play(true);
        for (int frame = 1; frame <= 8; ++frame) {
            Step();
            const float expected = 8.0f * EasingFunctions::Evaluate(frame / 8.0f, static_cast<Ease>(e));
            EXPECT_NEAR(target->localPosition().x, expected, 1e-4f) << "ease " << e << " frame " << frame;
        }
    }
}

TEST_F(ValueTweens, SingleAxisTweensKeepTheOtherAxesAsTheyAreEachStep) {
    target->SetPosition({0, 0, 0});
    auto xTween = X::SetEase(X::TweenPosX(target, 8, 1), Ease::Linear);
    auto yTween = X::SetEase(X::TweenPosY(target, 4, 1), Ease::Linear);
    xTween->Play(true);
    yTween->Play(true);
    // y is written after x in each step. If the y tween wrote back the x it started with, x would
    // stay at 0 instead of reaching 4.
    Step(4);
    ExpectVector(target->position(), {4, 2, 0}, "both axes move");
}

TEST_F(ValueTweens, RotationsInterpolateEulerAnglesNumerically) {
    target->SetLocalEulerAngles({0, 0, 350});
    auto t = X::SetEase(X::TweenRotZ(target, 10, 1), Ease::Linear);
    t->Play(true);
    // The numbers run from 350 down to 10, a change of -340, so half way is 350 - 170 = 180. The
    // short way through 360 would give 0.
    Step(4);
    EXPECT_NEAR(target->eulerAngles().z, 180.0f, 1e-2f) << "the long way round";
    Step(4);
    EXPECT_NEAR(target->eulerAngles().z, 10.0f, 1e-2f);
}

TEST_F(ValueTweens, ByTweensStartWhereTheObjectWasWhenMade) {
    target->SetPosition({1, 0, 0});
    auto t = X::SetEase(X::TweenMoveBy(target, {2, 0, 0}, 1), Ease::Linear);
    // Two seconds pass before Play without effect, since a tween that has not been played does not
    // advance.
    Step(16);
    target->SetPosition({5, 0, 0});
    // Play pulls the object back from 5 to 1, and the end is 1 + 2 = 3 instead of 7.
    t->Play(true);
    ExpectVector(target->position(), {1, 0, 0}, "creation-time start");
    Step(8);
    ExpectVector(target->position(), {3, 0, 0}, "end");
}

TEST_F(ValueTweens, BlendableMovesAccumulateWithTheStepRate) {
    // Total change = offset × the sum of the eased fractions over the steps.
    for (int steps : {4, 8}) {
        target->SetLocalPosition({0, 0, 0});
        auto t = X::SetEase(X::TweenBlendableLocalMoveBy(target, {10, 0, 0}, 1.0f), Ease::Linear);
        t->Play(true);
        const float dt = 1.0f / steps;
        for (int i = 0; i < steps; ++i) Frame(dt);
        // Four steps add 0.25 + 0.5 + 0.75 + 1 = 2.5 offsets, so x = 25; eight add 4.5, so x = 45.
        // The distance therefore depends on the frame rate, and code that uses these tweens cannot
        // take the offset as the total.
        float sum = 0.0f;
        for (int i = 1; i <= steps; ++i) sum += static_cast<float>(i) / steps;
        EXPECT_NEAR(target->localPosition().x, 10.0f * sum, 1e-3f) << steps << " steps";
    }
    // Two blendable tweens on one object add their changes.
    target->SetLocalPosition({0, 0, 0});
    auto a = X::SetEase(X::TweenBlendableMoveByX(target, 1, 0.25f), Ease::Linear);
    auto b = X::SetEase(X::TweenBlendableMoveByY(target, 2, 0.25f), Ease::Linear);
    a->Play(true);
    b->Play(true);
    Step(2);
    ExpectVector(target->localPosition(), {1.5f, 3.0f, 0}, "0.5 + 1 of each fraction");
}

TEST_F(ValueTweens, PunchGrowsAndReturnsAndEmphasizeClampsItsSecondStep) {
    target->SetLocalScale({1, 1, 1});
    auto punch = X::TweenPunchScale(target, {0.25f, 0.25f, 0.25f}, 0.5f);
    // Both halves apply their starting pose inside Play, in order. The second starts at the peak,
    // so 1.25 shows for a moment before the growth begins again from 1.
    punch->Play(true);
    ExpectVector(target->localScale(), {1.25f, 1.25f, 1.25f}, "after Play: the second half's starting pose");
    Step();
    // 0.125 s is the middle of the 0.25 s half: 0.5 cubed is 0.125, so the scale is 1 + 0.25 ×
    // 0.125 = 1.03125. The return half passes the same value, 1.25 - 0.25 × 0.875.
    ExpectVector(target->localScale(), Vector3::one * (1 + 0.25f * EasingFunctions::InCubic(0.5f)), "growing");
    Step();
    ExpectVector(target->localScale(), {1.25f, 1.25f, 1.25f}, "peak at half time");
    Step();
    ExpectVector(target->localScale(), Vector3::one * (1.25f - 0.25f * EasingFunctions::OutCubic(0.5f)), "returning");
    Step();
    ExpectVector(target->localScale(), {1, 1, 1}, "back");

    target->SetLocalScale({1, 1, 1});
    auto emphasize = X::TweenEmphasizeScale(target, {1, 1, 1}, 0.25f, 0.125f);
    // The last step is left with no time at all, yet it still has to bring the scale back to 1, as
    // the final check shows.
    EXPECT_FLOAT_EQ(emphasize->sequence[2]->AsTween()->Duration(), 0.0f);
    EXPECT_FLOAT_EQ(emphasize->Duration(), 0.25f);
    X::SetOnComplete(emphasize, Record("done"));
    emphasize->Play(true);
    // Two steps reach the end at 0.25 s; the third is needed because a sequence completes one step
    // after its last child.
    Step(3);
    EXPECT_EQ(Events(), "done");
    ExpectVector(target->localScale(), {1, 1, 1}, "ends at the original scale");
}

TEST_F(ValueTweens, RectAndGraphicTweens) {
    auto* rect = engine::ui::RectTransform::Create("Panel");
    rect->SetAnchoredPosition({0, 0});
    auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
    image->SetColor({1, 0, 0, 1});

    auto move = X::SetEase(X::TweenAnchorPos(rect, {8, 4}, 1), Ease::Linear);
    auto colour = X::SetEase(X::TweenColor(image, {0, 0, 1, 1}, 1), Ease::Linear);
    // Shares the image's colour with the tween above. It is played later and so runs after it in
    // each step, which leaves its alpha of 0.5 in place beside the new r, g and b.
    auto fade = X::SetEase(X::TweenFade(image, 0, 1), Ease::Linear);
    auto spin = X::SetEase(X::TweenLocalRotZ(rect, 90, 1), Ease::Linear);
    move->Play(true);
    colour->Play(true);
    fade->Play(true);
    spin->Play(true);
    Step(4);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(4, 2));
    const Color c = image->color();
    EXPECT_FLOAT_EQ(c.r, 0.5f) << "the fade follows the colour tween's r, g, b";
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_NEAR(rect->transform()->localEulerAngles().z, 45.0f, 1e-3f);

    // A rect tween on a plain transform and a graphic tween without a graphic run their
    // time and apply nothing.
    auto* plain = GameObject::Create("Plain");
    // Built by hand with no rect to write to. The link gives it a living object to depend on, so
    // it runs its full time instead of being dropped.
    auto rectless = TweenUtils::CreateRectTransformTween(nullptr);
    X::SetLink(rectless, plain);
    rectless->InternalSetTransform(RectTransformTween::TransformType::Scale);
    rectless->To(Vector3{5, 5, 5}, Vector3{5, 5, 5});
    auto graphicless = X::TweenFade(nullptr, 0, 0.25f);
    X::SetLink(graphicless, plain);
    X::SetOnComplete(graphicless, Record("graphicless"));
    rectless->InternalSetDuration(0.25f);
    X::SetOnComplete(rectless, Record("rectless"));
    rectless->Play(true);
    graphicless->Play(true);
    // 0.25 s, the length of both tweens. They complete in the order in which they were played.
    Step(2);
    ExpectVector(plain->transform()->localScale(), {1, 1, 1}, "untouched");
    EXPECT_EQ(Events(), "rectless graphicless");
}
