/*
 * Runs the wheel's open and closed states from two inputs, the polled hold button and the touch
 * button's tap. Update refreshes emotesEnabled once a frame; both inputs do nothing while it is
 * false, and Update then closes an open wheel. Changes to and from Closed go through Open and
 * CloseEmoteWheel, which set the state, drive the view and then raise OnEmoteWheelOpenedOrClosed.
 * A switch between the two open states changes currentWheelState alone.
 */
#include "game/hud/EmoteWheelLauncher.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/uicommon/ViewUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

#include <string>

using Orvane::Input::InputManager;

namespace Orvane::Hud {

void EmoteWheelLauncher::Reflect(engine::FieldVisitor& v) {
    v("emoteWheelViewAsset", emoteWheelViewAsset);
    v("emoteWheelControllerGuide", emoteWheelControllerGuide);
}

void EmoteWheelLauncher::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnEmoteTouchButtonTapped", &EmoteWheelLauncher::OnEmoteTouchButtonTapped);
    m("RequestCloseEmoteWheel", &EmoteWheelLauncher::RequestCloseEmoteWheel);
}

// Null when no asset is set or the asset has no view at the moment; the state and the event still
// change without one.
KestrumGames::UI::Common::ViewUIController* EmoteWheelLauncher::View() const {
    auto* asset = emoteWheelViewAsset.Get();
    return asset ? asset->View() : nullptr;
}

bool EmoteWheelLauncher::IsEmoteWheelShowing() const {
    auto* view = View();
    return view && view->IsShowingOrShown();
}

void EmoteWheelLauncher::Start() { TryRegisterInputUpdate(); }

// Does nothing once registered, so Start and Update can both call it without adding the callback
// twice.
void EmoteWheelLauncher::TryRegisterInputUpdate() {
    if (inputUpdateRegistered) return;
    auto* input = InputManager::Instance();
    if (!input) return;
    input->RegisterInputUpdateCallback({this, &EmoteWheelLauncher::OnInputUpdate});
    inputUpdateRegistered = true;
}

void EmoteWheelLauncher::OnOnDestroy() {
    if (!inputUpdateRegistered) return;
    // The input manager may already be gone during teardown; the flag is cleared either way.
    if (auto* input = InputManager::Instance())
        input->UnregisterInputUpdateCallback({this, &EmoteWheelLauncher::OnInputUpdate});
    inputUpdateRegistered = false;
}

bool EmoteWheelLauncher::AreEmotesPossible() {
    auto* local = ::Player::PlayerController::Local();
    if (!local || !local->IsValid()) return false;
    auto* runner = local->Runner();
    auto* animator = local->AnimatorController();
    return runner && runner->IsRunning() && animator && animator->isEmoteOk();
}

void EmoteWheelLauncher::Update() {
    // The input manager is the main scene's; it can come after the mission's HUD.
    TryRegisterInputUpdate();
    emotesEnabled = AreEmotesPossible();
    // Returns at once when the wheel is already closed, so listeners are not told again on later
    // frames.
    if (!emotesEnabled) CloseEmoteWheel();
}

void EmoteWheelLauncher::OnInputUpdate() {
    auto* maps = InputManager::Maps();
    if (!maps || !maps->EmoteWheel.HoldOpen) return;
    ApplyHoldOpenInput(maps->EmoteWheel.HoldOpen->IsPressed());
}

void EmoteWheelLauncher::ApplyHoldOpenInput(bool pressed) {
    // Leaves wasEmoteWheelHeld as it was, so a button held since before the block does not count
    // as a new press afterwards.
    if (!emotesEnabled) return;
    if (pressed && !wasEmoteWheelHeld) {
        // The wheel is already open, so neither view nor event is touched; from now on releasing
        // the button closes it.
        if (currentWheelState == EmoteWheelState::ToggledOpen)
            currentWheelState = EmoteWheelState::HeldOpen;
        else if (currentWheelState == EmoteWheelState::Closed)
            Open(EmoteWheelState::HeldOpen);
    } else if (!pressed && wasEmoteWheelHeld && currentWheelState == EmoteWheelState::HeldOpen) {
        CloseEmoteWheel();
    }
    wasEmoteWheelHeld = pressed;
}

void EmoteWheelLauncher::OnEmoteTouchButtonTapped() {
    if (!emotesEnabled) return;
    switch (currentWheelState) {
    case EmoteWheelState::Closed: Open(EmoteWheelState::ToggledOpen); return;
    // Takes the wheel over from the hold button, whose release closes it in HeldOpen only.
    case EmoteWheelState::HeldOpen: currentWheelState = EmoteWheelState::ToggledOpen; return;
    case EmoteWheelState::ToggledOpen:
        engine::Debug::LogError("The emote wheel touch button should not be accessible while the wheel is open!", this);
        return;
    }
    // Reached only with a value outside the enum, since the three cases return.
    throw engine::ArgumentOutOfRangeException("currentWheelState " + std::to_string(static_cast<int>(currentWheelState)));
}

void EmoteWheelLauncher::Open(EmoteWheelState state) {
    currentWheelState = state;
    if (auto* view = View()) view->Show();
    OnEmoteWheelOpenedOrClosed.Invoke(true);
}

void EmoteWheelLauncher::CloseEmoteWheel() {
    if (currentWheelState == EmoteWheelState::Closed) return;
    // Set before Hide and the event, so a nested close request from either finds Closed and
    // returns.
    currentWheelState = EmoteWheelState::Closed;
    if (auto* view = View()) view->Hide();
    OnEmoteWheelOpenedOrClosed.Invoke(false);
}

} // namespace Orvane::Hud
