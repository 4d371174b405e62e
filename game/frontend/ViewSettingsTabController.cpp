/*
 * Gives a settings tab one of two looks. Both setters pick a pair of colours and hand it, with the
 * hint flags, to Look, the one place here that changes the widgets.
 */
#include "game/frontend/ViewSettingsTabController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"

namespace Orvane::Frontend {

void ViewSettingsTabController::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("background", background);
    v("leftHint", leftHint);
    v("rightHint", rightHint);
    v("textNormalColor", textNormalColor);
    v("textNegativeColor", textNegativeColor);
    v("backgroundNormalColor", backgroundNormalColor);
    v("backgroundNegativeColor", backgroundNegativeColor);
}

void ViewSettingsTabController::SetNomalTab(bool leftHintVisible, bool rightHintVisible) {
    Look(textNormalColor, backgroundNormalColor, leftHintVisible, rightHintVisible);
}

void ViewSettingsTabController::SetNegativeTab(bool leftHintVisible, bool rightHintVisible) {
    Look(textNegativeColor, backgroundNegativeColor, leftHintVisible, rightHintVisible);
}

void ViewSettingsTabController::Look(engine::Color textColor, engine::Color backgroundColor, bool leftHintVisible,
                                     bool rightHintVisible) {
    // Each reference is tested on its own, so a tab without a background or hints still gets the
    // rest of its look.
    if (auto* t = text.Get()) t->SetColor(textColor);
    if (auto* b = background.Get()) b->SetColor(backgroundColor);
    // Both hints are set on every call, so nothing carries over from the previous look and callers
    // must pass both flags each time.
    if (auto* l = leftHint.Get()) l->SetActive(leftHintVisible);
    if (auto* r = rightHint.Get()) r->SetActive(rightHintVisible);
}

} // namespace Orvane::Frontend
