/*
 * Connects the pause action and the menu's events to the session and the player's controls. The
 * launcher listens to the action between OnEnable and OnDisable and pushes the view when a press
 * finds it hidden. DisablePlayerInput and EnablePlayerInput work as a pair that shares the
 * disabling_ flag, and OnDestroy closes a pair that was left open.
 */
#include "game/hud/PauseMenu.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/input/InputActionAsset.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace Orvane::Hud {

using UICommon::ViewUIReferenceAsset;

void PauseMenuLauncher::Reflect(engine::FieldVisitor& v) { v("pauseMenuRef", pauseMenuRef); }

void PauseMenuLauncher::Methods(engine::MethodList& m) { m("OpenPauseMenu", &PauseMenuLauncher::OpenPauseMenu); }

void PauseMenuLauncher::OpenPauseMenu() {
    if (auto* ref = pauseMenuRef.Get()) ref->Push();
}

void PauseMenuLauncher::OnEnable() {
    auto* maps = Input::InputManager::Maps();
    pauseAction = maps ? maps->Player.Pause : nullptr;
    // Without input maps at this moment the launcher stays unsubscribed until it is enabled again.
    if (!pauseAction) return;
    pauseActionAsset = maps->assetPtr();
    pauseAction->performed += {this, &PauseMenuLauncher::OnPausePerformed};
}

void PauseMenuLauncher::OnDisable() {
    // The asset owns the action, so the raw pointer may only be followed while the weak pointer
    // has not expired. After that there is nothing left to unsubscribe from.
    if (pauseAction && !pauseActionAsset.expired()) pauseAction->performed -= {this, &PauseMenuLauncher::OnPausePerformed};
    pauseAction = nullptr;
    pauseActionAsset.reset();
}

void PauseMenuLauncher::OnPausePerformed(engine::input::InputAction::CallbackContext) {
    // The open menu turns the player's controls off, so a second press cannot stack it; a
    // press while it still hides waits for the next one.
    auto* ref = pauseMenuRef.Get();
    if (ref && ref->View() && ref->View()->IsHidden()) OpenPauseMenu();
}

void PauseMenuUiController::Reflect(engine::FieldVisitor& v) { v("respawnButton", respawnButton); }

void PauseMenuUiController::Methods(engine::MethodList& m) {
    m("RequestLeaveGame", &PauseMenuUiController::RequestLeaveGame);
}

// Without a game manager or a state machine the answer is false, which keeps the button hidden.
bool PauseMenuUiController::ShouldShowRespawnButton() {
    auto* gm = Session::GameManager::Instance();
    auto* match = gm ? gm->StateMachine.Get() : nullptr;
    return match && match->IsInGameOrPregame();
}

void PauseMenuUiController::RequestLeaveGame() {
    if (auto* gm = Session::GameManager::Instance()) gm->LeaveGame(Session::GameManager::LeaveGameSource::GamePause);
}

void PauseMenuUiController::OnEnable() {
    if (auto* button = respawnButton.Get()) button->SetActive(ShouldShowRespawnButton());
}

void PlayerInputDisabler::Methods(engine::MethodList& m) {
    m("DisablePlayerInput", &PlayerInputDisabler::DisablePlayerInput);
    m("EnablePlayerInput", &PlayerInputDisabler::EnablePlayerInput);
}

void PlayerInputDisabler::DisablePlayerInput() {
    // Missing maps skip only this step. The cursor layer and the flag are still set, so a later
    // EnablePlayerInput or OnDestroy turns the layer off again.
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Disable();
    Input::CursorManager::SetLayerActive(cursorLayer_, true);
    disabling_ = true;
}

void PlayerInputDisabler::EnablePlayerInput() {
    Input::CursorManager::SetLayerActive(cursorLayer_, false);
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Enable();
    disabling_ = false;
}

void PlayerInputDisabler::OnDestroy() {
    // Without the flag, destroying a component that blocks nothing would still enable the Player
    // map.
    if (disabling_) EnablePlayerInput();
}

} // namespace Orvane::Hud
