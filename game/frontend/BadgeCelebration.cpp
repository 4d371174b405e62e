/*
 * Runs the badge celebration as coroutines that advance once a frame and write positions, scales
 * and alphas directly. The controller sequences wiggle, effects, cross-fade and pop, and waits
 * only for its own Fade and Scale steps. The burst, glow and shine run their coroutines on their
 * own components, so they play alongside the sequence and are not waited for. `running` holds the
 * controller's current sequence, and `isRunningCelebration` keeps a short replay from cutting into
 * one. Objects are reached through Refs looked up again after a yield, because they may be
 * destroyed between frames.
 */
#include "game/frontend/BadgeCelebration.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvane::Frontend {

namespace {

// Fast at first, slow at the end: halfway through the time, 0.5 gives 1 - 0.125 = 0.875 of the
// way.
float EaseOutCubic(float x) { return 1 - (1 - x) * (1 - x) * (1 - x); }

// Returns the object's own group, adding one when it has none, so callers can fade an object that
// was set up without it.
engine::ui::CanvasGroup* OwnCanvasGroup(engine::GameObject* go) {
    auto* group = go->GetComponent<engine::ui::CanvasGroup>();
    return group ? group : go->AddComponent<engine::ui::CanvasGroup>();
}

void SetGroupAlpha(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha) {
    if (auto* g = group.Get()) g->SetAlpha(alpha);
}

} // namespace

// ---- the bubble burst

void UIBubblePerimeterBurst::Reflect(engine::FieldVisitor& v) {
    v("container", container);
    v("bubblePrefab", bubblePrefab);
    v("perimeterRect", perimeterRect);
    v("count", count);
    v("outwardDistanceMin", outwardDistanceMin);
    v("outwardDistanceMax", outwardDistanceMax);
    v("edgeJitter", edgeJitter);
    v("startPaddingOut", startPaddingOut);
    v("biasDown", biasDown);
    v("lifetime", lifetime);
    v("startScaleMin", startScaleMin);
    v("startScaleMax", startScaleMax);
    v("endScaleFactorMin", endScaleFactorMin);
    v("endScaleFactorMax", endScaleFactorMax);
    v("startAlpha", startAlpha);
    v("alphaOverLife", alphaOverLife);
    v("moveCurve", moveCurve);
}

void UIBubblePerimeterBurst::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("PlayBurst", &UIBubblePerimeterBurst::PlayBurst);
}

// Pulls a uniform angle part of the way to straight down. With bias 0.2 the exponent is 1.6, so u
// = 0.5 gives t of about 0.33; an angle of 0 lies 90 degrees from down and turns about 30 degrees
// towards it. With a bias of 0 or less the angle stays uniform and `draw` is called only once.
engine::Vector2 UIBubblePerimeterBurst::RandomUnitCircleBiasedDown(float bias, const std::function<float()>& draw) {
    constexpr float pi = std::numbers::pi_v<float>;
    float angle = draw() * 2 * pi;
    if (bias > 0) {
        const float u = draw();
        const float t = std::pow(u, 1 + 3 * bias);
        const float down = 1.5f * pi;
        // Without the wrap, an angle just above 0 would turn the long way round, through up, to
        // reach 270 degrees.
        float delta = std::remainder(down - angle, 2 * pi); // the shorter way, in -pi..pi
        angle += delta * t;
    }
    const engine::Vector2 dir(std::cos(angle), std::sin(angle));
    return dir.magnitude() <= 1e-5f ? engine::Vector2(0, 0) : dir;
}

// Finds the distance along `dir` to the border on each axis and takes the nearer. For a centre at
// 0,0, half sizes 100 and 50 and direction (0.6, 0.8), x gives 166.7 and y gives 62.5, so the ray
// meets the top edge at (37.5, 50). The centre must lie within the rect.
engine::Vector2 UIBubblePerimeterBurst::RayRectIntersection(engine::Vector2 center, engine::Vector2 min, engine::Vector2 max,
                                                            engine::Vector2 dir) {
    auto axis = [](float c, float lo, float hi, float d) {
        if (std::fabs(d) < 1e-6f) d = 1e-6f;
        const float a = (lo - c) / d, b = (hi - c) / d;
        // From inside the rect one side lies ahead and the other behind, so one distance is
        // positive and the larger is the one wanted.
        return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
    };
    const float t = std::min(axis(center.x, min.x, max.x, dir.x), axis(center.y, min.y, max.y, dir.y));
    return center + dir * t;
}

