#pragma once
// Switch scene objects on and off by an observable variable. Each polls the variable
// every frame (they do not listen to its events) and applies when the value changed:
// the bool enabler shows one list exactly while the value is true and the other while
// it is false; the int and float enablers show their "over" list exactly while the
// value is above `threshold` and the other list otherwise. The float enabler counts a
// change only when the values are not approximately equal.
#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/atoms/AtomBaseVariable.h"

#include <vector>

namespace KestrumGames::Atoms {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

// Sets every live object of the list active or inactive.
inline void ShowObjects(const ObjectList& objects, bool active) {
    for (const auto& object : objects)
        if (object) object->SetActive(active);
}

class VariableBoolEnablerController : public engine::Behaviour {
    ENGINE_COMPONENT(VariableBoolEnablerController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<BoolAtomVariable> variable;
    ObjectList objectsWhenTrue, objectsWhenFalse;
    bool cachedValue = false;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
};

// The int and float enablers: one list while the value is above the threshold, the
// other while it is at or below it.
template <class Variable, class T>
class ThresholdEnabler : public engine::Behaviour {
public:
    void Reflect(engine::FieldVisitor& v) override {
        v("variable", variable);
        v("threshold", threshold);
        v("objectsWhenOverThreshold", objectsWhenOverThreshold);
        v("objectsWhenBelowOrAtThreshold", objectsWhenBelowOrAtThreshold);
    }

    engine::Ref<Variable> variable;
    T threshold{};
    ObjectList objectsWhenOverThreshold, objectsWhenBelowOrAtThreshold;
    T cachedValue{};

protected:
    void Start() override {
        if (!variable) return;
        cachedValue = variable->Value();
        Apply();
    }
    void Update() override {
        if (!variable || Unchanged(cachedValue, variable->Value())) return;
        cachedValue = variable->Value();
        Apply();
    }
    virtual bool Unchanged(T cached, T now) const { return cached == now; }

private:
    void Apply() {
        ShowObjects(objectsWhenOverThreshold, cachedValue > threshold);
        ShowObjects(objectsWhenBelowOrAtThreshold, cachedValue <= threshold);
    }
};

class VariableIntEnablerController : public ThresholdEnabler<IntAtomVariable, int> {
    ENGINE_COMPONENT(VariableIntEnablerController)
};

class VariableFloatEnablerController : public ThresholdEnabler<FloatAtomVariable, float> {
    ENGINE_COMPONENT(VariableFloatEnablerController)
public:
    // |a − b| below max(1e-6 × the larger magnitude, 8 × the smallest positive float).
    static bool Approximately(float a, float b);

protected:
    bool Unchanged(float cached, float now) const override { return Approximately(cached, now); }
};

} // namespace KestrumGames::Atoms
