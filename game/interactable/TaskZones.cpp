/*
 * Places goal zones and start values on a scale from 0 to totalLength and tests values against
 * goal and fail zones. A goal zone has to be created first, because GenerateStartValue measures
 * its distances from that zone's ends. Random positions come from one draw each, mapped onto the
 * room the margins leave.
 */
#include "game/interactable/TaskZones.h"

#include "engine/core/FieldCodecs.h"
#include "game/mission/TaskSideEffects.h"

#include <algorithm>

namespace Orvane::Interactable {

namespace {
// Min exactly 0 with Max 0 is the unset, empty zone.
bool InsideRange(float min, float max, float value) {
    // Without this test an unset zone would contain the value 0. Any other zone includes both
    // ends, so 2 to 5 holds 2 and 5.
    if (min == 0 && max == 0) return false;
    return min <= value && value <= max;
}
} // namespace

bool TaskZoneConfig::IsInside(float value) const { return InsideRange(Min, Max, value); }

void TaskZoneConfig::Reflect(engine::FieldVisitor& v) {
    v("Min", Min);
    v("Max", Max);
}

bool TaskGoalZone::IsInside(float value) const { return InsideRange(Min, Max, value); }

void TaskGoalZone::Reflect(engine::FieldVisitor& v) {
    v("Min", Min);
    v("Max", Max);
}

TaskGoalZone TaskGoalZoneConfig::CreateTaskGoalZone(engine::net::NetworkRNG rng, float totalLength) const {
    const float half = GoalLength * 0.5f;
    const float r = rng.NextSingle();
    // With totalLength 100, GoalLength 10, MinFromZero 20 and MaxFromTotalLength 10, r = 0 gives
    // centre 25 and zone 20 to 30, and r = 1 gives centre 85 and zone 80 to 90. The margins and
    // the goal together must fit in totalLength, or the zone leaves its margins.
    const float centre = half + MinFromZero + (totalLength - MinFromZero - MaxFromTotalLength - GoalLength) * r;
    return {centre - half, centre + half};
}

void TaskGoalZoneConfig::Reflect(engine::FieldVisitor& v) {
    v("GoalTime", GoalTime);
    v("GoalTimeReductionRate", GoalTimeReductionRate);
    v("GoalLength", GoalLength);
    v("MinFromZero", MinFromZero);
    v("MaxFromTotalLength", MaxFromTotalLength);
}

// A margin of 0 turns this side off; otherwise a value of 0 would already count as failing.
bool TaskFailZoneConfig::IsInsideLow(float value) const { return MinFromZero > 0 && value <= MinFromZero; }

bool TaskFailZoneConfig::IsInsideHigh(float value, float totalLength) const {
    // With totalLength 100 and a margin of 15, values from 85 up fail; a margin of 0 turns this
    // side off.
    return MaxFromTotalLength > 0 && value >= totalLength - MaxFromTotalLength;
}

bool TaskFailZoneConfig::IsInside(float value, float totalLength) const {
    return IsInsideLow(value) || IsInsideHigh(value, totalLength);
}

void TaskFailZoneConfig::Reflect(engine::FieldVisitor& v) {
    v("FailTime", FailTime);
    v("FailTimeReductionRate", FailTimeReductionRate);
    v("MinFromZero", MinFromZero);
    v("MaxFromTotalLength", MaxFromTotalLength);
    v("LowPenalties", LowPenalties);
    v("HighPenalties", HighPenalties);
}

float TaskStartZoneConfig::GenerateStartValue(engine::net::NetworkRNG rng, float totalLength, TaskGoalZone goalZone) const {
    // Room below the goal. For a goal of 40 to 50, distances of 5 to 30 and MinFromZero 20, it
    // runs from max(10, 20) = 20 to 35, a length of 15.
    const float belowLow = std::max(goalZone.Min - MaxDistanceFromGoalMin, MinFromZero);
    const float belowHigh = goalZone.Min - MinDistanceFromGoalMin;
    // A side without room gets length 0, so it can't take length away from the other side.
    const float belowLength = std::max(belowHigh - belowLow, 0.0f);
    const float aboveLow = goalZone.Max + MinDistanceFromGoalMax;
    // Room above the goal. With the same distances, totalLength 100 and MaxFromTotalLength 10, it
    // runs from 55 to min(80, 90) = 80, a length of 25.
    const float aboveHigh = std::min(goalZone.Max + MaxDistanceFromGoalMax, totalLength - MaxFromTotalLength);
    const float aboveLength = std::max(aboveHigh - aboveLow, 0.0f);
    const float total = belowLength + aboveLength;
    // Nothing to choose from: no share to compute.
    if (total == 0) return belowLow;
    const float share = belowLength / total;
    const float r = rng.NextSingle();
    // One draw picks both the side and the position, each side in proportion to its length. With
    // lengths 15 and 25 the share is 0.375: r = 0.5 gives 55 + 40 * 0.125 = 60, and r = 0.25 gives
    // 20 + 40 * 0.25 = 30.
    if (share < r) return aboveLow + total * (r - share);
    return belowLow + total * r;
}

void TaskStartZoneConfig::Reflect(engine::FieldVisitor& v) {
    v("MinFromZero", MinFromZero);
    v("MaxFromTotalLength", MaxFromTotalLength);
    v("MinDistanceFromGoalMin", MinDistanceFromGoalMin);
    v("MaxDistanceFromGoalMin", MaxDistanceFromGoalMin);
    v("MinDistanceFromGoalMax", MinDistanceFromGoalMax);
    v("MaxDistanceFromGoalMax", MaxDistanceFromGoalMax);
}

void ValueGainTaskProblemSO::Reflect(engine::FieldVisitor& v) { v("GainRate", GainRate); }

void ValueLossTaskProblemSO::Reflect(engine::FieldVisitor& v) { v("LossRate", LossRate); }

void WheelTaskInteractableConfig::Reflect(engine::FieldVisitor& v) {
    v("ClockwiseValuePerDegrees", ClockwiseValuePerDegrees);
    v("CounterClockwiseValuePerDegrees", CounterClockwiseValuePerDegrees);
    v("Torque", Torque);
    v("AngularDamping", AngularDamping);
}

} // namespace Orvane::Interactable