void UIBubblePerimeterBurst::PlayBurst() {
    if (!container.Get() || !bubblePrefab.Get() || !perimeterRect.Get()) {
        engine::Debug::LogWarning("[UIBubbleBurst_PerimeterRect] Missing refs.", this);
        return;
    }
    for (int i = 0; i < count; ++i) SpawnOne();
}

// Works out the path in the perimeter rect's space, converts both ends to the container's, then
// makes the copy there and leaves it to its own coroutine.
void UIBubblePerimeterBurst::SpawnOne() {
    auto draw = [] { return engine::Random::value(); };
    auto range = [](float lo, float hi) { return engine::Random::Range(lo, hi); };
    auto* perimeter = perimeterRect.Get();
    auto* into = container.Get();
    const engine::Vector2 dir = RandomUnitCircleBiasedDown(biasDown, draw);
    const engine::Rect r = perimeter->rect();
    const engine::Vector2 edge = RayRectIntersection(r.center(), {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, dir);
    const engine::Vector2 side(-dir.y, dir.x);
    // The jitter moves the start at right angles to the flight, not along the border, so near a
    // corner it can shift a bubble off the edge line. The padding then pushes it outwards, 6 units
    // by default.
    const engine::Vector2 start = edge + side * range(-edgeJitter, edgeJitter) + dir * startPaddingOut;
    const engine::Vector2 end = start + dir * range(outwardDistanceMin, outwardDistanceMax);
    // The perimeter and the container may differ in position, scale or rotation, so points go
    // through world space; z is dropped to keep bubbles flat in the container.
    auto toLocal = [&](engine::Vector2 p) {
        const engine::Vector3 world = perimeter->transform()->TransformPoint({p.x, p.y, 0});
        const engine::Vector3 local = into->transform()->InverseTransformPoint(world);
        return engine::Vector2(local.x, local.y);
    };
    const engine::Vector2 from = toLocal(start), to = toLocal(end);

    auto* copy = engine::Instantiate(bubblePrefab.Get()->gameObject(), into->transform());
    if (!copy) return;
    copy->SetActive(true);
    auto* bubble = engine::ui::RectTransform::Of(copy);
    bubble->transform()->SetLocalPosition({from.x, from.y, 0});
    const float s0 = range(startScaleMin, startScaleMax);
    // The end size is a factor of this bubble's own start size: a start of 3 and a factor of 0.5
    // end at 1.5.
    const float s1 = s0 * range(endScaleFactorMin, endScaleFactorMax);
    auto* group = OwnCanvasGroup(copy);
    // Keeps the flying bubble's image from catching clicks meant for what lies beneath it.
    if (auto* image = copy->GetComponent<engine::ui::Image>()) image->SetRaycastTarget(false);
    StartCoroutine(AnimateBubble(bubble, group, from, to, s0, s1));
}

// Moves, shrinks and fades one bubble, then destroys it. Position follows `moveCurve` while scale
// changes linearly. A lifetime of 0 or less skips the loop and destroys the bubble at once; a
// bubble destroyed by others ends the routine early.
engine::Routine UIBubblePerimeterBurst::AnimateBubble(engine::Ref<engine::ui::RectTransform> bubble,
                                                      engine::Ref<engine::ui::CanvasGroup> group, engine::Vector2 start,
                                                      engine::Vector2 end, float s0, float s1) {
    float t = 0;
    while (t < lifetime) {
        t += engine::Time::unscaledDeltaTime();
        const float u = std::clamp(lifetime > 0 ? t / lifetime : 1.0f, 0.0f, 1.0f);
        auto* rect = bubble.Get();
        if (!rect) co_return;
        const engine::Vector2 p = start + (end - start) * moveCurve.Evaluate(u);
        rect->transform()->SetLocalPosition({p.x, p.y, 0});
        const float s = s0 + (s1 - s0) * u;
        rect->transform()->SetLocalScale({s, s, s});
        SetGroupAlpha(group, startAlpha * alphaOverLife.Evaluate(u));
        co_yield nullptr;
    }
    if (auto* rect = bubble.Get()) engine::Object::Destroy(rect->gameObject());
}

// ---- the glow

void UIMiniGlow::Reflect(engine::FieldVisitor& v) {
    v("glowGroup", glowGroup);
    v("peakAlpha", peakAlpha);
    v("inTime", inTime);
    v("outTime", outTime);
}

void UIMiniGlow::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Play", &UIMiniGlow::Play);
}

