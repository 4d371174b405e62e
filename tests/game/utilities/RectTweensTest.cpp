/*
 * Runs the move, resize and rotation tweens in steps of fixed length and compares what they write,
 * what they log and when their end action fires. The fixture supplies the Static object whose host
 * runs the coroutines, a rect factory and an end action that counts into a shared member. A tween
 * writes its first step inside the starting call, so after n frames it has made n + 1 steps. The
 * end action follows one frame after the last step. Refused calls return an empty handle and log
 * an error, while a missing target or host throws.
 */
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "game/utilities/RectTweens.h"
#include "game/utilities/Static.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;
using namespace engine::physics;
using engine::ui::RectTransform;
using Vellora::ZRT::Ease;

// An eighth of a second: a 0.5 s tween takes four steps of 0.25 progress and a 1 s tween takes
// eight.
constexpr float kDt = 0.125f; // exact in binary, so progress sums land on 1

class RectTweensTest : public testkit::WorldFixture {
protected:
    RectTweensTest() {
        // Needed by the tweens as their coroutine host; without it a start throws, as
        // MissingTargetOrHostThrows shows.
        GameObject::Create("Static")->AddComponent<Static>();
        Frame(kDt); // the tweens read the last frame's time when they start
    }
    RectTransform* Rect(const char* name, Vector2 size = Vector2(100, 50), RectTransform* parent = nullptr) {
        auto* rt = RectTransform::Create(name, parent);
        rt->SetSizeDelta(size);
        return rt;
    }
    // The closure holds the fixture and adds to one counter, so tweens started in the same test
    // share it. The count starts at zero for each test because the fixture is built anew.
    Orvane::Utilities::RoutineTween::EndAction Count() {
        return [this] { ++ended; };
    }
    int ended = 0;
};

