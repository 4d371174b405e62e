#pragma once
// The timed side effects active on one target (a player, a station, the world). The state
// authority adds, refreshes, counts down and removes them; every peer reads the replicated
// list to answer what is active and how a movement or oxygen-regulator value is buffed.
// Effects name their side-effect asset by its position in the task manifest. Subclasses turn
// the start and end of an effect into game state through the two hooks.
//
// What a failure leaves: a full list (64 effects) adds nothing and answers an invalid effect
// (UID 0) without spending an id; an index naming no asset adds nothing; removals of unknown
// ids do nothing.
#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkId.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"
#include "game/mission/PeerRequestValidator.h"

#include <concepts>
#include <cstdint>
#include <tuple>
#include <typeinfo>
#include <vector>

class BaseTaskSideEffectSO;
class TaskManifestSO;

// Told by a controller's reply which effect its request added: UID 0 when none was (a full
// list, a refused request, or no reply within the controller's reply wait).
class IAddedPenaltyEffectListener {
public:
    virtual ~IAddedPenaltyEffectListener() = default;
    // True when the listener took the reply.
    virtual bool OnAddedPenaltyEffect(std::uint32_t uid, std::int32_t configIndex) = 0;
};

// One timed effect (16 bytes on the wire); declared outside so its layout is complete
// where the controller's list needs it.
struct PenaltyEffectRecord {
    std::uint32_t UID = 0;
    std::int32_t ConfigIndex = 0;
    float Duration = 0;
    float Value = 0;
    bool IsValid() const { return UID != 0; }
    friend bool operator==(const PenaltyEffectRecord&, const PenaltyEffectRecord&) = default;
    static constexpr auto NetworkFields() {
        return std::tuple{&PenaltyEffectRecord::UID, &PenaltyEffectRecord::ConfigIndex, &PenaltyEffectRecord::Duration,
                          &PenaltyEffectRecord::Value};
    }
};


class BasePenaltyController : public engine::net::NetworkBehaviour {
public:
    enum class BuffType : std::int32_t {
        None = 0,
        MovementMultiply = 1,
        MovementInverseMultiply = 2,
        MovementAdditive = 3,
        OxygenRegulatorMultiply = 4,
        OxygenRegulatorInverseMultiply = 5,
        OxygenRegulatorAdditive = 6,
    };
    enum class BaseValueType : std::int32_t { None = 0, Movement = 1, OxygenRegulator = 2 };

    using PenaltyEffect = PenaltyEffectRecord;

    // A request waiting for its reply on the asking peer. The listener is reached only while
    // its object lives.
    struct AddedPenaltyEffectListenerEntry {
        engine::Ref<engine::Object> ListenerObject;
        IAddedPenaltyEffectListener* Listener = nullptr;
        std::int32_t ConfigIndex = 0;
        std::uint32_t RequestId = 0;
        engine::net::TickTimer Deadline;
        // The listener while its object lives, else null.
        IAddedPenaltyEffectListener* Live() const { return ListenerObject ? Listener : nullptr; }
    };
    // How long a request waits for its reply before its listener hears none came.
    static constexpr float kReplyWait = 5.0f;

    static constexpr int MaxEffects = 64;

    engine::net::NetworkLinkedList<PenaltyEffect, MaxEffects> ActiveEffects{this, "ActiveEffects"};
    engine::net::Networked<std::uint32_t> CurrentUID{this, "CurrentUID", 1u};

    // ---- on the state authority
    PenaltyEffect AddTaskPenalty(BaseTaskSideEffectSO* sideEffectConfig);
    void RemoveTaskPenalty(std::uint32_t uid);
    void RemoveTaskPenalty(BaseTaskSideEffectSO* sideEffectConfig);

    // ---- queries, any peer
    bool HasTaskPenalty(std::uint32_t uid) const;
    bool HasPenalty(const BaseTaskSideEffectSO* sideEffectConfig) const;
    std::uint32_t GetPenaltyUID(const BaseTaskSideEffectSO* sideEffectConfig) const;
    // An effect whose asset is of exactly this class (subclasses do not count).
    template <class T>
    bool HasPenaltyEffectOfType() const {
        return HasPenaltyEffectOfExactType(typeid(T));
    }
    bool HasPenaltyEffectOfExactType(const std::type_info& type) const;
    // Another effect (other UID) whose asset is of exactly the same class as `effect`'s.
    bool HasSamePenaltyEffect(const PenaltyEffect& effect) const;
    bool IsSicknessEffectActive() const;
    bool IsTemporarySicknessEffectActive() const;
    bool IsSpeedEffectActive() const;
    float GetBuffedValue(BaseValueType valueType, float baseValue) const;

    static bool IsMatchingMultiplyBuffType(BaseValueType baseValueType, BuffType buffType);
    static bool IsMatchingInverseMultiplyBuffType(BaseValueType baseValueType, BuffType buffType);
    static bool IsMatchingAdditiveBuffType(BaseValueType baseValueType, BuffType buffType);
    static bool IsMatchingBuffType(BaseValueType baseValueType, BuffType buffType);

