#pragma once
// Walks a puppet along a route of waypoints by moving its target, one waypoint at a time,
// looping or stopping at the end. A puppet that has not reached its waypoint within the
// timeout is warped there once, so a stuck puppet never holds up the scene it plays in.
// Stopping the route gives the puppet back the target it had before.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

#include <vector>

namespace Orvane::Tutorial {

class PlayerPuppetController;

class PuppetWaypointController : public engine::Behaviour {
    ENGINE_COMPONENT(PuppetWaypointController)
public:
    engine::Ref<PlayerPuppetController> puppetController;
    std::vector<engine::Ref<engine::Transform>> waypoints;
    float waypointReachedDistance = 1;
    float waypointCheckInterval = 0.1f;
    bool loopWaypoints = true;
    float waypointTimeout = 6;
    bool enableWarpFailsafe = true;
    bool showDebugInfo = true;
    bool showWaypointGizmos = true;

    void StartWaypointNavigation();
    void StopWaypointNavigation();
    void SetWaypoints(std::vector<engine::Ref<engine::Transform>> list);
    void AddWaypoint(engine::Transform* waypoint);
    void RemoveWaypoint(engine::Transform* waypoint);
    void ClearWaypoints();
    void ForceWarpToCurrentWaypoint();
    void SetWaypointTimeout(float seconds);
    float GetTimeAtCurrentWaypoint() const;
    float GetTimeRemainingAtCurrentWaypoint() const;
    bool ShouldWarpToWaypoint() const;
    bool ValidateSetup() const;

    bool IsRunning() const { return isRunning; }
    int CurrentWaypointIndex() const { return currentWaypointIndex; }
    int TotalWaypoints() const { return static_cast<int>(waypoints.size()); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine WaypointRoutine();
    void AdvanceToNextWaypoint();
    void WarpToCurrentWaypoint();
    float DistanceToWaypoint(const engine::Transform* waypoint) const;
    void Info(const std::string& line) const;

    bool isRunning = false;
    int currentWaypointIndex = 0;
    engine::Coroutine waypointRoutine;
    float waypointStartTime = 0;
    bool hasWarpedToCurrentWaypoint = false;
    engine::Ref<engine::Transform> previousTarget;
};

} // namespace Orvane::Tutorial
