/*
 * Runs a hull breach that players weld shut along an outline. recalculateGoal picks a template and
 * marks the hull broken, BuildTemplate samples the outline into validTexels, and OnTexelDown snaps
 * each traced texel to the nearest sample and hands its index to AddRepair. Repaired indices are
 * kept in networked storage, while validTexels and the weld objects are local, so the outline has
 * to be built before indices can be turned into positions. When enough samples are welded,
 * IsActive turns false, and OnIsActiveChanged gives the room back the oxygen taken when the hull
 * broke.
 */
#include "game/stations/hazards/PatchHullRepairComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/Instantiate.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRNG.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/effects/ParticleSystem.h"
#include "game/input/InputManager.h"
#include "game/mission/TaskSideEffects.h"
#include "game/session/GameManager.h"
#include "game/stations/hazards/HazardHelpers.h"
#include "game/stations/repair/RepairHelpers.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/utilities/Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

void PatchHullTemplate::Reflect(engine::FieldVisitor& v) { v("Nodes", Nodes); }

namespace Orvane::Interactable {

using engine::Vector2;
using engine::Vector3;
using engine::net::PlayerRef;

float PatchHullRepairSO::GetBuffedDamageMultiplier() const {
    // Without a game manager the buff counts as 1, leaving the plain DamageMultiplier.
    const Session::GameManager* manager = Session::GameManager::Instance();
    return DamageMultiplier * (manager ? manager->GetBuffedHullResistance() : 1.0f);
}

void PatchHullRepairSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Templates", Templates);
    v("MinRepairPerc", MinRepairPerc);
    v("MaxDamage", MaxDamage);
    v("DamagePerPoint", DamagePerPoint);
    v("DamagedSideEffects", DamagedSideEffects);
}

// ---- lifecycle

void PatchHullRepairComponent::Awake() {
    Interactable::Awake();
    validTexels.fill(Vector2::zero);
    validTexelCount = 0;
    if (auto* trace = LineTrace.Get()) {
        // The callback goes through a Ref, so a trace that outlives this component calls nothing.
        engine::Ref<PatchHullRepairComponent> self(this);
        trace->AddTexelDownCallback({this, [self](InteractableLineTraceComponent* lineTrace, bool inside, Vector2 texel, Vector3 world) {
            if (auto* me = self.Get()) me->OnTexelDown(lineTrace, inside, texel, world);
        }});
        // Every texel is let through because OnTexelDown does its own matching against the
        // outline.
        trace->SetValidTexelFunc([](Vector2) { return true; });
    }
    onCompletedTask.AddListener({this, &PatchHullRepairComponent::SetInactive});
}

void PatchHullRepairComponent::OnDestroy() {
    onCompletedTask.RemoveListener({this, &PatchHullRepairComponent::SetInactive});
    Interactable::OnDestroy();
}

void PatchHullRepairComponent::FixedUpdate() {
    Interactable::FixedUpdate();
    // Called for its effect on the cache: the lookup is repeated until the room is found, so it is
    // ready when oxygen has to change.
    Room();
}

Map::RoomEnvironmentProcessor* PatchHullRepairComponent::Room() { return Stations::Hazards::CachedRoom(room, RoomSO.Get()); }

void PatchHullRepairComponent::Render() {
    Interactable::Render();
    // The welding hand follows the cursor on the peer that welds.
    if (!Object() || !IsInteracting() || !HasStateAuthority() || !IKGrabPoint) return;
    IKGrabPoint->SetPosition(Input::InputManager::RaycastCursorToCameraFacingPlane(IKGrabPoint->position()));
}

// ---- task binding

std::int32_t PatchHullRepairComponent::GetValue(std::uint16_t) { return IsActive.Get() ? 0 : 1; }

bool PatchHullRepairComponent::IsPickable(PlayerInteractController*) { return IsActive.Get(); }

bool PatchHullRepairComponent::checkCanInteract(PlayerInteractController*) { return IsActive.Get(); }

PatchHullRepairSO* PatchHullRepairComponent::GetConfig() { return dynamic_cast<PatchHullRepairSO*>(GetTaskConfig()); }

void PatchHullRepairComponent::recalculateGoal() {
    IsActive = true;
    TaskGoalValue = 1;
    const PatchHullRepairSO* config = GetConfig();
    const auto count = static_cast<std::int32_t>(config ? config->Templates.size() : 0);
    engine::net::NetworkRNG rng(Stations::Hazards::TickSeed(Runner()));
    // Stored counting from 1, so that 0 can mean no template. With 3 templates the draw gives 0 to
    // 2 and the index is 1 to 3.
    TemplateIndex = static_cast<std::uint16_t>(1 + rng.RangeExclusive(0, count));
    Damage = 0.0f;
    // Setting the count to 0 is enough to forget old repairs, since entries at or past the count
    // are not read.
    RepairedTexelIndicesCount = std::uint16_t{0};
}

