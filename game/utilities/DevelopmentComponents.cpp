/*
 * Lets development and editor objects take themselves out of the scene, by deactivating on enable
 * or by destroying their object on creation. The dropdown controller also pairs a listener added
 * on enable with its removal on disable.
 */
#include "game/utilities/DevelopmentComponents.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"

void DevelopmentBuildOnlyComponent::OnEnable() { gameObject()->SetActive(false); }

void DevelopmentBuildOnlyComponent::Update() {
    if (KeepOff && gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void DebugRunModeUIDropdownController::OnValueChanged(int) {}

void DebugRunModeUIDropdownController::Awake() { engine::Object::Destroy(gameObject()); }

void DebugRunModeUIDropdownController::OnEnable() {
    dropdown = GetComponent<engine::ui::Dropdown>();
    if (!dropdown) return;
    // Set before the listener is added, so showing the current mode does not reach OnValueChanged.
    dropdown->SetValue(static_cast<int>(Orvane::SessionLink::RunMode()));
    dropdown->onValueChanged.AddListener({this, &DebugRunModeUIDropdownController::OnValueChanged});
}

void DebugRunModeUIDropdownController::OnDisable() {
    if (dropdown) dropdown->onValueChanged.RemoveListener({this, &DebugRunModeUIDropdownController::OnValueChanged});
}

void Utils::EditorOnlyObject::Awake() { engine::Object::Destroy(gameObject()); }

void DevelopmentBuildOnlyComponent::Reflect(engine::FieldVisitor& v) {
    v("KeepOff", KeepOff);
    v("highestVisibleRunMode", highestVisibleRunMode);
}
