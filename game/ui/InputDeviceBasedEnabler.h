#pragma once
// Shows one set of objects while a selected device kind is in use and another set
// otherwise, following the actual device (last raw input) or the displayed one (prompt
// icons); both sets can be hidden while the match is in its summary state.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/input/InputManager.h"

#include <vector>

namespace Orvane::UI {

class InputDeviceBasedEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(InputDeviceBasedEnabler)
public:
    using InputDeviceType = Input::InputManager::InputDeviceType;

    bool useImmediateDeviceDetection = false;
    bool forceHideAllOnSummaryScreen = false;
    bool enabledOnKeyboardAndMouse = false;
    bool enabledOnGamepad = false;
    bool enabledOnTouchscreen = false;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileOnSelectedInputDevices;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileNotOnSelectedInputDevices;
    engine::EventList<> onSwitchToASelectedInputDevice;
    engine::EventList<> onSwitchFromASelectedInputDevice;
    void Reflect(engine::FieldVisitor& v) override;

    // A kind outside the three throws ArgumentOutOfRangeException naming "newDevice".
    void OnInputDeviceChanged(InputDeviceType newDevice);
    void OnGameStateChanged(int newStateId);
    bool ShouldHideBecauseSummaryScreen() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    InputDeviceType CurrentKind() const;
    int cachedStateId = -1;
    bool isInitialized = false;
};

void RegisterUIEnablerTypes();

} // namespace Orvane::UI
