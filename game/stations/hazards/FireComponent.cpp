/*
 * Simulates a spreading fire, tick by tick, on its state authority. recalculateGoal resets the
 * networked state; FixedUpdateNetwork then moves Intensity, derives the level from it, lights
 * children and settles the room's heat. Foam changes only Intensity and SetInactive only IsActive,
 * so the next authority tick is what takes the heat back. Change callbacks on IsActive and
 * IntensityLevel drive the events and the flame scale.
 */
#include "game/stations/hazards/FireComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameManager.h"
#include "game/stations/hazards/HazardHelpers.h"
#include "game/ship/RoomEnvironmentProcessor.h"

#include <algorithm>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

float FireSO::GetBuffedDamageMultiplier() const {
    const Session::GameManager* manager = Session::GameManager::Instance();
    return DamageMultiplier * (manager ? manager->GetBuffedFireResistance() : 1.0f);
}

void IntensityRange::Reflect(engine::FieldVisitor& v) {
    v("Min", Min);
    v("Max", Max);
}

void FireComponent::Awake() {
    Interactable::Awake();
    onCompletedTask.AddListener({this, &FireComponent::SetInactive});
}

void FireComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &FireComponent::SetInactive});
    Interactable::OnDestroy();
}

std::vector<FireComponent*> FireComponent::family() {
    std::vector<FireComponent*> out;
    std::vector<FireComponent*> open{this};
    // Breadth-first walk: with A over B and C, and both of those over D, it yields B, C, D.
    // Testing for the start and for fires already collected before queuing ends a loop in the
    // links.
    while (!open.empty()) {
        FireComponent* fire = open.front();
        open.erase(open.begin());
        for (const auto& ref : fire->childrenFire) {
            FireComponent* child = ref.Get();
            if (!child || child == this || std::find(out.begin(), out.end(), child) != out.end()) continue;
            out.push_back(child);
            open.push_back(child);
        }
    }
    return out;
}

std::int32_t FireComponent::GetValue(std::uint16_t) {
    if (IsActive.Get()) return 0;
    // Children not yet lit count as out, so a fire quenched before it spreads meets the goal; one
    // burning grandchild holds the value at 0.
    for (FireComponent* fire : family())
        if (fire->IsActive.Get()) return 0;
    return 1;
}

void FireComponent::recalculateGoal() {
    IsActive = true;
    // Just above zero, because FixedUpdateNetwork puts out a fire at intensity 0 before letting it
    // grow.
    Intensity = 0.01f;
    IntensityLevel = 1;
    TaskGoalValue = 1;
    Oxygen = 0.0f;
    SpawnChildrenCount = std::uint8_t{0};
    OnIsActiveChanged();
}

void FireComponent::SetInactive() {
    IsActive = false;
    // A grandchild left burning would hold its heat on the room with no task left to end it.
    for (FireComponent* fire : family()) fire->IsActive = false;
}

// Stops at 0: with the default 4, an intensity of 5 drops to 1 and one of 3 to 0. IsActive is left
// for the next authority tick to clear.
void FireComponent::reduceByFoam() { Intensity = std::max(Intensity.Get() - extinguisherFoamIntensityReduction, 0.0f); }

void FireComponent::ProcessFireExtinguisherFoam() { reduceByFoam(); }

void FireComponent::FireExtinguisherFoamEnter() {
    if (!IsActive.Get()) return;
    if (HasStateAuthority()) {
        reduceByFoam();
        return;
    }
    Rpc_RequestFireExtinguisherFoamEnter(StateAuthority());
}

void FireComponent::OnRequestFireExtinguisherFoamEnter(PlayerRef, const engine::net::RpcInfo&) {
    // Tested again on arrival, since the fire may have gone out or changed authority while the
    // request travelled.
    if (!HasStateAuthority() || !IsActive.Get()) return;
    reduceByFoam();
}

std::int32_t FireComponent::LevelFor(float intensity, std::int32_t current) const {
    // The first match wins, so a bound shared by two bands takes the earlier one. With bands 0 to
    // 3 and 4 to 6, 3.5 fits neither and keeps the current level.
    for (size_t i = 0; i < intensityRanges.size(); ++i)
        if (intensityRanges[i].Min <= intensity && intensity <= intensityRanges[i].Max) return static_cast<std::int32_t>(i) + 1;
    return current;
}

