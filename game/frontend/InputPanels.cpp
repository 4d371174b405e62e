/*
 * Connects small interface pieces to engine and game services. The quality picker fills a dropdown
 * and sends its choice to the quality settings; the device panel rewrites its texts on input
 * events; the input switch turns the Player action map on and off; the talk button passes
 * push-to-talk changes on as two events. The device panel and the talk button subscribe in
 * OnEnable and unsubscribe in OnDisable, so they react only while enabled.
 */
#include "game/frontend/InputPanels.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/TextComponent.h"
#include "game/audio/PushToTalkController.h"
#include "game/input/GameInputActions.h"
#include "game/input/InputManager.h"

namespace Orvane::Frontend {

// ---- the quality picker

void GraphicsSettingsUI::Reflect(engine::FieldVisitor& v) { v("graphicsDropdown", graphicsDropdown); }

void GraphicsSettingsUI::Methods(engine::MethodList& m) {
    // The base class adds its own methods first. The name given here is the one the method is
    // listed under, apart from its C++ name.
    Behaviour::Methods(m);
    m("SetGraphicsQuality", &GraphicsSettingsUI::SetGraphicsQuality);
}

void GraphicsSettingsUI::Awake() {
    auto* dropdown = graphicsDropdown.Get();
    if (!dropdown) return;
    // Options already in the dropdown are removed first. The names are added in the order of the
    // quality levels, so an option's position is also its level, which SetGraphicsQuality relies
    // on.
    dropdown->ClearOptions();
    dropdown->AddOptions(engine::render::QualitySettings::names());
    dropdown->onValueChanged.AddListener({this, &GraphicsSettingsUI::SetGraphicsQuality});
    // Opening shows the level in force: picking the top one here would undo the quality the
    // player chose in the graphics settings each time this picker appears.
    dropdown->SetValueWithoutNotify(engine::render::QualitySettings::GetQualityLevel());
}

void GraphicsSettingsUI::SetGraphicsQuality(int value) {
    const auto names = engine::render::QualitySettings::names();
    // The check guards both the engine call and the names[value] lookup below. With 3 levels, 0 to
    // 2 pass, and -1 or 3 changes nothing.
    if (value < 0 || value >= static_cast<int>(names.size())) return;
    engine::render::QualitySettings::SetQualityLevel(value, true);
    engine::Debug::Log("Set graphics quality to " + names[value]);
}

// ---- the input devices

void InputDevicesUIController::Reflect(engine::FieldVisitor& v) {
    v("currentActiveDevice", currentActiveDevice);
    v("availableDevices", availableDevices);
}

void InputDevicesUIController::OnEnable() {
    // The input system may be absent, in which case the panel gets no events and its texts stay as
    // they are.
    if (auto* input = engine::input::InputSystem::Find()) input->onEvent += {this, &InputDevicesUIController::OnInputEvent};
}

void InputDevicesUIController::OnDisable() {
    if (auto* input = engine::input::InputSystem::Find()) input->onEvent -= {this, &InputDevicesUIController::OnInputEvent};
}

void InputDevicesUIController::OnInputEvent(engine::input::InputEventPtr, engine::input::InputDevice*) {
    // The event serves just as a signal, and its arguments are not read. Both texts are rebuilt
    // from the current state, and either text component may be missing without stopping the other.
    if (auto* current = currentActiveDevice.Get()) current->SetText(Input::InputManager::CurrentActualDeviceName());
    auto* all = availableDevices.Get();
    auto* input = engine::input::InputSystem::Find();
    if (!all || !input) return;
    std::string names;
    for (const auto& device : input->devices()) {
        // The line break goes before each name except the first, so the list has none at its end.
        if (!names.empty()) names += "\n";
        names += device->name();
    }
    all->SetText(names);
}

// ---- the ape's own actions

void InputDisabler::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("DisablePlayerInput", &InputDisabler::DisablePlayerInput);
    m("EnablePlayerInput", &InputDisabler::EnablePlayerInput);
}

void InputDisabler::DisablePlayerInput() {
    // Both the action maps and the Player map inside them must exist, otherwise the call does
    // nothing. Other action maps are not touched.
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Disable();
}

void InputDisabler::EnablePlayerInput() {
    if (auto* maps = Input::InputManager::Maps(); maps && maps->Player.map) maps->Player.Enable();
}

// ---- the on-screen talk button

void TalkOnScreenButton::Reflect(engine::FieldVisitor& v) {
    v("OnTalkingStarted", OnTalkingStarted);
    v("OnTalkingEnded", OnTalkingEnded);
}

void TalkOnScreenButton::OnEnable() {
    auto& talking = Audio::PushToTalkController::OnIsTalkingEvent();
    // Removing the handler before adding it keeps a single subscription, so one change of talking
    // does not raise the events twice.
    talking -= {this, &TalkOnScreenButton::OnTalking};
    talking += {this, &TalkOnScreenButton::OnTalking};
}

void TalkOnScreenButton::OnDisable() {
    Audio::PushToTalkController::OnIsTalkingEvent() -= {this, &TalkOnScreenButton::OnTalking};
    // Once unsubscribed, the button would miss the end of a talk in progress, so it reports the
    // end itself. Listeners must therefore accept an end without a start.
    OnTalkingEnded.Invoke();
}

void TalkOnScreenButton::OnTalking(bool isTalking) {
    if (isTalking) OnTalkingStarted.Invoke();
    else OnTalkingEnded.Invoke();
}

} // namespace Orvane::Frontend
