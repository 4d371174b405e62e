/*
 * Keeps a replicated list of timed effects, counts them down on the state authority and folds
 * their values into movement or oxygen numbers on demand. A peer's request goes from
 * requestAddTaskPenalty to OnRequestAddTaskPenalty, which validates it, calls AddTaskPenalty and
 * replies by RPC; OnAddedTaskPenalty then matches the reply to the waiting listener by request id.
 * Removal requests are checked against requestedBy, the record of who asked for which effect, and
 * may wait in pendingRemovals until FixedUpdateNetwork settles them. The add and remove hooks run
 * after the list has been changed, so a subclass must not expect to find a removed effect there.
 */
#include "game/mission/BasePenaltyController.h"

#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameManager.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"

#include <algorithm>

using engine::net::PlayerRef;

TaskManifestSO* BasePenaltyController::Manifest() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}

// Turns the replicated index back into an asset through the local manifest. Null means there is no
// manifest or no asset at that index, so callers test the result before they use it.
BaseTaskSideEffectSO* BasePenaltyController::AssetOf(const PenaltyEffect& effect) const {
    TaskManifestSO* manifest = Manifest();
    return manifest ? manifest->GetTaskPenalty(effect.ConfigIndex) : nullptr;
}

// Food-quality buffs get the session's bonus seconds on top of the asset's own time: an asset of
// 60 with a bonus of 30 lasts 90. Without a game manager the asset's time stands alone. The
// pointer is used unchecked, so the caller must have ruled out null.
float BasePenaltyController::DurationFor(const BaseTaskSideEffectSO* sideEffectConfig) const {
    float duration = sideEffectConfig->Duration;
    if (sideEffectConfig->IsFoodQualityBuff)
        if (auto* gm = Orvane::Session::GameManager::Instance()) duration += gm->GetBuffedFoodQualityDurationSeconds();
    return duration;
}

