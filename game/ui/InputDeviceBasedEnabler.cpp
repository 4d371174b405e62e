#include "game/ui/InputDeviceBasedEnabler.h"
#include "engine/core/FieldCodecs.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"

#include <mutex>

namespace Orvane::UI {

using Input::InputManager;

namespace {

Mission::GameStateMachine* Machine() {
    auto* manager = Session::GameManager::Instance();
    return manager ? Mission::MatchMachine(manager) : nullptr;
}

} // namespace

void InputDeviceBasedEnabler::Reflect(engine::FieldVisitor& v) {
    v("useImmediateDeviceDetection", useImmediateDeviceDetection);
    v("forceHideAllOnSummaryScreen", forceHideAllOnSummaryScreen);
    v("enabledOnKeyboardAndMouse", enabledOnKeyboardAndMouse);
    v("enabledOnGamepad", enabledOnGamepad);
    v("enabledOnTouchscreen", enabledOnTouchscreen);
    v("objectsWhileOnSelectedInputDevices", objectsWhileOnSelectedInputDevices);
    v("objectsWhileNotOnSelectedInputDevices", objectsWhileNotOnSelectedInputDevices);
}

InputDeviceBasedEnabler::InputDeviceType InputDeviceBasedEnabler::CurrentKind() const {
    return useImmediateDeviceDetection ? InputManager::CurrentActualDeviceType() : InputManager::CurrentDisplayedDeviceType();
}

void InputDeviceBasedEnabler::Start() {
    if (auto* input = InputManager::Instance()) {
        auto& event = useImmediateDeviceDetection ? input->OnActualInputDeviceTypeChanged
                                                  : input->OnDisplayedInputDeviceTypeChanged;
        event += {this, &InputDeviceBasedEnabler::OnInputDeviceChanged};
        isInitialized = true;
    }
    // The events report changes only, so the present device is applied by hand; otherwise the
    // objects would keep their initial state until the first switch.
    OnInputDeviceChanged(CurrentKind());
    if (auto* machine = Machine()) machine->StateChanged += {this, &InputDeviceBasedEnabler::OnGameStateChanged};
}

void InputDeviceBasedEnabler::OnDestroy() {
    if (auto* input = InputManager::Instance()) {
        // The event is picked from the flag again, so useImmediateDeviceDetection must still hold
        // the value it had in Start, or the handler stays subscribed to the other event.
        auto& event = useImmediateDeviceDetection ? input->OnActualInputDeviceTypeChanged
                                                  : input->OnDisplayedInputDeviceTypeChanged;
        event -= {this, &InputDeviceBasedEnabler::OnInputDeviceChanged};
    }
    if (auto* machine = Machine()) machine->StateChanged -= {this, &InputDeviceBasedEnabler::OnGameStateChanged};
}

void InputDeviceBasedEnabler::OnGameStateChanged(int newStateId) {
    // Stored first, because the call below reads it through ShouldHideBecauseSummaryScreen.
    cachedStateId = newStateId;
    OnInputDeviceChanged(CurrentKind());
}

bool InputDeviceBasedEnabler::ShouldHideBecauseSummaryScreen() const {
    if (!forceHideAllOnSummaryScreen) return false;
    auto* machine = Machine();
    auto* summary = machine ? machine->SummaryState.Get() : nullptr;
    return summary && cachedStateId == summary->StateId();
}

void InputDeviceBasedEnabler::OnInputDeviceChanged(InputDeviceType newDevice) {
    bool selected;
    switch (newDevice) {
    case InputDeviceType::KeyboardAndMouse: selected = enabledOnKeyboardAndMouse; break;
    case InputDeviceType::Gamepad: selected = enabledOnGamepad; break;
    case InputDeviceType::Touchscreen: selected = enabledOnTouchscreen; break;
    default: throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "newDevice");
    }
    const bool hide = ShouldHideBecauseSummaryScreen();
    for (const auto& ref : objectsWhileOnSelectedInputDevices)
        if (auto* go = ref.Get()) go->SetActive(selected && !hide);
    // With hide set, both lists go inactive. Otherwise one of them is active: on a gamepad with
    // only enabledOnGamepad set, the first list shows and this one does not.
    for (const auto& ref : objectsWhileNotOnSelectedInputDevices)
        if (auto* go = ref.Get()) go->SetActive(!selected && !hide);
    // Hiding does not affect these events, and one of them fires on each call, even when the
    // selection is the same as before.
    if (selected) {
        onSwitchToASelectedInputDevice.Invoke();
    } else {
        onSwitchFromASelectedInputDevice.Invoke();
    }
}

void RegisterUIEnablerTypes() {
    static std::once_flag once;
    std::call_once(once, [] { engine::RegisterComponent<InputDeviceBasedEnabler>("KestrumGames::UI::Common::InputDeviceBasedEnabler"); });
}

} // namespace Orvane::UI