TEST_F(RectTweensTest, MoveWritesInItsStartFrameAndEndsOneFrameAfterReachingTheTarget) {
    auto* rt = Rect("Mover");
    Coroutine handle = Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(100, -50), 0.5f, Ease::Linear, Count());
    ASSERT_TRUE(handle);
    // Taken before any frame: the starting call has already written 25, a quarter of the way.
    std::vector<float> xs{rt->anchoredPosition().x};
    for (int i = 0; i < 3; ++i) {
        Frame(kDt);
        xs.push_back(rt->anchoredPosition().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(rt->anchoredPosition().y, -50.0f);
    // The target was reached in the third frame, but the end action is due in the fourth.
    EXPECT_EQ(ended, 0);
    Frame(kDt);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RectTweensTest, ZeroOrInvalidDurationWritesTheEndAtOnce) {
    // NaN fails every ordered comparison, so a plain "duration <= 0" check would let it through to
    // the division by duration.
    for (float duration : {0.0f, -1.0f, NAN}) {
        // The counter would otherwise carry over from the previous duration.
        ended = 0;
        auto* rt = Rect("Instant");
        Orvane::Utilities::RectScaleTween::RectResize(rt, Vector2(10, 20), duration, Ease::OutQuad, Count());
        EXPECT_EQ(rt->sizeDelta(), Vector2(10, 20));
        EXPECT_EQ(ended, 0);
        Frame(kDt);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(RectTweensTest, TheLastValueIsTheCurveAtOne) {
    // Moving from 0 to 100 makes last equal to 100 times the curve's value at 1. A curve that
    // returns to its start therefore ends at 0, and one that stops half way ends at 50.
    const struct {
        Ease ease;
        float last;
        bool overshoots;
    } cases[] = {
        {Ease::OutBack, 100, true},
        {Ease::InOutSineUpsidedown, 0, false},
        {Ease::InOutQuadInverseBoomerang, 50, false},
        {Ease::InOutSineInverseBoomerang, 50, false},
    };
    for (const auto& c : cases) {
        auto* rt = Rect("Curve");
        Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(100, 0), 1.0f, c.ease);
        float highest = rt->anchoredPosition().x;
        // Seven frames complete the eight steps and the rest go past the end, so the value must
        // also stay put once the tween is over.
        for (int i = 0; i < 10; ++i) {
            Frame(kDt);
            highest = std::max(highest, rt->anchoredPosition().x);
        }
        EXPECT_NEAR(rt->anchoredPosition().x, c.last, 1e-3f) << static_cast<int>(c.ease);
        // The half unit of margin keeps rounding near 100 from counting as an overshoot.
        EXPECT_EQ(highest > 100.5f, c.overshoots) << static_cast<int>(c.ease);
    }
}

TEST_F(RectTweensTest, AlreadyThereWarnsAndStillEndsOneFrameLater) {
    auto* rt = Rect("Still");
    rt->SetAnchoredPosition(Vector2(3, 4));
    // Being there already is no refusal: the handle is valid and the end action keeps its usual
    // one frame delay, so callers need no special case.
    Coroutine handle = Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(3, 4), 1.0f, Ease::Linear, Count());
    EXPECT_TRUE(handle);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Component is already in the anchored position <b>(3.00, 4.00)</b>."));
    EXPECT_EQ(ended, 0);
    Frame(kDt);
    EXPECT_EQ(ended, 1);

    // Within 0.01 but not equal: the first step writes the target.
    rt->SetSizeDelta(Vector2(100, 50));
    // An ordinary first step would cover an eighth of the 0.005 gap and give about 100.000625; the
    // exact target here shows that the interpolation is skipped.
    Orvane::Utilities::RectScaleTween::RectResize(rt, Vector2(100.005f, 50.005f), 1.0f, Ease::Linear);
    EXPECT_EQ(rt->sizeDelta(), Vector2(100.005f, 50.005f));
}

TEST_F(RectTweensTest, ConstrainedRectsAreRefused) {
    auto* free = Rect("Free");
    auto* element = free->gameObject()->AddComponent<engine::ui::LayoutElement>();
    // An ignored LayoutElement lifts the ban on moving but not the one on resizing or on Euler
    // rotation. Once the flag is cleared, moving is refused as well.
    element->SetIgnoreLayout(true);
    EXPECT_TRUE(Orvane::Utilities::RectPositionTween::AnchoredMove(free, Vector2(1, 1), 1, Ease::Linear));
    EXPECT_FALSE(Orvane::Utilities::RectScaleTween::RectResize(free, Vector2(1, 1), 1, Ease::Linear, Count()));
    // Messages are compared as written, including their odd punctuation, so rewording one in the
    // tweens breaks these checks.
    EXPECT_TRUE(log.Contains(LogType::Error, "<b>Free</b> it's a LayoutElement. We can't resize? a constrained element"));
    EXPECT_FALSE(Orvane::Utilities::RotationTween::EulerRotate(free, Vector3(0, 0, 90), 1, Ease::Linear));
    EXPECT_TRUE(log.Contains(LogType::Error, "<b>Free</b> it's a LayoutElement. We can't ¿rotate? a constrained element"));
    element->SetIgnoreLayout(false);
    EXPECT_FALSE(Orvane::Utilities::RectPositionTween::AnchoredMove(free, Vector2(2, 2), 1, Ease::Linear));
    EXPECT_TRUE(log.Contains(LogType::Error, "<b>Free</b> it's a LayoutElement. We can't move a constrained element"));

    auto* grid = Rect("Grid");
    // The group sits on the parent; the cell itself carries no layout component, so the refusals
    // below come from looking at its parent.
    grid->gameObject()->AddComponent<engine::ui::GridLayoutGroup>();
    auto* cell = Rect("Cell", Vector2(10, 10), grid);
    EXPECT_FALSE(Orvane::Utilities::RectPositionTween::AnchoredMove(cell, Vector2(1, 1), 1, Ease::Linear));
    EXPECT_TRUE(log.Contains(LogType::Error, "<b>Cell</b> it's a child of a GridLayout. We can't move a constrained element"));
    EXPECT_FALSE(Orvane::Utilities::RectScaleTween::RectSquareResize(cell, Vector2(1, 1), 1, Ease::Linear));
    EXPECT_FALSE(Orvane::Utilities::RotationTween::EulerRotate(cell, Vector3(0, 0, 90), 1, Ease::Linear));
    // The quaternion rotation accepts the same cell that EulerRotate has just refused.
    EXPECT_TRUE(Orvane::Utilities::RotationTween::Rotate(cell, Quaternion::Euler(0, 0, 90), 1, Ease::Linear));
    // Ten frames outlast the one second the refused resize asked for, so an end action fired by it
    // would have been counted.
    Frames(10, kDt);
    EXPECT_EQ(ended, 0);
}

TEST_F(RectTweensTest, MissingTargetOrHostThrows) {
    // The cast gives the null a component type, which a bare nullptr would not supply. The Image
    // call below covers a component that is not itself a RectTransform.
    EXPECT_THROW(Orvane::Utilities::RectPositionTween::AnchoredMove(static_cast<RectTransform*>(nullptr), Vector2(), 1, Ease::Linear),
                 ArgumentNullException);
    EXPECT_THROW(Orvane::Utilities::RectScaleTween::RectResize(static_cast<engine::ui::Image*>(nullptr), Vector2(), 1, Ease::Linear),
                 ArgumentNullException);
    auto* rt = Rect("Orphan");
    Object::Destroy(Static::Instance()->gameObject());
    // The host goes only when the frame completes; before that the start could still find it.
    Frame(kDt);
    EXPECT_THROW(Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(5, 5), 1, Ease::Linear), InvalidOperationException);
}

