#pragma once
// What the mission loop asks of the ship and of each ape. The loop is a match state and sits
// below the ship and the avatars, so it reaches them through these: the ship's system and the
// player controller implement them and record themselves here, per world.
#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/PlayerRef.h"

#include <cstdint>

class BaseTaskSO;
enum class TaskCooldownGroup : int;

namespace engine {
class Behaviour;
}

namespace Orvane::Core {

class IMissionShip {
public:
    virtual ~IMissionShip() = default;
    virtual void StartMission() = 0;
    virtual void DamageShip(float damage) = 0;
    virtual void MoveShip(float distance) = 0;
    virtual bool IsAtDestination() const = 0;
    virtual bool IsShipDestroyed() const = 0;
    virtual double GetDistanceToDestinationPercent() const = 0;
    // How long the mission has run, kept for the summary.
    virtual void SetTotalTravelTime(float seconds) = 0;
    // ---- what the summary reads of the finished mission
    virtual float GetShipHealth() const = 0;
    // Health over the mission's starting health (0 without a mission).
    virtual float GetShipHealthPercent() const = 0;
    virtual double GetDistanceTraveled() const = 0;
    virtual float GetTotalTravelTime() const = 0;

    // The current world's ship while it lives; none outside a mission scene.
    static IMissionShip* Current();
    // `ship` must implement this interface (anything else is ignored and clears the record).
    static void SetCurrent(engine::Behaviour* ship);
    // Clears the record only if it is still `ship`, so a refused duplicate leaves it alone.
    static void ClearCurrent(const engine::Behaviour* ship);
};

class IMissionCrewMember {
public:
    virtual ~IMissionCrewMember() = default;
    virtual bool IsDowned() const = 0;
    virtual bool CanHaveTask(const BaseTaskSO* taskSo) const = 0;
    virtual void TakeoffEnd() = 0;
    // ---- the launch, on this peer's own ape
    // Leaves a carry before the forced seating.
    virtual void PrepareForLaunch() = 0;
    virtual void TakeoffStart() = 0;
    // Pitch and yaw in degrees.
    virtual void SetCameraLookRotation(engine::Vector2 look) = 0;
    virtual void SetCameraBasedCullingEnabled(bool shouldCull) = 0;
    // ---- the end of the mission: the master client moves and poses every ape
    // Downs the ape on its owner's client unless it is seated.
    virtual void DownIfNotSeated() = 0;
    virtual void WarpTo(engine::Vector3 position) = 0;
    virtual void WarpToSummaryScreen(engine::Vector3 position, engine::Quaternion rotation, bool isForVictory,
                                     std::int32_t ndx, float velocity, float rotationVelocity) = 0;
    virtual void SetPlayerInputEnabled(bool enabled) = 0;
    virtual void StartSummary() = 0;
    // The local camera's effects off; false when this peer has none to turn off.
    virtual bool DisableCameraEffects() = 0;
    // The master client gave this ape a task of a cooldown group: its cooldown starts.
    virtual void NotifyTaskWithCooldownGroup(TaskCooldownGroup group) = 0;

    // This peer's own ape while it lives, or none.
    static IMissionCrewMember* Local();
    // `member` must implement this interface; null clears the record.
    static void SetLocal(engine::Behaviour* member);
};

// The rooms' environment of this peer, as the end of the mission clears it.
class IMissionEnvironment {
public:
    virtual ~IMissionEnvironment() = default;
    virtual void EndAllEnvironmentalEffects() = 0;

    static IMissionEnvironment* Current();
    static void SetCurrent(engine::Behaviour* environment);
    static void ClearCurrent(const engine::Behaviour* environment);
};

// A cinematic of the ship's take-off or landing, played on every peer.
class IShipCinematicSequence {
public:
    virtual ~IShipCinematicSequence() = default;
    virtual engine::Routine PerformSequence() = 0;
    virtual void Cleanup() = 0;
};

// The landing approach's presentation, which the mission loop starts and stops on every peer.
class IMissionLandingCountdown {
public:
    virtual ~IMissionLandingCountdown() = default;
    virtual void StartCountdown(float duration) = 0;
    virtual void StopCountdown() = 0;
};

// A ready chair of the lobby, as the lobby state sees it.
class ILobbyChair {
public:
    virtual ~ILobbyChair() = default;
    virtual bool IsChairInUse() const = 0;
    // The raw id of the chair's network object, as the forced seating names it.
    virtual std::uint32_t ChairObjectRawId() const = 0;
    // On the client of the local player: gets up from whatever it does and sits here.
    virtual void SeatLocalPlayerForLaunch() = 0;
};

// The console that grants the mission's one lull, as the mission loop checks a request.
class IMissionLullConsole {
public:
    virtual ~IMissionLullConsole() = default;
    // The player using the console now.
    virtual engine::net::PlayerRef LullUser() const = 0;

    // The current world's console while it lives, or none.
    static IMissionLullConsole* Current();
    static void SetCurrent(engine::Behaviour* console);
    static void ClearCurrent(const engine::Behaviour* console);
};

} // namespace Orvane::Core
