/*
 * Runs a player's hands: finding a target, using stations, holding items in a back, toolbelt or
 * stacked slot, carrying another player, and dropping or throwing. FixedUpdateNetwork drives it on
 * the peer with input authority: it picks the target under the view, then turns the interact, drop
 * and item buttons into calls on that target or on the held items. Each slot exists twice, as a
 * networked id (Holding...) written under state authority and as a local reference (held...) that
 * may run ahead as a prediction. Rollbacks and change hooks bring the local side back to the ids.
 * The visible copies on the body are built from the local side, so a slot has to be set before its
 * visual is shown.
 */
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "framework/audio/AudioEvent.h"

#include "game/player/PlayerFxController.h"
#include "game/player/PlayerAnimatorController.h"

#include "engine/assets/LayerMask.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/kcc/CharacterController.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/pickupable/Consumable.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "game/interactable/pickupable/Wearable.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/NetworkPlayerStatsSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputBehaviour.h"
#include "game/player/PlayerStatsUpdater.h"
#include "game/player/PlayerSystem.h"
#include "game/presentation/RoomCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Orvane::Interactable {

using engine::Quaternion;
using engine::Vector3;
using engine::net::NetworkId;
using PC = ::Player::PlayerController;

namespace {

void Verbose(const std::string& text, const engine::Object* context) { engine::Debug::Log(text, context); }

// A null item or one without a network object gives a default id, which callers sort out with
// IsValid.
NetworkId IdOf(const Orvane::Pickupable::Pickupable* p) {
    const engine::net::NetworkObject* object = p ? p->Object() : nullptr;
    return object ? object->Id() : NetworkId{};
}

bool ListHas(const auto& list, NetworkId id) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i) == id) return true;
    return false;
}

// Stops after the first match, since removal shifts the entries behind it.
void ListRemove(auto& list, NetworkId id) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Get(i) == id) {
            list.RemoveAt(i);
            return;
        }
}

// Validity is checked before IsUsing because that flag is networked state. Returns null unless the
// item is a usable that is in use right now.
UsablePickupable* UsableInUse(Orvane::Pickupable::Pickupable* p) {
    auto* usable = dynamic_cast<UsablePickupable*>(p);
    return usable && usable->engine::net::NetworkBehaviour::IsValid() && usable->IsUsing.Get() ? usable : nullptr;
}

// An all-zero authored rotation (the default) leaves the pose as it is.
Quaternion OrIdentity(Quaternion q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0 ? Quaternion::identity : q;
}

Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

} // namespace

// ---------------------------------------------------------------- class-wide

float PlayerInteractController::DropForceModifier(float heldSeconds) {
    // A short press gives exactly 1, the value PlanThrow takes as an uncharged throw. Beyond the
    // minimum the result runs linearly from 0 to dropSequenceMaxForceMultiplier, so a hold halfway
    // between the thresholds gives half the multiplier; longer holds are clamped.
    if (heldSeconds <= dropSequenceMinThreshold) return 1.0f;
    float t = std::clamp(heldSeconds, dropSequenceMinThreshold, dropSequenceMaxThreshold);
    return (t - dropSequenceMinThreshold) / (dropSequenceMaxThreshold - dropSequenceMinThreshold) *
           dropSequenceMaxForceMultiplier;
}

// The same ramp as DropForceModifier without the multiplier: 0 up to the minimum threshold, 1 from
// the maximum on.
float PlayerInteractController::DropPressProgress(float heldSeconds) {
    float t = std::clamp(heldSeconds, dropSequenceMinThreshold, dropSequenceMaxThreshold);
    return (t - dropSequenceMinThreshold) / (dropSequenceMaxThreshold - dropSequenceMinThreshold);
}

PlayerInteractController* PlayerInteractController::Of(const PC* player) {
    return player ? dynamic_cast<PlayerInteractController*>(player->InteractController()) : nullptr;
}

// ---------------------------------------------------------------- lifecycle

void PlayerInteractController::Awake() {
    _interactableOnlyLayerMask = engine::LayerMask::GetMask({"Interactable", "Pickupable"});
    _losBlockerLayerMask = engine::LayerMask::GetMask({"LOSBlocker"});
    // An animator controller assigned in the authored data takes precedence over the lookup on
    // this object.
    if (!playerAnimatorController.IsSet()) playerAnimatorController = GetComponent<Player::PlayerAnimatorController>();
    dropSequenceStartTime = -1;
}

void PlayerInteractController::Spawned() {
    // A late joiner sees what the player holds.
    onPickupChanged();
    onPickupToolbeltChanged();
}

float PlayerInteractController::GameTime() const { return engine::Time::time(); }

int PlayerInteractController::CurrentTick() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner ? runner->Tick() : 0;
}

bool PlayerInteractController::IsStateAuthorityHere() const { return IsValid() && HasStateAuthority(); }

// Until the player controller is valid its networked ref cannot be used, so the input authority of
// this object stands in for it.
engine::net::PlayerRef PlayerInteractController::OwnerPlayerRef() const {
    PC* pc = PlayerController.Get();
    return pc && pc->IsValid() ? pc->PlayerRef.Get() : InputAuthority();
}

// ---------------------------------------------------------------- statistics

namespace {
// Null when there is no system or it is not valid yet; the reports below then skip the mission
// part and still send the player's own.
Accolades::NetworkPlayerStatsSystem* MissionStats() {
    auto* stats = Accolades::NetworkPlayerStatsSystem::Instance();
    return stats && stats->IsValid() ? stats : nullptr;
}
Player::PlayerStatsUpdater* OwnStats(const ::Player::PlayerController* pc) { return pc ? pc->GetComponent<Player::PlayerStatsUpdater>() : nullptr; }
template <class Kind>
std::uint16_t IndexIn(const InteractablesManifest* manifest, const Kind* kind) {
    return manifest ? manifest->GetIndexOf(kind) : InteractablesManifest::NotListed;
}
} // namespace

// The kind travels as its index in the manifest, which has meaning only against the same manifest
// on the receiving side. The player's own statistics and the mission's are told separately, so
// either may be absent. Without a manifest the index sent is NotListed.
void PlayerInteractController::ReportGrab(const PickupableSO* kind) {
    const std::uint16_t id = IndexIn(interactablesManifest.Get(), kind);
    if (auto* own = OwnStats(PlayerController.Get())) own->Rpc_NotifyGrabbedPickupable(id);
    if (auto* mission = MissionStats()) mission->Rpc_NotifyGrabbedPickupable(OwnerPlayerRef(), id);
}

void PlayerInteractController::ReportDrop(const PickupableSO* kind) {
    const std::uint16_t id = IndexIn(interactablesManifest.Get(), kind);
    if (auto* own = OwnStats(PlayerController.Get())) own->Rpc_NotifyDroppedPickupable(id);
    if (auto* mission = MissionStats()) mission->Rpc_NotifyDroppedPickupable(OwnerPlayerRef(), id);
}

void PlayerInteractController::ReportConsumableUse(const ConsumableSO* config) {
    const std::uint16_t id = IndexIn(interactablesManifest.Get(), config);
    if (auto* own = OwnStats(PlayerController.Get())) own->Rpc_NotifyUsedConsumable(id);
    if (auto* mission = MissionStats()) mission->Rpc_NotifyUsedConsumable(OwnerPlayerRef(), id);
}

// ---------------------------------------------------------------- stations

Core::IInteractable* PlayerInteractController::ActiveInteractable() const {
    // This peer's own entry (predicted or confirmed) first; the replicated one elsewhere.
    if (auto* local = dynamic_cast<Core::IInteractable*>(activeInteractable.Get())) return local;
    if (!IsValid() || !ActiveInteractableId.Get().IsValid()) return nullptr;
    engine::net::NetworkBehaviourRef<Interactable> ref;
    ref.Id = ActiveInteractableId.Get();
    return ref.Get(Runner());
}

// Enters station mode, or leaves it when given null. The local reference is set on any peer, so a
// predicted use shows at once through ActiveInteractable, while the networked id is written only
// under state authority. Listeners are invoked last, when both references and the action are in
// place.
void PlayerInteractController::SetUsingInteractable(Core::IInteractable* interactable, bool forPrediction) {
    // A carried player is let go before the hands are taken by the station.
    DropPlayer();
    isDoingInteractPrediction = forPrediction;
    engine::net::NetworkBehaviour* behaviour = interactable ? interactable->InteractableBehaviour() : nullptr;
    activeInteractable = behaviour;
    if (IsStateAuthorityHere()) ActiveInteractableId = behaviour && behaviour->IsValid() ? behaviour->Id() : engine::net::NetworkBehaviourId{};
    auto* station = dynamic_cast<Interactable*>(behaviour);
    CurrentInteractAction = station ? station->InteractionAction : InteractActionType::None;
    OnInteractableModeEnterOrExit.Invoke(ActiveInteractable());
}

void PlayerInteractController::ClearUsingInteractable() {
    activeInteractable = nullptr;
    if (IsStateAuthorityHere()) ActiveInteractableId = engine::net::NetworkBehaviourId{};
    CurrentInteractAction = InteractActionType::None;
    // Blocks interaction for the next five ticks: leaving at tick 100 sets the end to 105, so
    // ticks 100 to 104 are refused. Without it the press that ended the use could start a new one
    // straight away.
    interactCooldownEndTick = std::max(0, CurrentTick() + 5);
    OnInteractableModeEnterOrExit.Invoke(nullptr);
}

