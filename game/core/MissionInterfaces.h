#pragma once
// What the mission loop asks of the ship and of each ape. The loop is a match state and sits
// below the ship and the avatars, so it reaches them through these: the ship's system and the
// player controller implement them and record themselves here, per world.
class BaseTaskSO;
enum class TaskCooldownGroup : int;

namespace engine {
class Behaviour;
}

namespace Orvane {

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
    // The master client gave this ape a task of a cooldown group: its cooldown starts.
    virtual void NotifyTaskWithCooldownGroup(TaskCooldownGroup group) = 0;

    // This peer's own ape while it lives, or none.
    static IMissionCrewMember* Local();
    // `member` must implement this interface; null clears the record.
    static void SetLocal(engine::Behaviour* member);
};

} // namespace Orvane
