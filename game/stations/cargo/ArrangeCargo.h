#pragma once
// The cargo bay's sliding-crate puzzle. A dealt station lays out one of its configuration's
// layouts on a grid of floor squares: one pushable crate, blockers and a goal rise out of the
// floor as networked objects. An ape pushes the crate by one of its four handles; it slides
// until a blocker, another crate or the grid's edge stops it. The goal catches a crate that
// slides over it: the station shows the result, then goes inactive, which the scheduler reads
// as done. An ape standing in front of a sliding crate blows it up: the layout sinks and the
// same layout rises again. A reset button lays the layout out again on demand.
//
// Who runs what: the station's state authority (the master once it binds the task) spawns and
// animates the layout and counts results. Pushing takes the crate (a handle's authority is the
// crate's) and the goal, so the slide, the goal's catch and the explosion run on the pushing
// peer, which reports them to the station by message when it does not hold the station.
//
// The reports are checked by the station: a success only when its goal says it caught the
// crate (or the sender holds that goal), an explosion only for a crate it lists, each only
// from the peer holding that object.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"
#include "game/stations/cargo/CargoGridRules.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine
namespace engine::physics {
class Rigidbody;
} // namespace engine::physics
namespace KestrumGames::Atoms {
class FloatAtomVariable;
}
namespace Player {
class PlayerController;
}

// One puzzle layout: the objects in spawn order.
class ArrangeCargoTemplateSO : public engine::Asset {
    ENGINE_ASSET(ArrangeCargoTemplateSO)
public:
    enum class ObjectType : std::int32_t { None = 0, Pusher = 1, Blocker = 2, Goal = 3 };
    struct ObjectData {
        ObjectType Type = ObjectType::None;
        engine::Vector2 Position;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<ObjectData> Objects;
    void Reflect(engine::FieldVisitor& v) override;
};

class ArrangeCargoTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ArrangeCargoTaskSO)
public:
    std::vector<engine::Ref<ArrangeCargoTemplateSO>> Templates;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class ArrangeCargoTaskComponent;

class ArrangeCargoGridSquare : public engine::Behaviour {
    ENGINE_COMPONENT(ArrangeCargoGridSquare)
public:
    // Where an object rises from and sinks back to.
    engine::Ref<engine::Transform> ObjectSpawnRoot;
    // Where an object rests on this square.
    engine::Ref<engine::Transform> ObjectTransformRoot;
    engine::EventList<> OnSpawn, OnDespawn;

    void SpawnObject() { OnSpawn.Invoke(); }
    void DespawnObject() { OnDespawn.Invoke(); }
    engine::Transform* SpawnRoot() const;
    engine::Transform* RestRoot() const;
    void Reflect(engine::FieldVisitor& v) override;
};

class ArrangeCargoGrid : public engine::Behaviour {
    ENGINE_COMPONENT(ArrangeCargoGrid)
public:
    engine::Vector2 Size;
    // Size.x * Size.y squares, row by row.
    std::vector<engine::Ref<ArrangeCargoGridSquare>> Squares;

    std::int32_t MaxSize() const { return Stations::CargoGrid::MaxSize(Size); }
    // Null off the list (negative or too large an index) and for an unset square.
    ArrangeCargoGridSquare* GetSquare(engine::Vector2 position) const;
    void Reflect(engine::FieldVisitor& v) override;
};

// Every object of a layout: a networked object spawned under the station.
class IArrangeCargoObject {
public:
    virtual ~IArrangeCargoObject() = default;
    virtual engine::net::NetworkObject* GetNetworkObject() = 0;
    virtual void SetTaskComponent(ArrangeCargoTaskComponent* station) = 0;
    virtual engine::Vector2 GetGridPosition() const = 0;
    virtual void SetGridPosition(engine::Vector2 position) = 0;
};