void PlayerInteractController::EndInteraction() {
    if (!IsStateAuthorityHere()) return;
    if (auto* station = dynamic_cast<Interactable*>(ActiveInteractable())) station->EndInteract();
}

// Changes what the aim ray and the nearby overlap can find from the next refresh on. The
// line-of-sight layers are a separate mask and keep blocking.
void PlayerInteractController::SetOnlyPickupablesInteractable(bool shouldLimitToPickupables) {
    _interactableOnlyLayerMask = shouldLimitToPickupables ? engine::LayerMask::GetMask({"Pickupable"})
                                                          : engine::LayerMask::GetMask({"Interactable", "Pickupable"});
}

bool PlayerInteractController::IsInteractCooldownActive() const { return CurrentTick() < interactCooldownEndTick; }

void PlayerInteractController::ShowInteractableRequiresPickupable(Interactable* interactable) {
    OnInteractableRequiresPickupable.Invoke(interactable);
}

// The out parameter is null whenever the result is false, so a caller cannot pick up a target that
// is not pickable or has no place for its prompt.
bool PlayerInteractController::HasInteractableTarget(IPlayerTargetable*& targetable) const {
    targetable = nullptr;
    IPlayerTargetable* target = currentLookingAt.Get();
    auto* self = const_cast<PlayerInteractController*>(this);
    if (!target || !target->IsPickable(self) || !target->HasUIAttachPosition()) return false;
    targetable = target;
    return true;
}

bool PlayerInteractController::CanDoInteractAction() const {
    IPlayerTargetable* target = nullptr;
    return HasInteractableTarget(target);
}

// Adding null or a listener that is already registered returns a null handle, so the first
// registration keeps sole charge of the entry. The handle's callback goes through a reference to
// this component and does nothing once the component has gone.
std::unique_ptr<PlayerInteractController::PlayerInteractListenerHandle>
PlayerInteractController::AddInteractListener(IInteractListener* listener) {
    if (!listener || std::find(interactListeners.begin(), interactListeners.end(), listener) != interactListeners.end())
        return nullptr;
    interactListeners.emplace_back(listener);
    engine::Ref<PlayerInteractController> self(this);
    // The entry is found by raw pointer, which still matches when the listener itself is no longer
    // alive.
    return std::make_unique<PlayerInteractListenerHandle>([self, listener] {
        if (PlayerInteractController* hands = self.Get())
            std::erase_if(hands->interactListeners, [listener](const auto& l) { return l.UncheckedPtr() == listener; });
    });
}

void PlayerInteractController::Notify(const std::function<void(IInteractListener*)>& call) {
    // A listener that went without its handle is dropped, never called.
    std::erase_if(interactListeners, [](const auto& l) { return !l.IsAlive(); });
    // Re-read the count after each call: a listener may remove itself.
    for (std::size_t i = 0; i < interactListeners.size(); ++i) {
        IInteractListener* listener = interactListeners[i].UncheckedPtr();
        if (IInteractListener* live = interactListeners[i].Get()) call(live);
        // If another entry now sits at i, the listener was removed during its call and the rest
        // moved down; stepping back keeps the next one from being skipped. At i = 0 the unsigned
        // index wraps round and the loop's increment brings it back to 0.
        if (i < interactListeners.size() && interactListeners[i].UncheckedPtr() != listener) --i;
    }
}

// Runs on the player who was hit. The interactables attached to that player learn who the attacker
// is, then the attacker's own listeners learn what was hit.
void PlayerInteractController::HitWithPickupable(PC* playerController) {
    PlayerInteractController* attacker = Of(playerController);
    if (!attacker) return;
    for (engine::net::NetworkObject* object : ChildObjects())
        for (auto* station : object->GetComponents<Interactable>()) station->HitWithPickupable(attacker);
    // The hit ape as the attacker's listeners know targets: its targetable controller.
    PC* me = PlayerController.Get();
    // When the body has no targetable controller the target stays null and the listeners are still
    // called, so they have to accept null.
    std::vector<PlayerTargetableController*> targetables;
    if (me) targetables = me->gameObject()->GetComponentsInChildren<PlayerTargetableController>(true);
    IPlayerTargetable* target = targetables.empty() ? nullptr : targetables.front();
    attacker->Notify([target](IInteractListener* l) { l->OnDidHitWithPickupable(target); });
}

// ---------------------------------------------------------------- tick

bool PlayerInteractController::InteractWithTarget(IPlayerTargetable* target) {
    // Dispatches on the concrete kind of target. A target of none of these kinds, such as another
    // player, returns false, which lets the tick try a player grab; listeners hear only of
    // interactions handled here.
    if (auto* interactable = dynamic_cast<Interactable*>(target)) {
        interactable->Interact(this);
    } else if (auto* item = dynamic_cast<Orvane::Pickupable::Pickupable*>(target)) {
        item->Pickup(this, true);
    } else if (auto* consumable = dynamic_cast<Consumable*>(target)) {
        UseConsumable(consumable);
    } else if (auto* wearable = dynamic_cast<Wearable::Wearable*>(target)) {
        // Putting it on also takes off what the slot held; the wear itself waits for authority.
        wearable->Wear(this);
        if (auto* sound = wearable->equipSound.Get()) sound->PlayOneShot(gameObject());
    } else {
        return false;
    }
    Notify([target](IInteractListener* l) { l->OnDidInteract(target); });
    return true;
}

// One tick of input, in a fixed order: station in use, states that block the hands, aiming,
// interact, drop, item use. The early returns keep one press from being spent twice, for example
// on leaving a station and on dropping an item.
void PlayerInteractController::FixedUpdateNetwork() {
    // The other peers learn the outcome from networked state and do not read input here.
    if (!HasInputAuthority()) return;
    PC* pc = PlayerController.Get();
    auto* station = dynamic_cast<Interactable*>(ActiveInteractable());
    Player::PlayerInputBehaviour* input = pc ? pc->Input.Get() : nullptr;
    if (station) {
        // While at a station the drop button means leave. The return keeps the same press from
        // reaching the drop handling below.
        if (input && input->WasActivated(Player::PlayerInputAction::Drop) && station->IsExitable()) {
            station->EndInteract();
            return;
        }
        // During a prediction the station may not name this player as its focus yet, so the
        // ownership check waits until the use is confirmed.
        if (!isDoingInteractPrediction && station->FocusPlayer.Get() != OwnerPlayerRef()) {
            // Taken over by another player: the station's own focus hook ends the local use;
            // asking for it back here would throw the new user out.
            if (station->FocusPlayer.Get().IsNone()) station->EndInteract();
            return;
        }
        if (pc && pc->IsDowned()) {
            station->EndInteract();
            return;
        }
    }
    if (!input || !pc || station || pc->IsStunned() || pc->IsDowned() || InteractDisabled || pc->IsBeingCarried()) {
        // An item in use is ended here, since the code that would see its button released is not
        // reached in these states.
        if (UsablePickupable* usable = UsableInUse(HeldPickupable())) usable->OnUseEnd(this);
        // A charge begun before the block is thrown away, so a later release of the button throws
        // nothing.
        dropSequenceActive = false;
        dropSequenceStartTime = 0;
        // While carried, the refresh finds no target and so clears the highlight. In the other
        // blocked states the last target stays as it was.
        if (pc && pc->IsBeingCarried()) refreshLookingAtInteractable();
        return;
    }
    // Has to run before the interact button is read, so the press acts on what is in view this
    // tick.
    refreshLookingAtInteractable();

    bool used = false;
    IPlayerTargetable* target = currentLookingAt.Get();
    if (input->WasActivated(Player::PlayerInputAction::Interact) && !IsInteractCooldownActive() && target) {
        if (InteractWithTarget(target)) {
            used = true;
        } else if (auto* other = TargetedPlayer()) {
            // Ends the whole tick, so neither drop nor item input is handled after a refused grab.
            if (UsableInUse(HeldPickupable())) {
                Verbose("Can't start player-grab while using a UsablePickupable", this);
                return;
            }
            other->Interact(pc);
        }
    }
    if (DropSequenceModeEnabled) {
        // Start is tested before end, so a tap that begins and finishes within one tick still runs
        // the whole sequence.
        if (input->WasActivated(Player::PlayerInputAction::Drop)) DropSequenceStarted();
        if (input->WasDeactivated(Player::PlayerInputAction::Drop)) DropSequenceEnded();
    } else if (input->WasActivated(Player::PlayerInputAction::Drop)) {
        DropWhateverIHave();
    }
    // After an interaction in this tick the item button is ignored; a station just left has the
    // same effect through the cooldown.
    if (used || IsInteractCooldownActive()) return;

    if (input->WasActivated(Player::PlayerInputAction::Item)) {
        Orvane::Pickupable::Pickupable* back = HeldPickupable();
        Orvane::Pickupable::Pickupable* belt = HeldPickupableToolbelt();
        // The back item comes first and the toolbelt item is reached only if the back item is
        // neither usable nor dropped on use. So a plain box on the back does not keep a usable on
        // the belt from working.
        if (auto* usable = dynamic_cast<UsablePickupable*>(back)) {
            usable->OnUseStart(this);
        } else if (back && back->ShouldDropOnItemUse) {
            back->Drop(nullptr, false, true, 1.0f);
            return;
        } else if (auto* beltUsable = dynamic_cast<UsablePickupable*>(belt)) {
            beltUsable->OnUseStart(this);
        } else if (belt && belt->ShouldDropOnItemUse) {
            belt->Drop(nullptr, false, true, 1.0f);
            return;
        }
    }
    if (input->WasDeactivated(Player::PlayerInputAction::Item)) {
        if (auto* usable = dynamic_cast<UsablePickupable*>(HeldPickupable())) usable->OnUseEnd(this);
        else if (auto* beltUsable = dynamic_cast<UsablePickupable*>(HeldPickupableToolbelt())) beltUsable->OnUseEnd(this);
    }
}

