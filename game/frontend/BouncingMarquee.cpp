/*
 * Scrolls an overlong label back and forth by one coroutine that moves its anchored x between 0
 * and the negative overflow. Enabling, a size change or a call by name all go through
 * StartMarqueeAnimation, which replaces the running coroutine so that two never move the label at
 * once. Each lap waits a frame, fits the label's width to its text, compares it with the container
 * and then runs two timed moves with rests between them.
 */
#include "game/frontend/BouncingMarquee.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Frontend {

void BouncingMarquee::Reflect(engine::FieldVisitor& v) {
    v("parentContainer", parentContainer);
    v("textLabelRect", textLabelRect);
    v("pixelsPerSecond", pixelsPerSecond);
    v("pauseAtEnds", pauseAtEnds);
    v("loopDelay", loopDelay);
    v("initialDelay", initialDelay);
}

void BouncingMarquee::Methods(engine::MethodList& m) {
    UIBehaviour::Methods(m);
    m("StartMarqueeAnimation", &BouncingMarquee::StartMarqueeAnimation);
}

// Without a set parentContainer, the component's own rect serves as the window. An unset
// textLabelRect leaves marqueeTextLabel empty as well, and RoutineMove then ends without
// scrolling.
void BouncingMarquee::Awake() {
    if (!parentContainer.Get()) parentContainer = engine::ui::RectTransform::Of(gameObject());
    if (auto* label = textLabelRect.Get()) marqueeTextLabel = label->gameObject()->GetComponent<engine::ui::TextComponent>();
}

void BouncingMarquee::OnEnable() { StartMarqueeAnimation(); }

void BouncingMarquee::OnDisable() {
    if (routineAnimate) StopCoroutine(routineAnimate);
    routineAnimate = {};
}

void BouncingMarquee::OnRectTransformDimensionsChange() {
    if (isActiveAndEnabled()) StartMarqueeAnimation();
}

void BouncingMarquee::StartMarqueeAnimation() {
    if (!isActiveAndEnabled()) return;
    if (routineAnimate) StopCoroutine(routineAnimate);
    routineAnimate = StartCoroutine(RoutineMove());
}

void BouncingMarquee::SetX(float x) {
    auto* label = textLabelRect.Get();
    if (!label) return;
    engine::Vector2 at = label->anchoredPosition();
    at.x = x;
    label->SetAnchoredPosition(at);
}

void BouncingMarquee::SyncLabelWidthToPreferred() {
    auto* text = marqueeTextLabel.Get();
    auto* label = textLabelRect.Get();
    auto* box = parentContainer.Get();
    if (!text || !label || !box) return;
    // The mesh is rebuilt first so that the preferred width is measured on the current text.
    text->ForceMeshUpdate();
    const engine::Vector2 size = box->rect().size();
    const float preferred = text->GetPreferredValues(text->text(), std::max(1.0f, size.x), std::max(1.0f, size.y)).x;
    engine::Vector2 delta = label->sizeDelta();
    // Stores the text's excess over the box, not its full width: text 300 wide in a box of 200
    // gives 100, and shorter text gives a negative value.
    delta.x = preferred - size.x;
    label->SetSizeDelta(delta);
}

engine::Routine BouncingMarquee::MoveAnchoredX(float fromX, float toX) {
    SetX(fromX);
    // The time follows from the distance: 100 units at 50 per second take 2 seconds. Speeds below
    // 1 count as 1, which also rules out division by zero.
    const float duration = std::fabs(toX - fromX) / std::max(1.0f, pixelsPerSecond);
    if (duration <= 0.0001f) {
        SetX(toX);
        co_return;
    }
    float t = 0;
    while (t < duration) {
        co_yield nullptr;
        t += engine::Time::deltaTime();
        SetX(fromX + (toX - fromX) * std::clamp(t / duration, 0.0f, 1.0f));
    }
    SetX(toX);
}

engine::Routine BouncingMarquee::RoutineMove() {
    // Each lap is what a restart would do, the initial delay only the first time.
    for (;;) {
        co_yield nullptr;
        SyncLabelWidthToPreferred();
        if (!alreadyDoneInitialDelay && initialDelay > 0) {
            co_yield engine::WaitForSeconds(initialDelay);
            SyncLabelWidthToPreferred();
            // Set only after the wait has finished, so a restart during the delay waits the full
            // delay again.
            alreadyDoneInitialDelay = true;
        }
        SetX(0);
        auto* label = textLabelRect.Get();
        auto* box = parentContainer.Get();
        if (!label || !box) co_return;
        const float W = box->rect().width, L = label->rect().width;
        // An overflow of up to half a unit counts as fitting. The routine then ends, and a later
        // text change is measured only after another StartMarqueeAnimation.
        if (L <= W + 0.5f) co_return;
        // W - L is negative here: 200 - 300 moves the label to -100, which brings its far end into
        // view.
        co_yield MoveAnchoredX(0, W - L);
        if (pauseAtEnds > 0) co_yield engine::WaitForSeconds(pauseAtEnds);
        co_yield MoveAnchoredX(W - L, 0);
        if (pauseAtEnds > 0) co_yield engine::WaitForSeconds(pauseAtEnds);
        if (loopDelay > 0) co_yield engine::WaitForSeconds(loopDelay);
    }
}

} // namespace Orvane::Frontend
