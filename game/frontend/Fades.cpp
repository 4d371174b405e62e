/*
 * Fades images, canvas groups and text by writing their alpha over time. Three of the components
 * do it with coroutines that yield once per frame, while the distance fader recomputes its alpha
 * in Update. The slideshow nests its fades inside an endless cycle, and the shadow fader keeps its
 * coroutine handle so that disabling can stop it. Image fades change only the alpha and leave the
 * colour channels alone.
 */
#include "game/frontend/Fades.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Frontend {

namespace {
void SetImageAlpha(engine::ui::Image* image, float alpha) {
    if (!image) return;
    engine::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}
} // namespace

// ---- the slideshow

void ImageFader::Reflect(engine::FieldVisitor& v) {
    v("image1", image1);
    v("image2", image2);
    v("imagesList", imagesList);
    v("fadeDuration", fadeDuration);
    v("timeBetweenFades", timeBetweenFades);
}

// An empty list is reported and no cycle starts, so the images stay as they are.
void ImageFader::OnEnable() {
    if (imagesList.empty()) {
        engine::Debug::LogError("No images in the list!", this);
        return;
    }
    StartCoroutine(Cycle());
}

engine::Routine ImageFader::Fade(engine::ui::Image* image, bool in) {
    isFading = true;
    float elapsed = 0;
    // A zero or negative duration skips the loop, and with it the division, and goes straight to
    // the final alpha.
    const float duration = std::max(fadeDuration, 0.0f);
    while (elapsed < duration) {
        const float k = std::clamp(elapsed / duration, 0.0f, 1.0f);
        SetImageAlpha(image, in ? k : 1 - k);
        elapsed += engine::Time::deltaTime();
        co_yield nullptr;
    }
    SetImageAlpha(image, in ? 1.0f : 0.0f);
    isFading = false;
}

engine::Routine ImageFader::Cycle() {
    for (;;) {
        const int count = static_cast<int>(imagesList.size());
        if (count == 0) co_return;
        // One picture has no other to change to: it is shown once and stays.
        int index = 0;
        if (count > 1) {
            // Draws again until the picture differs from the last one. The index starts at -1, so
            // the first draw is always accepted; with one picture this loop would never end, hence
            // the count check.
            do index = random_.Next(count);
            while (index == currentImageIndex);
        }
        currentImageIndex = index;
        const auto& sprite = imagesList[index];
        auto* first = image1.Get();
        // image2 is used only when image1 already holds the chosen sprite; otherwise image1
        // changes. If the chosen image is unset, the lap passes without a fade.
        engine::ui::Image* changing = first && first->sprite() == sprite ? image2.Get() : first;
        if (changing) {
            // The order hides the swap: the old sprite fades to 0, the new one is set while
            // invisible, and then it fades in.
            co_yield Fade(changing, false);
            changing->SetSprite(sprite);
            co_yield Fade(changing, true);
        }
        if (count == 1) co_return;
        // Without fades or a rest the cycle would never let a frame pass.
        if (timeBetweenFades > 0) co_yield engine::WaitForSeconds(timeBetweenFades);
        else co_yield nullptr;
    }
}

// ---- the canvas fade

void CanvasFader::Reflect(engine::FieldVisitor& v) {
    v("group", group);
    v("fadeInTime", fadeInTime);
    v("fadeOutTime", fadeOutTime);
}

void CanvasFader::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("FadeIn", &CanvasFader::FadeIn);
    m("FadeOut", &CanvasFader::FadeOut);
}

void CanvasFader::FadeIn() { StartCoroutine(Fade(true)); }
void CanvasFader::FadeOut() { StartCoroutine(Fade(false)); }

// t is progress from 0 to 1 in either direction. When a fade-out starts at alpha 0.3 during
// another fade, t becomes (0.3 - 1) / (0 - 1) = 0.7, leaving only the last 30 percent of
// fadeOutTime to run.
engine::Routine CanvasFader::Fade(bool in) {
    const float from = in ? 0.0f : 1.0f, to = in ? 1.0f : 0.0f;
    const float seconds = in ? fadeInTime : fadeOutTime;
    float t = 0;
    // A fade that starts while another runs goes on from the alpha shown now.
    if (fading)
        if (auto* g = group.Get()) t = std::clamp((g->alpha() - from) / (to - from), 0.0f, 1.0f);
    fading = true;
    while (t < 1) {
        // A time of zero or less jumps to the end in the first step, before any yield. That is the
        // default for fading in.
        t = seconds > 0 ? t + engine::Time::deltaTime() / seconds : 1.0f;
        if (auto* g = group.Get()) g->SetAlpha(from + (to - from) * std::clamp(t, 0.0f, 1.0f));
        if (t >= 1) break;
        co_yield nullptr;
    }
    if (auto* g = group.Get()) g->SetAlpha(to);
    fading = false;
}

