#pragma once
// Observable variables kept across runs in the preferences store ("V1_" and the variable's
// name), and bound to widgets: the loader loads the listed variables when it wakes, saves at
// most once per 30 s after a change and once more when it goes.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "framework/atoms/AtomBaseVariable.h"

#include <any>
#include <vector>

namespace engine::ui {
class Dropdown;
class Slider;
} // namespace engine::ui
namespace Orvane::Utilities {
class StringListSO;
} // namespace Orvane::Utilities

namespace Orvane::Frontend {

class AtomVariablePersistenceLoader : public engine::Behaviour {
    ENGINE_COMPONENT(AtomVariablePersistenceLoader)

public:
    static constexpr const char* Prefix = "V1_";
    static AtomVariablePersistenceLoader* Inst();

    float secondsBetweenSaveChecks = 30;
    float lastSaveCheckTime = 0;
    bool isSavePending = false;
    std::vector<engine::Ref<KestrumGames::Atoms::BoolAtomVariable>> boolVariables;
    std::vector<engine::Ref<KestrumGames::Atoms::IntAtomVariable>> intVariables;
    std::vector<engine::Ref<KestrumGames::Atoms::FloatAtomVariable>> floatVariables;
    std::vector<engine::Ref<KestrumGames::Atoms::StringAtomVariable>> stringVariables;

    void TrySave();
    void Save();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void MarkPending() { isSavePending = true; }
    bool owner_ = false;
};

// Shows and edits an int variable in the dropdown on its own object.
class AtomDropdownController : public engine::Behaviour {
    ENGINE_COMPONENT(AtomDropdownController)

public:
    engine::Ref<Utilities::StringListSO> Values;
    engine::Ref<KestrumGames::Atoms::IntAtomVariable> CurrentValue;
    bool SkipTranslation = false;

    void Rebuild();
    void OnValueChanged(int index);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::ui::Dropdown> _dropdown;
};

// Shows and edits a float variable in the slider on its own object.
class AtomSliderController : public engine::Behaviour {
    ENGINE_COMPONENT(AtomSliderController)

public:
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> CurrentValue;

    void OnValueChanged(float value);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::ui::Slider> slider;
};

// Raises its event whenever the variable's value changes (checked each frame).
class VariableChangedActionController : public engine::Behaviour {
    ENGINE_COMPONENT(VariableChangedActionController)

public:
    engine::Ref<KestrumGames::Atoms::AtomBaseVariable<void>> variable;
    engine::EventList<> onChangedEvent;
    bool fireOnStart = false;

    virtual void FireEvent() { onChangedEvent.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::any cachedValue;
};

} // namespace Orvane::Frontend