void PatchHullRepairComponent::onReset() {
    Interactable::onReset();
    TemplateIndex = std::uint16_t{0};
    RepairedTexelIndicesCount = std::uint16_t{0};
    RemoveWeldPoints();
}

void PatchHullRepairComponent::SetInactive() {
    IsActive = false;
    // Called directly, so the oxygen is returned and the event raised even if AddRepair had
    // already set IsActive to false. A repeated run finds the undo data reset and adds no oxygen
    // again.
    OnIsActiveChanged();
}

void PatchHullRepairComponent::onInteractStart(PlayerInteractController* interactor) {
    if (!interactor) return;
    // Only the welding player's own peer moves its hand.
    ::Player::PlayerController* avatar = interactor->PlayerController.Get();
    if (avatar && avatar == ::Player::PlayerController::Local()) Stations::ShowToolInHand(*this, IKGrabPoint.Get(), IKGrabType);
}

void PatchHullRepairComponent::onInteractFinish() { Stations::ReturnTool(*this); }

void PatchHullRepairComponent::onInteractStartRender(PlayerInteractController* interactor) {
    // Remembered because onInteractFinishRender is given no interactor and must know whose hand to
    // empty.
    weldingHands = interactor;
    const auto& tools = RequiredPickupables();
    if (interactor && !tools.empty() && tools.front()) interactor->HoldItemInHand(tools.front().Get());
}

void PatchHullRepairComponent::onInteractFinishRender() {
    PlayerInteractController* hands = weldingHands.Get();
    // The reference is dropped before the tool checks, so it does not linger when there is nothing
    // to return.
    weldingHands = engine::Ref<PlayerInteractController>();
    const auto& tools = RequiredPickupables();
    if (hands && !tools.empty() && tools.front()) hands->ReturnItemToBackpack(tools.front().Get());
}

// ---- the outline

engine::GameObject* PatchHullRepairComponent::GetCurrentTemplate() {
    PatchHullRepairSO* config = GetConfig();
    const std::uint16_t index = TemplateIndex.Get();
    // Rejects 0, which means no template, and any index past the list. Index 1 is Templates[0].
    if (!config || index < 1 || index > config->Templates.size()) return nullptr;
    return config->Templates[index - 1u].Get();
}

void PatchHullRepairComponent::BuildTemplate() {
    if (TemplateRoot) ::Helpers::Common::CommonUtil::DestroyAllChildren(*TemplateRoot);
    // Old weld marks belong to the old outline's samples, so they go before the new one is built.
    RemoveWeldPoints();
    templ = nullptr;
    engine::GameObject* source = GetCurrentTemplate();
    if (!source) return;
    engine::GameObject* shown = engine::Instantiate(source, TemplateRoot.Get());
    PatchHullTemplate* outline = shown ? shown->GetComponent<PatchHullTemplate>() : nullptr;
    templ = outline;
    validTexels.fill(Vector2::zero);
    validTexelCount = 0;
    const InteractableLineTraceComponent* trace = LineTrace.Get();
    if (!outline || !trace) return;
    // A resolution of 0 or less would never finish a segment: sample the nodes only.
    const bool nodesOnly = !(LineResolution > 0);
    if (nodesOnly) engine::Debug::LogError("PatchHullRepairComponent " + gameObject()->name() + " has no LineResolution above 0", this);
    bool full = false;
    // Each segment joins a node to the one before it, so fewer than two nodes give no samples.
    for (size_t i = 1; i < outline->Nodes.size(); ++i) {
        const engine::Transform* a = outline->Nodes[i - 1].Get();
        const engine::Transform* b = outline->Nodes[i].Get();
        // A missing node drops the segments on both sides of it; the rest of the outline is still
        // sampled.
        if (!a || !b) continue;
        const Vector3 from = a->position(), to = b->position();
        // Rounded up so that samples are never further apart than LineResolution. A segment of
        // length 1 at a resolution of 0.3 gives 4 steps, which is 5 points spaced 0.25 apart.
        const int steps = nodesOnly ? 1 : static_cast<int>(std::ceil(Vector3::Distance(from, to) / LineResolution));
        for (int j = 0; j <= steps; ++j) {
            // A segment of no length is its one point.
            const float t = steps > 0 ? static_cast<float>(j) / static_cast<float>(steps) : 0.0f;
            Vector2 texel;
            if (!trace->WorldPosToTexel(Vector3::Lerp(from, to, t), texel)) continue;
            bool listed = false;
            // Neighbouring segments share a node, and close samples can land on the same texel.
            // Listing one twice would raise the count that AddRepair divides by, while OnTexelDown
            // could reach only one of the copies.
            for (int k = 0; k < validTexelCount && !listed; ++k) listed = (validTexels[static_cast<size_t>(k)] - texel).sqrMagnitude() < 1e-10f;
            if (listed) continue;
            if (validTexelCount < kPointsMax) validTexels[static_cast<size_t>(validTexelCount++)] = texel;
            else full = true;
        }
    }
    // Also logged when the list is exactly full and nothing was dropped, as a warning that the
    // limit has been reached.
    if (full || validTexelCount == kPointsMax)
        engine::Debug::LogError("Valid texels array is full, some texels may not be added. Increase kPointsMax in PatchHullRepairComponent.", this);
}