void BasePenaltyController::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    engine::net::NetworkRunner* runner = Runner();
    // With no runner the step is zero, so neither effects nor waiting removals age.
    const float dt = runner ? runner->DeltaTime() : 0.0f;
    // Removals waiting for their sender to be seen holding the object they came through.
    for (size_t i = pendingRemovals.size(); i-- > 0;) {
        PendingRemoval& pending = pendingRemovals[i];
        pending.waited += dt;
        const bool allowed = MayRemove(pending.sender, pending.uid);
        // Permission is asked again each tick because the authority over the object may have
        // arrived since the last one. If the effect has ended in the meantime, the entry falls
        // through to the erase without a warning.
        if (allowed && HasTaskPenalty(pending.uid)) {
            RemoveTaskPenalty(pending.uid);
            const std::uint32_t uid = pending.uid;
            std::erase_if(requestedBy, [uid](const Requested& r) { return r.uid == uid; });
        } else if (!allowed && pending.waited < kRemovalWait && HasTaskPenalty(pending.uid)) {
            // Still not permitted, but within the wait and with the effect alive: the entry stays
            // queued. At 2.9 seconds waited it is kept; once 3.0 is reached it is logged and
            // dropped.
            continue;
        } else if (!allowed && HasTaskPenalty(pending.uid)) {
            engine::Debug::LogWarning("Rpc_RequestRemoveTaskPenalty refused: player " + std::to_string(pending.sender.raw) +
                                          " did not request effect " + std::to_string(pending.uid),
                                      this);
        }
        pendingRemovals.erase(pendingRemovals.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Walks from the end so that RemoveAt moves only entries already visited; a forward walk would
    // skip the one after each removal.
    for (int i = ActiveEffects.Count(); i-- > 0;) {
        PenaltyEffect effect = ActiveEffects[i];
        // A duration of zero or less at the start marks an effect without a time limit: it is not
        // counted down and stays until it is removed explicitly.
        if (!(effect.Duration > 0)) continue;
        effect.Duration -= dt;
        if (effect.Duration <= 0) {
            ActiveEffects.RemoveAt(i);
            OnRemovePenaltyEffect(effect);
        } else {
            // The effect is a local copy, so the reduced time must be written back or the
            // countdown would start over each tick.
            ActiveEffects.Set(i, effect);
        }
    }
}

// Returns the effect that is now active, or one with UID 0 when nothing was added. A non-stackable
// asset that is already listed is refreshed in place, while a stackable one gets a new entry with
// its own UID and countdown.
BasePenaltyController::PenaltyEffect BasePenaltyController::AddTaskPenalty(BaseTaskSideEffectSO* sideEffectConfig) {
    TaskManifestSO* manifest = Manifest();
    if (!sideEffectConfig || !manifest) return {};
    const std::uint16_t index = manifest->GetTaskPenaltyIndex(sideEffectConfig);
    // Peers know an effect by its manifest index alone, so an asset without one could not be
    // resolved by them and is turned away.
    if (index == TaskManifestSO::NotListed) {
        engine::Debug::LogError("Side effect " + sideEffectConfig->name() + " is not in the task manifest", this);
        return {};
    }
    if (!sideEffectConfig->IsStackable) {
        for (int i = 0; i < ActiveEffects.Count(); ++i) {
            PenaltyEffect effect = ActiveEffects[i];
            if (effect.ConfigIndex != index) continue;
            // A refresh restarts the time but keeps the UID and the stored Value. With 5 of 60
            // seconds left, it goes back to 60 rather than 65. The add hook runs again for the
            // same UID, so overrides must cope with being called twice for one effect.
            effect.Duration = DurationFor(sideEffectConfig);
            ActiveEffects.Set(i, effect);
            if (effect.IsValid()) {
                OnAddPenaltyEffect(effect);
                return effect;
            }
            break;
        }
    }
    // A full list spends no id and adds nothing.
    if (ActiveEffects.Count() >= MaxEffects) {
        engine::Debug::LogError("NetworkList is full: penalty " + sideEffectConfig->name() + " not added", this);
        return {};
    }
    PenaltyEffect effect;
    // Ids count up from 1, which leaves 0 free to mean no effect. The counter is replicated along
    // with the list, so it does not live in one peer's memory alone.
    effect.UID = CurrentUID;
    CurrentUID = CurrentUID + 1;
    effect.ConfigIndex = index;
    effect.Duration = DurationFor(sideEffectConfig);
    effect.Value = sideEffectConfig->Value;
    ActiveEffects.Add(effect);
    OnAddPenaltyEffect(effect);
    return effect;
}

// UIDs tell stacked copies of one asset apart, so this removes exactly the copy meant. Returning
// right after the removal also keeps the loop from going on over a shifted list.
void BasePenaltyController::RemoveTaskPenalty(std::uint32_t uid) {
    for (int i = 0; i < ActiveEffects.Count(); ++i) {
        PenaltyEffect effect = ActiveEffects[i];
        if (effect.UID != uid) continue;
        ActiveEffects.RemoveAt(i);
        OnRemovePenaltyEffect(effect);
        return;
    }
}

// Takes out the first entry with this asset and stops. With three stacked copies, two remain
// active and keep their own times.
void BasePenaltyController::RemoveTaskPenalty(BaseTaskSideEffectSO* sideEffectConfig) {
    if (!sideEffectConfig) return;
    for (int i = 0; i < ActiveEffects.Count(); ++i) {
        PenaltyEffect effect = ActiveEffects[i];
        if (AssetOf(effect) != sideEffectConfig) continue;
        ActiveEffects.RemoveAt(i);
        OnRemovePenaltyEffect(effect);
        return;
    }
}

bool BasePenaltyController::HasTaskPenalty(std::uint32_t uid) const {
    for (const PenaltyEffect& effect : ActiveEffects)
        if (effect.UID == uid) return true;
    return false;
}

bool BasePenaltyController::HasPenalty(const BaseTaskSideEffectSO* sideEffectConfig) const {
    return GetPenaltyUID(sideEffectConfig) != 0;
}

// Gives the first match in list order, so for a stacked asset the other copies' UIDs are not
// reported. The result 0 doubles as "not active", which HasPenalty relies on.
std::uint32_t BasePenaltyController::GetPenaltyUID(const BaseTaskSideEffectSO* sideEffectConfig) const {
    if (!sideEffectConfig) return 0;
    for (const PenaltyEffect& effect : ActiveEffects)
        if (AssetOf(effect) == sideEffectConfig) return effect.UID;
    return 0;
}

bool BasePenaltyController::HasPenaltyEffectOfExactType(const std::type_info& type) const {
    for (const PenaltyEffect& effect : ActiveEffects) {
        const BaseTaskSideEffectSO* asset = AssetOf(effect);
        // The null test must come first: typeid on a dereferenced null pointer throws. For a real
        // asset it yields the most derived class, so a subclass does not match its base.
        if (asset && typeid(*asset) == type) return true;
    }
    return false;
}

// Skipping the effect's own UID lets this be asked both while the effect is listed and after its
// removal, for instance from the remove hook, to learn whether a sibling still holds the state up.
// Two different assets of one class count as the same here.
bool BasePenaltyController::HasSamePenaltyEffect(const PenaltyEffect& effect) const {
    const BaseTaskSideEffectSO* mine = AssetOf(effect);
    if (!mine) return false;
    for (const PenaltyEffect& other : ActiveEffects) {
        if (other.UID == effect.UID) continue;
        const BaseTaskSideEffectSO* asset = AssetOf(other);
        if (asset && typeid(*asset) == typeid(*mine)) return true;
    }
    return false;
}

// Uses dynamic_cast, so subclasses count too, unlike the exact-type queries. An unresolved asset
// gives null, and the cast of null is simply no match.
bool BasePenaltyController::IsSicknessEffectActive() const {
    for (const PenaltyEffect& effect : ActiveEffects)
        if (dynamic_cast<const SicknessVirusSideEffectSo*>(AssetOf(effect))) return true;
    return false;
}

bool BasePenaltyController::IsTemporarySicknessEffectActive() const {
    for (const PenaltyEffect& effect : ActiveEffects)
        if (dynamic_cast<const SicknessMovementReductionTaskSideEffectSo*>(AssetOf(effect))) return true;
    return false;
}

bool BasePenaltyController::IsSpeedEffectActive() const {
    for (const PenaltyEffect& effect : ActiveEffects) {
        const BaseTaskSideEffectSO* asset = AssetOf(effect);
        if (dynamic_cast<const MovementMultiplierSideEffectSO*>(asset) || dynamic_cast<const MovementAdditiveSideEffectSO*>(asset))
            return true;
    }
    return false;
}

// The pairs are listed explicitly, so None on either side matches nothing in this and the two
// sibling tests. A new value type needs a pair in all three.
bool BasePenaltyController::IsMatchingMultiplyBuffType(BaseValueType baseValueType, BuffType buffType) {
    return (baseValueType == BaseValueType::Movement && buffType == BuffType::MovementMultiply) ||
           (baseValueType == BaseValueType::OxygenRegulator && buffType == BuffType::OxygenRegulatorMultiply);
}

bool BasePenaltyController::IsMatchingInverseMultiplyBuffType(BaseValueType baseValueType, BuffType buffType) {
    return (baseValueType == BaseValueType::Movement && buffType == BuffType::MovementInverseMultiply) ||
           (baseValueType == BaseValueType::OxygenRegulator && buffType == BuffType::OxygenRegulatorInverseMultiply);
}

bool BasePenaltyController::IsMatchingAdditiveBuffType(BaseValueType baseValueType, BuffType buffType) {
    return (baseValueType == BaseValueType::Movement && buffType == BuffType::MovementAdditive) ||
           (baseValueType == BaseValueType::OxygenRegulator && buffType == BuffType::OxygenRegulatorAdditive);
}

bool BasePenaltyController::IsMatchingBuffType(BaseValueType baseValueType, BuffType buffType) {
    return IsMatchingMultiplyBuffType(baseValueType, buffType) || IsMatchingInverseMultiplyBuffType(baseValueType, buffType) ||
           IsMatchingAdditiveBuffType(baseValueType, buffType);
}

// Combines matching effects in three groups and applies them in a fixed order: multiply, then
// inverse, then additive. With base 10, one multiply of 0.5, one inverse of 0.2 and one additive
// of 1, the result is 1 + 0.8 * (1.5 * 10) = 13. With no matching effect the starting values 0, 1
// and 0 return the base unchanged.
float BasePenaltyController::GetBuffedValue(BaseValueType valueType, float baseValue) const {
    float multiply = 0, inverse = 1, additive = 0;
    std::vector<std::int32_t> seen;
    for (const PenaltyEffect& effect : ActiveEffects) {
        const BaseTaskSideEffectSO* asset = AssetOf(effect);
        // An effect whose asset is unknown buffs nothing.
        if (!asset) continue;
        // A non-stackable asset counts once even if the list holds it twice; the first entry's
        // value is the one used.
        if (!asset->IsStackable && std::find(seen.begin(), seen.end(), effect.ConfigIndex) != seen.end()) continue;
        const float v = effect.Value;
        const BuffType b = asset->GetBuffType();
        if (IsMatchingMultiplyBuffType(valueType, b))
            multiply = multiply * v < v ? v : multiply * v;
        else if (IsMatchingInverseMultiplyBuffType(valueType, b))
            inverse *= 1 - v;
        else if (IsMatchingAdditiveBuffType(valueType, b))
            additive += v;
        seen.push_back(effect.ConfigIndex);
    }
    return additive + inverse * ((multiply + 1) * baseValue);
}

void BasePenaltyController::requestAddTaskPenalty(PlayerRef player, std::int32_t penaltyConfigIndex,
                                                  engine::Object* listenerObject, IAddedPenaltyEffectListener* listener,
                                                  engine::net::NetworkId onBehalfOf) {
    std::uint32_t requestId = ++lastRequestId;
    // The counter is unsigned and wraps to 0 after its largest value; 0 is reserved for none, so
    // numbering resumes at 1.
    if (requestId == 0) requestId = lastRequestId = 1;
    // The entry is stored before the RPC goes out, so even a reply delivered during that call
    // finds its listener.
    if (listener && listenerObject)
        addedPenaltyEffectListeners.push_back({engine::Ref<engine::Object>(listenerObject), listener, penaltyConfigIndex,
                                               requestId, engine::net::TickTimer::CreateFromSeconds(Runner(), kReplyWait)});
    Rpc_RequestAddTaskPenalty(player, penaltyConfigIndex, onBehalfOf, requestId);
}

void BasePenaltyController::RequestRemoveTaskPenalty(PlayerRef player, std::uint32_t uid) {
    Rpc_RequestRemoveTaskPenalty(player, uid);
}

void BasePenaltyController::Update() {
    engine::net::NetworkRunner* runner = Runner();
    // Taken out first: a listener told here may ask again.
    std::vector<AddedPenaltyEffectListenerEntry> expired;
    std::erase_if(addedPenaltyEffectListeners, [&](const AddedPenaltyEffectListenerEntry& entry) {
        if (!entry.Live()) return true;
        // Without a runner the deadline cannot be judged, so the entry is kept for a later frame.
        if (!runner || !entry.Deadline.Expired(runner)) return false;
        expired.push_back(entry);
        return true;
    });
    for (const AddedPenaltyEffectListenerEntry& entry : expired) {
        engine::Debug::LogWarning("Rpc_RequestAddTaskPenalty " + std::to_string(entry.RequestId) + " was not answered in time",
                                  this);
        // Live is asked again because an earlier listener in this loop may have destroyed the
        // object of a later one.
        if (IAddedPenaltyEffectListener* listener = entry.Live()) listener->OnAddedPenaltyEffect(0, entry.ConfigIndex);
    }
}

// Runs on the state authority. The asset is looked up in the local manifest and the sender
// supplies just an index, so time and value cannot be chosen by the requester.
void BasePenaltyController::OnRequestAddTaskPenalty(PlayerRef player, std::int32_t penaltyConfigIndex,
                                                    engine::net::NetworkId onBehalfOf, std::uint32_t requestId,
                                                    const engine::net::RpcInfo& info) {
    (void)player;
    TaskManifestSO* manifest = Manifest();
    BaseTaskSideEffectSO* asset = manifest ? manifest->GetTaskPenalty(penaltyConfigIndex) : nullptr;
    const std::string refusal = asset ? Orvane::Mission::PeerRequestValidator::SideEffectRequest(info, asset, onBehalfOf)
                                      : "no side effect at index " + std::to_string(penaltyConfigIndex);
    if (!refusal.empty()) {
        engine::Debug::LogWarning("Rpc_RequestAddTaskPenalty refused: " + refusal + " (from player " +
                                      std::to_string(info.Source.raw) + ")",
                                  this);
        // Replying with UID 0 releases the listener at once rather than leaving it to its 5 second
        // deadline.
        Rpc_AddedTaskPenalty(info.Source, 0u, penaltyConfigIndex, requestId);
        return;
    }
    PenaltyEffect effect = AddTaskPenalty(asset);
    if (effect.IsValid()) {
        // Effects that expire are not taken out of requestedBy when they end, so stale records are
        // cleared here, whenever a new one is about to be added.
        requestedBy.erase(std::remove_if(requestedBy.begin(), requestedBy.end(),
                                         [&](const Requested& r) { return !HasTaskPenalty(r.uid); }),
                          requestedBy.end());
        // Only an object the sender holds can stand behind its request.
        engine::net::NetworkRunner* runner = Runner();
        engine::net::NetworkObject* behalf = runner && onBehalfOf.IsValid() ? runner->FindObject(onBehalfOf) : nullptr;
        const bool holds = behalf && (behalf->StateAuthority() == info.Source || info.IsInvokeLocal);
        // If the sender does not hold the named object, the effect stays but the record carries an
        // empty id. Later holders of that object then gain no right to remove it.
        requestedBy.push_back({info.Source, effect.UID, holds ? onBehalfOf : engine::net::NetworkId{}});
    }
    // A full list answers an invalid effect, so the requester can drop its listener.
    Rpc_AddedTaskPenalty(info.Source, effect.UID, penaltyConfigIndex, requestId);
}

void BasePenaltyController::OnAddedTaskPenalty(PlayerRef player, std::uint32_t uid, std::int32_t configIndex,
                                               std::uint32_t requestId, const engine::net::RpcInfo& info) {
    (void)player;
    (void)info;
    // Only the request this reply answers; a reply to nothing waiting here (late, or forged) is dropped.
    auto it = std::find_if(addedPenaltyEffectListeners.begin(), addedPenaltyEffectListeners.end(),
                           [&](const AddedPenaltyEffectListenerEntry& e) { return e.RequestId == requestId; });
    // The config index must agree as well as the id; on a mismatch the entry stays and can still
    // be answered or time out.
    if (it == addedPenaltyEffectListeners.end() || it->ConfigIndex != configIndex) return;
    // Copied and erased before the call, because the listener may send a new request from inside
    // it; that grows the vector and would invalidate the iterator.
    const AddedPenaltyEffectListenerEntry entry = *it;
    addedPenaltyEffectListeners.erase(it);
    if (IAddedPenaltyEffectListener* listener = entry.Live()) listener->OnAddedPenaltyEffect(uid, configIndex);
}

// The object's holder is looked up at the time of asking, not when the effect was added. If player
// 2 asked on behalf of a station that player 3 holds now, both may remove the effect. A refreshed
// effect can have several records, and one that fits is enough.
bool BasePenaltyController::MayRemove(PlayerRef sender, std::uint32_t uid) const {
    engine::net::NetworkRunner* runner = Runner();
    if (runner && sender == runner->MasterClient()) return true;
    return std::any_of(requestedBy.begin(), requestedBy.end(), [&](const Requested& r) {
        if (r.uid != uid) return false;
        if (r.player == sender) return true;
        engine::net::NetworkObject* behalf = runner && r.onBehalfOf.IsValid() ? runner->FindObject(r.onBehalfOf) : nullptr;
        return behalf && behalf->StateAuthority() == sender;
    });
}

void BasePenaltyController::OnRequestRemoveTaskPenalty(PlayerRef player, std::uint32_t uid, const engine::net::RpcInfo& info) {
    (void)player;
    if (!info.IsInvokeLocal && !MayRemove(info.Source, uid)) {
        // Waiting makes sense only if the effect was recorded with an object whose hand-over could
        // still arrive; otherwise the request is refused immediately. The queue is capped at
        // MaxEffects entries.
        const bool knownBehalf = std::any_of(requestedBy.begin(), requestedBy.end(),
                                             [&](const Requested& r) { return r.uid == uid && r.onBehalfOf.IsValid(); });
        if (knownBehalf && HasTaskPenalty(uid) && pendingRemovals.size() < static_cast<size_t>(MaxEffects)) {
            pendingRemovals.push_back({info.Source, uid, 0.0f});
            return;
        }
        engine::Debug::LogWarning("Rpc_RequestRemoveTaskPenalty refused: player " + std::to_string(info.Source.raw) +
                                      " did not request effect " + std::to_string(uid),
                                  this);
        return;
    }
    RemoveTaskPenalty(uid);
    // Drops the records of all players who asked for this effect, since the UID no longer names
    // anything.
    requestedBy.erase(std::remove_if(requestedBy.begin(), requestedBy.end(), [&](const Requested& r) { return r.uid == uid; }),
                      requestedBy.end());
}