// ---------------------------------------------------------------- targeting

PC* PlayerInteractController::TargetedPlayer() const {
    // Climbs from the object looked at to a player above it, so aiming at a part of the body is
    // enough. The own player gives null, so one cannot grab oneself.
    auto* go = dynamic_cast<engine::GameObject*>(currentLookingAt.Owner());
    PC* other = go ? go->GetComponentInParent<PC>() : nullptr;
    return other != PlayerController.Get() ? other : nullptr;
}

// Chooses the target in two stages: candidates from a ray through the middle of the view and from
// colliders near the body, then a line-of-sight test for the winner. The result goes to
// SetCurrentLookingAtTargetable, also when it is null, which removes the old highlight.
void PlayerInteractController::refreshLookingAtInteractable() {
    PC* pc = PlayerController.Get();
    IPlayerTargetable* next = nullptr;
    engine::Object* nextObject = nullptr;
    if (pc && pc->IsBeingCarried()) {
        // A carried ape aims at nothing.
    } else {
        engine::render::Camera* camera = engine::render::Camera::main();
        // Without a camera the previous target is kept, not cleared.
        if (!camera) return;
        float height = characterController.IsAlive() ? characterController->height() : 0.0f;
        // Half the controller's height above the transform, so 1 up for a height of 2. With no
        // controller the height is 0 and the centre is the transform's own position.
        Vector3 centre = transform()->position() + Vector3::up * (height / 2.0f);
        engine::Ray ray = camera->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
        // Moves the start of the ray forward by a share of the distance from camera to body, so
        // things close to the camera do not count. With a distance of 4 and rayOffsetPercent 0.5
        // the ray begins 2 along its way.
        Vector3 start = ray.origin + ray.direction * (Vector3::Distance(ray.origin, centre) * rayOffsetPercent);
        float length = 2.0f * interestRadius;
        // Blockers are included so that a wall turns up as a hit and can hide what is behind it.
        int mask = _interactableOnlyLayerMask | _losBlockerLayerMask;
        int hits = engine::physics::Physics::RaycastNonAlloc(start, ray.direction, raycastHits, length, mask);
        int overlaps = 0;
        if (engine::physics::CapsuleCollider* nearby = interactNearbyCollider.Get()) {
            engine::Bounds b = nearby->bounds();
            overlaps = engine::physics::Physics::OverlapCapsuleNonAlloc(b.min(), b.max(), nearby->radius(), overlapColliders, mask);
        }
        // Looks on the collider's own object, not on its parents.
        auto targetOf = [](engine::physics::Collider* c) -> IPlayerTargetable* {
            return c ? c->gameObject()->GetComponent<IPlayerTargetable>() : nullptr;
        };
        // Objects attached to this player as child interactables are passed over, or they would
        // sit in front of everything else.
        auto ownChild = [this](engine::physics::Collider* c) { return c && ContainsChildInteractable(c->transform()); };
        // One limit shared by both sources: ray hits are measured from the ray's start, nearby
        // colliders from the centre of the body.
        float best = std::numeric_limits<float>::max();
        IPlayerTargetable* candidate = nullptr;
        engine::Object* candidateObject = nullptr;
        if (hits > 0) {
            // The hits are not assumed to be sorted, so the nearest is found by comparing
            // distances.
            for (int i = 0; i < hits; ++i) {
                const engine::physics::RaycastHit& hit = raycastHits[i];
                if (!(hit.distance < best) || ownChild(hit.collider.Get())) continue;
                IPlayerTargetable* t = targetOf(hit.collider.Get());
                // A nearer hit that is no target acts as an obstacle: it lowers the limit and
                // discards the candidate behind it. A target that is not pickable changes nothing,
                // so an item behind it can still be chosen.
                if (!t) {
                    best = hit.distance;
                    candidate = nullptr;
                    candidateObject = nullptr;
                } else if (t->IsPickable(this)) {
                    best = hit.distance;
                    candidate = t;
                    candidateObject = hit.collider->gameObject();
                }
            }
            for (int i = 0; i < overlaps; ++i) {
                engine::physics::Collider* c = overlapColliders[i];
                if (ownChild(c)) continue;
                IPlayerTargetable* t = targetOf(c);
                // When the ray has hit something, a nearby collider competes only if its target
                // allows picking from inside; other things around the body must not beat what is
                // being aimed at.
                if (!t || !t->AllowPickingInsideCollider(this)) continue;
                float d = Vector3::Distance(c->transform()->position(), centre);
                // An equal distance goes to the nearby collider, since the comparison includes the
                // limit.
                if (d <= best) {
                    candidate = t;
                    candidateObject = c->gameObject();
                    best = d;
                }
            }
        } else {
            // The ray found nothing, so the object whose origin is nearest the body wins. As with
            // the ray, a nearer collider without a target clears the candidate, and one that is
            // not pickable is ignored.
            for (int i = 0; i < overlaps; ++i) {
                engine::physics::Collider* c = overlapColliders[i];
                if (c == static_cast<engine::physics::Collider*>(interactNearbyCollider.Get()) || ownChild(c)) continue;
                float d = Vector3::Distance(c->transform()->position(), centre);
                if (!(d <= best)) continue;
                IPlayerTargetable* t = targetOf(c);
                if (!t) {
                    candidate = nullptr;
                    candidateObject = nullptr;
                    best = d;
                } else if (t->IsPickable(this)) {
                    candidate = t;
                    candidateObject = c->gameObject();
                    best = d;
                }
            }
        }
        if (candidate) {
            // The sight line runs from the body's centre to the far end of the aim ray, not to the
            // candidate itself.
            Vector3 end = start + ray.direction * length;
            Vector3 toEnd = end - centre;
            // Reuses the hit buffer of the aim ray; the candidate and its distance have already
            // been copied out of it.
            int blockers = engine::physics::Physics::RaycastNonAlloc(centre, toEnd.normalized(), raycastHits, length, _losBlockerLayerMask);
            bool blocked = false;
            for (int i = 0; i < blockers; ++i)
                if (raycastHits[i].distance < best) blocked = true;
            // A blocker nearer than the candidate, or a candidate that is no longer valid, leaves
            // `next` null and so ends the highlight.
            if (!blocked && candidate->IsValid()) {
                next = candidate;
                nextObject = candidateObject;
            }
        }
    }
    (void)nextObject;
    SetCurrentLookingAtTargetable(next);
}

void PlayerInteractController::SetCurrentLookingAtTargetable(IPlayerTargetable* next) {
    // A target that is not an engine::Object counts as no target.
    if (!dynamic_cast<engine::Object*>(next)) next = nullptr;
    IPlayerTargetable* old = currentLookingAt.Get();
    // The highlight goes off only when the target changes. The same target is simply lit again
    // each time, so it does not flicker.
    if (old && old != next) old->SetLookingHighlight(false);
    currentLookingAt = next;
    if (next) next->SetLookingHighlight(true);
}

// Looks along the body rather than the camera, from the middle of its height. A forward vector of
// almost no length gives a zero direction instead of a division by zero.
engine::Ray PlayerInteractController::GetForwardLookRay() const {
    float height = characterController.IsAlive() ? characterController->height() : 0.0f;
    Vector3 centre = transform()->position() + Vector3::up * (height / 2.0f);
    Vector3 forward = transform()->forward();
    return engine::Ray(centre, forward.magnitude() < 0.00001f ? Vector3::zero : forward.normalized());
}

// Starts at the right hand but points where the camera looks. During the match summary, and
// without a camera, the body's forward direction is used instead.
engine::Ray PlayerInteractController::GetUseItemLookRay() const {
    auto* manager = Session::GameManager::Instance();
    auto* machine = manager ? Mission::MatchMachine(manager) : nullptr;
    if (machine && machine->IsInSummary()) return GetForwardLookRay();
    engine::Transform* hand = rightHandPickupVisualAttachPointTransform.Get();
    Vector3 origin = hand ? hand->position() : transform()->position();
    if (engine::render::Camera* camera = engine::render::Camera::main())
        return engine::Ray(origin, camera->ViewportPointToRay(Vector3(0.5f, 0.5f, 0)).direction);
    Vector3 forward = transform()->forward();
    return engine::Ray(origin, forward.magnitude() < 0.00001f ? Vector3::zero : forward.normalized());
}

// ---------------------------------------------------------------- slots

PlayerInteractController::Pickupable* PlayerInteractController::PickupableOf(NetworkId id) const {
    // Null when there is no runner, the id is unset, or this peer does not know the object.
    // Callers treat the last case like an empty slot or wait for a later change.
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* object = runner && id.IsValid() ? runner->FindObject(id) : nullptr;
    return object ? object->GetComponent<Pickupable>() : nullptr;
}