Vector3 PatchHullRepairComponent::TexelToWorldPos(Vector2 texel) const {
    const InteractableLineTraceComponent* trace = LineTrace.Get();
    if (!trace) return Vector3::zero;
    const engine::Transform* quad = trace->TextureTransform.Get();
    const Vector3 s = quad ? quad->localScale() : Vector3::one;
    const auto n = static_cast<float>(trace->TextureSize);
    // Texels count from a corner, while local space has its origin at the centre. With a
    // TextureSize of 100 and a scale of 2, texel 75 gives 0.75 x 2 - 1 = 0.5, and texel 50 gives
    // 0.
    const Vector3 local((texel.x / n) * s.x - s.x / 2, (texel.y / n) * s.y - s.y / 2, 0);
    return trace->transform()->TransformPoint(local);
}

// ---- welding

void PatchHullRepairComponent::OnTexelDown(InteractableLineTraceComponent*, bool isInside, Vector2 texel, Vector3 mouseWorld) {
    if (!isInside || !IsActive.Get()) return;
    std::uint16_t index = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < validTexelCount; ++i) {
        const float d = (validTexels[static_cast<size_t>(i)] - texel).sqrMagnitude();
        // Equal distances go to the later sample. There is no distance limit, so any texel inside
        // the trace maps to some sample.
        if (d <= best) {
            best = d;
            index = static_cast<std::uint16_t>(i);
        }
    }
    // Holding the torch on a finished sample neither adds progress nor stacks weld marks and
    // sparks.
    if (RepairedTexelIndicesContains(index)) return;
    AddRepair(index);
    if (auto* sparks = WeldSparks.Get()) {
        sparks->transform()->SetPosition(mouseWorld);
        sparks->Play();
    }
}

void PatchHullRepairComponent::AddRepair(std::uint16_t idx) {
    // Recorded first, because the share below is worked out from the new count.
    RepairedTexelIndicesAdd(idx);
    if (idx < kPointsMax) SpawnWeldPoint(validTexels[idx]);
    const PatchHullRepairSO* config = GetConfig();
    const float needed = config ? config->MinRepairPerc : 1.0f;
    // MinRepairPerc is compared with a fraction, not a percentage. With 40 samples and a value of
    // 0.5, the 20th weld closes the breach; without a config all 40 are needed.
    const float share = static_cast<float>(RepairedTexelIndicesCount.Get()) / static_cast<float>(validTexelCount);
    if (needed <= share) {
        // Makes GetValue return 1, the goal, and blocks further welding through OnTexelDown.
        IsActive = false;
        RemoveWeldPoints();
        StopUse();
    }
}

void PatchHullRepairComponent::StopUse() {
    // The trace is ended first, then the interaction if one is still running, so the welder is let
    // go when the job ends under their hands.
    if (auto* trace = LineTrace.Get()) trace->PlayerEndInteract();
    if (IsInteracting()) EndInteract();
}

void PatchHullRepairComponent::AddDamage() {
    PatchHullRepairSO* config = GetConfig();
    if (!config) return;
    Damage = Damage.Get() + config->DamagePerPoint;
    // Damage adds up over calls until it reaches the limit. With 5 per point and a MaxDamage of
    // 20, the fourth call sets off the side effects.
    if (Damage.Get() < config->MaxDamage) return;
    for (const auto& effect : config->DamagedSideEffects)
        if (effect) HandleTaskPenalty(effect.Get(), {});
    // All weld progress is lost along with the damage, but IsActive is left alone, so the hull
    // stays broken and has to be welded from the start.
    Damage = 0.0f;
    RepairedTexelIndicesCount = std::uint16_t{0};
    RemoveWeldPoints();
    StopUse();
}

