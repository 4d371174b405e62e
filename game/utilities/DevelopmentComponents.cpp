/*
 * Turns off or destroys the objects these components sit on, and links a dropdown to the session's
 * run mode while its controller is enabled.
 */
#include "game/utilities/DevelopmentComponents.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"

void Orvane::Utilities::DevelopmentBuildOnlyComponent::OnEnable() { gameObject()->SetActive(false); }

// With KeepOff set, an object that is still active at this point is switched off again; otherwise
// only enabling does so.
void Orvane::Utilities::DevelopmentBuildOnlyComponent::Update() {
    if (KeepOff && gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void Orvane::Utilities::DebugRunModeUIDropdownController::OnValueChanged(int) {}

void Orvane::Utilities::DebugRunModeUIDropdownController::Awake() { engine::Object::Destroy(gameObject()); }

void Orvane::Utilities::DebugRunModeUIDropdownController::OnEnable() {
    dropdown = GetComponent<engine::ui::Dropdown>();
    if (!dropdown) return;
    // Set before the listener is added, so this initial value does not reach OnValueChanged.
    dropdown->SetValue(static_cast<int>(Orvane::Utilities::SessionLink::RunMode()));
    dropdown->onValueChanged.AddListener({this, &Orvane::Utilities::DebugRunModeUIDropdownController::OnValueChanged});
}

void Orvane::Utilities::DebugRunModeUIDropdownController::OnDisable() {
    // Must name the same object and member as the AddListener call in OnEnable to match it.
    if (dropdown) dropdown->onValueChanged.RemoveListener({this, &Orvane::Utilities::DebugRunModeUIDropdownController::OnValueChanged});
}

void Utils::EditorOnlyObject::Awake() { engine::Object::Destroy(gameObject()); }

void Orvane::Utilities::DevelopmentBuildOnlyComponent::Reflect(engine::FieldVisitor& v) {
    v("KeepOff", KeepOff);
    v("highestVisibleRunMode", highestVisibleRunMode);
}
