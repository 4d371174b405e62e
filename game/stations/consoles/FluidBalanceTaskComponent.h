#pragma once
// A pouring puzzle: three vats of whole units (A, B, C) and three valves between them (A-B,
// B-C, A-C). Turning a valve to a side pours everything that fits from the other side's vat
// into that side's; the task's goal is a given number of units in vat B once the last pour has
// finished flowing. The valves are interactables of their own, each on a network object of its
// own (placed in the map), so two players can turn two valves at once; the task component
// carries the task and the vats; each vat has a renderer that animates its liquid.
//
// A pour is written from the vats as they are when the station's authority is held, not as
// the turning player saw them, so units are never created or lost by two pours in flight.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationContract.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine::physics {
class Collider;
} // namespace engine::physics

namespace Orvane::Stations {

class FluidBalanceTaskSO : public BaseTaskSO {
    ENGINE_ASSET(FluidBalanceTaskSO)
public:
    struct PuzzleDefinition {
        std::int32_t startA = 0, startB = 0, startC = 0, goalB = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<PuzzleDefinition> Puzzles;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

class FluidSwitchComponent;

class FluidBalanceTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(FluidBalanceTaskComponent)
public:
    engine::net::Networked<std::int32_t> VatA{this, "VatA", 0};
    engine::net::Networked<std::int32_t> VatB{this, "VatB", 0};
    engine::net::Networked<std::int32_t> VatC{this, "VatC", 0};
    engine::net::Networked<std::int32_t> goalForVatB{this, "goalForVatB", 0};
    // Running while the last pour still flows.
    engine::net::Networked<engine::net::TickTimer> nextDisplayTime{this, "nextDisplayTime", {}};

    // Capacity of every vat (negative counts as 0).
    std::int32_t maxUnits = 5;
    float secondsPerUnit = 1;
    // The valves A-B, B-C, A-C in this order.
    std::array<engine::Ref<FluidSwitchComponent>, 3> switchesAB_BC_AC;

    std::int32_t GetValue(std::uint16_t taskId) override;
    std::int32_t GetVat(int index) const;
    void SetVat(int index, std::int32_t value);
    std::int32_t GoalForB() const { return goalForVatB.Get(); }
    float SecondsPerUnit() const { return secondsPerUnit; }
    std::int32_t Capacity() const { return maxUnits < 0 ? 0 : maxUnits; }
    // The units a full pour moves from `from` into `to` (filled up to the capacity).
    static std::int32_t Pourable(std::int32_t from, std::int32_t to, std::int32_t capacity);
    // Units poured, computed from the vats as this peer sees them now; the vats themselves
    // change once the station's authority is held, from the vats as they are then.
    std::int32_t TransferAll(int fromIdx, int toIdx);
    Stations::FluidBalanceTaskSO* Config() const { return config.Get(); }

    void Spawned() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;

private:
    engine::Ref<Stations::FluidBalanceTaskSO> config;
};

class FluidSwitchComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(FluidSwitchComponent)
public:
    enum class SwitchState : std::uint8_t { Neutral = 0, Left = 1, Right = 2 };

    engine::net::Networked<SwitchState> NetworkedSwitchState{this, "NetworkedSwitchState", SwitchState::Neutral,
                                                             &FluidSwitchComponent::OnNetworkedSwitchStateChanged};

    engine::Ref<engine::Transform> ikGrabPoint;
    ::Player::PlayerController::IKGrabType ikGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    engine::Ref<engine::Transform> handleRootTransform, handleRotationTransform;
    engine::Ref<engine::physics::Collider> handleCollider;
    float neutralZAxisRotation = 0, leftZAxisRotation = 90, rightZAxisRotation = -90;
    // Degrees the handle must come within a side to commit.
    float commitThreshold = 50;
    float stateChangeAnimationSeconds = 0.2f;
    engine::EventList<> onOriginTankEmpty, onOriginTankNotEmpty;

    void Initialize(FluidBalanceTaskComponent* task, int leftVatIndex, int rightVatIndex);
    bool IsWired() const { return parentTask.IsSet(); }
    void ResetSwitchImmediate();
    void CommitSwitchState(SwitchState newState);
    std::int32_t InitiateFluidTransfer(SwitchState state);
    // b - a reduced into (-180, 180].
    static float DeltaAngle(float a, float b);
    // The handle angle in degrees for a point (x, y) around its pivot, in (-180, 180].
    static float HandleAngle(float x, float y);
    // The side a handle at `angle` commits to (Neutral: none).
    SwitchState CommitFor(float angle) const;
    bool IsCoolingDown() const;

    std::int32_t GetValue(std::uint16_t) override { return static_cast<std::int32_t>(NetworkedSwitchState.Get()); }
    void FixedUpdateNetwork() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void TurnHandleTo(float angle);
    void AnimateTo(float target);
    float TargetAngle(SwitchState state) const;
    void OnNetworkedSwitchStateChanged();

    engine::Ref<FluidBalanceTaskComponent> parentTask;
    int leftVatIndex = 0, rightVatIndex = 1;
    engine::net::TickTimer switchUsedCooldown;
    bool isHandleClicked = false;
    bool animating = false;
    float animStart = 0, animTarget = 0, animT = 0;
};

// Shows one vat: the liquid's height follows the vat's units, animated by the flow time, and
// vat B's goal marker stands at the goal.
class FluidVatRenderer : public engine::Behaviour {
    ENGINE_COMPONENT(FluidVatRenderer)
public:
    enum class VatId : std::int32_t { A = 0, B = 1, C = 2 };
    VatId vat = VatId::A;
    engine::Ref<FluidBalanceTaskComponent> parent;
    engine::Ref<engine::Transform> liquidMesh;
    engine::Ref<engine::Transform> goalMarker;
    float unitHeight = 1;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    std::int32_t lastAmount = std::numeric_limits<std::int32_t>::min();
    std::int32_t lastGoal = std::numeric_limits<std::int32_t>::min();
    bool animating = false;
    float fromScale = 0, toScale = 0, elapsed = 0, duration = 0;
};

} // namespace Orvane::Interactable