void PatchHullRepairComponent::RepairedTexelIndicesAdd(std::uint16_t value) {
    const std::uint16_t count = RepairedTexelIndicesCount.Get();
    // A full list drops the value and leaves the count as it is, which keeps writes inside the
    // array.
    if (count >= kPointsMax) return;
    RepairedTexelIndices.Set(count, value);
    RepairedTexelIndicesCount = static_cast<std::uint16_t>(count + 1);
}

bool PatchHullRepairComponent::RepairedTexelIndicesContains(std::uint16_t value) const {
    // Only entries below the count are current; those above it may be left from an earlier breach.
    const int count = std::min<int>(RepairedTexelIndicesCount.Get(), kPointsMax);
    for (int i = 0; i < count; ++i)
        if (RepairedTexelIndices.Get(i) == value) return true;
    return false;
}

// ---- weld visuals

void PatchHullRepairComponent::SpawnWeldPoint(Vector2 texel) {
    if (!WeldPointPrefab || !RepairRoot) return;
    engine::GameObject* weld = engine::Instantiate(WeldPointPrefab.Get(), TexelToWorldPos(texel), RepairRoot->rotation(), RepairRoot.Get());
    // Kept in weldPoints so that RemoveWeldPoints can destroy the marks later.
    if (weld) weldPoints.emplace_back(weld);
}

void PatchHullRepairComponent::RemoveWeldPoints() {
    for (auto& weld : weldPoints)
        if (auto* go = weld.Get()) engine::Object::Destroy(go);
    weldPoints.clear();
}

// Recreates the marks from the networked indices, and so relies on validTexels holding the same
// outline in the same order as when they were recorded.
void PatchHullRepairComponent::RebuildWeldPoints() {
    RemoveWeldPoints();
    const int count = std::min<int>(RepairedTexelIndicesCount.Get(), kPointsMax);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t idx = RepairedTexelIndices.Get(i);
        if (idx >= kPointsMax) continue;
        const Vector2 texel = validTexels[idx];
        // Zero is the fill value of unused slots, so such an entry is taken as having no sample
        // behind it.
        if (texel.x == 0 && texel.y == 0) continue;
        SpawnWeldPoint(texel);
    }
}

// ---- the room's oxygen

bool PatchHullRepairComponent::MayChangeOxygen() { return Stations::Hazards::MayChangeRoom(*this, Room()); }

void PatchHullRepairComponent::OnIsActiveChanged() {
    // The oxygen change is limited to the one peer that may make it, while the events below are
    // raised wherever this runs.
    if (MayChangeOxygen()) {
        if (IsActive.Get()) ApplyO2Change();
        else UndoO2Change();
    }
    if (IsActive.Get()) OnIsBroken.Invoke();
    else OnIsNotBroken.Invoke();
}

void PatchHullRepairComponent::ApplyO2Change() {
    // Any earlier change is undone first, so a second call replaces the oxygen loss and does not
    // double it.
    UndoO2Change();
    // The amount taken is stored, so the undo returns just that much even if OxygenUnits has
    // changed since.
    o2UndoUnits = OxygenUnits;
    o2UndoBlamePlayer = PlayerRef::None();
    if (auto* here = Room()) here->RPC_DecrementO2(o2UndoUnits.Get(), PlayerRef::None(), false);
}

void PatchHullRepairComponent::UndoO2Change() {
    if (!HasValidUndoData()) return;
    if (auto* here = Room()) here->RPC_IncrementO2(o2UndoUnits.Get(), o2UndoBlamePlayer.Get(), true);
    // Forgets the stored change, so that a second undo stops at the check above.
    ResetUndoData();
}

bool PatchHullRepairComponent::HasValidUndoData() const {
    // Nothing is left to undo only when the units are 0 and the player is Invalid, the pair
    // ResetUndoData writes. ApplyO2Change stores None as the player, not Invalid.
    return o2UndoUnits.Get() != 0 || o2UndoBlamePlayer.Get() != PlayerRef::Invalid();
}

void PatchHullRepairComponent::ResetUndoData() {
    o2UndoUnits = std::int16_t{0};
    o2UndoBlamePlayer = PlayerRef::Invalid();
}

void PatchHullRepairComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("LineTrace", LineTrace);
    v("TemplateRoot", TemplateRoot);
    v("RepairRoot", RepairRoot);
    v("WeldPointPrefab", WeldPointPrefab);
    v("OxygenUnits", OxygenUnits);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("LineResolution", LineResolution);
    v("WeldSparks", WeldSparks);
    v("OnIsBroken", OnIsBroken);
    v("OnIsNotBroken", OnIsNotBroken);
}

} // namespace Orvane::Interactable
