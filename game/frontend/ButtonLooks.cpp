/*
 * Changes how menu widgets look when they are pointed at, selected or switched by a named call.
 * HoverOverSelectable and ActionOnSelect sit on the same object and call each other: pointer
 * events are passed on as select and deselect, whose listeners lead back to the scaling methods.
 * That round trip ends there, because the scaling methods raise no events, and repeating it is
 * harmless because sizes are set from a stored default, not multiplied. The colour controllers
 * keep no current state and simply write one of two colour sets. The credits part gives each
 * background tile a random quarter turn.
 */
#include "game/frontend/ButtonLooks.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/RandomGenerator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextComponent.h"

#include <chrono>

namespace Orvane::Frontend {

namespace {
// An unset part is skipped, so a button may leave out its icon, frame or label without the
// controllers needing checks of their own.
template <class G>
void ButtonLookTint(const engine::Ref<G>& part, engine::Color colour) {
    if (auto* g = part.Get()) g->SetColor(colour);
}
} // namespace

// ---- hover

void HoverOverSelectable::Reflect(engine::FieldVisitor& v) { v("scaleModifier", scaleModifier); }

// GetHoveredScale is not registered; SetHoveredScale is its counterpart without a return value for
// calls by name.
void HoverOverSelectable::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetDefaultScale", &HoverOverSelectable::SetDefaultScale);
    m("GetDefaultScale", &HoverOverSelectable::GetDefaultScale);
    m("SetHoveredScale", &HoverOverSelectable::SetHoveredScale);
}

// Records the size the object has on waking, which every later return to normal restores.
void HoverOverSelectable::Awake() {
    SetDefaultScale();
    selectable = gameObject()->GetComponent<engine::ui::Selectable>();
}

void HoverOverSelectable::OnDisable() { isHovered = false; }

// Takes whatever scale is on the transform now. Called while the object is enlarged, it would make
// the enlarged size the new resting size.
void HoverOverSelectable::SetDefaultScale() { defaultScale = transform()->localScale(); }
// Despite its name this returns nothing: it writes the stored default back to the transform.
void HoverOverSelectable::GetDefaultScale() { transform()->SetLocalScale(defaultScale); }

// Applies the enlarged scale as well as returning it. The modifier is added, not multiplied: with
// 0.1, a default of 1 becomes 1.1 and a default of 2 becomes 2.1.
engine::Vector3 HoverOverSelectable::GetHoveredScale() {
    const engine::Vector3 s = defaultScale + engine::Vector3(scaleModifier, scaleModifier, scaleModifier);
    transform()->SetLocalScale(s);
    return s;
}

void HoverOverSelectable::SetHoveredScale() { GetHoveredScale(); }

void HoverOverSelectable::OnPointerEnter(engine::ui::PointerEventData&) {
    auto* s = selectable.Get();
    // A missing Selectable counts as not interactable, so neither the scale nor the select hooks
    // react to the pointer.
    const bool interactable = s && s->IsInteractable();
    if (interactable) {
        isHovered = true;
        SetHoveredScale();
    }
    // When ActionOnSelect is present, its listener sets the hovered scale a second time, to the
    // same value. Its other onSelect listeners run for the mouse just as they do for real
    // selection.
    if (auto* action = gameObject()->GetComponent<ActionOnSelect>(); action && interactable) {
        engine::ui::BaseEventData data(engine::ui::EventSystem::current());
        action->OnSelect(data);
    }
}

// Unlike entering, leaving does not ask whether the button is interactable, so one that was
// switched off under the pointer still returns to its default size.
void HoverOverSelectable::OnPointerExit(engine::ui::PointerEventData&) {
    isHovered = false;
    GetDefaultScale();
    if (auto* action = gameObject()->GetComponent<ActionOnSelect>()) {
        engine::ui::BaseEventData data(engine::ui::EventSystem::current());
        action->OnDeselect(data);
    }
}

// A click drops the enlargement at once but leaves isHovered as it was; the pointer must enter
// again to enlarge the button.
void HoverOverSelectable::OnPointerClick(engine::ui::PointerEventData&) { GetDefaultScale(); }

// ---- select hooks

void ActionOnSelect::Reflect(engine::FieldVisitor& v) {
    v("onSelect", onSelect);
    v("onDeselect", onDeselect);
}

// Links real selection to the hover scaling. Without a HoverOverSelectable on the object, no
// listeners are added here and the events run only what they already hold.
void ActionOnSelect::Awake() {
    if (auto* hover = gameObject()->GetComponent<HoverOverSelectable>()) {
        onSelect.AddListener({hover, &HoverOverSelectable::SetHoveredScale});
        onDeselect.AddListener({hover, &HoverOverSelectable::GetDefaultScale});
    }
}