void UIMiniGlow::Awake() {
    if (!glowGroup.Get()) glowGroup = OwnCanvasGroup(gameObject());
    SetGroupAlpha(glowGroup, 0);
}

// Stops a flash still under way, so two runs never write the same alpha; Run then starts again
// from 0.
void UIMiniGlow::Play() {
    StopAllCoroutines();
    StartCoroutine(Run());
}

// Two passes share one loop: up to `peakAlpha`, then back to 0. Both use the ease-out, so the fall
// is steep at first: halfway through `outTime` the alpha is 0.35 * (1 - 0.875), about 0.04.
engine::Routine UIMiniGlow::Run() {
    SetGroupAlpha(glowGroup, 0);
    for (const bool rising : {true, false}) {
        const float time = rising ? inTime : outTime;
        auto step = [&](float u) {
            const float k = std::clamp(EaseOutCubic(u), 0.0f, 1.0f);
            SetGroupAlpha(glowGroup, peakAlpha * (rising ? k : 1 - k));
        };
        // A phase without duration jumps to its end value without waiting a frame, which also
        // avoids dividing by zero.
        if (time <= 0) {
            step(1);
            continue;
        }
        float t = 0;
        while (t < time) {
            t += engine::Time::unscaledDeltaTime();
            step(std::clamp(t / time, 0.0f, 1.0f));
            co_yield nullptr;
        }
        step(1);
    }
    SetGroupAlpha(glowGroup, 0);
}

// ---- the shine

void UIMiniShine::Reflect(engine::FieldVisitor& v) {
    v("shineStrip", shineStrip);
    v("shineGroup", shineGroup);
    v("startOffset", startOffset);
    v("endOffset", endOffset);
    v("duration", duration);
    v("peakAlpha", peakAlpha);
    v("fadeInRatio", fadeInRatio);
    v("fadeOutRatio", fadeOutRatio);
}

void UIMiniShine::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Play", &UIMiniShine::Play);
}

void UIMiniShine::Awake() {
    if (!shineGroup.Get()) shineGroup = OwnCanvasGroup(gameObject());
    if (!shineStrip.Get()) shineStrip = engine::ui::RectTransform::Of(gameObject());
    SetGroupAlpha(shineGroup, 0);
    // Taken once, before any sweep moves the strip. Reading it in Play would pick up a position in
    // mid-sweep after a restart, and the strip would drift.
    if (auto* strip = shineStrip.Get()) restPosition = strip->anchoredPosition();
}

void UIMiniShine::Play() {
    StopAllCoroutines();
    StartCoroutine(Run());
}

float UIMiniShine::CalculateAlpha(float n) const {
    if (n < fadeInRatio) return peakAlpha * std::clamp(fadeInRatio > 0 ? n / fadeInRatio : 1.0f, 0.0f, 1.0f);
    if (n > 1 - fadeOutRatio)
        return peakAlpha * (1 - std::clamp(fadeOutRatio > 0 ? (n - (1 - fadeOutRatio)) / fadeOutRatio : 1.0f, 0.0f, 1.0f));
    return peakAlpha;
}

// Position is eased but alpha follows plain time. With the defaults, the fade-in ends at u = 0.2,
// when the strip has already covered about 49% of its path, so full brightness begins near the
// middle. At the end the strip is hidden before it returns to rest, so the jump back isn't seen.
engine::Routine UIMiniShine::Run() {
    auto place = [&](engine::Vector2 p) {
        if (auto* strip = shineStrip.Get()) strip->SetAnchoredPosition(p);
    };
    const engine::Vector2 from = restPosition + startOffset, to = restPosition + endOffset;
    SetGroupAlpha(shineGroup, 0);
    place(from);
    float t = 0;
    while (t < duration) {
        t += engine::Time::unscaledDeltaTime();
        const float u = std::clamp(duration > 0 ? t / duration : 1.0f, 0.0f, 1.0f);
        place(from + (to - from) * std::clamp(EaseOutCubic(u), 0.0f, 1.0f));
        SetGroupAlpha(shineGroup, CalculateAlpha(u));
        co_yield nullptr;
    }
    SetGroupAlpha(shineGroup, 0);
    place(restPosition);
}