Map::RoomEnvironmentProcessor* FireComponent::Room() { return Stations::Hazards::CachedRoom(room, RoomSO.Get()); }

void FireComponent::NotifyLowO2Environment(std::int16_t units, const Map::RoomBlameList&) { NotifyLowO2Environment(units); }

void FireComponent::NotifyLowO2Environment(std::int16_t units) { lowO2Units = std::min(oxygenMaxUnits, units); }

void FireComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    if (!HasStateAuthority()) return;
    const float dt = Runner()->DeltaTime();
    Map::RoomEnvironmentProcessor* here = Room();
    // Must come before the growth below, which would lift an intensity of 0 again and keep a
    // quenched fire alight.
    if (IsActive.Get() && Intensity.Get() <= 0) IsActive = false;
    if (!IsActive.Get()) {
        // Clearing the flag stops later idle ticks from lowering the room's temperature again.
        if (temperatureAffected.Get()) {
            if (here) here->RPC_DecrementTemperature(1, PlayerRef::None(), true);
            temperatureAffected = false;
        }
        return;
    }
    const float max = intensityRanges.empty() ? 0.0f : intensityRanges.back().Max;
    if (Oxygen.Get() > -1) Intensity = std::min(Intensity.Get() + dt * intensityRate, max);
    IntensityLevel = LevelFor(Intensity.Get(), IntensityLevel.Get());

    const size_t lit = SpawnChildrenCount.Get();
    if (lit < childrenFire.size() && !spawnChildrenIntenityLevels.empty()) {
        // With levels 2 and 3 and three children, the first lights at level 2 and the other two at
        // level 3, on separate ticks. The count also advances past an empty slot, so it can't
        // block later children.
        const std::int32_t threshold = spawnChildrenIntenityLevels[std::min(lit, spawnChildrenIntenityLevels.size() - 1)];
        if (IntensityLevel.Get() >= threshold) {
            if (FireComponent* child = childrenFire[lit].Get()) child->Light();
            SpawnChildrenCount = static_cast<std::uint8_t>(lit + 1);
        }
    }

    if (!temperatureAffected.Get() && here) {
        here->RPC_IncrementTemperature(1, PlayerRef::None(), false);
        temperatureAffected = true;
    }

    if (here) here->UpdateRoomStatusListener(this);
    // At the defaults, 100 units drain 0.625 per second, so oxygen goes from 0 to -1 in 1.6
    // seconds. The clamp lands exactly on -1, which stops growth and starts the decay.
    if (lowO2Units > 0)
        Oxygen = std::max(Oxygen.Get() - dt * oxygenChangePerUnitRate * static_cast<float>(lowO2Units), -1.0f);
    if (Oxygen.Get() <= -1) Intensity = std::max(Intensity.Get() - dt * oxygenIntensityReductionRate, 0.0f);
    // A report serves one tick; without this reset a single report would go on starving the fire.
    lowO2Units = 0;
}

void FireComponent::OnIsActiveChanged() {
    if (IsActive.Get()) onIsActive.Invoke();
    else onIsInactive.Invoke();
}

void FireComponent::OnIntensityLevelChanged() {
    if (!visuals || scalePerIntensityLevel.empty()) return;
    const auto last = static_cast<std::int32_t>(scalePerIntensityLevel.size()) - 1;
    // Level 0, held before the first lighting, clamps to the first entry; levels beyond the array
    // use the last.
    const float scale = scalePerIntensityLevel[static_cast<size_t>(std::clamp(IntensityLevel.Get() - 1, 0, last))];
    visuals->SetLocalScale({scale, scale, scale});
}

void FireComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("onIsActive", onIsActive);
    v("onIsInactive", onIsInactive);
    v("intensityRanges", intensityRanges);
    v("intensityRate", intensityRate);
    v("extinguisherFoamIntensityReduction", extinguisherFoamIntensityReduction);
    v("spawnChildrenIntenityLevels", spawnChildrenIntenityLevels);
    v("oxygenChangePerUnitRate", oxygenChangePerUnitRate);
    v("oxygenMaxUnits", oxygenMaxUnits);
    v("oxygenIntensityReductionRate", oxygenIntensityReductionRate);
    v("childrenFire", childrenFire);
    v("visuals", visuals);
    v("scalePerIntensityLevel", scalePerIntensityLevel);
}

} // namespace Orvane::Interactable
