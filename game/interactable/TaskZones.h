#pragma once
// The bands of a gauge station's value bar: the goal band the player must hold the value in,
// the fail bands at both ends, where a stage's value starts, the drift problems of a stage and
// the tuning of a wheel that drives a value. Plain data read by the gauge stations, which own
// the bar, its networked value and the timing. Lengths are in the units of the bar, whose full
// length (totalLength) the station passes in.
//
// Random placement takes the networking engine's generator by value: the caller's generator
// does not advance, so repeating a call with the same generator repeats the draw. A draw r is
// the next unsigned 32-bit value over 2^32 - 1, so both 0 and 1 occur.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/net/NetworkRNG.h"

#include <vector>

class BaseTaskSideEffectSO;

namespace Orvane::Interactable {

// A fixed range. Min exactly 0 with Max 0 is the empty zone (contains not even 0).
struct TaskZoneConfig {
    float Min = 0;
    float Max = 0;
    bool IsInside(float value) const;
    void Reflect(engine::FieldVisitor& v);
};

// The goal band of a value bar, kept by the stations in their networked state.
struct TaskGoalZone {
    float Min = 0;
    float Max = 0;
    bool IsInside(float value) const;
    void Reflect(engine::FieldVisitor& v);
    friend bool operator==(const TaskGoalZone&, const TaskGoalZone&) = default;
    static constexpr auto NetworkFields() { return std::tuple{&TaskGoalZone::Min, &TaskGoalZone::Max}; }
};

// How a stage's goal band is placed: GoalLength long, MinFromZero clear at the bottom and
// MaxFromTotalLength clear at the top. The stations count seconds inside it (+1 per second,
// -GoalTimeReductionRate per second outside) and end the stage at GoalTime.
struct TaskGoalZoneConfig {
    float GoalTime = 0;
    float GoalTimeReductionRate = 0;
    float GoalLength = 0;
    float MinFromZero = 0;
    float MaxFromTotalLength = 0;
    TaskGoalZone CreateTaskGoalZone(engine::net::NetworkRNG rng, float totalLength) const;
    void Reflect(engine::FieldVisitor& v);
};

// The fail bands: the lowest MinFromZero and the highest MaxFromTotalLength of the bar (a zero
// width means no band at that end). LowPenalties / HighPenalties apply at FailTime.
struct TaskFailZoneConfig {
    float FailTime = 0;
    float FailTimeReductionRate = 0;
    float MinFromZero = 0;
    float MaxFromTotalLength = 0;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> LowPenalties;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> HighPenalties;
    bool IsInsideLow(float value) const;
    bool IsInsideHigh(float value, float totalLength) const;
    bool IsInside(float value, float totalLength) const;
    void Reflect(engine::FieldVisitor& v);
};

// Where a stage's value starts: below the goal band at a distance within the first pair, or
// above it within the second pair, never below MinFromZero nor above
// totalLength - MaxFromTotalLength.
struct TaskStartZoneConfig {
    float MinFromZero = 0;
    float MaxFromTotalLength = 0;
    float MinDistanceFromGoalMin = 0;
    float MaxDistanceFromGoalMin = 0;
    float MinDistanceFromGoalMax = 0;
    float MaxDistanceFromGoalMax = 0;
    // Uniform over both ranges together. With both ranges empty (nothing to choose from) the
    // result is the low end of the range below the band.
    float GenerateStartValue(engine::net::NetworkRNG rng, float totalLength, TaskGoalZone goalZone) const;
    void Reflect(engine::FieldVisitor& v);
};

// A drift that the gauge stations apply each tick of a stage.
class BaseTaskProblemSO : public engine::Asset {
    ENGINE_ASSET(BaseTaskProblemSO)
};

// The stage's value rises by GainRate per second.
class ValueGainTaskProblemSO : public BaseTaskProblemSO {
    ENGINE_ASSET(ValueGainTaskProblemSO)
public:
    float GainRate = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

// The stage's value falls by LossRate per second.
class ValueLossTaskProblemSO : public BaseTaskProblemSO {
    ENGINE_ASSET(ValueLossTaskProblemSO)
public:
    float LossRate = 0;
    void Reflect(engine::FieldVisitor& v) override;
};

// A station that drives a value with a wheel copies Torque into the wheel and AngularDamping
// into its body, and turns degrees into value with the two rates.
struct WheelTaskInteractableConfig {
    float ClockwiseValuePerDegrees = 0;
    float CounterClockwiseValuePerDegrees = 0;
    float Torque = 0;
    float AngularDamping = 0;
    void Reflect(engine::FieldVisitor& v);
};

} // namespace Orvane::Interactable