// What the three kinds of cargo object share: their square and their station.
class ArrangeCargoObject : public engine::net::NetworkBehaviour, public IArrangeCargoObject {
public:
    engine::net::Networked<engine::Vector2> GridPosition{this, "GridPosition"};
    engine::net::Networked<engine::net::NetworkId> TaskComponentId{this, "TaskComponentId", {},
                                                                 &ArrangeCargoObject::OnTaskComponentIdChanged};

    engine::net::NetworkObject* GetNetworkObject() override { return Object(); }
    void SetTaskComponent(ArrangeCargoTaskComponent* station) override;
    engine::Vector2 GetGridPosition() const override { return GridPosition.Get(); }
    void SetGridPosition(engine::Vector2 position) override { GridPosition = position; }
    // The station of TaskComponentId, resolved through the runner; null while it is unknown.
    ArrangeCargoTaskComponent* Station();
    ::AuthorityHandler* Authority();

    void Spawned() override;

protected:
    virtual void OnTaskComponentIdChanged();

private:
    engine::Ref<ArrangeCargoTaskComponent> taskComponent;
    engine::Ref<::AuthorityHandler> authorityHandler;
};

class ArrangeCargoBlocker : public ArrangeCargoObject {
    ENGINE_COMPONENT(ArrangeCargoBlocker)
};

class ArrangeCargoGoal : public ArrangeCargoObject, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ArrangeCargoGoal)
public:
    // Set once the goal caught the crate; never cleared.
    engine::net::Networked<bool> IsSuccess{this, "IsSuccess", false, &ArrangeCargoGoal::OnIsSuccessChanged};
    engine::EventList<> OnSuccess, OnNotSuccess;

    ::AuthorityHandler* AuthorityHandler() { return Authority(); }
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnIsSuccessChanged();
};

class ArrangeCargoPusherExplodeComponent;

// The crate.
class ArrangeCargoPusherComponent : public ArrangeCargoObject {
    ENGINE_COMPONENT(ArrangeCargoPusherComponent)
public:
    // Off until the layout has risen, and again once the crate sits on the goal.
    engine::net::Networked<bool> IsPushable{this, "IsPushable", false};
    // World position of the square the crate slides to; zero when it rests.
    engine::net::Networked<engine::Vector3> CurrentDestination{this, "CurrentDestination"};
    engine::net::Networked<engine::Vector2> DestinationGridPosition{this, "DestinationGridPosition"};
    // Direction of the slide in the station's frame; zero while resting.
    engine::net::Networked<engine::Vector3> LocalPushDirection{this, "LocalPushDirection", {},
                                                               &ArrangeCargoPusherComponent::OnLocalPushDirectionChanged};

    engine::Ref<engine::physics::Rigidbody> Rigidbody;
    float Speed = 0;
    // By face: 0 +x, 1 -x, 2 +z, 3 -z.
    std::vector<engine::Ref<ArrangeCargoPusherExplodeComponent>> ExplodeComponents;
    engine::Ref<engine::GameObject> ExplodePrefab;
    engine::EventList<> OnHasTaskForPlayer, OnDoesNotHaveTaskForPlayer;
    float positionEpsilon = 0.001f;

    bool HasDestination() const;
    bool CanPush(engine::Vector3 localPushDirection);
    void Push(engine::Vector3 localPushDirection);
    void SetToGoal(engine::Vector2 gridPosition, engine::Vector3 position);
    void Explode();
    void SetPushable(bool pushable) { IsPushable = pushable; }
    void ShowActiveTask(bool show) { (show ? OnHasTaskForPlayer : OnDoesNotHaveTaskForPlayer).Invoke(); }
    ::AuthorityHandler* AuthorityHandler() { return Authority(); }
    // The face that can explode now: 0..3, -1 while resting.
    static int DangerousFace(engine::Vector3 localPushDirection);

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnLocalPushDirectionChanged();
    engine::Vector3 Position() const;
    void MoveTo(engine::Vector3 position);
    bool exploded = false;
};

