/*
 * Shows one subtitle line at a time with two coroutines: one fades the background in and reveals
 * the text, the other fades it out and clears the line. SetSubtitle stores the speeds, stops what
 * is running and starts the reveal, while HideSubtitle stops the reveal and starts the fade. The
 * routines share the current text, the speeds and the visibility flag, so the old one has to stop
 * before a new one starts. Apart from this, a change of input device moves the sides of the
 * rectangle.
 */
#include "game/audio/SubtitleDisplay.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/ui/Utf16.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Audio {

using Input::InputManager;

// Visits the authored settings only; the current text, flags and coroutine handles are runtime
// state and stay out.
void SubtitleDisplay::Reflect(engine::FieldVisitor& v) {
    v("rectTransform", rectTransform);
    v("backgroundCanvasGroup", backgroundCanvasGroup);
    v("subtitleText", subtitleText);
    v("leftMarginWhenOnTouchscreen", leftMarginWhenOnTouchscreen);
    v("rightMarginWhenOnTouchscreen", rightMarginWhenOnTouchscreen);
    v("enableBackground", enableBackground);
    v("defaultRevealSpeed", defaultRevealSpeed);
    v("defaultRevealDelay", defaultRevealDelay);
    v("defaultBackgroundFadeSpeed", defaultBackgroundFadeSpeed);
    v("defaultFadeOutSpeed", defaultFadeOutSpeed);
}

void SubtitleDisplay::Awake() {
    // FadeTo starts from the group's current alpha, so this zero is where the first fade-in
    // begins.
    if (auto* bg = backgroundCanvasGroup.Get()) bg->SetAlpha(0.0f);
    if (auto* text = subtitleText.Get()) text->SetPlainText("");
}

void SubtitleDisplay::Start() {
    if (auto* input = InputManager::Instance()) {
        input->OnActualInputDeviceTypeChanged += {this, &SubtitleDisplay::OnInputDeviceChanged};
        followingDevice_ = true;
    }
    // Applies the margins for the device already in use instead of waiting for the first change
    // event.
    OnInputDeviceChanged(InputManager::CurrentActualDeviceType());
}

void SubtitleDisplay::OnDestroy() {
    if (!followingDevice_) return;
    if (auto* input = InputManager::Instance())
        input->OnActualInputDeviceTypeChanged -= {this, &SubtitleDisplay::OnInputDeviceChanged};
}

void SubtitleDisplay::OnInputDeviceChanged(InputManager::InputDeviceType type) {
    auto* rect = rectTransform.Get();
    if (!rect) return;
    bool touch = type == InputManager::InputDeviceType::Touchscreen;
    auto min = rect->offsetMin();
    auto max = rect->offsetMax();
    // Only x is written, so the vertical offsets survive. The right side is negated because
    // offsetMax counts from the upper right anchor: margins of 80 and 60 give x offsets of 80 and
    // -60.
    min.x = touch ? leftMarginWhenOnTouchscreen : 0.0f;
    max.x = touch ? -rightMarginWhenOnTouchscreen : 0.0f;
    rect->SetOffsetMin(min);
    rect->SetOffsetMax(max);
}

void SubtitleDisplay::SetSubtitle(const std::string& text, float revealSpd, float revealDly, float bgFadeSpd,
                                  float fadeSpd) {
    // Stored before the early return below, and the reveal loop reads revealSpeed_ every frame, so
    // a repeated call can change the pace of a running reveal. A delay of 0 is a real value
    // meaning no wait, hence >= there and > for the speeds.
    revealSpeed_ = revealSpd > 0.0f ? revealSpd : defaultRevealSpeed;
    revealDelay_ = revealDly >= 0.0f ? revealDly : defaultRevealDelay;
    backgroundFadeSpeed_ = bgFadeSpd > 0.0f ? bgFadeSpd : defaultBackgroundFadeSpeed;
    fadeOutSpeed_ = fadeSpd > 0.0f ? fadeSpd : defaultFadeOutSpeed;
    if (text == currentText_ && isVisible_) return;
    currentText_ = text;
    StopShow();
    // A fade-out left running would end by blanking the text and clearing currentText_ under the
    // new line.
    if (fadeCoroutine_) {
        StopCoroutine(fadeCoroutine_);
        fadeCoroutine_ = {};
    }
    revealCoroutine_ = StartCoroutine(ShowRoutine());
}