    // ---- requests from any peer, addressed to the player holding the controller's authority
    // `onBehalfOf`, when set, is the object whose holder asks (it must be the sender's): the
    // effect may later be removed by whoever holds that object then.
    // The listener is an engine object (a station) that hears the reply to this request only.
    template <class L>
        requires std::derived_from<L, engine::Object> && std::derived_from<L, IAddedPenaltyEffectListener>
    void RequestAddTaskPenalty(engine::net::PlayerRef player, std::int32_t penaltyConfigIndex, L* listener,
                               engine::net::NetworkId onBehalfOf = {}) {
        requestAddTaskPenalty(player, penaltyConfigIndex, listener, listener, onBehalfOf);
    }
    void RequestAddTaskPenalty(engine::net::PlayerRef player, std::int32_t penaltyConfigIndex, std::nullptr_t,
                               engine::net::NetworkId onBehalfOf = {}) {
        requestAddTaskPenalty(player, penaltyConfigIndex, nullptr, nullptr, onBehalfOf);
    }
    void RequestRemoveTaskPenalty(engine::net::PlayerRef player, std::uint32_t uid);

    // Decided by the peer request validator (the master client, or the holder of a station of
    // a live task, or of the station asked on behalf of, that names the effect); the effect's
    // time and value are the asset's. Every request is answered with its request id, a refused
    // one or a full list with the invalid effect, so the requester can drop its listener.
    engine::net::TargetedRpc<std::int32_t, engine::net::NetworkId, std::uint32_t> Rpc_RequestAddTaskPenalty{
        this, "Rpc_RequestAddTaskPenalty", engine::net::RpcSources::Anyone(Orvane::Mission::PeerRequestValidator::Check),
        engine::net::RpcTargets::StateAuthority, &BasePenaltyController::OnRequestAddTaskPenalty};
    // Only the controller's state authority answers a request (uid, config index, request id).
    engine::net::TargetedRpc<std::uint32_t, std::int32_t, std::uint32_t> Rpc_AddedTaskPenalty{
        this, "Rpc_AddedTaskPenalty", engine::net::RpcSources::StateAuthority, engine::net::RpcTargets::All,
        &BasePenaltyController::OnAddedTaskPenalty};
    // Removes only an effect the sender asked for, or one asked for on behalf of an object the
    // sender holds now, unless the sender is the master client. A sender not yet seen holding
    // that object is waited for up to kRemovalWait seconds (the hand-over may still be on its way).
    engine::net::TargetedRpc<std::uint32_t> Rpc_RequestRemoveTaskPenalty{
        this, "Rpc_RequestRemoveTaskPenalty",
        engine::net::RpcSources::Anyone("the sender must have requested the effect, hold the object it was asked for "
                                        "on behalf of, or be the master client"),
        engine::net::RpcTargets::StateAuthority, &BasePenaltyController::OnRequestRemoveTaskPenalty};

    void FixedUpdateNetwork() override;

    // The listeners waiting for a reply on this peer, in registration order.
    const std::vector<AddedPenaltyEffectListenerEntry>& AddedPenaltyEffectListeners() const {
        return addedPenaltyEffectListeners;
    }

protected:
    // Tells listeners whose reply did not come in time, and drops those whose object is gone.
    void Update() override;
    virtual void OnAddPenaltyEffect(const PenaltyEffect& effect) { (void)effect; }
    virtual void OnRemovePenaltyEffect(const PenaltyEffect& effect) { (void)effect; }

    // The scheduler's manifest, which names every side effect (null outside a mission scene).
    static TaskManifestSO* Manifest();
    BaseTaskSideEffectSO* AssetOf(const PenaltyEffect& effect) const;

private:
    void requestAddTaskPenalty(engine::net::PlayerRef player, std::int32_t penaltyConfigIndex, engine::Object* listenerObject,
                               IAddedPenaltyEffectListener* listener, engine::net::NetworkId onBehalfOf);
    void OnRequestAddTaskPenalty(engine::net::PlayerRef player, std::int32_t penaltyConfigIndex,
                                 engine::net::NetworkId onBehalfOf, std::uint32_t requestId, const engine::net::RpcInfo& info);
    void OnAddedTaskPenalty(engine::net::PlayerRef player, std::uint32_t uid, std::int32_t configIndex, std::uint32_t requestId,
                            const engine::net::RpcInfo& info);
    void OnRequestRemoveTaskPenalty(engine::net::PlayerRef player, std::uint32_t uid, const engine::net::RpcInfo& info);
    float DurationFor(const BaseTaskSideEffectSO* sideEffectConfig) const;

    std::vector<AddedPenaltyEffectListenerEntry> addedPenaltyEffectListeners;
    // This peer's last request id (0 is none).
    std::uint32_t lastRequestId = 0;
    // Which player asked for which effect, kept by the state authority for removal requests.
    struct Requested {
        engine::net::PlayerRef player;
        std::uint32_t uid = 0;
        engine::net::NetworkId onBehalfOf;
    };
    std::vector<Requested> requestedBy;
    // Whether `sender` may remove `uid` now.
    bool MayRemove(engine::net::PlayerRef sender, std::uint32_t uid) const;
    struct PendingRemoval {
        engine::net::PlayerRef sender;
        std::uint32_t uid = 0;
        float waited = 0;
    };
    std::vector<PendingRemoval> pendingRemovals;

public:
    static constexpr float kRemovalWait = 3.0f;
};
