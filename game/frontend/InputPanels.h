#pragma once
// Small panels and switches of the settings and the on-screen controls: a plain picker of
// the quality levels, the input devices (the current one and every connected one), a switch
// of the ape's own actions, and an on-screen talk button's events.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

namespace engine::input {
class InputDevice;
class InputEventPtr;
} // namespace engine::input
namespace engine::ui {
class Dropdown;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class GraphicsSettingsUI : public engine::Behaviour {
    ENGINE_COMPONENT(GraphicsSettingsUI)

public:
    engine::Ref<engine::ui::Dropdown> graphicsDropdown;

    void SetGraphicsQuality(int value);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;
};

class InputDevicesUIController : public engine::Behaviour {
    ENGINE_COMPONENT(InputDevicesUIController)

public:
    engine::Ref<engine::ui::TextComponent> currentActiveDevice, availableDevices;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnInputEvent(engine::input::InputEventPtr eventPtr, engine::input::InputDevice* device);
};

class InputDisabler : public engine::Behaviour {
    ENGINE_COMPONENT(InputDisabler)

public:
    void DisablePlayerInput();
    void EnablePlayerInput();

    void Methods(engine::MethodList& m) override;
};

class TalkOnScreenButton : public engine::Behaviour {
    ENGINE_COMPONENT(TalkOnScreenButton)

public:
    engine::EventList<> OnTalkingStarted, OnTalkingEnded;

    void OnTalking(bool isTalking);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Orvane::Frontend
