#pragma once
// One task spread over switches in several rooms. Outside a task every switch stands on.
// Dealing the task, the panel picks a few switches at random, turns them off and labels each
// slot with the room of its switch; the crew must turn them back on in the panel's order. A
// switch turned on out of order goes off again, its penalties apply, and the panel turns its
// chosen switches off again. The scheduler measures progress as the number of chosen
// switches that are on from the start of the order.
//
// A switch's flip is announced to every peer by the flipping player, who holds the switch's
// state authority; announcements from any other peer are refused, since the failure one makes
// every peer take penalties. The completion side effects are applied by the panel's state
// authority alone, once per dealt task.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/net/NetworkBehaviourRef.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "game/stations/StationContract.h"
#include "game/mission/TaskConfigs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::render {
class MeshFilter;
}
namespace Orvane::Interactable {
class TaskStageResult;
}
class SystemResetTaskComponent;

// A room label drawn from a 3 x 3 atlas by replacing the texture coordinates of a quad.
class RoomDecalSetter : public engine::Behaviour {
    ENGINE_COMPONENT(RoomDecalSetter)
public:
    enum class DecalType : std::int32_t {
        Mechanical = 0,
        Engine = 1,
        Cockpit = 2,
        Quarters = 3,
        Botany = 4,
        Medical = 5,
        Kitchen = 6,
        CargoBay = 7,
        Computer = 8,
    };
    static constexpr int kDecalCount = 9;

    engine::Ref<engine::render::MeshFilter> decalMesh;
    // Built when the component is created: the quad's four coordinates per label.
    std::array<std::array<engine::Vector2, 4>, kDecalCount> uvOffsets{};

    // The coordinates of label `decalType`, in vertex order.
    static std::array<engine::Vector2, 4> UVsFor(DecalType decalType);
    // A value outside the atlas changes nothing.
    void SetDecal(DecalType decalType);

    void Awake() override;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class SystemResetTaskSO : public BaseTaskSO {
    ENGINE_ASSET(SystemResetTaskSO)
public:
    std::vector<engine::Ref<BaseTaskSideEffectSO>> TaskCompleteSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

class SystemResetSwitchComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(SystemResetSwitchComponent)
public:
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &SystemResetSwitchComponent::renderState};
    engine::net::Rpc<> Rpc_NotifySwitchSuccess{this, "Rpc_NotifySwitchSuccess", engine::net::RpcSources::StateAuthority,
                                               engine::net::RpcTargets::All, &SystemResetSwitchComponent::OnNotifySwitchSuccess};
    engine::net::Rpc<> Rpc_NotifySwitchFailure{this, "Rpc_NotifySwitchFailure", engine::net::RpcSources::StateAuthority,
                                               engine::net::RpcTargets::All, &SystemResetSwitchComponent::OnNotifySwitchFailure};

    engine::EventList<> switchOn, switchOff, switchValid, switchInvalid;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> invalidResetPenalties;
    engine::Ref<::SystemResetTaskComponent> systemResetParent;

    std::int32_t GetValue(std::uint16_t taskId) override;
    void RegisterParent(::SystemResetTaskComponent* parent) { systemResetParent = parent; }
    void setActive(bool active);
    // Turns the switch off once its authority is held, then runs `onComplete`.
    void ResetSwitch(std::function<void()> onComplete);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onInteractStart(PlayerInteractController* interactor) override;
    void onReset() override;
    void renderState();

private:
    void OnNotifySwitchSuccess();
    void OnNotifySwitchFailure();
};

} // namespace Orvane::Interactable

class SystemResetTaskComponent : public Orvane::Stations::StationInteractable {
    ENGINE_COMPONENT(SystemResetTaskComponent)
public:
    using Switch = Orvane::Interactable::SystemResetSwitchComponent;
    static constexpr int kMaxSwitches = 5;

    struct RoomToDecal {
        engine::Ref<Orvane::Map::RoomSO> RoomSO;
        RoomDecalSetter::DecalType DecalType = RoomDecalSetter::DecalType::Cockpit;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::net::NetworkLinkedList<engine::net::NetworkBehaviourRef<Switch>, kMaxSwitches> CurrentTaskSwitches{
        this, "CurrentTaskSwitches", &SystemResetTaskComponent::setSwitchDecals};
    engine::net::Networked<bool> hasStarted{this, "hasStarted", false};

    std::vector<engine::Ref<engine::GameObject>> roomIndicatorObjects;
    std::vector<engine::Ref<Orvane::Interactable::TaskStageResult>> statusLights;
    std::vector<engine::Ref<RoomDecalSetter>> roomDecals;
    std::vector<engine::Ref<Switch>> candidateSwitches;
    std::vector<RoomToDecal> roomToDecalMappings;

    // 0 while a chosen switch is off or the dealt ones are still being turned off; else 1,
    // applying the completion side effects first when they are still due and this peer holds
    // the panel's authority.
    std::int32_t GetValue(std::uint16_t taskId) override;
    // The chosen switches that are on, counted in order up to the first that is off (none
    // while the dealt ones are still being turned off).
    std::uint16_t GetProgress(std::uint16_t taskId) override;
    Orvane::Interactable::SystemResetTaskSO* GetConfig();
    // Whether `flippedSwitch` may go on now; an out-of-order flip of a chosen switch resets
    // the panel.
    bool CheckSwitchFlipIsValid(Switch* flippedSwitch);
    RoomDecalSetter::DecalType getDecalForRoom(const Orvane::Map::RoomSO* room) const;
    // The chosen switches that resolve on this peer, in order.
    std::vector<Switch*> ChosenSwitches() const;

    void Spawned() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;

private:
    void setSwitchDecals();
    void setSwitchesToOff(std::function<void()> onComplete);
    void updateVisuals();
    void resetOnFailure();
};