// ---- the shadows

void FadeShadowOnActive::Reflect(engine::FieldVisitor& v) {
    v("_ShadowOne", _ShadowOne);
    v("_ShadowTwo", _ShadowTwo);
    v("_FadeTime", _FadeTime);
}

// Keeps the images' own alphas as percentages, 0.4 as 40. This must happen before OnEnable, which
// sets the alphas to 0 and would otherwise lose the targets.
void FadeShadowOnActive::Awake() {
    if (auto* one = _ShadowOne.Get()) _OpacityShadowOne = one->color().a * 100;
    if (auto* two = _ShadowTwo.Get()) _OpacityShadowTwo = two->color().a * 100;
}

void FadeShadowOnActive::SetAlphas(float one, float two) {
    SetImageAlpha(_ShadowOne.Get(), one);
    SetImageAlpha(_ShadowTwo.Get(), two);
}

void FadeShadowOnActive::OnEnable() {
    SetAlphas(0, 0);
    fadeCoroutine = StartCoroutine(FadeIn());
}

void FadeShadowOnActive::OnDisable() {
    // The fade is stopped before the alphas are cleared, so it cannot raise them again afterwards.
    if (fadeCoroutine) StopCoroutine(fadeCoroutine);
    fadeCoroutine = {};
    SetAlphas(0, 0);
}

engine::Routine FadeShadowOnActive::FadeIn() {
    const float one = _OpacityShadowOne / 100, two = _OpacityShadowTwo / 100;
    float time = 0;
    while (time < _FadeTime) {
        time += engine::Time::deltaTime();
        const float u = std::clamp(time / _FadeTime, 0.0f, 1.0f);
        // Eases out, fast at first and slow at the end: halfway through, k is 1 - 0.5 * 0.5 =
        // 0.75, so a shadow with a target of 0.4 is already at 0.3.
        const float k = std::clamp(1 - (1 - u) * (1 - u), 0.0f, 1.0f);
        SetAlphas(one * k, two * k);
        co_yield nullptr;
    }
    // Lands exactly on the targets, and is the only step when _FadeTime is zero.
    SetAlphas(one, two);
}

// ---- the distance fade

namespace Utility {

void UIDistanceFader::Reflect(engine::FieldVisitor& v) {
    v("canvasGroup", canvasGroup);
    v("text", text);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("trackingTransform", trackingTransform);
}

// Measures to trackingTransform if set, otherwise to the local player. While there is neither, the
// last alpha stays.
void UIDistanceFader::Update() {
    engine::Transform* tracked = trackingTransform.Get();
    if (!tracked) {
        auto* local = ::Player::PlayerController::Local();
        if (!local) return;
        tracked = local->transform();
    }
    const float d = engine::Vector3::Distance(transform()->position(), tracked->position());
    if (d <= minDistance) {
        // Cleared before the call, because setFade does nothing while the flag is set.
        makedFullyInvisible = false;
        setFade(1);
    } else if (d >= maxDistance) {
        setFade(0);
        // Set after the zero has been written, so later frames out of range skip the repeated
        // writes.
        makedFullyInvisible = true;
    } else {
        const float span = minDistance - maxDistance;
        // span is negative, as is d - maxDistance, so the ratio is positive: with limits 3 and 5,
        // a distance of 3.5 gives -1.5 / -2 = 0.75.
        setFade(span == 0 ? 0.0f : std::clamp((d - maxDistance) / span, 0.0f, 1.0f));
        makedFullyInvisible = false;
    }
}

// Group and text are both optional, and each one that is set gets the same alpha.
void UIDistanceFader::setFade(float alpha) {
    if (makedFullyInvisible) return;
    if (auto* g = canvasGroup.Get()) g->SetAlpha(alpha);
    if (auto* t = text.Get()) {
        engine::Color c = t->color();
        c.a = alpha;
        t->SetColor(c);
    }
}

} // namespace Utility
} // namespace Orvane::Frontend