TEST_F(RectTweensTest, SquareResizePassesThroughBothSquares) {
    auto* rt = Rect("Square", Vector2(100, 50));
    // The stage times follow the change in width plus height: 50 to reach (100, 100), 100 to reach
    // (150, 150) and 150 to the end. Of 300 in all, that shares 3 s out as 0.5, 1 and 1.5 s.
    Orvane::Utilities::RectScaleTween::RectSquareResize(rt, Vector2(150, 300), 3.0f, Ease::InQuad, Count());
    // 0.5 s to (100, 100), 1 s more to (150, 150), 1.5 s more to (150, 300), linearly.
    auto at = [&](int frame) {
        while (frame-- > 0) Frame(kDt);
        // The argument counts frames since the previous call, not since the start.
        return rt->sizeDelta();
    };
    // One frame plus the step made by the starting call gives two steps. A height of 75 is exactly
    // half way from 50 to 100, although InQuad was asked for; that curve would give 62.5 here.
    Vector2 s = at(1); // 0.25 s
    EXPECT_NEAR(s.y, 75, 0.01f);
    s = at(2); // 0.5 s
    EXPECT_NEAR(s.x, 100, 0.01f);
    EXPECT_NEAR(s.y, 100, 0.01f);
    s = at(8); // 1.5 s
    EXPECT_NEAR(s.x, 150, 0.01f);
    EXPECT_NEAR(s.y, 150, 0.01f);
    s = at(12); // 3 s
    EXPECT_NEAR(s.x, 150, 0.01f);
    EXPECT_NEAR(s.y, 300, 0.01f);
    // Allows a little slack for the end action and stops as soon as it fires.
    for (int i = 0; i < 3 && ended == 0; ++i) Frame(kDt);
    EXPECT_EQ(ended, 1);
}

