/*
 * Checks curves and colour gradients against values worked out by hand, including their JSON form.
 * A curve blends the two keys around a time with a cubic Hermite formula and treats times outside
 * its keys by the wrap mode of that side. A gradient interpolates its colour keys and alpha keys
 * as two separate lists. Both sort their keys by time, whether these come from code or from a
 * file.
 */
#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/core/FieldJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndHoldsItsEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        AnimationCurve curve;
        float time;
        float expected;
    };
    // Ease at t = 0.25 is 3 x 0.0625 - 2 x 0.015625 = 0.15625. At mid-segment a start tangent
    // weighs 0.125 times the segment length, so 3.5 over length 1 adds 0.4375 to 0.5, and 1 over
    // length 2 gives 0.25. An infinite tangent holds the left key's value up to the next key.
    std::vector<Case> cases = {
        {"no keys", AnimationCurve(), 0.5f, 0.0f},
        {"one key", AnimationCurve{Keyframe(2, 7)}, -5.0f, 7.0f},
        {"linear inside", AnimationCurve::Linear(0, 0, 1, 2), 0.25f, 0.5f},
        {"linear before the first key", AnimationCurve::Linear(0, 0, 1, 2), -1.0f, 0.0f},
        {"linear after the last key", AnimationCurve::Linear(0, 0, 1, 2), 3.0f, 2.0f},
        {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out starts slowly", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out downwards", AnimationCurve::EaseInOut(0, 1, 1, 0), 0.25f, 0.84375f},
        {"steep start tangent", AnimationCurve{Keyframe(0, 0, 0, 3.5f), Keyframe(1, 1)}, 0.5f, 0.9375f},
        {"segment length scales tangents", AnimationCurve{Keyframe(0, 0, 0, 1), Keyframe(2, 0)}, 1.0f, 0.25f},
        {"infinite tangent steps", AnimationCurve{Keyframe(0, 3, 0, inf), Keyframe(1, 9)}, 0.99f, 3.0f},
        {"constant", AnimationCurve::Constant(0, 1, 4), 0.3f, 4.0f},
        {"last key of several",
         AnimationCurve{Keyframe(0, 0), Keyframe(0.12f, 1), Keyframe(0.75f, 1), Keyframe(1, 0)}, 0.5f, 1.0f},
    };
    for (auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;
}

