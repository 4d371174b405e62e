#pragma once
// Switch scene objects on and off by an observable variable. Each polls the variable
// every frame (they do not listen to its events) and applies when the value changed:
// the bool enabler shows one list exactly while the value is true and the other while
// it is false; the int and float enablers show their "over" list exactly while the
// value is above `threshold` and the other list otherwise. The float enabler counts a
// change only when the values are not approximately equal.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/atoms/AtomBaseVariable.h"

#include <vector>

namespace KestrumGames::Atoms {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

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

class VariableIntEnablerController : public engine::Behaviour {
    ENGINE_COMPONENT(VariableIntEnablerController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<IntAtomVariable> variable;
    int threshold = 0;
    ObjectList objectsWhenOverThreshold, objectsWhenBelowOrAtThreshold;
    int cachedValue = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
};

class VariableFloatEnablerController : public engine::Behaviour {
    ENGINE_COMPONENT(VariableFloatEnablerController)
public:
    void Reflect(engine::FieldVisitor& v) override;

    // |a − b| below max(1e-6 × the larger magnitude, 8 × the smallest positive float).
    static bool Approximately(float a, float b);

    engine::Ref<FloatAtomVariable> variable;
    float threshold = 0.0f;
    ObjectList objectsWhenOverThreshold, objectsWhenBelowOrAtThreshold;
    float cachedValue = 0.0f;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
};

} // namespace KestrumGames::Atoms
