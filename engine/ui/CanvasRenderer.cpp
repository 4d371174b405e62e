/*
 * Holds a renderer's tint and fades it over time. StartFade records the start, target and clock
 * and lists the renderer; AdvanceFades then moves every listed fade one step and drops those that
 * ended. StopFade only clears the flag, so a stopped entry leaves the list at the next step.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

namespace {

struct FadeList {
    std::vector<Ref<CanvasRenderer>> running;
};

FadeList& Fades() { return WorldStatic<FadeList>(); }

} // namespace

float CanvasRenderer::GetInheritedAlpha() const { return CanvasGroup::InheritedAlpha(gameObject()); }

void CanvasRenderer::Apply(float fraction) {
    Color c = Color::Lerp(fadeFrom_, fadeTo_, fraction);
    // The channels that the mode excludes are put back to their values at the start of the fade.
    if (fadeMode_ == FadeMode::Alpha) {
        c.r = fadeFrom_.r;
        c.g = fadeFrom_.g;
        c.b = fadeFrom_.b;
    } else if (fadeMode_ == FadeMode::RGB) {
        c.a = fadeFrom_.a;
    }
    color_ = c;
}

void CanvasRenderer::StartFade(Color target, float duration, bool ignoreTimeScale, FadeMode mode) {
    fadeFrom_ = color_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
    fadeMode_ = mode;
    // Finishing here also keeps a zero duration out of the division in AdvanceFades.
    if (duration <= 0 || !gameObject()->activeInHierarchy()) {
        fading_ = false;
        Apply(1.0f);
        return;
    }
    fading_ = true;
    auto& list = Fades().running;
    // A renderer is listed once even when a fade replaces a running one; a second entry would
    // advance it twice per step.
    if (std::find_if(list.begin(), list.end(), [&](const Ref<CanvasRenderer>& r) { return r.Get() == this; }) ==
        list.end())
        list.emplace_back(this);
    UISystem::Ensure();
}

void CanvasRenderer::AdvanceFades() {
    auto& list = Fades().running;
    // Iterates over a copy, so the list itself may change during the steps.
    auto snapshot = list;
    for (auto& ref : snapshot) {
        CanvasRenderer* r = ref.Get();
        if (!r || !r->fading_) continue;
        if (!r->gameObject()->activeInHierarchy()) {
            // A fade whose object went inactive stops where it is, like a routine would.
            r->fading_ = false;
            continue;
        }
        r->fadeElapsed_ += r->fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
        // With a duration of 0.1 s and 0.025 s elapsed the fraction is 0.25; overshoot is clamped
        // to exactly the target.
        float fraction = Mathf::Clamp01(r->fadeElapsed_ / r->fadeDuration_);
        r->Apply(fraction);
        if (fraction >= 1.0f) r->fading_ = false;
    }
    std::erase_if(list, [](const Ref<CanvasRenderer>& r) { return !r || !r->isFading(); });
}

} // namespace engine::ui