void SubtitleDisplay::HideSubtitle() {
    if (!isVisible_ && !isTransitioning_) return;
    StopShow();
    if (isTransitioning_) return;
    // A second hide during the fade restarts it from the alpha reached so far, not from full.
    if (fadeCoroutine_) StopCoroutine(fadeCoroutine_);
    fadeCoroutine_ = StartCoroutine(FadeOutRoutine());
}

void SubtitleDisplay::StopShow() {
    if (revealCoroutine_) StopCoroutine(revealCoroutine_);
    revealCoroutine_ = {};
    isRevealing_ = false; // a stopped reveal is no longer running
}

namespace {
// Brings a group's alpha to `target` at `speed` per second, one step per frame.
engine::Routine FadeTo(engine::ui::CanvasGroup* group, float target, float speed) {
    float start = group->alpha();
    // Going from 0 to 1 at speed 5 takes 0.2 seconds, and from 0.5 only 0.1. A speed of 0 or less
    // gives no duration, so the loop is skipped and the target is set at once.
    float duration = speed > 0.0f ? std::abs(target - start) / speed : 0.0f;
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_yield nullptr;
        elapsed += engine::Time::deltaTime();
        group->SetAlpha(start + (target - start) * std::clamp(elapsed / duration, 0.0f, 1.0f));
    }
    group->SetAlpha(target);
}
} // namespace

engine::Routine SubtitleDisplay::ShowRoutine() {
    // Set before the fade and the delay, so a hide that comes during them is not turned away.
    isVisible_ = true;
    auto* text = subtitleText.Get();
    if (text) {
        text->SetPlainText(currentText_);
        text->SetMaxVisibleCharacters(0);
    }
    if (auto* bg = backgroundCanvasGroup.Get(); bg && enableBackground) {
        // Stepped by hand inside this routine, so stopping the reveal coroutine also stops the
        // fade.
        auto fade = FadeTo(bg, 1.0f, backgroundFadeSpeed_);
        while (fade.MoveNext()) co_yield nullptr;
    }
    if (revealDelay_ > 0.0f) co_yield engine::WaitForSeconds(revealDelay_);
    // Fetched again because the component may have gone away during the fade or the delay.
    text = subtitleText.Get();
    if (!text || currentText_.empty()) co_return;
    isRevealing_ = true;
    const int length = static_cast<int>(engine::ui::Utf16Length(currentText_));
    // Counted from the start of the reveal so frame lengths do not add up to drift:
    // L characters take L / revealSpeed seconds.
    float elapsed = 0.0f;
    int shown = 0;
    text->SetMaxVisibleCharacters(0);
    while (shown < length) {
        co_yield nullptr;
        elapsed += engine::Time::deltaTime();
        // At 20 characters a second, 0.25 seconds show 5. The small addition keeps rounding from
        // costing a character: a product of 4.99999 still floors to 5.
        shown = std::min(length, static_cast<int>(std::floor(elapsed * revealSpeed_ + 1e-4f)));
        if (auto* t = subtitleText.Get()) t->SetMaxVisibleCharacters(shown);
    }
    isRevealing_ = false;
}

engine::Routine SubtitleDisplay::FadeOutRoutine() {
    if (auto* bg = backgroundCanvasGroup.Get(); bg && enableBackground) {
        auto fade = FadeTo(bg, 0.0f, fadeOutSpeed_);
        while (fade.MoveNext()) co_yield nullptr;
    }
    if (auto* text = subtitleText.Get()) {
        text->SetPlainText("");
        text->SetMaxVisibleCharacters(0);
    }
    // Reset only after the fade, so IsVisible() and CurrentText() still report the line while it
    // goes.
    isVisible_ = false;
    currentText_.clear();
}

} // namespace Orvane::Audio
