/*
 * Keeps a stack of the transforms that asked for dimming and places itself behind the newest. Push
 * and Pop change the stack and position and set `duration`, the fade time left; Update counts it
 * down and derives the opacity from it and the stack size. When the stack empties, the scrim
 * returns to the parent and sibling index saved in Awake.
 */
#include "game/uicommon/ViewUIScrim.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/uicommon/ViewUIController.h"

#include <algorithm>

namespace Orvane::UICommon {

void ViewUIScrim::Reflect(engine::FieldVisitor& v) {
    v("ScrimColor", ScrimColor);
    v("AnimDuration", AnimDuration);
}

void ViewUIScrim::Awake() {
    image = gameObject()->GetComponent<engine::ui::Image>();
    // The image's own colour replaces the configured one, and must be read before Reset makes the
    // image transparent. The parent and index are likewise saved before Reset, which moves back to
    // them.
    if (image) ScrimColor = image->color();
    if (auto* other = KestrumGames::UI::Common::ViewUIController::Scrim(); other && other != this) engine::Object::Destroy(other->gameObject());
    KestrumGames::UI::Common::ViewUIController::SetScrim(this);
    originalParent = transform()->parent();
    originalSiblingIndex = transform()->GetSiblingIndex();
    Reset();
}

void ViewUIScrim::Reset() {
    transformStack.clear();
    duration = 0.0f;
    if (image) {
        image->SetRaycastTarget(false);
        engine::Color c = ScrimColor;
        c.a = 0.0f;
        image->SetColor(c);
    }
    MoveBack();
}

void ViewUIScrim::MoveBack() {
    transform()->SetParent(originalParent.Get(), true);
    transform()->SetSiblingIndex(originalSiblingIndex);
}

void ViewUIScrim::MoveBehind(engine::Transform* trans) {
    auto* own = transform();
    if (own->parent() == trans->parent()) {
        int mine = own->GetSiblingIndex(), theirs = trans->GetSiblingIndex();
        // Taking the scrim out shifts later siblings down by one. With the scrim at 1 and the view
        // at 4, index 3 puts it just behind the view; with the scrim at 5 and the view at 2, index
        // 2 does.
        own->SetSiblingIndex(mine < theirs ? theirs - 1 : theirs);
    } else {
        own->SetParent(trans->parent(), true);
        own->SetSiblingIndex(trans->GetSiblingIndex());
    }
}

void ViewUIScrim::Push(engine::Transform* trans) {
    if (!trans) return;
    if (image) image->SetRaycastTarget(true);
    MoveBehind(trans);
    // With AnimDuration 0.2 and 0.05 left of a fade out, opacity is at a quarter; the new duration
    // of 0.15 gives t = 0.25, the same quarter.
    transformStack.emplace_back(trans);
    // A fade out in progress turns into a fade in from the same opacity.
    if (transformStack.size() == 1) duration = AnimDuration - std::max(duration, 0.0f);
}

void ViewUIScrim::Pop(engine::Transform* trans) {
    if (transformStack.empty()) return;
    if (transformStack.back() == trans) {
        transformStack.pop_back();
        // Entries whose view went away cannot hold the scrim.
        while (!transformStack.empty() && !transformStack.back()) transformStack.pop_back();
        if (!transformStack.empty()) {
            MoveBehind(transformStack.back().Get());
            if (image) image->SetRaycastTarget(true);
        } else {
            // The image stops taking raycasts as the fade out starts, not when it ends.
            duration = AnimDuration;
            if (image) image->SetRaycastTarget(false);
            MoveBack();
        }
        return;
    }
    // A view below the top just leaves the stack, and the scrim stays where it is; an unknown
    // transform is ignored.
    auto it = std::find(transformStack.begin(), transformStack.end(), trans);
    if (it != transformStack.end()) transformStack.erase(it);
}

void ViewUIScrim::Update() {
    if (duration <= 0.0f || !image) return;
    duration = std::max(0.0f, duration - engine::Time::unscaledDeltaTime());
    float t = AnimDuration > 0.0f ? engine::Mathf::Clamp01((AnimDuration - duration) / AnimDuration) : 1.0f;
    float alpha = ScrimColor.a;
    if (transformStack.empty())
        alpha *= 1.0f - t;
    else if (transformStack.size() == 1)
        alpha *= t;
    engine::Color c = ScrimColor;
    c.a = alpha;
    image->SetColor(c);
}

} // namespace Orvane::UICommon
