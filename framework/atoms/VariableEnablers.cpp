/*
 * Holds the bool enabler's polling and the float enabler's tolerance test.
 */
#include "framework/atoms/VariableEnablers.h"

#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KestrumGames::Atoms {
void VariableBoolEnablerController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("objectsWhenTrue", objectsWhenTrue);
    v("objectsWhenFalse", objectsWhenFalse);
}

void VariableBoolEnablerController::Start() {
    if (!variable) return;
    cachedValue = variable->Value();
    // Applied without comparing, since a first value of false equals the initial cachedValue and
    // Update would see no change.
    Apply();
}

void VariableBoolEnablerController::Update() {
    if (!variable || variable->Value() == cachedValue) return;
    cachedValue = variable->Value();
    Apply();
}

void VariableBoolEnablerController::Apply() {
    ShowObjects(objectsWhenTrue, cachedValue);
    ShowObjects(objectsWhenFalse, !cachedValue);
}

bool VariableFloatEnablerController::Approximately(float a, float b) {
    // The tolerance scales with magnitude: near 1000 it is about 0.001, so 1000 and 1000.0005
    // count as equal. NaN is never equal, even to itself.
    const float tolerance =
        std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

} // namespace KestrumGames::Atoms