// ---- the celebration

void BadgeCelebrationController::Reflect(engine::FieldVisitor& v) {
    v("contentAnimRoot", contentAnimRoot);
    v("nonVerifiedRoot", nonVerifiedRoot);
    v("nonVerifiedGroup", nonVerifiedGroup);
    v("verifiedRoot", verifiedRoot);
    v("verifiedGroup", verifiedGroup);
    v("bubbleBurst", bubbleBurst);
    v("miniGlow", miniGlow);
    v("miniShine", miniShine);
    v("audioSource", audioSource);
    v("wiggleTick", wiggleTick);
    v("popBurst", popBurst);
    v("verifiedChime", verifiedChime);
    v("wiggleDuration", wiggleDuration);
    v("fadeOutDuration", fadeOutDuration);
    v("fadeInDuration", fadeInDuration);
    v("wiggleDegrees", wiggleDegrees);
    v("wiggleFrequency", wiggleFrequency);
    v("wiggleDamp", wiggleDamp);
    v("overshoot", overshoot);
    v("scaleUpDuration", scaleUpDuration);
    v("settleDuration", settleDuration);
    v("scaleEase", scaleEase);
}

void BadgeCelebrationController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("PlayVerifiedCelebration", &BadgeCelebrationController::PlayVerifiedCelebration);
    m("PlaySoundWhenAlreadyCelebrated", &BadgeCelebrationController::PlaySoundWhenAlreadyCelebrated);
}

// Resets the state by hand, because a routine that doesn't reach its last line leaves the flag
// raised, and PlaySoundWhenAlreadyCelebrated would then keep returning early.
void BadgeCelebrationController::OnDisable() {
    running = {};
    isRunningCelebration = false;
}

// Leaves `isRunningCelebration` as it is; both callers start a routine that raises it again.
void BadgeCelebrationController::Stop() {
    if (running) StopCoroutine(running);
    running = {};
}

// Doesn't check the flag: a full celebration replaces whatever is running and begins from the
// start.
void BadgeCelebrationController::PlayVerifiedCelebration() {
    Stop();
    running = StartCoroutine(Routine());
}

// Ignored while either sequence runs, so repeated clicks neither restart the pop nor cut off the
// full celebration.
void BadgeCelebrationController::PlaySoundWhenAlreadyCelebrated() {
    if (isRunningCelebration) return;
    Stop();
    running = StartCoroutine(RoutinePlaySoundWhenAlreadyCelebrated());
}

void BadgeCelebrationController::Play(engine::audio::AudioClip* clip, float volumeScale) {
    auto* source = audioSource.Get();
    if (source && clip) source->PlayOneShot(clip, volumeScale);
}

// The part both sequences share. Every piece is optional, and a missing one is skipped.
void BadgeCelebrationController::PlayEffects() {
    if (auto* b = bubbleBurst.Get()) b->PlayBurst();
    if (auto* g = miniGlow.Get()) g->Play();
    if (auto* s = miniShine.Get()) s->Play();
    Play(popBurst.Get(), 1);
}