// Bottom to top. Entries whose item has gone are left out, so the result can be shorter than the
// stored list.
std::vector<PlayerInteractController::Pickupable*> PlayerInteractController::HeldStackedPickupables() const {
    std::vector<Pickupable*> out;
    for (const auto& ref : heldStackedPickupables)
        if (Pickupable* p = ref.Get()) out.push_back(p);
    return out;
}

// The order back, toolbelt, stack decides which item GetHeldPickupableOfType returns when several
// match.
std::vector<PlayerInteractController::Pickupable*> PlayerInteractController::AllHeld() const {
    std::vector<Pickupable*> out;
    if (Pickupable* back = HeldPickupable()) out.push_back(back);
    if (Pickupable* belt = HeldPickupableToolbelt()) out.push_back(belt);
    for (Pickupable* p : HeldStackedPickupables()) out.push_back(p);
    return out;
}

bool PlayerInteractController::WearsToolbelt() const {
    // Unset in most avatars: the wearables then sit on the avatar itself.
    const IToolbeltWearer* wearer = WearableController.IsSet()
                                        ? dynamic_cast<const IToolbeltWearer*>(WearableController.Get())
                                        : gameObject()->GetComponent<IToolbeltWearer>();
    return wearer && wearer->HasToolbelt();
}

// Applies one rule to both sides: callers pass either the local or the networked state. It tries
// the stack, then the toolbelt, and falls back to the back slot even when that is occupied, in
// which case HoldItem drops the old item first.
PlayerInteractController::Slot PlayerInteractController::ChooseSlot(const Pickupable* back, int stackCount,
                                                                    bool toolbeltFree, const Pickupable* p) const {
    // A full stack takes no more: the item goes where it would go without stacking.
    if (back && back != p && back->AllowStacking && stackCount < kMaxStacked && back->CanStackPickupable(p->Type.Get()))
        return Slot::Stack;
    if (toolbeltFree && p->AllowHoldInToolbelt && WearsToolbelt()) return Slot::Toolbelt;
    return Slot::Back;
}

// Shows the item as held before the authority has confirmed it. Only local references and visuals
// change, so PredictiveRollbackPickup can undo it from the networked slots.
void PlayerInteractController::PredictivelyHoldItem(Pickupable* p, bool playAnimation) {
    if (!p) return;
    switch (ChooseSlot(HeldPickupable(), static_cast<int>(heldStackedPickupables.size()), !HeldPickupableToolbelt(), p)) {
    case Slot::Stack:
        engine::Debug::Log("Holding pickupable " + p->gameObject()->name() + " as stacked", this);
        if (playAnimation) NotifyAction(InteractActionType::Flip, nullptr);
        // Keeps an item from appearing twice when it is predicted again.
        if (std::none_of(heldStackedPickupables.begin(), heldStackedPickupables.end(),
                         [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; }))
            heldStackedPickupables.emplace_back(p);
        ShowStackedPickupableVisual();
        break;
    case Slot::Toolbelt:
        engine::Debug::Log("Holding pickupable " + p->gameObject()->name() + " in toolbelt", this);
        // The animation plays only when the slot was empty, so repeating the call does not replay
        // it.
        if (playAnimation && !HeldPickupableToolbelt()) NotifyAction(InteractActionType::Flip, nullptr);
        heldPickupableToolbelt = p;
        ShowPickupableToolbeltVisual(p);
        break;
    case Slot::Back:
        engine::Debug::Log("Holding pickupable " + p->gameObject()->name() + " on back", this);
        if (playAnimation && !HeldPickupable()) NotifyAction(InteractActionType::Flip, nullptr);
        // Set before the visual, because the placement of the copy reads its offsets from the held
        // item.
        heldPickupable = p;
        ShowPickupableVisual(p);
        break;
    }
}

// The local counterpart for a drop: it empties whichever slot holds the item and leaves the
// networked ids alone. An item held nowhere is ignored.
void PlayerInteractController::PredictivelyDropItem(Pickupable* p) {
    if (!p) return;
    if (HeldPickupable() == p) {
        heldPickupable = nullptr;
        ShowPickupableVisual(nullptr);
    } else if (HeldPickupableToolbelt() == p) {
        heldPickupableToolbelt = nullptr;
        ShowPickupableToolbeltVisual(nullptr);
    } else if (std::erase_if(heldStackedPickupables, [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; }) > 0) {
        ShowStackedPickupableVisual();
    }
}

// Ids whose object is unknown on this peer are skipped, so the local stack may be shorter than the
// networked one for a while.
void PlayerInteractController::RebuildLocalStack() {
    heldStackedPickupables.clear();
    for (int i = 0; i < HoldingStackedPickupables.Count(); ++i)
        if (Pickupable* p = PickupableOf(HoldingStackedPickupables.Get(i))) heldStackedPickupables.emplace_back(p);
}

// Restores an item whose predicted drop was refused. The prediction may already have taken it out
// of the local slots, so its place is worked out again with ChooseSlot and then filled from the
// networked id.
void PlayerInteractController::PredictiveRollbackDrop(Pickupable* p) {
    if (!p) return;
    // Judges as if the item had not been placed: the stack counts one less, and a toolbelt that
    // holds this same item counts as free. With a limit of 3 and a full stack that includes it,
    // the count passed is 2 and the stack is still chosen.
    switch (ChooseSlot(HeldPickupable(), static_cast<int>(heldStackedPickupables.size()) - 1, !HeldPickupableToolbelt() ||
                       HeldPickupableToolbelt() == p, p)) {
    case Slot::Stack:
        RebuildLocalStack();
        ShowStackedPickupableVisual();
        break;
    case Slot::Toolbelt:
        heldPickupableToolbelt = PickupableOf(HoldingPickupableToolbelt.Get());
        ShowPickupableToolbeltVisual(HeldPickupableToolbelt());
        break;
    case Slot::Back:
        heldPickupable = PickupableOf(HoldingPickupable.Get());
        ShowPickupableVisual(HeldPickupable());
        break;
    }
}

// Undoes a predicted pickup. The item is still in a local slot here, so that slot is found
// directly; reading it back from the networked id also returns whatever the prediction had
// covered.
void PlayerInteractController::PredictiveRollbackPickup(Pickupable* p) {
    if (!p) return;
    if (HeldPickupable() == p) {
        heldPickupable = PickupableOf(HoldingPickupable.Get());
        ShowPickupableVisual(HeldPickupable());
    } else if (HeldPickupableToolbelt() == p) {
        heldPickupableToolbelt = PickupableOf(HoldingPickupableToolbelt.Get());
        ShowPickupableToolbeltVisual(HeldPickupableToolbelt());
    } else if (std::any_of(heldStackedPickupables.begin(), heldStackedPickupables.end(),
                           [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; })) {
        RebuildLocalStack();
        ShowStackedPickupableVisual();
    }
}

// Replaces the local slots with the networked ones and leaves the visuals to the caller or the
// change hooks.
void PlayerInteractController::RefreshPredictiveItems() {
    heldPickupable = PickupableOf(HoldingPickupable.Get());
    heldPickupableToolbelt = PickupableOf(HoldingPickupableToolbelt.Get());
    RebuildLocalStack();
}

// The confirmed pickup on the state authority: reports it, attaches the item to the player, then
// writes its id to one networked slot. The change hooks and the visuals follow from that write.
void PlayerInteractController::HoldItem(Pickupable* p) {
    if (!p || !IsStateAuthorityHere()) return;
    ReportGrab(p->Type.Get());
    if (engine::Transform* carry = pickupAttackPointTransform.Get()) {
        p->transform()->SetParent(transform(), true);
        p->transform()->SetPositionAndRotation(carry->position(), carry->rotation());
    } else {
        p->transform()->SetParent(transform(), true);
    }
    // Throws away any prediction first, so the drops below act on what the networked slots really
    // hold.
    RefreshPredictiveItems();
    Pickupable* back = PickupableOf(HoldingPickupable.Get());
    Slot slot = ChooseSlot(back, HoldingStackedPickupables.Count(), !HoldingPickupableToolbelt.Get().IsValid(), p);
    if (slot == Slot::Stack) {
        HoldingStackedPickupables.Add(IdOf(p));
    } else if (slot == Slot::Toolbelt) {
        HoldingPickupableToolbelt = IdOf(p);
    } else {
        // The back slot and a carried player exclude each other, so the player is set down.
        if (heldPlayer.Get()) ReleaseHeldPlayer(1.0f, false);
        // The stack has to go before the back item: CompleteBack moves the lowest stacked item
        // into the back slot, and with an empty stack it clears the slot instead.
        if (!HoldingStackedPickupables.IsEmpty()) DropAllStackedPickupables();
        if (back && back != p) back->Drop([] {}, true, true, 1.0f);
        // Written after the drops, because completing the drop of the old item clears this same
        // slot.
        HoldingPickupable = IdOf(p);
    }
    // Once more from the slot just written: a grant that came at once (the item was ours
    // already) runs inside the tick, and a Drop later in it must find the item held.
    RefreshPredictiveItems();
    if (characterController.IsAlive()) characterController->RefreshChildColliders();
}

