#pragma once
// The account badge's celebration when the account becomes verified: the content wiggles, a
// ring of bubbles bursts from its border, a glow flashes, a shine sweeps across, the
// not-verified look gives way to the verified one, a chime plays and the content pops. A
// click on a verified badge replays the short part. Everything runs on unscaled time, so it
// plays while the game's time stands still.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"

#include <functional>

namespace engine::audio {
class AudioClip;
class AudioSource;
} // namespace engine::audio
namespace engine::ui {
class CanvasGroup;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Frontend {

// A ring of bubbles thrown out of a rect's border, pulled somewhat towards straight down.
class UIBubblePerimeterBurst : public engine::Behaviour {
    ENGINE_COMPONENT(UIBubblePerimeterBurst)

public:
    engine::Ref<engine::ui::RectTransform> container, bubblePrefab, perimeterRect;
    int count = 30;
    float outwardDistanceMin = 35, outwardDistanceMax = 90;
    float edgeJitter = 10, startPaddingOut = 6, biasDown = 0.2f;
    float lifetime = 0.7f;
    float startScaleMin = 2, startScaleMax = 4;
    float endScaleFactorMin = 0.45f, endScaleFactorMax = 0.75f;
    float startAlpha = 0.7f;
    engine::AnimationCurve alphaOverLife{{0, 0}, {0.12f, 1}, {0.75f, 1}, {1, 0}};
    engine::AnimationCurve moveCurve{{0, 0, 3.5f, 3.5f}, {1, 1}};

    // Adds a new set of bubbles; those of an earlier burst keep flying.
    void PlayBurst();
    // A direction whose angle is pulled towards straight down by u^(1 + 3 bias), u and the
    // angle drawn by `draw` (uniform in 0..1).
    static engine::Vector2 RandomUnitCircleBiasedDown(float bias, const std::function<float()>& draw);
    // Where the ray from the rect's centre along `dir` meets its border.
    static engine::Vector2 RayRectIntersection(engine::Vector2 center, engine::Vector2 min, engine::Vector2 max,
                                               engine::Vector2 dir);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    void SpawnOne();
    engine::Routine AnimateBubble(engine::Ref<engine::ui::RectTransform> bubble, engine::Ref<engine::ui::CanvasGroup> group,
                                  engine::Vector2 start, engine::Vector2 end, float s0, float s1);
};

class UIMiniGlow : public engine::Behaviour {
    ENGINE_COMPONENT(UIMiniGlow)

public:
    engine::Ref<engine::ui::CanvasGroup> glowGroup;
    float peakAlpha = 0.35f, inTime = 0.06f, outTime = 0.22f;

    void Play();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;

private:
    engine::Routine Run();
};

class UIMiniShine : public engine::Behaviour {
    ENGINE_COMPONENT(UIMiniShine)

public:
    engine::Ref<engine::ui::RectTransform> shineStrip;
    engine::Ref<engine::ui::CanvasGroup> shineGroup;
    engine::Vector2 startOffset{-150, -150}, endOffset{150, 150};
    float duration = 0.35f, peakAlpha = 0.6f, fadeInRatio = 0.2f, fadeOutRatio = 0.2f;
    engine::Vector2 restPosition{0, 0};

    void Play();
    float CalculateAlpha(float n) const;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;

private:
    engine::Routine Run();
};

class BadgeCelebrationController : public engine::Behaviour {
    ENGINE_COMPONENT(BadgeCelebrationController)

public:
    engine::Ref<engine::ui::RectTransform> contentAnimRoot;
    engine::Ref<engine::ui::RectTransform> nonVerifiedRoot;
    engine::Ref<engine::ui::CanvasGroup> nonVerifiedGroup;
    engine::Ref<engine::ui::RectTransform> verifiedRoot;
    engine::Ref<engine::ui::CanvasGroup> verifiedGroup;
    engine::Ref<UIBubblePerimeterBurst> bubbleBurst;
    engine::Ref<UIMiniGlow> miniGlow;
    engine::Ref<UIMiniShine> miniShine;
    engine::Ref<engine::audio::AudioSource> audioSource;
    engine::Ref<engine::audio::AudioClip> wiggleTick, popBurst, verifiedChime;
    float wiggleDuration = 1, fadeOutDuration = 0.12f, fadeInDuration = 0.1f;
    float wiggleDegrees = 8, wiggleFrequency = 10;
    engine::AnimationCurve wiggleDamp = engine::AnimationCurve::EaseInOut(0, 1, 1, 0);
    float overshoot = 1.08f, scaleUpDuration = 0.18f, settleDuration = 0.12f;
    engine::AnimationCurve scaleEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    bool IsRunningCelebration() const { return isRunningCelebration; }
    void PlayVerifiedCelebration();
    void PlaySoundWhenAlreadyCelebrated();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnDisable() override;

private:
    engine::Routine Routine();
    engine::Routine RoutinePlaySoundWhenAlreadyCelebrated();
    engine::Routine Fade(engine::ui::CanvasGroup* cg, float from, float to, float duration);
    engine::Routine Scale(engine::ui::RectTransform* rt, float from, float to, float duration);
    void PlayEffects();
    void Play(engine::audio::AudioClip* clip, float volumeScale);
    void Stop();

    engine::Coroutine running;
    bool isRunningCelebration = false;
};

} // namespace Orvane::Frontend