TEST_F(RectTweensTest, SquareResizeWithoutASquareOrWithMixedDirections) {
    auto* plain = Rect("Plain", Vector2(100, 50));
    // 100x50 and 200x80 are both wider than tall, so no square lies on the way. The call warns and
    // then resizes directly, arriving on time.
    Orvane::Utilities::RectScaleTween::RectSquareResize(plain, Vector2(200, 80), 1.0f, Ease::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Si no cruza 1:1"));
    Frames(8, kDt);
    EXPECT_EQ(plain->sizeDelta(), Vector2(200, 80));

    auto* mixed = Rect("Mixed", Vector2(100, 50));
    // The shape turns from wide to tall, so it does cross a square, but the width shrinks while
    // the height grows. The staged route does not handle that: it logs and still brings the rect
    // to the requested size.
    Orvane::Utilities::RectScaleTween::RectSquareResize(mixed, Vector2(60, 120), 1.1f, Ease::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Different Resize Direction"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Non desired case: Shrinks before expand. Apply a non square solution"));
    // 1.1 s is no multiple of the step, so twenty frames leave room to spare and the sizes are
    // compared with a tolerance.
    Frames(20, kDt);
    EXPECT_NEAR(mixed->sizeDelta().x, 60, 0.01f);
    EXPECT_NEAR(mixed->sizeDelta().y, 120, 0.01f);

    // Besides plain crossings, the table pins the zero sides and the ends that are themselves
    // square. Touching a square at one end is not enough: (0, 0) to (5, 0) and (10, 0) to (5, 5)
    // answer false, whereas (5, 7) to (0, 0) answers true.
    const struct {
        Vector2 from, to;
        bool square;
    } cases[] = {
        {{100, 50}, {150, 300}, true}, {{100, 50}, {200, 80}, false}, {{0, 0}, {5, 5}, true},
        {{0, 0}, {5, 0}, false},       {{5, 7}, {0, 0}, true},        {{50, 100}, {100, 50}, true},
        {{10, 0}, {5, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Orvane::Utilities::RectScaleTween::HasSquareBetweenResize(c.from, c.to), c.square) << c.from.ToString() << c.to.ToString();
}

TEST_F(RectTweensTest, UniformResizeKeepsTheRatioAndTakesTheSizeAtTheEnd) {
    auto* rt = Rect("Uniform", Vector2(100, 50));
    // The width would grow 3 times and the height 6 times; the smaller factor is used for both, so
    // the tween heads for 300x150. At 0.25 s it takes two steps, and the first one, half way, is
    // written at once as 200x100.
    Orvane::Utilities::RectScaleTween::RectUniformResize(rt, Vector2(300, 300), 0.25f, Ease::Linear, Count());
    EXPECT_TRUE(log.Contains(LogType::Warning, "Original aspect ratio <b>2</b> is different from target aspec ratio <b>1</b>."));
    auto infos = log.Messages(LogType::Log);
    EXPECT_EQ(infos, (std::vector<std::string>{"X: 3", "Y: 6", "Scale: 3"}));
    EXPECT_EQ(rt->sizeDelta(), Vector2(200, 100));
    Frame(kDt);
    EXPECT_EQ(rt->sizeDelta(), Vector2(300, 150));
    Frame(kDt);
    // The size keeps its 2:1 ratio until the frame that fires the end action, where it jumps from
    // 300x150 to the requested 300x300.
    EXPECT_EQ(rt->sizeDelta(), Vector2(300, 300));
    EXPECT_EQ(ended, 1);

    // A zero side gives no usable scale: the tween heads for the requested size.
    auto* flat = Rect("Flat", Vector2(0, 0));
    Orvane::Utilities::RectScaleTween::RectUniformResize(flat, Vector2(40, 40), 0, Ease::Linear);
    EXPECT_EQ(flat->sizeDelta(), Vector2(40, 40));
}

TEST_F(RectTweensTest, SinusoidalResizeClampsItsArgumentsAndPulsesOnce) {
    auto* rt = Rect("Pulse", Vector2(100, 100));
    // The call passes 1.2 and 0.5, yet the extremes measured on a side of 100 are 101 and 99. The
    // arguments are thus held to a swing of one percent either way, and the rect finishes at its
    // starting size.
    Orvane::Utilities::RectScaleTween::RectSinusoidalResize(rt, 1.2f, 0.5f, 0, 0.5f, Ease::Linear, Count());
    float lowest = rt->sizeDelta().x, highest = lowest;
    int frames = 0;
    // The limit makes a tween that never ends fail the count below and not hang the run.
    while (ended == 0 && frames < 40) {
        Frame(kDt);
        ++frames;
        lowest = std::min(lowest, rt->sizeDelta().x);
        highest = std::max(highest, rt->sizeDelta().x);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(highest, 101, 1e-3f);
    EXPECT_NEAR(lowest, 99, 1e-3f);
    EXPECT_NEAR(rt->sizeDelta().x, 100, 1e-3f);
}

TEST_F(RectTweensTest, EulerRotationBlendsAnglesWithoutWrapping) {
    auto* rt = Rect("Dial");
    rt->transform()->SetRotation(Quaternion::Euler(0, 0, 350));
    Orvane::Utilities::RotationTween::EulerRotate(rt, Vector3(0, 0, 10), 1.0f, Ease::Linear);
    // Four of eight steps are done. The angle is blended as a plain number, 350 + (10 - 350) * 0.5
    // = 180, so the dial turns back through 340 degrees and not forward through the 20 across
    // zero.
    Frames(3, kDt); // half way
    EXPECT_NEAR(rt->transform()->eulerAngles().z, 180, 0.01f);
    Frames(4, kDt);
    EXPECT_NEAR(rt->transform()->eulerAngles().z, 10, 0.01f);

    // The negated quaternion is the same orientation but not the same components.
    auto* tr = GameObject::Create("Spinner")->transform();
    Quaternion q = Quaternion::Euler(0, 45, 0);
    tr->SetRotation(q);
    // Starts the log afresh, so the absence checked below concerns the next call alone.
    log.Clear();
    // The check for being there already compares components, so the negated quaternion starts a
    // real tween and gives no warning. Passing the transform's own current rotation afterwards
    // does match.
    EXPECT_TRUE(Orvane::Utilities::RotationTween::Rotate(tr, Quaternion(-q.x, -q.y, -q.z, -q.w), 1, Ease::Linear));
    EXPECT_FALSE(log.Contains(LogType::Warning, "already in the target rotation"));
    Orvane::Utilities::RotationTween::Rotate(tr, tr->rotation(), 1, Ease::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Component is already in the target rotation: \n- Euler: <b>"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Component rotation: \n- Euler: <b>"));
}

TEST_F(RectTweensTest, BodyRotationWarnsAndMovesTheBody) {
    auto* go = GameObject::Create("Crate");
    auto* body = go->AddComponent<Rigidbody>();
    // The body is left with its default settings, under which both warnings appear. They do not
    // stop the rotation, which still arrives at 90 degrees.
    Orvane::Utilities::RotationTween::Rotate(body, Quaternion::Euler(0, 90, 0), 0, Ease::Linear);
    EXPECT_TRUE(log.Contains(LogType::Warning, "<b>Crate</b> it's not kinematic. It will have buggy collisions."));
    EXPECT_TRUE(log.Contains(LogType::Warning, "<b>Crate</b> it's using gravity. It will have buggy rotation."));
    Frames(2, kDt);
    EXPECT_NEAR(body->rotation().eulerAngles().y, 90, 0.1f);
}

TEST_F(RectTweensTest, DestroyedTargetOrStoppedHandleEndsQuietly) {
    auto* doomed = Rect("Doomed");
    Orvane::Utilities::RectPositionTween::AnchoredMove(doomed, Vector2(100, 0), 1.0f, Ease::Linear, Count());
    // Destroyed right after the start, while the move has most of its second left. The twelve
    // frames cover 1.5 s, so a late write or end action would show as an error or a count.
    Object::Destroy(doomed->gameObject());
    Frames(12, kDt);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(log.Messages(LogType::Error).empty());

    auto* stopped = Rect("Stopped");
    Coroutine handle = Orvane::Utilities::RectScaleTween::RectSquareResize(stopped, Vector2(150, 300), 1.0f, Ease::Linear, Count());
    Frame(kDt);
    Vector2 held = stopped->sizeDelta();
    // The one handle stands for the whole staged resize: after stopping it no later stage writes a
    // size and the end action stays unfired.
    Static::Host()->StopCoroutine(handle);
    Frames(12, kDt);
    EXPECT_EQ(stopped->sizeDelta(), held);
    EXPECT_EQ(ended, 0);
}

TEST_F(RectTweensTest, TwoMovesOnOneRectBothRunToTheirEnds) {
    auto* rt = Rect("Twice");
    Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(100, 0), 0.25f, Ease::Linear, Count());
    Orvane::Utilities::RectPositionTween::AnchoredMove(rt, Vector2(0, 100), 0.5f, Ease::Linear, Count());
    // The 0.25 s move makes its second step in frame 1 and ends in frame 2; the 0.5 s move makes
    // its fourth in frame 3 and ends in frame 4. Starting the second does not cancel the first or
    // swallow its end action.
    Frames(2, kDt);
    EXPECT_EQ(ended, 1);
    Frames(2, kDt);
    EXPECT_EQ(ended, 2);
}

} // namespace