TEST(AnimationCurve, WrapModesRepeatTheCurveOutsideItsKeys) {
    // The ramp's value is time - 1 over a length of 2, so a wrapped offset from the first key is
    // also the expected value.
    auto wrapped = [](WrapMode pre, WrapMode post) {
        // A ramp from 0 at t=1 to 2 at t=3.
        AnimationCurve c = AnimationCurve::Linear(1, 0, 3, 2);
        c.preWrapMode = pre;
        c.postWrapMode = post;
        return c;
    };
    struct Case {
        const char* what;
        AnimationCurve curve;
        float time;
        float expected;
    };
    // Loop at 3.5: the offset 2.5 wraps to 0.5. Loop at 0.5: the offset -0.5 wraps up to 1.5.
    // Ping-pong at 3.5 runs back from 2 by 0.5 to 1.5, and at 5.5 the offset 4.5 lies 0.5 into the
    // next forward lap.
    std::vector<Case> cases = {
        {"clamped after", wrapped(WrapMode::ClampForever, WrapMode::ClampForever), 9.0f, 2.0f},
        {"loop after", wrapped(WrapMode::ClampForever, WrapMode::Loop), 3.5f, 0.5f},
        {"loop before", wrapped(WrapMode::Loop, WrapMode::ClampForever), 0.5f, 1.5f},
        {"loop keeps the inside", wrapped(WrapMode::Loop, WrapMode::Loop), 2.0f, 1.0f},
        {"ping-pong runs back", wrapped(WrapMode::ClampForever, WrapMode::PingPong), 3.5f, 1.5f},
        {"ping-pong second lap forward", wrapped(WrapMode::ClampForever, WrapMode::PingPong), 5.5f, 0.5f},
        {"once holds", wrapped(WrapMode::Once, WrapMode::Once), -4.0f, 0.0f},
    };
    for (auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.what;

    // A negative time must wrap up into the range, where a plain remainder would give -0.5.
    EXPECT_FLOAT_EQ(WrapTime(-0.5f, 2.0f, WrapMode::Loop), 1.5f);
    EXPECT_FLOAT_EQ(WrapTime(2.5f, 2.0f, WrapMode::Once), 2.0f);
    // A floating-point remainder by a zero length is not a number, so this case needs its own
    // answer.
    EXPECT_FLOAT_EQ(WrapTime(1.0f, 0.0f, WrapMode::Loop), 0.0f) << "an empty length";
}

TEST(AnimationCurve, KeysStaySortedAndBadIndexesRaise) {
    AnimationCurve curve{Keyframe(1, 10), Keyframe(0, 0)};
    EXPECT_EQ(curve[0].time, 0.0f);
    // AddKey returns the index where the key landed in time order, or -1 if it was refused. A
    // refused key leaves the old one as it was, so the value at 0.5 stays 5 and does not become 6.
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 5)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 6)), -1) << "a key at that time exists";
    EXPECT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
    curve.RemoveKey(1);
    EXPECT_EQ(curve.length(), 2);
    // Two keys are left, so index 2 is one past the end.
    EXPECT_THROW(curve.RemoveKey(2), ArgumentOutOfRangeException);
    EXPECT_THROW(curve[-1], ArgumentOutOfRangeException);
    EXPECT_FLOAT_EQ(Keyframe().inWeight, 1.0f / 3.0f);
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparatelyAndHoldsItsEnds) {
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white);
    Gradient g;
    // Given in mixed order, colour runs from red at 0 to blue at 1 and alpha from 1 to 0. At 0.25
    // that makes red 0.75, blue 0.25 and alpha 0.75.
    g.SetKeys({{Color::blue, 1.0f}, {Color::red, 0.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    EXPECT_EQ(g.colorKeys().front().color, Color::red) << "sorted by time";
    Color c = g.Evaluate(0.25f);
    EXPECT_NEAR(c.r, 0.75f, 1e-6f);
    EXPECT_NEAR(c.b, 0.25f, 1e-6f);
    EXPECT_NEAR(c.a, 0.75f, 1e-6f);
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
    Gradient empty;
    empty.SetKeys({}, {});
    EXPECT_EQ(empty.Evaluate(0.5f), Color::white);
    Gradient oneColour;
    // A single colour key holds at every time, here also after its own 0.5.
    oneColour.SetKeys({{Color(0.2f, 0.4f, 0.6f, 0.0f), 0.5f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_EQ(oneColour.Evaluate(0.9f), Color(0.2f, 0.4f, 0.6f, 1.0f)) << "a colour key's alpha is not used";
}

TEST(CurveFields, ReadFromFilesSortedAndWrittenBack) {
    ReadContext ctx("test.json");
    AnimationCurve curve;
    EXPECT_TRUE(FieldFromJson(
        curve, nlohmann::json::parse(R"({"keys": [{"time": 1, "value": 1}, {"time": 0, "value": 0, "outTangent": 3.5}]})"),
        ctx));
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve[0].outTangent, 3.5f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.9375f, 1e-5f);
    WriteContext out;
    auto json = FieldToJson(curve, out);
    AnimationCurve back;
    // The round trip compares whole curves, including the outTangent of 3.5 that the first read
    // set.
    EXPECT_TRUE(FieldFromJson(back, json, ctx));
    EXPECT_EQ(back, curve);

    Gradient g;
    EXPECT_TRUE(FieldFromJson(
        g, nlohmann::json::parse(R"({"colorKeys": [{"color": [0, 0, 1, 1], "time": 1}, {"color": [1, 0, 0, 1], "time": 0}]})"),
        ctx));
    EXPECT_EQ(g.Evaluate(0.0f), Color::red);
    EXPECT_EQ(g.alphaKeys().size(), 2u) << "left out: the fresh gradient's alpha keys";
    EXPECT_EQ(ctx.errorCount(), 0);
}