// Compares networked ids, so an item that is only predicted as held does not count.
bool PlayerInteractController::IsHoldingThisPickupable(const Pickupable* p) const {
    NetworkId id = IdOf(p);
    if (!id.IsValid() || !IsValid()) return false;
    return HoldingPickupable.Get() == id || HoldingPickupableToolbelt.Get() == id || ListHas(HoldingStackedPickupables, id);
}

// Takes the item out of its networked slot without a throw and without reporting a drop; ThrowItem
// is the path that does both.
void PlayerInteractController::DropThisPickupable(Pickupable* p) {
    NetworkId id = IdOf(p);
    if (!id.IsValid() || !IsStateAuthorityHere()) return;
    if (HoldingPickupable.Get() == id) {
        HoldingPickupable = NetworkId{};
        ShowPickupableVisual(nullptr);
    } else if (HoldingPickupableToolbelt.Get() == id) {
        HoldingPickupableToolbelt = NetworkId{};
        ShowPickupableToolbeltVisual(nullptr);
    } else if (ListHas(HoldingStackedPickupables, id)) {
        ListRemove(HoldingStackedPickupables, id);
        ShowStackedPickupableVisual();
    }
}

// Rebuilds the copy for whichever networked slot has the item, for instance after its look has
// changed. Items not held here are ignored.
void PlayerInteractController::RefreshPickupableVisuals(Pickupable* p) {
    NetworkId id = IdOf(p);
    if (!id.IsValid() || !IsValid()) return;
    if (HoldingPickupableToolbelt.Get() == id) ShowPickupableToolbeltVisual(p);
    else if (HoldingPickupable.Get() == id) ShowPickupableVisual(p);
    else if (ListHas(HoldingStackedPickupables, id)) ShowStackedPickupableVisual();
}

// The back item has priority over the toolbelt; stacked items are not considered.
PlayerInteractController::Pickupable* PlayerInteractController::GetHeldPickupable() const {
    if (Pickupable* back = HeldPickupable()) return back;
    return HeldPickupableToolbelt();
}

bool PlayerInteractController::HasPickupable(const PickupableSO* type) const {
    // No type means no requirement, which counts as met.
    if (!type) return true;
    for (Pickupable* p : AllHeld())
        if (p->Type.Get() == type) return true;
    return false;
}

bool PlayerInteractController::HasPickupable(const std::vector<engine::Ref<PickupableSO>>* types) const {
    // As with the single type, a missing or empty list asks for nothing and is met even with empty
    // hands.
    if (!types || types->empty()) return true;
    for (Pickupable* p : AllHeld())
        for (const auto& t : *types)
            if (p->Type.Get() == t.Get()) return true;
    return false;
}

// Returns null for a missing or empty list, where HasPickupable returns true, so a true answer
// there does not promise an item here.
PlayerInteractController::Pickupable*
PlayerInteractController::GetHeldPickupableOfType(const std::vector<engine::Ref<PickupableSO>>* types) const {
    if (!types || types->empty()) return nullptr;
    auto listed = [types](const Pickupable* p) {
        return p && std::any_of(types->begin(), types->end(), [p](const auto& t) { return t.Get() == p->Type.Get(); });
    };
    for (Pickupable* p : AllHeld())
        if (listed(p)) return p;
    return nullptr;
}

// Only the item on the back counts; a revive item on the belt gives false.
bool PlayerInteractController::IsHoldingReviveItem() const {
    Pickupable* back = HeldPickupable();
    return back && back->Type.IsAlive() && back->Type->IsReviveItem;
}

