/*
 * Polls the local player's hands each frame and turns the change from no target to a target into a
 * show event, and the lack of one into a hide event. `currentLookingAtTargetable` carries that
 * state between frames.
 */
#include "game/hud/InteractableUIController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/Camera.h"
#include "game/interactable/IPlayerTargetable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/GameStateMachine.h"
#include "game/player/PlayerController.h"
#include "game/session/GameManager.h"

namespace Orvane::Hud {

void InteractableUIController::Reflect(engine::FieldVisitor& v) {
    v("interactableUI", interactableUI);
    v("assistInteractableUI", assistInteractableUI);
    v("onShowInteractionUI", onShowInteractionUI);
    v("onShowAssistUI", onShowAssistUI);
    v("onHideInteractionUI", onHideInteractionUI);
    v("assistPlayernameText", assistPlayernameText);
}

// Clearing the pointer is what lets the next target raise a show event again.
void InteractableUIController::Hide() {
    onHideInteractionUI.Invoke();
    currentLookingAtTargetable = nullptr;
}

void InteractableUIController::Update() {
    auto* gm = Session::GameManager::Instance();
    auto* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    if (machine && machine->IsInSummary()) {
        // Hides once on entering the summary; the cleared pointer keeps later frames quiet.
        if (currentLookingAtTargetable) Hide();
        return;
    }
    auto* hands = Interactable::PlayerInteractController::Of(::Player::PlayerController::Local());
    auto* runner = hands ? hands->Runner() : nullptr;
    // Without running hands the prompt is left as it was, neither moved nor hidden.
    if (!runner || !runner->IsRunning()) return;
    Interactable::IPlayerTargetable* target = nullptr;
    if (!hands->ActiveInteractable() && hands->HasInteractableTarget(target) && target) {
        // Raised only when there was no target the frame before, so listeners are not called again
        // while one is held.
        if (!currentLookingAtTargetable) {
            if (target->IsForAssist()) {
                // An ape's name from its peer: shown as it stands, never read as markup.
                if (auto* label = assistPlayernameText.Get()) label->SetPlainText(target->GetAssistText());
                onShowAssistUI.Invoke();
            } else {
                onShowInteractionUI.Invoke();
            }
        }
        currentLookingAtTargetable = target;
        if (auto* camera = engine::render::Camera::main()) {
            engine::Vector3 screen = camera->WorldToScreenPoint(target->GetUIAttachPosition());
            // The projected point carries depth in z, which has no place in a screen position.
            screen.z = 0;
            // Both forms are moved, whichever is showing, so neither appears at an old spot.
            if (auto* ui = interactableUI.Get()) ui->SetPosition(screen);
            if (auto* ui = assistInteractableUI.Get()) ui->SetPosition(screen);
        }
        return;
    }
    // Runs on every frame without a usable target, so listeners of the hide event must accept
    // repeated calls.
    Hide();
}

} // namespace Orvane::Hud
