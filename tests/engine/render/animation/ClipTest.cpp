/*
 * Tests clips without an animator: sampling curves onto objects, wrapping time, choosing events
 * and calling the methods they name. SampleAnimation finds its targets by path below a root object
 * and writes them at once, so no frames are run here. Events take two steps that are tested apart:
 * EventsCrossed picks those within a span of time, and FireAnimationEvent calls a method by name
 * on an object.
 */
#include "AnimationFixture.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/animation/AnimationBindings.h"
#include "engine/render/animation/AnimationEvents.h"

using namespace engine;
using namespace engine::render;
using anim_tests::Fader;
using anim_tests::Receiver;

namespace {

class ClipTest : public anim_tests::AnimationFixture {};

TEST_F(ClipTest, AClipFromContentSamplesTransformAndComponentFloatsByPath) {
    // The tangents equal the slopes of 2, 90 and 1 per second, so those curves are straight lines
    // and the middle gives half the end value. No length is written; it follows from the keys and
    // events.
    WriteAsset("anim/Press.anim.json", "engine::render::AnimationClip", R"({
        "curves": [
          {"path": "Arm/Hand", "property": "localPosition.y",
           "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 2, "inTangent": 2}]}},
          {"path": "", "property": "localEulerAngles.y", "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 90}, {"time": 1, "value": 90, "inTangent": 90}]}},
          {"path": "", "property": "localScale.z", "curve": {"keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 3}]}},
          {"path": "", "component": "test::Fader", "property": "alpha", "curve": {"keys": [{"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]}}],
        "events": [{"time": 0.75, "functionName": "Ping"}, {"time": 0.25, "functionName": "Step", "floatParameter": 4}]})");
    auto* clip = AssetDatabase::Load<AnimationClip>("anim/Press.anim.json");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f) << "the last key or event";
    ASSERT_EQ(clip->events().size(), 2u);
    EXPECT_EQ(clip->events()[0].functionName, "Step") << "events sorted by time";

    auto* root = GameObject::Create("root");
    auto* fader = root->AddComponent<Fader>();
    auto* arm = GameObject::Create("Arm");
    // Paths are made of object names, so "Arm/Hand" needs this chain of parents before the clip is
    // sampled.
    arm->transform()->SetParent(root->transform());
    auto* hand = GameObject::Create("Hand");
    hand->transform()->SetParent(arm->transform());

    clip->SampleAnimation(*root, 0.5f);
    EXPECT_NEAR(hand->transform()->localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(root->transform()->localEulerAngles().y, 45.0f, 1e-3f);
    // 0.5 s falls on the last key of the scale curve, so its value of 3 is reached exactly.
    EXPECT_NEAR(root->transform()->localScale().z, 3.0f, 1e-5f);
    EXPECT_NEAR(fader->alpha, 0.5f, 1e-5f);
    clip->SampleAnimation(*root, 5.0f);
    EXPECT_NEAR(fader->alpha, 1.0f, 1e-5f) << "held after the end";
}

// The curve rises from 0 to 1 in a second, so sampling at 0.25 s writes 0.25. It goes to the copy
// that material() returns, and the shared material keeps its 0.
TEST_F(ClipTest, AMaterialCurveWritesTheRenderersOwnCopy) {
    auto* renderer = GameObject::Create("hull")->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>();
    shared->SetFloat("_Dissolve", 0.0f);
    renderer->SetSharedMaterial(shared);
    AnimationClip clip;
    clip.SetCurve("", "engine::render::MeshRenderer", "material._Dissolve", AnimationCurve::Linear(0, 0, 1, 1));
    clip.SampleAnimation(*renderer->gameObject(), 0.25f);
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_Dissolve"), 0.25f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Dissolve"), 0.0f) << "the shared material stays as it was";

    // Each failing Resolve sets a message of its own. The order matters: the first call needs the
    // object without a Fader, the second needs a Fader whose `count` is found but is an int.
    std::string error;
    BoundProperty p;
    EXPECT_FALSE(p.Resolve(*renderer->gameObject(), {"", "test::Fader", "alpha", {}}, error));
    EXPECT_EQ(error, "'hull' has no test::Fader");
    renderer->gameObject()->AddComponent<Fader>();
    EXPECT_FALSE(p.Resolve(*renderer->gameObject(), {"", "test::Fader", "count", {}}, error));
    EXPECT_EQ(error, "test::Fader.count is a int32, not a float");
    EXPECT_FALSE(p.Resolve(*renderer->gameObject(), {"Lid", "", "localScale.x", {}}, error));
    EXPECT_EQ(error, "no object at path 'Lid' below 'hull'");
}

// With a length of 2, a time of 2.5 lies 0.5 past the end: clamped it is 2, looped it is 0.5, and
// ping-pong runs back to 2 - 0.5 = 1.5. Ping-pong counts as looping even while `loop` is false.
TEST_F(ClipTest, ClipTimeWrapsByLoopAndWrapMode) {
    AnimationClip clip;
    clip.SetLength(2.0f);
    EXPECT_FLOAT_EQ(clip.WrapTime(2.5f), 2.0f) << "not looping: clamped";
    clip.loop = true;
    EXPECT_FLOAT_EQ(clip.WrapTime(2.5f), 0.5f);
    clip.loop = false;
    clip.wrapMode = WrapMode::PingPong;
    EXPECT_TRUE(clip.isLooping());
    EXPECT_FLOAT_EQ(clip.WrapTime(2.5f), 1.5f);
    EXPECT_FLOAT_EQ(clip.WrapTime(2.5f, WrapMode::ClampForever), 2.0f) << "an override wins";
}

// Faulty curves and events are left out one by one. The messages give the index in the file, while
// the sound third curve ends up first in the loaded list.
TEST_F(ClipTest, MalformedClipsAreReportedWithFileAndPlaceAndKeepTheRest) {
    WriteAsset("anim/Bad.anim.json", "engine::render::AnimationClip", R"({
        "curves": [
          {"path": "", "property": "localPosition.q", "curve": {"keys": []}},
          {"path": "", "component": "test::Nothing", "property": "alpha", "curve": {"keys": []}},
          {"path": "", "property": "localScale.x", "curve": {"keys": [{"time": 0, "value": 2}]}}],
        "events": [{"time": 0.1}]})");
    auto* clip = AssetDatabase::Load<AnimationClip>("anim/Bad.anim.json");
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(LoggedError("anim/Bad.anim.json: fields.curves[0]: 'localPosition.q' is no transform property"));
    EXPECT_TRUE(LoggedError("anim/Bad.anim.json: fields.curves[1]: 'test::Nothing' is no component type"));
    EXPECT_TRUE(LoggedError("anim/Bad.anim.json: fields.events[0]: an event names no function"));
    ASSERT_EQ(clip->curves.size(), 1u);
    EXPECT_EQ(clip->curves[0].property, "localScale.x");
    EXPECT_TRUE(clip->events().empty());

    // Here the JSON kind is wrong: a number stands in place of a curve object.
    Write("anim/Broken.anim.json", R"({"type": "engine::render::AnimationClip", "fields": {"curves": [{"curve": 5}]}})");
    AssetDatabase::Load<AnimationClip>("anim/Broken.anim.json");
    EXPECT_TRUE(LoggedError("anim/Broken.anim.json")) << "a field of the wrong JSON kind names the file";
    EXPECT_TRUE(LoggedError("curves[0].curve"));
}

// A span leaves out its start unless asked for and includes its end. Spans that follow each other
// therefore neither repeat nor lose an event on their border.
TEST_F(ClipTest, EventsCrossedCountEachLapOnceAndTheStartOnlyWhenAsked) {
    AnimationClip clip;
    clip.SetLength(1.0f);
    clip.SetEvents({{0.0f, "A"}, {0.5f, "B"}, {1.0f, "C"}});
    // The clip is captured by reference, so the loop flag set for each case takes effect here.
    auto names = [&](float from, float to, bool includeFrom) {
        std::string out;
        for (auto* e : EventsCrossed(clip, from, to, includeFrom)) out += e->functionName;
        return out;
    };
    struct Case {
        const char* what;
        bool loop;
        float from, to;
        bool includeFrom;
        const char* expected;
    };
    // When looping, times run on past the length. From 0.9 to 1.6 come C at 1.0, A of the next lap
    // at the same moment, and B at 1.5. From 0.2 to 2.2 come B at 0.5, C and A at 1.0, B at 1.5,
    // then C and A at 2.0.
    const Case cases[] = {
        {"start of a clip", false, 0.0f, 0.1f, true, "A"},
        {"no start twice", false, 0.0f, 0.1f, false, ""},
        {"middle", false, 0.4f, 0.5f, false, "B"},
        {"end, and nothing past it", false, 0.9f, 3.0f, false, "C"},
        {"a loop wraps", true, 0.9f, 1.6f, false, "CAB"},
        {"two laps in one step", true, 0.2f, 2.2f, false, "BCABCA"},
    };
    for (auto& c : cases) {
        clip.loop = c.loop;
        EXPECT_EQ(names(c.from, c.to, c.includeFrom), c.expected) << c.what;
    }
}

// The parameter of the method decides what it is given: nothing, the float, the string or the
// whole event. The result tells whether a method was found; if not, an error is logged too.
TEST_F(ClipTest, EventsCallMethodsByNameWithTheirArgumentAndUnknownOnesAreReported) {
    auto* go = GameObject::Create("ape");
    auto* receiver = go->AddComponent<Receiver>();
    AnimationClip clip;
    AnimationEvent step{0.0f, "Step", 7.0f};
    AnimationEvent named{0.0f, "Named"};
    named.stringParameter = "left";
    AnimationEvent weighed{0.0f, "Weighed"};
    weighed.weight = 0.25f;
    EXPECT_TRUE(FireAnimationEvent(*go, {0.0f, "Ping"}, &clip));
    EXPECT_TRUE(FireAnimationEvent(*go, step, &clip));
    EXPECT_TRUE(FireAnimationEvent(*go, named, &clip));
    EXPECT_TRUE(FireAnimationEvent(*go, weighed, &clip));
    EXPECT_EQ(receiver->Joined(), "Ping, Step 7, Named left, Weighed Weighed 25");

    EXPECT_FALSE(FireAnimationEvent(*go, {0.0f, "OnFidgetAnimationEnd"}, &clip));
    EXPECT_TRUE(LoggedError("Animation event 'OnFidgetAnimationEnd'"));
    EXPECT_TRUE(LoggedError("has no receiver on 'ape'"));
}

} // namespace