// New items are added at the end of the list, so the last entry is the top and the next to be
// dropped.
PlayerInteractController::Pickupable* PlayerInteractController::GetTopStackedPickupable() const {
    std::vector<Pickupable*> stack = HeldStackedPickupables();
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------- change hooks

void PlayerInteractController::PlayItemSound(KestrumGames::Audio::AudioEvent* sound) {
    if (sound) sound->PlayOneShot(transform());
}

// Runs when the networked back slot changes, and once from Spawned. It brings the local slot and
// the visual into line, then tells the listeners.
void PlayerInteractController::onPickupChanged() {
    NetworkId id = HoldingPickupable.Get();
    if (id.IsValid()) {
        Pickupable* p = PickupableOf(id);
        // The id may arrive before its object is known on this peer; the local slot and visual
        // then stay as they were.
        if (!p) return;
        PlayItemSound(p->pickupSound.Get());
        heldPickupable = p;
        ShowPickupableVisual(p);
        OnPickupableChanged.Invoke(p);
        return;
    }
    // The sound comes from the item in the local slot, so it has to be played before that
    // reference is cleared. If a prediction has emptied the slot already, no drop sound is played
    // here.
    if (Pickupable* previous = heldPickupable.Get()) PlayItemSound(previous->dropSound.Get());
    heldPickupable = nullptr;
    ShowPickupableVisual(nullptr);
    OnPickupableChanged.Invoke(nullptr);
}

void PlayerInteractController::onPickupToolbeltChanged() {
    NetworkId id = HoldingPickupableToolbelt.Get();
    if (id.IsValid()) {
        Pickupable* p = PickupableOf(id);
        if (!p) return;
        PlayItemSound(p->pickupSound.Get());
        heldPickupableToolbelt = p;
        ShowPickupableToolbeltVisual(p);
        OnPickupableToolbeltChanged.Invoke(p);
        return;
    }
    if (Pickupable* previous = heldPickupableToolbelt.Get()) PlayItemSound(previous->dropSound.Get());
    heldPickupableToolbelt = nullptr;
    ShowPickupableToolbeltVisual(nullptr);
    OnPickupableToolbeltChanged.Invoke(nullptr);
}

// Finds what was added by comparing the local stack before and after the rebuild. A pure removal,
// or an item this peer had already predicted, passes null to the listeners.
void PlayerInteractController::onStackedPickupChanged() {
    std::vector<Pickupable*> old = HeldStackedPickupables();
    RebuildLocalStack();
    Pickupable* added = nullptr;
    for (Pickupable* p : HeldStackedPickupables())
        if (std::find(old.begin(), old.end(), p) == old.end()) {
            added = p;
            break;
        }
    OnStackedPickupableChanged.Invoke(added);
    ShowStackedPickupableVisual();
}

void PlayerInteractController::UseConsumable(Consumable* consumable) {
    if (!consumable) return;
    ReportConsumableUse(consumable->Config.Get());
    // What the player carries around (a sickness, a patient's check) hears of it once it is
    // eaten; a refused handshake (somebody else got it) tells nobody.
    engine::Ref<Consumable> used(consumable);
    // The callback may run later, when the player or the consumable has gone, so both are held as
    // references and checked again inside it.
    engine::Ref<PlayerInteractController> self(this);
    consumable->Consume(this, [self, used] {
        PlayerInteractController* me = self.Get();
        if (!me) return;
        for (engine::net::NetworkObject* object : me->ChildObjects())
            if (auto* interactable = object->GetComponent<Interactable>(); interactable && used)
                interactable->NotifyConsume(used.Get());
    });
}

// ---------------------------------------------------------------- child interactables

std::vector<engine::net::NetworkObject*> PlayerInteractController::ChildObjects() const {
    // Empty before spawning or without a runner, and ids that cannot be resolved here are left
    // out, so callers need no null checks.
    std::vector<engine::net::NetworkObject*> out;
    engine::net::NetworkRunner* runner = Runner();
    if (!runner || !IsValid()) return out;
    for (int i = 0; i < childrenInteractables.Count(); ++i)
        if (engine::net::NetworkObject* o = runner->FindObject(childrenInteractables.Get(i))) out.push_back(o);
    return out;
}

// Adding an id twice has no effect. The networked list has a fixed capacity: past kMaxChildren the
// id is refused with a warning and not attached.
void PlayerInteractController::AddChildInteractable(NetworkId id) {
    if (!IsStateAuthorityHere() || !id.IsValid() || ListHas(childrenInteractables, id)) return;
    if (childrenInteractables.Count() >= kMaxChildren) {
        engine::Debug::LogWarning("No room for another child interactable " + id.ToString(), this);
        return;
    }
    childrenInteractables.Add(id);
}

void PlayerInteractController::RemoveChildInteractable(NetworkId id) {
    if (IsStateAuthorityHere()) ListRemove(childrenInteractables, id);
}

void PlayerInteractController::RequestAddChildInteractable(engine::net::PlayerRef player, NetworkId id) {
    Rpc_RequestAddChildInteractable(player, id);
}

void PlayerInteractController::RequestRemoveChildInteractable(engine::net::PlayerRef player, NetworkId id) {
    Rpc_RequestRemoveChildInteractable(player, id);
}

// Goes through AddChildInteractable, so a remote request meets the same checks for authority,
// duplicates and room as a local one.
void PlayerInteractController::OnRequestAddChildInteractable(const engine::net::PlayerRef&, const NetworkId& id,
                                                             const engine::net::RpcInfo&) {
    AddChildInteractable(id);
}

void PlayerInteractController::OnRequestRemoveChildInteractable(const engine::net::PlayerRef&, const NetworkId& id,
                                                                const engine::net::RpcInfo&) {
    RemoveChildInteractable(id);
}

// Matches the root transform of a child object exactly; a collider on a deeper part of it does not
// count as the player's own.
bool PlayerInteractController::ContainsChildInteractable(const engine::Transform* t) const {
    if (!t) return false;
    for (engine::net::NetworkObject* o : ChildObjects())
        if (o->transform() == t) return true;
    return false;
}

// ---------------------------------------------------------------- carrying apes

void PlayerInteractController::HoldPlayer(PC* player) {
    // Only the carrier's own client lets go of things; the other peers just follow.
    if (HasInputAuthority()) {
        // The reverse of HoldItem, which releases the carried player before it fills the back
        // slot. Toolbelt and stack are not touched here.
        if (Pickupable* back = HeldPickupable()) back->Drop(nullptr, false, true, 1.0f);
        // Being handed the same player again must not drop that player.
        if (PC* previous = heldPlayer.Get(); previous && previous != player) previous->Drop(1.0f);
    }
    heldPlayer = player;
    OnHeldPlayerChanged.Invoke(player);
    Verbose("[BuddyGrab] Carried=" + (player && player->IsValid() ? player->PlayerRef.Get().ToString() : std::string("None")),
            this);
}

void PlayerInteractController::DropPlayer() {
    PC* held = heldPlayer.Get();
    Verbose(std::string("[Throw] do we have a player? ") + (held ? "True" : "False"), this);
    if (!held) return;
    // If the reference points at this very player, it is cleared without asking the player to drop
    // itself.
    if (held != PlayerController.Get()) held->Drop(1.0f);
    heldPlayer = nullptr;
    OnHeldPlayerChanged.Invoke(nullptr);
}

// Clears the reference and informs listeners without calling Drop on the carried player, unlike
// DropPlayer.
void PlayerInteractController::CleanStuckCarriedPlayer() {
    if (!heldPlayer.Get()) return;
    heldPlayer = nullptr;
    OnHeldPlayerChanged.Invoke(nullptr);
}

// With alongLook the player is thrown where the view points, otherwise simply set down. The
// modifier is raised to at least 1 here, because DropForceModifier returns values near 0 for holds
// just past the minimum: 0.3 becomes 1, and 10 becomes 8.
void PlayerInteractController::ReleaseHeldPlayer(float modifier, bool alongLook) {
    PC* held = heldPlayer.Get();
    if (!held) return;
    if (alongLook) held->Drop(GetUseItemLookRay().direction, std::clamp(modifier, 1.0f, 8.0f));
    else held->Drop(1.0f);
    heldPlayer = nullptr;
    OnHeldPlayerChanged.Invoke(nullptr);
}

void PlayerInteractController::OnDropPlayer(const engine::net::PlayerRef& carriedPlayerRef, const engine::net::RpcInfo&) {
    Verbose("[Throw] Requested remote to drop, probably self release due to a jump", this);
    if (PC* held = heldPlayer.Get()) {
        // The engine has checked that the sender is the player named; a player these hands do
        // not carry cannot make them let go of another.
        if (held->IsValid() && held->PlayerRef.Get() != carriedPlayerRef) {
            engine::Debug::LogWarning("[Throw] Drop request from " + carriedPlayerRef.ToString() +
                                          ", who is not the carried player; ignored",
                                      this);
            return;
        }
        DropPlayer();
        return;
    }
    engine::Debug::LogWarning(
        "[Throw] Cant find player, something went wrong. Forcing throw to the requester playercontroller...", this);
    // These hands carry nobody, yet the sender believes to be carried. Dropping that player
    // directly ends the carried state on this path.
    auto* system = PlayerSystem::Instance();
    PC* requester = system ? system->GetPlayer(carriedPlayerRef) : nullptr;
    if (requester) {
        Verbose("[Throw] Found it. Triggering drop...", this);
        requester->Drop(1.0f);
    } else {
        engine::Debug::LogError("[Throw] Could not find playerController for ref=" + carriedPlayerRef.ToString(), this);
    }
}

// ---------------------------------------------------------------- drop sequence and throw

bool PlayerInteractController::IsChargingDropItem() const {
    // Also needs something to throw, so a charge stops counting as soon as the hands become empty.
    return dropSequenceActive && (HeldPickupable() || HeldPickupableToolbelt() || heldPlayer.Get());
}

// True from the start of a delayed throw until its wind-up has passed. Instant throws do not set
// the time and so do not show up here.
bool PlayerInteractController::IsThrowingItem() const { return GameTime() - prevThrowItemTime <= throwDelaySeconds; }

float PlayerInteractController::CurrentDropPressProgress() const {
    return IsChargingDropItem() ? DropPressProgress(GameTime() - dropSequenceStartTime) : 0.0f;
}

// Begins charging a throw. A carried player is considered first, and then neither a stack nor a
// usable in use stands in the way.
void PlayerInteractController::DropSequenceStarted() {
    if (dropSequenceActive) {
        Verbose("Aborting drop sequence, it is on already", this);
        return;
    }
    if (!heldPlayer.Get()) {
        // Stacked items are not charged: the press drops the top one at once and the later release
        // finds no active sequence.
        if (!heldStackedPickupables.empty()) {
            DropTopStackedPickupable();
            return;
        }
        if (UsableInUse(HeldPickupable())) {
            Verbose("Can't start drop sequence while using a UsablePickupable", this);
            return;
        }
        if (!HeldPickupable() && !HeldPickupableToolbelt()) return;
    }
    dropSequenceActive = true;
    dropSequenceStartTime = GameTime();
}

// Throws in the order player, back, toolbelt, with a force that depends on how long the button was
// held. Without an active sequence, such as after a stacked drop, it does nothing.
void PlayerInteractController::DropSequenceEnded() {
    if (!dropSequenceActive) return;
    float modifier = DropForceModifier(GameTime() - dropSequenceStartTime);
    if (heldPlayer.Get()) ReleaseHeldPlayer(modifier, true);
    else if (Pickupable* back = HeldPickupable()) back->Drop(nullptr, false, true, modifier);
    else if (Pickupable* belt = HeldPickupableToolbelt()) belt->Drop(nullptr, false, true, modifier);
    dropSequenceActive = false;
    dropSequenceStartTime = 0;
}

// The variant without charging: one thing per press, in the order player, top of the stack, back,
// toolbelt.
void PlayerInteractController::DropWhateverIHave() {
    if (heldPlayer.Get()) ReleaseHeldPlayer(1.0f, false);
    else if (!heldStackedPickupables.empty()) DropTopStackedPickupable();
    else if (Pickupable* back = HeldPickupable()) back->Drop(nullptr, false, true, 1.0f);
    else if (Pickupable* belt = HeldPickupableToolbelt()) belt->Drop(nullptr, false, true, 1.0f);
}

void PlayerInteractController::DropTopStackedPickupable() {
    if (Pickupable* top = GetTopStackedPickupable()) top->Drop(nullptr, false, true, 1.0f);
}

// Works from the top down on a copy of the list, since a completed drop removes its entry from the
// original.
void PlayerInteractController::DropAllStackedPickupables() {
    std::vector<Pickupable*> stack = HeldStackedPickupables();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->Drop([] {}, true, true, 1.0f);
}

// A station that does not let its user leave is kept; everything held goes regardless, the stack
// from the top down and then back and toolbelt.
void PlayerInteractController::DropEverything() {
    if (auto* station = dynamic_cast<Interactable*>(ActiveInteractable()); station && station->IsExitable())
        station->EndInteract();
    if (heldPlayer.Get()) ReleaseHeldPlayer(1.0f, false);
    std::vector<Pickupable*> stack = HeldStackedPickupables();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) (*it)->Drop(nullptr, false, true, 1.0f);
    if (Pickupable* back = HeldPickupable()) back->Drop(nullptr, false, true, 1.0f);
    if (Pickupable* belt = HeldPickupableToolbelt()) belt->Drop(nullptr, false, true, 1.0f);
}

// Stacked items are dropped, but the back item is despawned rather than thrown. It is spared when
// a player is being carried, who is released instead; the toolbelt item stays where it is.
void PlayerInteractController::DropOrDeleteWhateverIHave() {
    DropAllStackedPickupables();
    if (heldPlayer.Get()) {
        ReleaseHeldPlayer(1.0f, false);
    } else if (Pickupable* back = HeldPickupable()) {
        if (engine::net::NetworkRunner* runner = Runner(); runner && back->Object()) runner->Despawn(back->Object());
        heldPickupable = nullptr;
    }
}

// Works out the start point and impulse without touching the item. The impulse is fixed at this
// moment: doThrow reads the start point again after the delay but uses the direction planned here.
PlayerInteractController::ThrowPlan PlayerInteractController::PlanThrow(const Pickupable* p, float modifier) const {
    ThrowPlan plan;
    engine::Transform* carry = pickupAttackPointTransform.Get();
    Quaternion carryRotation = carry ? carry->rotation() : transform()->rotation();
    Vector3 carryPosition = carry ? carry->position() : transform()->position();
    Vector3 look = GetUseItemLookRay().direction;
    Quaternion r = Quaternion::LookRotation(look, Vector3::up);
    // Turns the item's authored force so that its z axis lies along the view.
    Vector3 v = r * p->ThrowForce;
    // A modifier of exactly 1 marks a short press or a plain drop, which uses the item's normal
    // ThrowForce.
    plan.charged = DropSequenceModeEnabled && modifier != 1.0f;
    if (plan.charged) {
        // A charged throw ignores ThrowForce and pushes straight along the view: an item value of
        // 5 and a modifier of 2 give an impulse of 10, before the small turn and the arc are
        // applied.
        v = r * Vector3(0, 0, p->DropSequenceThrowForceModifier * modifier);
        v = Quaternion::AngleAxis(-2.5f, Vector3::up) * v;
    }
    // In the carry point's space the arc can be applied about its right axis and the forward part
    // can be read off as z.
    Vector3 local = Quaternion::Inverse(carryRotation) * v;
    if (plan.charged) local = Quaternion::AngleAxis(-p->DropSequenceThrowArcDegrees, Vector3::right) * local;
    // Looking back over the shoulder must not throw the item through its holder: a z of -4 becomes
    // 0, leaving the sideways and upward parts.
    if (local.z < 0) local.z = 0;
    plan.impulse = carryRotation * local;
    plan.start = carryPosition + carryRotation * p->ThrowOffset;
    return plan;
}

