#pragma once
// Components that keep development-only and editor-only objects out of the running game,
// the development run-mode dropdown and the on-screen log marker.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/utilities/SessionLink.h"

namespace engine::ui {
class Dropdown;
}

namespace Orvane::Utilities {

// Switches its object off whenever it is enabled, so the object never shows in this build.
class DevelopmentBuildOnlyComponent : public engine::Behaviour {
    ENGINE_COMPONENT(DevelopmentBuildOnlyComponent)
public:
    bool KeepOff = false;
    // This setting only affects editor play and non-release builds.
    SessionLink::RunModeType highestVisibleRunMode = SessionLink::RunModeType::Debug;

    bool ShouldTurnOff() const { return true; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;
};

// Shows the run mode on a development menu's dropdown; removes its object at creation.
class DebugRunModeUIDropdownController : public engine::Behaviour {
    ENGINE_COMPONENT(DebugRunModeUIDropdownController)
public:
    engine::Ref<engine::ui::Dropdown> dropdown;

    void OnValueChanged(int index);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

class DebugUIOnScreenLogs : public engine::Behaviour {
    ENGINE_COMPONENT(DebugUIOnScreenLogs)
};

} // namespace Orvane::Utilities

namespace Utils {

// Objects that exist only while editing scenes: removed at creation.
class EditorOnlyObject : public engine::Behaviour {
    ENGINE_COMPONENT(EditorOnlyObject)
protected:
    void Awake() override;
};

} // namespace Utils
