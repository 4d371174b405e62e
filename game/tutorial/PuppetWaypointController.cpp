/*
 * The route runs as one coroutine that points the puppet at a waypoint, polls until it is near or
 * its time is up, and then moves the index on. Walking is left to PlayerPuppetController; only its
 * target is changed here, or its position on a warp. StartWaypointNavigation saves the puppet's
 * target and StopWaypointNavigation puts it back, with isRunning guarding both against repeated
 * calls. The index, start time and warp flag are shared by the coroutine and the public methods,
 * so an outside call can change what the loop sees when it resumes.
 */
#include "game/tutorial/PuppetWaypointController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "game/player/PlayerController.h"
#include "game/tutorial/PlayerPuppetController.h"

#include <algorithm>
#include <limits>

namespace Orvane::Tutorial {

namespace {
constexpr const char* kRouteTag = "[PuppetWaypointController] ";
std::string NameOf(const engine::Transform* t) { return t ? t->gameObject()->name() : std::string(); }
} // namespace

void PuppetWaypointController::Reflect(engine::FieldVisitor& v) {
    v("puppetController", puppetController);
    v("waypoints", waypoints);
    v("waypointReachedDistance", waypointReachedDistance);
    v("waypointCheckInterval", waypointCheckInterval);
    v("loopWaypoints", loopWaypoints);
    v("waypointTimeout", waypointTimeout);
    v("enableWarpFailsafe", enableWarpFailsafe);
    v("showDebugInfo", showDebugInfo);
    v("showWaypointGizmos", showWaypointGizmos);
}

void PuppetWaypointController::Awake() {
    if (!puppetController.IsAlive()) puppetController = GetComponent<PlayerPuppetController>();
}

// The result is dropped: this only logs early, and StartWaypointNavigation validates again, so a
// puppet assigned after this point can still run the route.
void PuppetWaypointController::Start() { ValidateSetup(); }

void PuppetWaypointController::Info(const std::string& line) const {
    if (showDebugInfo) engine::Debug::Log(kRouteTag + line, this);
}

// Checking ends at the first problem, and a single dead waypoint anywhere fails the whole route.
bool PuppetWaypointController::ValidateSetup() const {
    if (!puppetController.IsAlive()) {
        engine::Debug::LogError(std::string(kRouteTag) + "No PlayerPuppetController assigned or found on GameObject", this);
        return false;
    }
    if (waypoints.empty()) {
        engine::Debug::LogError(std::string(kRouteTag) + "No waypoints assigned", this);
        return false;
    }
    for (size_t i = 0; i < waypoints.size(); ++i)
        if (!waypoints[i].IsAlive()) {
            engine::Debug::LogError(kRouteTag + engine::Format("Waypoint at index {0} is null", i), this);
            return false;
        }
    return true;
}

// Both refusals come before any state changes, so a rejected call leaves a running route as it
// was.
void PuppetWaypointController::StartWaypointNavigation() {
    if (!ValidateSetup()) {
        engine::Debug::LogError(std::string(kRouteTag) + "Cannot start waypoint navigation - setup validation failed", this);
        return;
    }
    if (isRunning) {
        engine::Debug::LogWarning(std::string(kRouteTag) + "Waypoint navigation is already running", this);
        return;
    }
    currentWaypointIndex = 0;
    isRunning = true;
    // Saved before the routine starts, because its first step overwrites the target and stopping
    // would otherwise hand back a waypoint.
    previousTarget = puppetController->TargetTransform;
    waypointRoutine = StartCoroutine(WaypointRoutine());
    Info(engine::Format("Started waypoint navigation with {0} waypoints", waypoints.size()));
}

// A missing puppet or waypoint counts as out of reach, so it can never pass for an arrival.
float PuppetWaypointController::DistanceToWaypoint(const engine::Transform* waypoint) const {
    const PlayerPuppetController* puppet = puppetController.Get();
    if (!puppet || !waypoint) return std::numeric_limits<float>::max();
    return engine::Vector3::Distance(puppet->transform()->position(), waypoint->position());
}

// Each pass of the outer loop handles one waypoint and reads the list afresh, so waypoints added
// during a run are picked up.
engine::Routine PuppetWaypointController::WaypointRoutine() {
    while (isRunning && !waypoints.empty()) {
        const int index = currentWaypointIndex;
        // The index can lie past the end of a list shortened since the last pass; that is handled
        // like a dead waypoint.
        engine::Transform* waypoint = index < TotalWaypoints() ? waypoints[static_cast<size_t>(index)].Get() : nullptr;
        if (!waypoint) {
            engine::Debug::LogError(kRouteTag + engine::Format("Waypoint at index {0} is null", index), this);
            AdvanceToNextWaypoint();
            // Giving up a frame per skipped waypoint keeps a looping route whose waypoints have
            // all died from spinning without end.
            co_yield nullptr;
            continue;
        }
        // Held as a Ref because the waypoint may be destroyed while the routine is suspended,
        // which would leave the raw pointer dangling.
        const engine::Ref<engine::Transform> target = waypoint;
        if (auto* puppet = puppetController.Get()) puppet->SetTarget(waypoint);
        // The timeout counts from here, and clearing the flag allows one new warp for this
        // waypoint.
        waypointStartTime = engine::Time::time();
        hasWarpedToCurrentWaypoint = false;
        Info(engine::Format("Moving to waypoint {0}: {1}", index, NameOf(waypoint)));
        // The wait ends when the waypoint dies, the puppet is near enough or the timeout passes;
        // with the failsafe off only the first two apply.
        while (target.IsAlive() && DistanceToWaypoint(target.Get()) > waypointReachedDistance && !ShouldWarpToWaypoint())
            co_yield nullptr;
        if (!isRunning) co_return;
        bool warped = false;
        // The loop does not tell which condition ended it, so they are tested again: a puppet
        // within reach is not warped even if its time has run out too.
        if (target.IsAlive() && DistanceToWaypoint(target.Get()) > waypointReachedDistance && ShouldWarpToWaypoint()) {
            WarpToCurrentWaypoint();
            warped = true;
        }
        Info(engine::Format("{0} waypoint {1}: {2}", warped ? "warped to" : "reached", index, NameOf(target.Get())));
        AdvanceToNextWaypoint();
        // At the end of a route that does not loop, AdvanceToNextWaypoint has already stopped
        // navigation and restored the target.
        if (!isRunning) co_return;
        // During this pause the index already names the next waypoint, while the puppet's target,
        // the start time and the warp flag still belong to the last one.
        co_yield engine::WaitForSeconds(waypointCheckInterval);
    }
    // Reached with isRunning still set when the list was emptied during the run, for instance by
    // RemoveWaypoint.
    if (isRunning) {
        isRunning = false;
        Info("Waypoint navigation completed");
    }
}

// With three waypoints the index goes 1, 2, 3; at 3 a looping route wraps to 0, and any other
// stops and leaves the index at 3.
void PuppetWaypointController::AdvanceToNextWaypoint() {
    ++currentWaypointIndex;
    if (currentWaypointIndex < TotalWaypoints()) return;
    if (loopWaypoints) {
        currentWaypointIndex = 0;
        Info("Looping back to waypoint 0");
        return;
    }
    StopWaypointNavigation();
    Info("Reached end of waypoints, stopping navigation");
}

void PuppetWaypointController::WarpToCurrentWaypoint() {
    const int index = currentWaypointIndex;
    engine::Transform* waypoint =
        index >= 0 && index < TotalWaypoints() ? waypoints[static_cast<size_t>(index)].Get() : nullptr;
    PlayerPuppetController* puppet = puppetController.Get();
    if (!waypoint || !puppet) {
        engine::Debug::LogError(kRouteTag + engine::Format("Cannot warp to waypoint - invalid waypoint at index {0}", index), this);
        return;
    }
    const engine::Vector3 to = waypoint->position();
    const bool viaAvatar = puppet->GetComponent<::Player::PlayerController>() != nullptr;
    if (viaAvatar)
        puppet->GetComponent<::Player::PlayerController>()->RPC_WarpTo(to);
    else
        puppet->transform()->SetPosition(to);
    // Set only after a warp was issued. It keeps ShouldWarpToWaypoint false until the routine
    // takes up another waypoint.
    hasWarpedToCurrentWaypoint = true;
    if (showDebugInfo)
        engine::Debug::LogWarning(
            kRouteTag + engine::Format(viaAvatar ? "Warped to waypoint {0} ({1}) after {2} seconds timeout"
                                            : "Direct warped to waypoint {0} ({1}) after {2} seconds timeout",
                                  index, NameOf(waypoint), waypointTimeout),
            this);
}

// Ignores both the timeout and enableWarpFailsafe, but does nothing outside a run.
void PuppetWaypointController::ForceWarpToCurrentWaypoint() {
    if (isRunning && currentWaypointIndex >= 0 && currentWaypointIndex < TotalWaypoints()) WarpToCurrentWaypoint();
}

// A call while stopped returns at once, so the saved target is not put back over one that was set
// since.
void PuppetWaypointController::StopWaypointNavigation() {
    if (!isRunning) return;
    isRunning = false;
    if (waypointRoutine.IsSet()) StopCoroutine(waypointRoutine);
    waypointRoutine = {};
    if (auto* puppet = puppetController.Get()) puppet->SetTarget(previousTarget.Get());
    Info("Stopped waypoint navigation");
}

// A running route starts again at waypoint 0. Stopping first restores the old target, so the
// restart saves that one and not a waypoint; a new list that fails validation leaves the route
// stopped.
void PuppetWaypointController::SetWaypoints(std::vector<engine::Ref<engine::Transform>> list) {
    waypoints = std::move(list);
    if (isRunning) {
        StopWaypointNavigation();
        StartWaypointNavigation();
    }
}

void PuppetWaypointController::AddWaypoint(engine::Transform* waypoint) {
    waypoints.emplace_back(waypoint);
    Info(engine::Format("Added waypoint: {0}. Total waypoints: {1}", NameOf(waypoint), waypoints.size()));
}

// Only the first match goes: a waypoint listed twice keeps its later entry, and an unlisted one
// changes nothing.
void PuppetWaypointController::RemoveWaypoint(engine::Transform* waypoint) {
    auto it = std::find_if(waypoints.begin(), waypoints.end(), [&](const auto& w) { return w.Get() == waypoint; });
    if (it != waypoints.end()) waypoints.erase(it);
}

void PuppetWaypointController::ClearWaypoints() {
    waypoints.clear();
    StopWaypointNavigation();
}

void PuppetWaypointController::SetWaypointTimeout(float seconds) {
    // The floor keeps a zero or negative value from timing out each waypoint the moment it is set;
    // 0 becomes 0.1.
    waypointTimeout = std::max(0.1f, seconds);
    Info(engine::Format("Waypoint timeout set to {0} seconds", waypointTimeout));
}

float PuppetWaypointController::GetTimeAtCurrentWaypoint() const {
    return isRunning ? engine::Time::time() - waypointStartTime : 0;
}

// The largest float means that no warp is due. With a timeout of 6, 4.5 seconds in gives 1.5, and
// an overdue waypoint gives 0 and not a negative time.
float PuppetWaypointController::GetTimeRemainingAtCurrentWaypoint() const {
    if (!isRunning || !enableWarpFailsafe) return std::numeric_limits<float>::max();
    return std::max(0.0f, waypointTimeout - GetTimeAtCurrentWaypoint());
}

bool PuppetWaypointController::ShouldWarpToWaypoint() const {
    return enableWarpFailsafe && !hasWarpedToCurrentWaypoint && GetTimeAtCurrentWaypoint() >= waypointTimeout;
}

} // namespace Orvane::Tutorial
