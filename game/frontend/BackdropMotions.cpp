/*
 * Drives four independent menu animations. The looping scroller runs as a coroutine that is
 * started on enable and stopped on disable, and carries its position from one loop to the next in
 * a cached UV rect. The steady scroller, the spinner and the pulse work from Update instead, the
 * first two by accumulating frame time and the pulse by computing its scale from the clock. A
 * missing target reference skips the drawing step.
 */
#include "game/frontend/BackdropMotions.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Frontend {

// ---- the looping scroll

void RawImageWrapScrollLooper::Reflect(engine::FieldVisitor& v) {
    v("rawImage", rawImage);
    v("scrollAmountPerLoop", scrollAmountPerLoop);
    v("wrap01", wrap01);
    v("useUnscaledTime", useUnscaledTime);
    v("scrollDuration", scrollDuration);
    v("pauseDuration", pauseDuration);
}

void RawImageWrapScrollLooper::Awake() {
    if (!rawImage.Get()) rawImage = gameObject()->GetComponent<engine::ui::RawImage>();
    // The cached rect supplies y, width and height for every later write, so the coroutine changes
    // x alone.
    if (auto* raw = rawImage.Get()) uvRect = raw->uvRect();
}

void RawImageWrapScrollLooper::OnEnable() {
    // Each enable restarts the scroll at x = 0, and stopping any earlier coroutine first keeps two
    // loops from advancing the same rect.
    uvRect.x = 0;
    if (loop_) StopCoroutine(loop_);
    loop_ = StartCoroutine(Loop());
}

void RawImageWrapScrollLooper::OnDisable() {
    if (loop_) StopCoroutine(loop_);
    loop_ = {};
}

engine::Routine RawImageWrapScrollLooper::Loop() {
    for (;;) {
        const float startX = uvRect.x;
        float elapsed = 0;
        bool waited = false;
        do {
            const float dt = useUnscaledTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
            // Capping elapsed at the duration makes the last step evaluate the curve at exactly 1,
            // so frame time never causes overshoot. A negative duration counts as 0 and finishes
            // in one step.
            elapsed = std::min(elapsed + dt, std::max(scrollDuration, 0.0f));
            const float k = scrollDuration > 0 ? ease.Evaluate(elapsed / scrollDuration) : ease.Evaluate(1);
            float x = startX + k * scrollAmountPerLoop;
            // Keeps the fractional part: a start of 0.75 plus 0.5 gives 1.25, stored as 0.25, and
            // -0.25 becomes 0.75. The next loop starts from this stored value.
            if (wrap01) x = std::clamp(x - std::floor(x), 0.0f, 1.0f);
            uvRect.x = x;
            if (auto* raw = rawImage.Get()) raw->SetUVRect(uvRect);
            if (elapsed >= scrollDuration) break;
            co_yield nullptr;
            waited = true;
        } while (true);
        if (pauseDuration > 0) {
            if (useUnscaledTime)
                co_yield engine::WaitForSecondsRealtime(pauseDuration);
            else
                co_yield engine::WaitForSeconds(pauseDuration);
        } else if (!waited) {
            // Without a duration or a pause the loop would never let a frame pass.
            co_yield nullptr;
        }
    }
}

// ---- the steady scroll

void ScrollingRawImage::Reflect(engine::FieldVisitor& v) {
    v("rawImage", rawImage);
    v("xSpeed", xSpeed);
    v("ySpeed", ySpeed);
}

void ScrollingRawImage::Start() {
    if (!rawImage.Get()) rawImage = gameObject()->GetComponent<engine::ui::RawImage>();
}

void ScrollingRawImage::Update() {
    xVal += engine::Time::deltaTime() * xSpeed;
    yVal += engine::Time::deltaTime() * ySpeed;
    if (auto* raw = rawImage.Get()) {
        const engine::Rect now = raw->uvRect();
        // The offset comes from the accumulators, which start at 0, while the size is reread so
        // that a change made elsewhere survives.
        raw->SetUVRect(engine::Rect(xVal, yVal, now.width, now.height));
    }
}

// ---- the spinner

void UIRotatingSpinner::Reflect(engine::FieldVisitor& v) { v("rotatingPack", rotatingPack); }

void UIRotatingSpinner::Update() {
    rotationAux.z += engine::Time::deltaTime() * 180;
    if (auto* rect = rotatingPack.Get()) rect->transform()->SetLocalEulerAngles(rotationAux);
}

// ---- the pulse

void ScalePulse::Reflect(engine::FieldVisitor& v) {
    v("image", image);
    v("scalingSpeed", scalingSpeed);
    v("targetScale", targetScale);
    v("length", length);
}

float ScalePulse::PingPong(float t, float length) {
    if (length <= 0) return 0;
    const float period = 2 * length;
    const float repeated = t - std::floor(t / period) * period;
    return length - std::fabs(repeated - length);
}

void ScalePulse::Awake() {
    if (!image.Get()) image = gameObject()->GetComponent<engine::ui::Image>();
}

void ScalePulse::Update() {
    scalingTime = engine::Time::time() * scalingSpeed;
    // With the default fields the scale runs from 2.5 to 2.8 and back in 0.6 / 0.3 = 2 seconds.
    const float s = targetScale + PingPong(scalingTime, length);
    if (auto* i = image.Get()) i->rectTransform()->transform()->SetLocalScale({s, s, 1});
}

} // namespace Orvane::Frontend
