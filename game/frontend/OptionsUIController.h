#pragma once
// The older options panel: its own look-sensitivity preference, and a nickname field and a
// region choice that can only be changed outside a running session.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Dropdown;
class InputField;
class Slider;
} // namespace engine::ui

namespace Orvane::Frontend {

class OptionsUIController : public engine::Behaviour {
    ENGINE_COMPONENT(OptionsUIController)

public:
    static constexpr const char* kSensitivityKey = "Sensitivity";
    static constexpr float kDefaultSensitivity = 10;

    engine::Ref<engine::ui::Slider> masterVol, sfxVol, uiVol, ambienceVol, voiceVol, mouseSensitivity;
    engine::Ref<engine::ui::InputField> nicknameInput;
    engine::Ref<engine::ui::Dropdown> regionDropdown;

    void SetSensitivity(float value);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
};

} // namespace Orvane::Frontend
