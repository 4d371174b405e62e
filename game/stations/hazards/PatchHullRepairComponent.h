#pragma once
// A hull breach in a room wall. When its task is dealt, one of the configuration's patch
// templates is drawn on the wall and the room loses oxygen; a player at the station welds
// along the template's outline on a line-trace surface, every weld landing on the nearest
// outline point not yet welded. Once the configured share of the outline is welded the
// breach closes and the room gets its oxygen back.
//
// The oxygen taken is networked undo data, so whichever peer holds the breach's authority
// gives back exactly what an earlier authority took, and an opening never stacks on another.
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkArray.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableWheel.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine::render {
class ParticleSystem;
}
namespace Orvane::Map {
class RoomEnvironmentProcessor;
}

// A patch shape: consecutive nodes are the segments of its outline.
class PatchHullTemplate : public engine::Behaviour {
    ENGINE_COMPONENT(PatchHullTemplate)
public:
    std::vector<engine::Ref<engine::Transform>> Nodes;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class PatchHullRepairSO : public BaseTaskSO {
    ENGINE_ASSET(PatchHullRepairSO)
public:
    // Template objects, each carrying a PatchHullTemplate.
    std::vector<engine::Ref<engine::GameObject>> Templates;
    // Share (0..1) of the outline points that must be welded.
    float MinRepairPerc = 0.8f;
    float MaxDamage = 1;
    float DamagePerPoint = 0;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> DamagedSideEffects;

    // The ship damage of the breach shrinks with the crew's hull resistance.
    float GetBuffedDamageMultiplier() const override;
    void Reflect(engine::FieldVisitor& v) override;
};

class PatchHullRepairComponent : public Interactable {
    ENGINE_COMPONENT(PatchHullRepairComponent)
public:
    static constexpr int kPointsMax = 128;

    engine::Ref<InteractableLineTraceComponent> LineTrace;
    engine::Ref<engine::Transform> TemplateRoot;
    engine::Ref<engine::Transform> RepairRoot;
    engine::Ref<engine::GameObject> WeldPointPrefab;
    std::int16_t OxygenUnits = 10;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    // World distance between two outline samples.
    float LineResolution = 0.1f;
    engine::Ref<engine::render::ParticleSystem> WeldSparks;
    engine::EventList<> OnIsBroken, OnIsNotBroken;

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &PatchHullRepairComponent::OnIsActiveChanged};
    // 1-based into the configuration's Templates; 0: none.
    engine::net::Networked<std::uint16_t> TemplateIndex{this, "TemplateIndex", 0, &PatchHullRepairComponent::BuildTemplate};
    // Outline indices of the welded points, in welding order.
    engine::net::NetworkArray<std::uint16_t, kPointsMax> RepairedTexelIndices{this, "RepairedTexelIndices",
                                                                              &PatchHullRepairComponent::RebuildWeldPoints};
    engine::net::Networked<std::uint16_t> RepairedTexelIndicesCount{this, "RepairedTexelIndicesCount", 0,
                                                                    &PatchHullRepairComponent::RebuildWeldPoints};
    engine::net::Networked<float> Damage{this, "Damage", 0};
    // Oxygen units this breach has taken from its room, and who was blamed for it.
    engine::net::Networked<std::int16_t> o2UndoUnits{this, "o2UndoUnits", 0};
    engine::net::Networked<engine::net::PlayerRef> o2UndoBlamePlayer{this, "o2UndoBlamePlayer", engine::net::PlayerRef::Invalid()};

    bool IsExitable() const override { return true; }
    std::int32_t GetValue(std::uint16_t taskId) override;
    bool IsPickable(PlayerInteractController* player) override;

    void SetInactive();
    // A press of the line trace: welds the nearest outline point not yet welded.
    void OnTexelDown(InteractableLineTraceComponent* lineTrace, bool isInside, engine::Vector2 texel, engine::Vector3 mouseWorld);
    void AddRepair(std::uint16_t idx);
    engine::Vector3 TexelToWorldPos(engine::Vector2 texel) const;
    engine::GameObject* GetCurrentTemplate();
    PatchHullRepairSO* GetConfig();
    void RepairedTexelIndicesAdd(std::uint16_t value);
    bool RepairedTexelIndicesContains(std::uint16_t value) const;
    void RepairedTexelIndicesClear() { RepairedTexelIndicesCount = std::uint16_t{0}; }
    void ApplyO2Change();
    void UndoO2Change();
    bool HasValidUndoData() const;
    void ResetUndoData();
    // For designer-bound events: enough damage fails the attempt, which starts over.
    void AddDamage();

    // The outline's points on the surface, as this peer sampled them.
    const std::array<engine::Vector2, kPointsMax>& ValidTexels() const { return validTexels; }
    int ValidTexelCount() const { return validTexelCount; }
    const std::vector<engine::Ref<engine::GameObject>>& WeldPoints() const { return weldPoints; }
    Map::RoomEnvironmentProcessor* Room();

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    bool checkCanInteract(PlayerInteractController* player) override;
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    // Every peer shows the welding tool in the welder's hand while the use lasts.
    void onInteractStartRender(PlayerInteractController* interactor) override;
    void onInteractFinishRender() override;
    void recalculateGoal() override;
    void onReset() override;

private:
    engine::Ref<PlayerInteractController> weldingHands;
    void OnIsActiveChanged();
    void BuildTemplate();
    void RebuildWeldPoints();
    void SpawnWeldPoint(engine::Vector2 texel);
    void RemoveWeldPoints();
    // Only the breach's authority (or, with none, the room's) moves the room's oxygen.
    bool MayChangeOxygen();
    // The use ends: the trace lets go and the station is left.
    void StopUse();

    engine::Ref<Map::RoomEnvironmentProcessor> room;
    engine::Ref<PatchHullTemplate> templ;
    std::array<engine::Vector2, kPointsMax> validTexels{};
    int validTexelCount = 0;
    std::vector<engine::Ref<engine::GameObject>> weldPoints;
};

} // namespace Orvane::Interactable