// Finds the local slot that holds the item and hands the throw to doThrowHelper, with a completion
// that first updates the networked slot, then the local one, then calls the caller's callback. For
// a null item, or one that is not held, the callback runs at once, so a caller waiting for it is
// not left hanging.
void PlayerInteractController::ThrowItem(Pickupable* p, std::function<void()> onComplete, bool instant,
                                         bool playAnimation, float modifier) {
    auto complete = [onComplete] {
        if (onComplete) onComplete();
    };
    if (!p) {
        complete();
        return;
    }
    engine::Ref<Pickupable> ref(p);
    if (playAnimation) NotifyAction(InteractActionType::Flip, nullptr);
    if (HeldPickupable() == p) {
        // The local copy follows the slot before the item's drop hook asks what the hands still hold.
        doThrowHelper(p, holdingPickupableVisual.Get(),
                      [this, ref, complete] {
                          CompleteBack(ref);
                          // After CompleteBack the networked slot may hold an item moved up from
                          // the stack, so it is read again rather than cleared. The comparison
                          // leaves the local slot alone if another item has taken it during the
                          // delay.
                          if (heldPickupable.Get() == ref.Get()) heldPickupable = PickupableOf(HoldingPickupable.Get());
                          complete();
                      },
                      instant, modifier);
        if (instant) heldPickupable = nullptr;
    } else if (HeldPickupableToolbelt() == p) {
        doThrowHelper(p, holdingPickupableToolbeltVisual.Get(),
                      [this, ref, complete] {
                          CompleteToolbelt(ref);
                          if (heldPickupableToolbelt.Get() == ref.Get()) heldPickupableToolbelt = nullptr;
                          complete();
                      },
                      instant, modifier);
        if (instant) heldPickupableToolbelt = nullptr;
    } else if (std::any_of(heldStackedPickupables.begin(), heldStackedPickupables.end(),
                           [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; })) {
        // Passes the copy that belongs to this one entry, so only that copy moves to the hand.
        doThrowHelper(p, StackedVisualOf(p),
                      [this, ref, complete] {
                          CompleteStacked(ref);
                          std::erase_if(heldStackedPickupables, [&ref](const engine::Ref<Pickupable>& r) { return r.Get() == ref.Get(); });
                          complete();
                      },
                      instant, modifier);
        if (instant) std::erase_if(heldStackedPickupables, [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; });
    } else {
        complete();
    }
}

// Prepares the item and releases it, either now or after throwDelaySeconds. The completion is
// passed on to doThrow, so the slots are not freed before the item leaves the hand.
void PlayerInteractController::doThrowHelper(Pickupable* p, engine::GameObject* visual, std::function<void()> completion,
                                             bool instant, float modifier) {
    ThrowPlan plan = PlanThrow(p, modifier);
    // Only charged throws prepare the hit component, which receives the thrower's player id and
    // the force.
    if (plan.charged)
        if (PickupableThrowHitComponent* hit = p->GetPickupableThrowHitComponent())
            hit->SetupAsThrown(OwnerPlayerRef().PlayerId(), modifier);
    if (engine::physics::Rigidbody* body = p->RigidBody()) {
        // Kinematic and with its collider off, the item neither falls nor bumps into anything
        // while the throw animation winds up; doThrow undoes both.
        body->SetIsKinematic(true);
        body->SetPosition(plan.start);
    }
    if (engine::physics::Collider* collider = p->Collider()) collider->SetEnabled(false);
    p->transform()->SetPosition(plan.start);
    p->SetThrowExcludeLayerTime(instant ? 0.0f : throwDelaySeconds);
    if (visual && rightHandPickupVisualAttachPointTransform.IsAlive()) {
        // The copy worn on the body moves into the right hand for the wind-up.
        visual->transform()->SetParent(rightHandPickupVisualAttachPointTransform.Get(), false);
        visual->transform()->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    }
    engine::Ref<Pickupable> ref(p);
    if (instant) {
        // The completion has run by the time this returns, so an instant throw has updated the
        // slots before the caller goes on.
        doThrow(ref, plan.impulse, std::move(completion));
        return;
    }
    prevThrowItemTime = GameTime();
    // Ends with this component: a release whose player is gone never runs.
    StartCoroutine([](PlayerInteractController* self, float delay, engine::Ref<Pickupable> item, Vector3 impulse,
                      std::function<void()> done) -> engine::Routine {
        // The lambda captures nothing and takes its data as parameters, which are copied into the
        // coroutine's frame. Captures would belong to the temporary lambda, which is gone by the
        // time the wait ends.
        co_yield engine::WaitForSeconds(delay);
        self->doThrow(item, impulse, std::move(done));
    }(this, throwDelaySeconds, ref, plan.impulse, std::move(completion)));
}

void PlayerInteractController::doThrow(engine::Ref<Pickupable> ref, Vector3 impulse, std::function<void()> completion) {
    if (Pickupable* p = ref.Get()) {
        // The carry point is read again because the player may have moved or turned during the
        // delay.
        engine::Transform* carry = pickupAttackPointTransform.Get();
        Quaternion carryRotation = carry ? carry->rotation() : transform()->rotation();
        Vector3 start = (carry ? carry->position() : transform()->position()) + carryRotation * p->ThrowOffset;
        p->transform()->SetPosition(start);
        if (engine::physics::Collider* collider = p->Collider()) collider->SetEnabled(true);
        if (engine::physics::Rigidbody* body = p->RigidBody()) {
            body->SetPosition(start);
            // Has to come before AddForce, since a kinematic body does not respond to forces.
            body->SetIsKinematic(false);
            body->AddForce(impulse, engine::physics::ForceMode::Impulse);
        }
    }
    // Runs even if the item has disappeared in the meantime, so the caller's callback is still
    // reached; the slot steps check the reference themselves.
    if (completion) completion();
    if (characterController.IsAlive()) characterController->RefreshChildColliders();
}

// Reports the drop and moves the stack down one place. With A on the back and B, C stacked,
// dropping A leaves B on the back and C as the only stacked item.
void PlayerInteractController::CompleteBack(engine::Ref<Pickupable> ref) {
    if (!ref.Get() || !IsStateAuthorityHere()) return;
    ReportDrop(ref->Type.Get());
    if (HoldingStackedPickupables.IsEmpty()) {
        HoldingPickupable = NetworkId{};
        return;
    }
    // The id is copied before RemoveAt, which shifts the rest of the list down.
    NetworkId bottom = HoldingStackedPickupables.Get(0);
    HoldingStackedPickupables.RemoveAt(0);
    HoldingPickupable = bottom;
}

void PlayerInteractController::CompleteToolbelt(engine::Ref<Pickupable> ref) {
    if (!ref.Get() || !IsStateAuthorityHere()) return;
    ReportDrop(ref->Type.Get());
    heldPickupableToolbelt = nullptr;
    HoldingPickupableToolbelt = NetworkId{};
}

// Removes the item from the local and the networked stack, wherever in them it is; the others keep
// their order.
void PlayerInteractController::CompleteStacked(engine::Ref<Pickupable> ref) {
    Pickupable* p = ref.Get();
    if (!p || !IsStateAuthorityHere()) return;
    ReportDrop(p->Type.Get());
    std::erase_if(heldStackedPickupables, [p](const engine::Ref<Pickupable>& r) { return r.Get() == p; });
    ListRemove(HoldingStackedPickupables, IdOf(p));
}

// ---------------------------------------------------------------- visuals and hand actions

void PlayerInteractController::NotifyAction(InteractActionType type, const PickupableSO* kind) {
    // None cancels. The queue is emptied and the timer set to a sliver above zero, so the next
    // FixedUpdate runs it out and finishes through the usual path, which puts the item back.
    if (type == InteractActionType::None) {
        queuedInteractAction = InteractActionType::None;
        queuedInteractPickupableType = nullptr;
        lastInteractActionTime = 0.0001f;
        return;
    }
    // lastInteractActionTime counts down the time left; zero or less means the hands are idle and
    // the action can start at once.
    if (lastInteractActionTime <= 0) {
        CurrentInteractAction = type;
        lastInteractActionTime = interactActionCooldown;
        HoldItemInHand(kind);
        queuedInteractAction = InteractActionType::None;
        queuedInteractPickupableType = nullptr;
        lastInteractPickupableType = kind;
        return;
    }
    // While an action runs there is room for one more, and a later request replaces the waiting
    // one.
    queuedInteractAction = type;
    queuedInteractPickupableType = kind;
}

// Gives a running action its full time again and does nothing when the hands are idle.
void PlayerInteractController::NotifyActionExtension() {
    if (lastInteractActionTime > 0) lastInteractActionTime = interactActionCooldown;
}