// One push handle on a side of the crate.
class ArrangeCargoPushDirectionComponent : public Interactable {
    ENGINE_COMPONENT(ArrangeCargoPushDirectionComponent)
public:
    engine::Ref<Orvane::Interactable::ArrangeCargoPusherComponent> ArrangeCargoPusherComponent;
    engine::Vector3 LocalPushDirection;
    // How far past the handle's plane the pusher may stand.
    float PlayerBuffer = 0;

    // Taking over a handle takes over the crate.
    ::AuthorityHandler* AuthorityHandler() override;
    bool IsExitable() const override { return true; }
    bool IsPickable(PlayerInteractController* player) override;
    bool AllowPickingInsideCollider(PlayerInteractController* player) override { return IsPickable(player); }
    // The handle test for a player standing at `worldPosition`.
    bool AcceptsPlayerAt(engine::Vector3 worldPosition);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override { return IsPickable(player); }
    void onInteractStart(PlayerInteractController* interactor) override;
};

// A trigger in front of one face of the crate; armed only while the crate slides toward it.
class ArrangeCargoPusherExplodeComponent : public engine::net::NetworkBehaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ArrangeCargoPusherExplodeComponent)
public:
    engine::Ref<ArrangeCargoPusherComponent> Pusher;
    engine::EventList<> OnExplode;

    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;
    void FixedUpdateNetwork() override;
    const std::vector<engine::Ref<::Player::PlayerController>>& Players() const { return players; }
    // A disarmed face hears no exits, so it forgets who stood in front of it.
    void Disarm() { players.clear(); }
    void Reflect(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Ref<::Player::PlayerController>> players;
};

// Throws the apes standing on the grid off it when a layout rises.
class ArrangeCargoPlayerImpulser : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ArrangeCargoPlayerImpulser)
public:
    float ImpulseDirectionalForce = 10;
    float ImpulseUpwardForce = 6;
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> MinStunTime;
    engine::EventList<> OnImpulse;

    void ImpulsePlayers();
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void OnTriggerExit(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    std::vector<engine::Ref<::Player::PlayerController>> players;
};

class ArrangeCargoTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(ArrangeCargoTaskComponent)
public:
    static constexpr int MaxCargoObjects = 64;
    using ObjectType = ::ArrangeCargoTemplateSO::ObjectType;

    struct ObjectPrefabData {
        ObjectType Type = ObjectType::None;
        engine::Ref<engine::GameObject> Prefab;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &ArrangeCargoTaskComponent::OnIsActiveChanged};
    // 1-based into the configuration's templates; 0 = none.
    engine::net::Networked<std::uint16_t> TemplateIndex{this, "TemplateIndex", 0};
    engine::net::Networked<float> ResultTime{this, "ResultTime", 0.0f};
    engine::net::Networked<float> ExplodeTime{this, "ExplodeTime", 0.0f};
    engine::net::Networked<float> SpawnTime{this, "SpawnTime", 0.0f};
    engine::net::Networked<float> DespawnTime{this, "DespawnTime", 0.0f};
    engine::net::NetworkLinkedList<engine::net::NetworkId, MaxCargoObjects> CargoObjectIds{
        this, "CargoObjectIds", &ArrangeCargoTaskComponent::OnCargoObjectIdsChanged};

    engine::net::TargetedRpc<> Rpc_ShowSuccess{
        this, "Rpc_ShowSuccess",
        engine::net::RpcSources::Anyone("only when the station's goal caught the crate, from the goal's holder"),
        engine::net::RpcTargets::StateAuthority, &ArrangeCargoTaskComponent::OnRpcShowSuccess};
    engine::net::TargetedRpc<engine::net::NetworkId> Rpc_ShowExplode{
        this, "Rpc_ShowExplode", engine::net::RpcSources::Anyone("only for a listed crate, from the crate's holder"),
        engine::net::RpcTargets::StateAuthority, &ArrangeCargoTaskComponent::OnRpcShowExplode};

    std::vector<ObjectPrefabData> Prefabs;
    engine::Ref<ArrangeCargoGrid> Grid;
    engine::Ref<ArrangeCargoPlayerImpulser> PlayerImpulser;
    float SpawnDelay = 0;
    float DespawnDelay = 0;
    float DespawnToSpawnDelay = 0;
    float ResultDelay = 0;
    float ExplodeDelay = 0;
    engine::AnimationCurve SpawnAnimCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve DespawnAnimCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::Transform> ResetButtonTransform;
    engine::EventList<> OnActive, OnInactive;

    ::ArrangeCargoTaskSO* GetConfig();
    ::ArrangeCargoTemplateSO* GetTemplate();
    engine::GameObject* GetPrefab(ObjectType type) const;
    // The live objects of CargoObjectIds in spawn order; ids that do not resolve are skipped.
    std::vector<ArrangeCargoObject*> CargoObjects();
    ArrangeCargoPusherComponent* GetPusher();
    ArrangeCargoGoal* GetGoal();

    // ---- grid queries of the push rule
    static engine::Vector2 GetGridDirectionFromWorldDirection(engine::Vector3 direction) {
        return Stations::CargoGrid::StepOf(direction);
    }
    IArrangeCargoObject* GetObjectAt(engine::Vector2 position);
    engine::Vector2 GetPusherDestination(ArrangeCargoPusherComponent* pusher, engine::Vector3 pushDirection);
    Stations::CargoGrid::OccupantAt Occupants();

    void Setup();
    void Cleanup(float extraDelay);
    void ResetStage();
    bool CanReset();
    void CompleteTask();

    void RequestShowSuccess();
    void RequestShowExplode(engine::net::NetworkId id);
    void ShowSuccess() { ResultTime = ResultDelay; }
    void ShowExplode(engine::net::NetworkId id);
    void PusherReadyAfterSpawn() { handleTaskForPlayerEvents(); }

    bool IsShowingResult() const { return ResultTime.Get() > 0; }
    bool IsShowingExplode() const { return ExplodeTime.Get() > 0; }
    bool IsSpawning() const { return SpawnTime.Get() > 0; }
    bool IsDespawning() const { return DespawnTime.Get() > 0; }

    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsPickable(PlayerInteractController* player) override {
        (void)player;
        return false;
    }

    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void ShowTaskPip() override;
    void HideTaskPip() override;

private:
    void OnIsActiveChanged();
    void OnCargoObjectIdsChanged();
    void OnRpcShowSuccess(const engine::net::PlayerRef& target, const engine::net::RpcInfo& info);
    void OnRpcShowExplode(const engine::net::PlayerRef& target, const engine::net::NetworkId& id,
                          const engine::net::RpcInfo& info);
    // The end of the rise: every object on its square, the crate pushable, the crate's pips.
    void FinishSpawn();
    ArrangeCargoGridSquare* SquareOf(const IArrangeCargoObject* object) const;
    // Moves every live object between its square's two roots.
    void PlaceObjects(bool fromSpawnRoot, float t);

    std::vector<engine::Ref<ArrangeCargoObject>> cachedCargoObjects;
    std::function<void()> onDespawnDone;
    bool shouldSpawnAfterDespawn = false;
};

class ArrangeCargoResetComponent : public Interactable {
    ENGINE_COMPONENT(ArrangeCargoResetComponent)
public:
    engine::Ref<Orvane::Interactable::ArrangeCargoTaskComponent> ArrangeCargoTaskComponent;

    // Pressing the button takes over the station.
    ::AuthorityHandler* AuthorityHandler() override;
    bool IsExitable() const override { return true; }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return true;
    }
    void onInteractStart(PlayerInteractController* interactor) override;
};

} // namespace Orvane::Interactable