engine::Routine BadgeCelebrationController::Routine() {
    isRunningCelebration = true;
    auto* content = contentAnimRoot.Get();
    auto upright = [this] {
        if (auto* c = contentAnimRoot.Get()) c->transform()->SetLocalRotation(engine::Quaternion::identity);
    };
    // An interrupted run can leave any scale, tilt, alpha or active state behind, so all of them
    // are set back first. The verified look is made active at alpha 0, ready to fade in.
    if (content) content->transform()->SetLocalScale({1, 1, 1});
    upright();
    if (auto* r = nonVerifiedRoot.Get()) r->gameObject()->SetActive(true);
    if (auto* r = verifiedRoot.Get()) r->gameObject()->SetActive(true);
    SetGroupAlpha(nonVerifiedGroup, 1);
    SetGroupAlpha(verifiedGroup, 0);
    Play(wiggleTick.Get(), 0.6f);

    float t = 0;
    while (t < wiggleDuration) {
        t += engine::Time::unscaledDeltaTime();
        const float damp = wiggleDamp.Evaluate(std::clamp(wiggleDuration > 0 ? t / wiggleDuration : 1.0f, 0.0f, 1.0f));
        // The damping shrinks a steady sine: at 0.025 s the first swing peaks near 8 degrees, and
        // at 0.525 s a peak reaches a little under 4.
        const float degrees = damp * wiggleDegrees * std::sin(2 * std::numbers::pi_v<float> * wiggleFrequency * t);
        if (auto* c = contentAnimRoot.Get()) c->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, degrees));
        co_yield nullptr;
    }
    // The last frame can overshoot the duration and stop at a tilt, depending on the curve, so the
    // content is straightened explicitly.
    upright();
    PlayEffects();

    // The effects are already playing when the old look fades. The looks change one after the
    // other, and a missing group skips its wait.
    if (auto* group = nonVerifiedGroup.Get()) co_yield Fade(group, 1, 0, fadeOutDuration);
    if (auto* r = nonVerifiedRoot.Get()) r->gameObject()->SetActive(false);
    if (auto* group = verifiedGroup.Get()) co_yield Fade(group, 0, 1, fadeInDuration);
    Play(verifiedChime.Get(), 0.9f);
    co_yield Scale(contentAnimRoot.Get(), 1, overshoot, scaleUpDuration);
    co_yield Scale(contentAnimRoot.Get(), overshoot, 1, settleDuration);
    running = {};
    isRunningCelebration = false;
}

// The pop and effects alone, without wiggle, fades or chime; the roots and their alphas stay
// untouched.
engine::Routine BadgeCelebrationController::RoutinePlaySoundWhenAlreadyCelebrated() {
    isRunningCelebration = true;
    PlayEffects();
    co_yield Scale(contentAnimRoot.Get(), 1, overshoot, scaleUpDuration);
    co_yield Scale(contentAnimRoot.Get(), overshoot, 1, settleDuration);
    isRunningCelebration = false;
}

// Keeps a Ref because the group may go during a wait; the raw pointer is used only before the
// first yield. A duration of 0 or less sets the end value at once. Otherwise `from` shows for a
// frame before time starts to count.
engine::Routine BadgeCelebrationController::Fade(engine::ui::CanvasGroup* cg, float from, float to, float duration) {
    engine::Ref<engine::ui::CanvasGroup> group = cg;
    if (!cg) co_return;
    if (duration <= 0) {
        cg->SetAlpha(to);
        co_return;
    }
    cg->SetAlpha(from);
    float t = 0;
    while (t < duration) {
        co_yield nullptr;
        t += engine::Time::unscaledDeltaTime();
        if (auto* g = group.Get()) g->SetAlpha(from + (to - from) * std::clamp(t / duration, 0.0f, 1.0f));
    }
    SetGroupAlpha(group, to);
}

// Uses the same timing as Fade on a uniform scale. A null rect ends it at once, so the sequence
// goes on without the pop.
engine::Routine BadgeCelebrationController::Scale(engine::ui::RectTransform* rt, float from, float to, float duration) {
    engine::Ref<engine::ui::RectTransform> rect = rt;
    auto set = [&](float s) {
        if (auto* r = rect.Get()) r->transform()->SetLocalScale({s, s, s});
    };
    if (!rt) co_return;
    if (duration <= 0) {
        set(to);
        co_return;
    }
    set(from);
    float t = 0;
    while (t < duration) {
        co_yield nullptr;
        t += engine::Time::unscaledDeltaTime();
        float k = std::clamp(t / duration, 0.0f, 1.0f);
        // A curve with no keys leaves the motion linear. The curve's result isn't clamped, so it
        // may pass beyond `to`; the final step still lands exactly on it.
        if (scaleEase.length() > 0) k = scaleEase.Evaluate(k);
        set(from + (to - from) * k);
    }
    set(to);
}

} // namespace Orvane::Frontend