void PlayerInteractController::FixedUpdate() {
    if (lastInteractActionTime <= 0) return;
    lastInteractActionTime -= engine::Time::fixedDeltaTime();
    if (lastInteractActionTime > 0) return;
    // The timer has run out, so NotifyAction takes its start branch and clears the queue. The
    // waiting action follows directly, without the hands returning to None in between.
    if (queuedInteractAction != InteractActionType::None) {
        InteractActionType type = queuedInteractAction;
        const PickupableSO* kind = queuedInteractPickupableType;
        NotifyAction(type, kind);
        return;
    }
    ReturnItemToBackpack(lastInteractPickupableType);
    CurrentInteractAction = InteractActionType::None;
    lastInteractPickupableType = nullptr;
}

// Matches by kind, trying the back item before the toolbelt, and moves the copy that is worn
// rather than the item. The effects are told even if no copy matches; a null kind moves nothing.
void PlayerInteractController::HoldItemInHand(const PickupableSO* kind) {
    if (auto* fx = GetComponent<Player::PlayerFxController>()) fx->NotifyHandFx(kind);
    engine::GameObject* visual = nullptr;
    if (Pickupable* back = HeldPickupable(); back && kind && back->Type.Get() == kind) visual = holdingPickupableVisual.Get();
    else if (Pickupable* belt = HeldPickupableToolbelt(); belt && kind && belt->Type.Get() == kind)
        visual = holdingPickupableToolbeltVisual.Get();
    if (visual && rightHandPickupVisualAttachPointTransform.IsAlive()) {
        visual->transform()->SetParent(rightHandPickupVisualAttachPointTransform.Get(), false);
        visual->transform()->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    }
}

// The reverse of HoldItemInHand: clears the hand effects and returns the copy to the attach point
// of the slot whose item is of this kind.
void PlayerInteractController::ReturnItemToBackpack(const PickupableSO* kind) {
    if (auto* fx = GetComponent<Player::PlayerFxController>()) fx->NotifyHandFx(nullptr);
    if (Pickupable* back = HeldPickupable(); back && kind && back->Type.Get() == kind) {
        if (engine::GameObject* visual = holdingPickupableVisual.Get(); visual && pickupVisualAttachPointOnBackTransform.IsAlive()) {
            visual->transform()->SetParent(pickupVisualAttachPointOnBackTransform.Get(), false);
            // The pose is reset before the adjustment, which adds its offset to the current
            // position; otherwise the offset would grow with each return to the back.
            visual->transform()->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
            BackbackTranfsormAdjustment();
        }
    } else if (Pickupable* belt = HeldPickupableToolbelt(); belt && kind && belt->Type.Get() == kind) {
        if (engine::GameObject* visual = holdingPickupableToolbeltVisual.Get();
            visual && pickupVisualAttachPointOnToolbeltTransform.IsAlive()) {
            visual->transform()->SetParent(pickupVisualAttachPointOnToolbeltTransform.Get(), false);
            visual->transform()->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
            ToolbeltTranfsormAdjustment();
        }
    }
}

// Returns null for an item without a visual, so a slot can be filled and still show nothing.
// Without an attach point the copy hangs from the player's own transform.
engine::GameObject* PlayerInteractController::MakeVisualCopy(Pickupable* p, engine::Transform* parent) {
    engine::GameObject* source = p ? p->Visual.Get() : nullptr;
    if (!source) return nullptr;
    // The copy takes the item's own layers, and is culled with the ape.
    Presentation::DynamicObjectOcclusion::RevertHiddenOf(p->gameObject());
    engine::GameObject* copy = engine::Instantiate(source, parent ? parent : transform(), false);
    // The item's own visual may be switched off while it is carried, and a copy would take that
    // over.
    copy->SetActive(true);
    Presentation::DynamicObjectOcclusion::UpdateVisibilityOf(gameObject());
    return copy;
}

void PlayerInteractController::DestroyVisual(engine::Ref<engine::GameObject>& visual) {
    if (engine::GameObject* go = visual.Get()) engine::Object::Destroy(go);
    visual = nullptr;
}

// Replaces the old copy, so null simply clears it. The local slot must already hold the item,
// since the adjustment takes its offsets from there.
void PlayerInteractController::ShowPickupableVisual(Pickupable* p) {
    DestroyVisual(holdingPickupableVisual);
    if (!p) return;
    holdingPickupableVisual = MakeVisualCopy(p, pickupVisualAttachPointOnBackTransform.Get());
    BackbackTranfsormAdjustment();
}

void PlayerInteractController::ShowPickupableToolbeltVisual(Pickupable* p) {
    DestroyVisual(holdingPickupableToolbeltVisual);
    if (!p) return;
    holdingPickupableToolbeltVisual = MakeVisualCopy(p, pickupVisualAttachPointOnToolbeltTransform.Get());
    ToolbeltTranfsormAdjustment();
}

// Rebuilds the whole stack, because the place of each copy depends on the items below it and any
// change can move the others.
void PlayerInteractController::ShowStackedPickupableVisual() {
    for (auto& [item, visual] : holdingStackedPickupableVisuals) DestroyVisual(visual);
    holdingStackedPickupableVisuals.clear();
    for (Pickupable* p : HeldStackedPickupables()) {
        engine::GameObject* copy = MakeVisualCopy(p, pickupVisualAttachPointOnBackTransform.Get());
        // The entry is kept even without a copy; StackedVisualOf then returns null, which the
        // throw accepts.
        holdingStackedPickupableVisuals.emplace_back(p, copy);
        if (copy) StackedTransformAdjustment(p, copy);
    }
}

engine::GameObject* PlayerInteractController::StackedVisualOf(const Pickupable* p) const {
    for (const auto& [item, visual] : holdingStackedPickupableVisuals)
        if (item.Get() == p) return visual.Get();
    return nullptr;
}

// Offset and rotation are added to the pose the copy already has, while the scale is replaced. It
// must therefore run once on a fresh or reset pose.
void PlayerInteractController::BackbackTranfsormAdjustment() {
    engine::GameObject* visual = holdingPickupableVisual.Get();
    Pickupable* back = HeldPickupable();
    if (!visual || !back) return;
    engine::Transform* t = visual->transform();
    t->SetLocalPosition(t->localPosition() + back->backpackOffset);
    t->SetLocalRotation(t->localRotation() * OrIdentity(back->backpackRotation));
    t->SetLocalScale(back->backpackScale);
}

// Works like the back adjustment, with the item's toolbelt values, and has the same need for a
// reset pose.
void PlayerInteractController::ToolbeltTranfsormAdjustment() {
    engine::GameObject* visual = holdingPickupableToolbeltVisual.Get();
    Pickupable* belt = HeldPickupableToolbelt();
    if (!visual || !belt) return;
    engine::Transform* t = visual->transform();
    t->SetLocalPosition(t->localPosition() + belt->toolbeltOffset);
    t->SetLocalRotation(t->localRotation() * OrIdentity(belt->toolbeltRotation));
    t->SetLocalScale(belt->toolbeltScale);
}

// Sums the offsets from the back item up to the item just below this one. With 0.1 and 0.3 high
// from the back item and 0.2 from one stacked item below, the copy sits 0.6 up. Rotations are
// chained in the same order and scales multiplied per axis.
void PlayerInteractController::StackedTransformAdjustment(Pickupable* p, engine::GameObject* visual) {
    Pickupable* back = HeldPickupable();
    if (!back || !visual) return;
    Vector3 offset = back->backpackOffset + back->StackedOffset;
    Quaternion rotation = OrIdentity(back->backpackRotation) * OrIdentity(back->StackedRotation);
    Vector3 scale = Scale(back->backpackScale, back->StackedScale);
    for (Pickupable* below : HeldStackedPickupables()) {
        // Stops ahead of the item itself: its own stacked values shift the items above it, not its
        // own copy.
        if (below == p) break;
        offset += below->StackedOffset;
        rotation = rotation * OrIdentity(below->StackedRotation);
        scale = Scale(scale, below->StackedScale);
    }
    engine::Transform* t = visual->transform();
    t->SetLocalPosition(t->localPosition() + offset);
    t->SetLocalRotation(t->localRotation() * rotation);
    t->SetLocalScale(scale);
}

// Covers the authored references and tuning values; the slots, the drop sequence and the action
// timer are not listed here.
void PlayerInteractController::Reflect(engine::FieldVisitor& v) {
    v("interactablesManifest", interactablesManifest);
    v("PlayerController", PlayerController);
    v("WearableController", WearableController);
    v("characterController", characterController);
    v("playerAnimatorController", playerAnimatorController);
    v("pickupAttackPointTransform", pickupAttackPointTransform);
    v("pickupVisualAttachPointOnBackTransform", pickupVisualAttachPointOnBackTransform);
    v("pickupVisualAttachPointOnToolbeltTransform", pickupVisualAttachPointOnToolbeltTransform);
    v("rightHandPickupVisualAttachPointTransform", rightHandPickupVisualAttachPointTransform);
    v("interactNearbyCollider", interactNearbyCollider);
    v("interactActionCooldown", interactActionCooldown);
    v("throwDelaySeconds", throwDelaySeconds);
    v("interestRadius", interestRadius);
    v("rayOffsetPercent", rayOffsetPercent);
}

} // namespace Orvane::Interactable
