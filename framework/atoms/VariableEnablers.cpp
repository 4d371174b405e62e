#include "framework/atoms/VariableEnablers.h"

#include "engine/core/Reflect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KestrumGames::Atoms {
namespace {

void Show(const ObjectList& objects, bool active) {
    for (const auto& object : objects)
        if (object) object->SetActive(active);
}

} // namespace

void VariableBoolEnablerController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("objectsWhenTrue", objectsWhenTrue);
    v("objectsWhenFalse", objectsWhenFalse);
}

void VariableBoolEnablerController::Start() {
    if (!variable) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableBoolEnablerController::Update() {
    if (!variable || variable->Value() == cachedValue) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableBoolEnablerController::Apply() {
    Show(objectsWhenTrue, cachedValue);
    Show(objectsWhenFalse, !cachedValue);
}

void VariableIntEnablerController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("threshold", threshold);
    v("objectsWhenOverThreshold", objectsWhenOverThreshold);
    v("objectsWhenBelowOrAtThreshold", objectsWhenBelowOrAtThreshold);
}

void VariableIntEnablerController::Start() {
    if (!variable) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableIntEnablerController::Update() {
    if (!variable || variable->Value() == cachedValue) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableIntEnablerController::Apply() {
    Show(objectsWhenOverThreshold, cachedValue > threshold);
    Show(objectsWhenBelowOrAtThreshold, cachedValue <= threshold);
}

bool VariableFloatEnablerController::Approximately(float a, float b) {
    const float tolerance =
        std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

void VariableFloatEnablerController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("threshold", threshold);
    v("objectsWhenOverThreshold", objectsWhenOverThreshold);
    v("objectsWhenBelowOrAtThreshold", objectsWhenBelowOrAtThreshold);
}

void VariableFloatEnablerController::Start() {
    if (!variable) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableFloatEnablerController::Update() {
    if (!variable || Approximately(cachedValue, variable->Value())) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableFloatEnablerController::Apply() {
    Show(objectsWhenOverThreshold, cachedValue > threshold);
    Show(objectsWhenBelowOrAtThreshold, cachedValue <= threshold);
}

} // namespace KestrumGames::Atoms