void ActionOnSelect::OnSelect(engine::ui::BaseEventData&) { onSelect.Invoke(); }
void ActionOnSelect::OnDeselect(engine::ui::BaseEventData&) { onDeselect.Invoke(); }

// ---- colour sets

void FramedButtonHighlightController::Reflect(engine::FieldVisitor& v) {
    v("buttonText", buttonText);
    v("textNormalColor", textNormalColor);
    v("textHighlightedColor", textHighlightedColor);
    v("backgroundImage", backgroundImage);
    v("backgroundNormalColor", backgroundNormalColor);
    v("backgroundHighlightedColor", backgroundHighlightedColor);
    v("frameImage", frameImage);
    v("frameNormalColor", frameNormalColor);
    v("frameHighlightedColor", frameHighlightedColor);
}

void FramedButtonHighlightController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNormal", &FramedButtonHighlightController::SetNormal);
    m("SetHighlight", &FramedButtonHighlightController::SetHighlight);
}

// Writes all three parts, so the result does not depend on which colour set was shown before.
// SetHighlight must cover the same parts, or one would keep its old colour.
void FramedButtonHighlightController::SetNormal() {
    ButtonLookTint(buttonText, textNormalColor);
    ButtonLookTint(frameImage, frameNormalColor);
    ButtonLookTint(backgroundImage, backgroundNormalColor);
}

void FramedButtonHighlightController::SetHighlight() {
    ButtonLookTint(buttonText, textHighlightedColor);
    ButtonLookTint(frameImage, frameHighlightedColor);
    ButtonLookTint(backgroundImage, backgroundHighlightedColor);
}

void MenuButtonVisualsController::Reflect(engine::FieldVisitor& v) {
    v("iconImage", iconImage);
    v("iconColor", iconColor);
    v("iconNegativeColor", iconNegativeColor);
    v("frameBackgroundImage", frameBackgroundImage);
    v("frameColor", frameColor);
    v("frameNegativeColor", frameNegativeColor);
    v("buttonText", buttonText);
    v("textColor", textColor);
    v("textNegativeColor", textNegativeColor);
    v("textBackgroundImage", textBackgroundImage);
    v("textBackgroundColor", textBackgroundColor);
    v("textBackgroundNegativeColor", textBackgroundNegativeColor);
    v("labelBackgroundImage", labelBackgroundImage);
    v("labelBackgroundColor", labelBackgroundColor);
    v("labelBackgroundNegativeColor", labelBackgroundNegativeColor);
    v("labelText", labelText);
    v("labelTextColor", labelTextColor);
    v("labelTextNegativeColor", labelTextNegativeColor);
}

void MenuButtonVisualsController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNormal", &MenuButtonVisualsController::SetNormal);
    m("SetNegative", &MenuButtonVisualsController::SetNegative);
}

void MenuButtonVisualsController::SetNormal() {
    ButtonLookTint(iconImage, iconColor);
    ButtonLookTint(frameBackgroundImage, frameColor);
    ButtonLookTint(textBackgroundImage, textBackgroundColor);
    ButtonLookTint(buttonText, textColor);
    ButtonLookTint(labelBackgroundImage, labelBackgroundColor);
    ButtonLookTint(labelText, labelTextColor);
}

// Mirrors SetNormal part for part; a part added to one must be added to the other for the switch
// to be reversible.
void MenuButtonVisualsController::SetNegative() {
    ButtonLookTint(iconImage, iconNegativeColor);
    ButtonLookTint(frameBackgroundImage, frameNegativeColor);
    ButtonLookTint(textBackgroundImage, textBackgroundNegativeColor);
    ButtonLookTint(buttonText, textNegativeColor);
    ButtonLookTint(labelBackgroundImage, labelBackgroundNegativeColor);
    ButtonLookTint(labelText, labelTextNegativeColor);
}

// ---- credits

void CreditsUiControllor::Reflect(engine::FieldVisitor& v) { v("_BackgroundTiles", _BackgroundTiles); }

void CreditsUiControllor::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("ShuffleBackground", &CreditsUiControllor::ShuffleBackground);
}

void CreditsUiControllor::Start() { ShuffleBackground(); }

void CreditsUiControllor::ShuffleBackground() {
    // Seeded from the clock once per shuffle, outside the loop, so the tiles take successive draws
    // from one sequence.
    engine::RandomGenerator random(static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Draws of 0 to 3 give 0, 90, 180 or 270 degrees. The angle replaces the old rotation, so
    // repeated shuffles do not add up.
    for (auto& tile : _BackgroundTiles)
        if (auto* rect = tile.Get()) rect->transform()->SetRotation(engine::Quaternion::Euler(0, 0, 90.0f * random.Next(4)));
}

} // namespace Orvane::Frontend
