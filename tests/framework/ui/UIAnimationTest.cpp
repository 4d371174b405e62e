/*
 * Plays UI animation presets on a test element and checks position, scale, alpha and callbacks
 * frame by frame. Play builds a sequence and normally starts it at once; the TweenManager made by
 * the fixture then advances it with each step of 0.125 s. Single presets come first, then sequence
 * assets made of several steps, then the player component with its siblings and looping. The last
 * test loads the authored presets from the content folder.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/Asset.h"
#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/Tweens.h"
#include "framework/ui/UICommon.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace KestrumGames::UI::Common;
using namespace KestrumGames::Tweens;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using Type = UIAnimationAsset::AnimType;

namespace {

class UIAnimations : public testkit::WorldFixture {
protected:
    UIAnimations() {
        RegisterUICommonTypes();
        // An eighth of a second is exact in binary, so durations such as 0.25 and 0.5 end exactly
        // on a step, after 2 and 4 of them.
        engine::Time::SetFixedDeltaTime(0.125f);
        manager = GameObject::Create("Tweens")->AddComponent<TweenManager>();
        element = engine::ui::RectTransform::Create("Element");
        element->SetAnchoredPosition({0, 0});
    }

    // The defaults give a linear animation with no delay that leaves the element where it ends, so
    // a test names only what it is about.
    UIAnimationAsset* Preset(Type type, float duration, float value, float startDelay = 0.0f,
                             Ease easing = Ease::Linear, bool restore = false) {
        auto* asset = engine::Asset::CreateInstance<UIAnimationAsset>();
        asset->animationType = type;
        asset->duration = duration;
        asset->value = value;
        asset->startDelay = startDelay;
        asset->easing = easing;
        asset->restoreTransforms = restore;
        return asset;
    }
    void Step(int frames = 1) { Frames(frames, 0.125f); }
    Vector2 At() const { return element->anchoredPosition(); }
    Vector3 Scale() const { return element->transform()->localScale(); }

    TweenManager* manager = nullptr;
    engine::ui::RectTransform* element = nullptr;
    std::vector<std::string> finished;
};

void ExpectVector(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

} // namespace

TEST_F(UIAnimations, SlideInRightJumpsOutThenSlidesBackAfterTheStartDelay) {
    // frame is declared outside the loop because the end callback reads it to record when it ran.
    int finishedAt = -1, frame = 0;
    auto s = Preset(Type::SlideInRight, 0.5f, 300, 0.25f)->Play(element, [&] { finishedAt = frame; });
    EXPECT_FLOAT_EQ(At().x, 300.0f) << "the before-callback moves it out inside Play";
    // Two frames of delay at 300, then four steps of 300 / 4 = 75 down to 0. The seventh value
    // checks that nothing moves afterwards.
    const std::vector<float> xs = {300, 300, 225, 150, 75, 0, 0};
    for (frame = 1; frame <= static_cast<int>(xs.size()); ++frame) {
        Step();
        EXPECT_FLOAT_EQ(At().x, xs[frame - 1]) << "frame " << frame;
    }
    EXPECT_EQ(finishedAt, 6) << "the end callback runs when startDelay + duration has passed";
    // A finished sequence must also leave the manager's list.
    EXPECT_TRUE(manager->updateTweens.empty());
}

// Each slide, played on an element at (10, 20): where Play puts it and where it ends.
TEST_F(UIAnimations, SlidePresetsInTheRectForm) {
    struct Case {
        Type type;
        // An in-slide jumps to the offset side at Play and ends at the resting position; an
        // out-slide does the reverse. With a value of 100, left from (10, 20) is x = -90, and
        // bottom is y = -80.
        Vector2 atPlay, atEnd;
    };
    const std::vector<Case> cases = {
        {Type::SlideInRight, {110, 20}, {10, 20}},  {Type::SlideOutRight, {10, 20}, {110, 20}},
        {Type::SlideInLeft, {-90, 20}, {10, 20}},   {Type::SlideOutLeft, {10, 20}, {-90, 20}},
        {Type::SlideInBottom, {10, -80}, {10, 20}}, {Type::SlideOutBottom, {10, 20}, {10, -80}},
        {Type::SlideInTop, {10, 120}, {10, 20}},    {Type::SlideOutTop, {10, 20}, {10, 120}},
    };
    for (const auto& c : cases) {
        element->SetAnchoredPosition({10, 20});
        Preset(c.type, 0.25f, 100)->Play(element);
        EXPECT_EQ(At(), c.atPlay) << static_cast<int>(c.type);
        // One step more than the 0.25 s needs, which also shows that the end position holds.
        Step(3);
        EXPECT_EQ(At(), c.atEnd) << static_cast<int>(c.type);
    }
    // Out (restoring its pose) and in again, as a view hides and shows: the in-slide
    // starts off to the side and ends where the element rests.
    element->SetAnchoredPosition({10, 20});
    Vector2 inStart;
    // The in-slide takes the element's position at Play as its resting place. The out-slide
    // restores (10, 20) before this callback runs, so the in-slide starts at 10 - 50 = -40 and
    // ends at 10. Without the restore it would start from -40 and come to rest there.
    Preset(Type::SlideOutLeft, 0.25f, 50, 0, Ease::Linear, true)->Play(element, [&] {
        Preset(Type::SlideInLeft, 0.25f, 50)->Play(element);
        inStart = At();
    });
    Step(2);
    EXPECT_EQ(inStart, Vector2(-40, 20));
    Step(3);
    EXPECT_EQ(At(), Vector2(10, 20));
}

TEST_F(UIAnimations, RestoreSnapsBackBeforeOnFinished) {
    Vector2 seen;
    Preset(Type::SlideOutLeft, 0.25f, 100, 0, Ease::Linear, true)->Play(element, [&] { seen = At(); });
    Step();
    EXPECT_FLOAT_EQ(At().x, -50.0f);
    Step();
    // The callback already sees the restored position, not the -100 where the slide ended.
    EXPECT_EQ(seen, Vector2(0, 0));
    EXPECT_EQ(At(), Vector2(0, 0));
}

TEST_F(UIAnimations, FadesScalesPunchDelayAndEmphasize) {
    // No graphic: only the end callback, inside Play.
    bool done = false;
    Preset(Type::FadeIn, 0.5f, 0)->Play(element, [&] { done = true; });
    EXPECT_TRUE(done);

    // From here on the fades have a graphic to work on and take their full duration.
    auto* image = element->gameObject()->AddComponent<engine::ui::Image>();
    Preset(Type::FadeIn, 0.25f, 0)->Play(element);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    Step();
    // The value passed was 0, so a fade-in goes to full alpha whatever the value says.
    EXPECT_FLOAT_EQ(image->color().a, 1.0f);
    Preset(Type::FadeOut, 0.25f, 0)->Play(element);
    Step(2);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);

    // ScaleInY flattens at once, then grows to the value on y.
    Preset(Type::ScaleInY, 0.25f, 1.2f)->Play(element);
    ExpectVector(Scale(), {1, 0, 1}, "flattened at Play");
    Step(2);
    ExpectVector(Scale(), {1, 1.2f, 1}, "grown");
    // Scale-in leaves the element at 1.2 on y, and the next presets expect to start from 1.
    element->transform()->SetLocalScale({1, 1, 1});

    // Unset ease: the goal at Play, held for the duration.
    auto unset = Preset(Type::Scale, 0.5f, 2.0f, 0, Ease::Unset)->Play(element);
    ExpectVector(Scale(), {2, 2, 2}, "unset ease");
    // The tween would stay alive for the rest of its 0.5 s and overlap the punch that follows, so
    // it is stopped here and the scale is reset by hand.
    unset->Stop(false, true);
    element->transform()->SetLocalScale({1, 1, 1});

    // Punch ignores easing and startDelay.
    Preset(Type::Punch, 0.5f, 0.5f, 1.0f, Ease::InBounce)->Play(element);
    // 0.25 s is half of the punch, so the scale is at 1 + 0.5. If the 1 s start delay counted, it
    // would still be 1.
    Step(2);
    ExpectVector(Scale(), {1.5f, 1.5f, 1.5f}, "punch peak at half time");
    Step(2);
    ExpectVector(Scale(), {1, 1, 1}, "punch back");

    // Delay just calls onFinished after its duration.
    int frames = 0;
    bool delayed = false;
    Preset(Type::Delay, 0.5f, 0)->Play(element, [&] { delayed = true; });
    // The limit of 10 ends the loop if the callback never comes; the count below then fails the
    // test.
    while (!delayed && frames < 10) {
        Step();
        ++frames;
    }
    // 0.5 s in steps of 0.125 s.
    EXPECT_EQ(frames, 4);

    // Emphasize shorter than its first step: the second step has no length.
    bool emphasized = false;
    Preset(Type::Emphasize, 0.05f, 0.2f)->Play(element, [&] { emphasized = true; });
    Step(2);
    EXPECT_TRUE(emphasized);
    ExpectVector(Scale(), {1, 1, 1}, "emphasize returns");
}

TEST_F(UIAnimations, ACallerPrependedCallbackRunsBeforeTheBeforeCallback) {
    std::vector<std::string> order;
    element->SetAnchoredPosition({0, 0});
    // The third argument returns the sequence without starting it, which leaves the caller time to
    // add to it.
    auto s = Preset(Type::SlideInRight, 0.25f, 100)->Play(element, {}, true);
    EXPECT_EQ(At(), Vector2(0, 0)) << "built, not played";
    TweenExtensions::PrependCallback(s, [&] { order.push_back("caller x=" + std::to_string(int(At().x))); });
    s->Play(true);
    // The caller's callback still reads x = 0, so it ran before the preset's own callback moved
    // the element to 100.
    EXPECT_EQ(order, std::vector<std::string>{"caller x=0"});
    EXPECT_FLOAT_EQ(At().x, 100.0f);
}

TEST_F(UIAnimations, PlainTransformFormSlidesOnAbsoluteLocalPositions) {
    auto* plain = GameObject::Create("Plain")->transform();
    plain->SetLocalPosition({5, 5, 5});
    Preset(Type::SlideInBottom, 0.25f, 40)->Play(plain);
    // The starting (5, 5, 5) plays no part: the slide runs from (0, 40, 0) to the origin. The rect
    // form differs in both ways, as it slides relative to the resting position and puts Bottom at
    // -y.
    ExpectVector(plain->localPosition(), {0, 40, 0}, "Bottom runs along +y here");
    Step(2);
    ExpectVector(plain->localPosition(), {0, 0, 0}, "to 0");
    bool done = false;
    Preset(Type::FadeIn, 0.25f, 0)->Play(plain, [&] { done = true; });
    EXPECT_TRUE(done) << "types the plain form does not build run only the end callback";
}

TEST_F(UIAnimations, SequenceAssetsJoinAppendAndRestore) {
    auto* asset = engine::Asset::CreateInstance<UIAnimationSequenceAsset>();
    using Step_ = UIAnimationSequenceAsset::AnimationStep;
    // The flag at the end joins a step to the one before it instead of appending it. The delay
    // runs from 0 to 0.5 s, the translation from 0 to 0.25 s beside it, and the scale from 0.5 to
    // 0.75 s.
    asset->steps = {
        {Step_::AnimType::Delay, 0.5f, Ease::Linear, {}, false},
        {Step_::AnimType::Translate, 0.25f, Ease::Linear, {8, 0, 0}, true}, // starts with the sequence
        {Step_::AnimType::Scale, 0.25f, Ease::Linear, {1, 1, 1}, false},    // after the delay
    };
    element->SetAnchoredPosition({0, 0});
    bool done = false;
    asset->Play(element, [&] { done = true; });
    Step(2);
    // Blendable: 8 × (0.5 + 1) over its two steps.
    EXPECT_FLOAT_EQ(element->transform()->localPosition().x, 12.0f);
    ExpectVector(Scale(), {1, 1, 1}, "the scale step waits for the delay");
    Step(3);
    // Five frames are 0.625 s, one step into the scale's 0.25 s, so 1 × 0.5 has been added to 1.
    ExpectVector(Scale(), {1.5f, 1.5f, 1.5f}, "1 + 0.5 half way through its step");
    EXPECT_FALSE(done);
    Step(); // the scale step ends (2.5) and the end callback restores in the same step
    EXPECT_TRUE(done);
    EXPECT_EQ(At(), Vector2(0, 0)) << "restored";
    ExpectVector(Scale(), {1, 1, 1}, "restored");

    asset->steps.push_back({static_cast<Step_::AnimType>(7), 0.1f, Ease::Linear, {}, false});
    // The cast makes a step type that Play cannot build, and the exception comes out of Play
    // itself.
    EXPECT_THROW(asset->Play(element), engine::ArgumentOutOfRangeException);
}

TEST_F(UIAnimations, PlayingAPlayerCompletesItsSiblings) {
    // Built inactive, so each player sees the other when it wakes.
    auto* go = GameObject::Create("Players", false);
    auto* rect = engine::ui::RectTransform::Require(go);
    auto* a = go->AddComponent<UIAnimationPlayer>();
    auto* b = go->AddComponent<UIAnimationPlayer>();
    a->Animation = Preset(Type::SlideOutRight, 0.5f, 100);
    a->PlayOnEnable = true;
    b->Animation = Preset(Type::ScaleOut, 0.5f, 0);
    go->SetActive(true);
    // A player lists the other players on its object but not itself.
    ASSERT_EQ(a->siblingAnimationPlayers.size(), 1u);
    EXPECT_TRUE(a->isPlaying);
    Step(2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 50.0f);

    b->Play();
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 100.0f) << "a running sibling snaps to its end";
    EXPECT_FALSE(a->activeSequence->IsActive());
    // b needs 0.5 s to shrink from 1 to 0, so two steps leave it at 0.5.
    Step(2);
    ExpectVector(go->transform()->localScale(), {0.5f, 0.5f, 0.5f}, "b half way");

    // b finished by itself: completing it again changes nothing; a's completed sequence
    // runs its callbacks once more.
    Step(3);
    // a did not restore its pose, so this second slide starts from x = 100 and heads for 200.
    a->Play();
    ExpectVector(go->transform()->localScale(), {0, 0, 0}, "b stays at its end");
    EXPECT_TRUE(a->activeSequence->IsActive());

    go->SetActive(false);
    EXPECT_FALSE(a->isPlaying);
    EXPECT_FALSE(a->activeSequence->IsActive());
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 200.0f) << "disabling completes the running sequence";
}

TEST_F(UIAnimations, ALoopingPlayerRestartsOnTheNextFrameUntilDisabled) {
    auto* go = GameObject::Create("Looper", false);
    engine::ui::RectTransform::Require(go);
    auto* player = go->AddComponent<UIAnimationPlayer>();
    player->Animation = Preset(Type::Delay, 0.25f, 0);
    player->LoopAnimation = true;
    player->PlayOnEnable = true;
    go->SetActive(true);
    auto first = player->activeSequence;
    ASSERT_TRUE(first);
    Step(2);
    // A lap is 0.25 s, two steps. The player still holds the finished sequence here and builds the
    // next one a frame later.
    EXPECT_EQ(player->activeSequence, first) << "the lap ends in this frame";
    Step();
    auto second = player->activeSequence;
    EXPECT_NE(second, first) << "a freshly built sequence one frame later";
    Step();
    go->SetActive(false); // mid-lap
    // Time for three more laps, so a restart left pending by the disabling would show up as a new
    // sequence.
    Step(6);
    EXPECT_EQ(player->activeSequence, second) << "stopped for good";
    EXPECT_TRUE(manager->updateTweens.empty());
}

// The presets authored for the game load from the content folder and play.
TEST_F(UIAnimations, AuthoredPresetsLoadAndPlay) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    engine::SetContentRoot(dir);
    const std::vector<std::string> presets = {
        "ui/animations/SlideInRight.asset.json", "ui/animations/SlideOutLeft.asset.json",
        "ui/animations/FadeIn.asset.json",       "ui/animations/FadeOut.asset.json",
        "ui/animations/PopIn.asset.json",        "ui/animations/PopOut.asset.json",
        "ui/animations/ButtonPunch.asset.json",  "ui/animations/Emphasize.asset.json",
        "ui/animations/Wiggle.asset.json",
    };
    // A fade without a graphic only calls its end callback, so without an image the fade presets
    // would pass without playing.
    element->gameObject()->AddComponent<engine::ui::Image>();
    for (const auto& path : presets) {
        auto* preset = engine::AssetDatabase::Load<UIAnimationBaseAsset>(path);
        ASSERT_NE(preset, nullptr) << path;
        bool done = false;
        preset->Play(element, [&] { done = true; });
        // Two seconds, which sets the longest an authored preset may take here. The element's pose
        // is not reset between presets, so only finishing is checked, not where each one ends.
        Step(16);
        EXPECT_TRUE(done) << path;
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}
