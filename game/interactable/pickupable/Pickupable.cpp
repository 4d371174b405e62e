/*
 * Runs the life of an item that players carry: pick-up, drop, visibility, physics, tags, highlight
 * and return to its spawn place. A pick-up is shown at once, then confirmed or rolled back when
 * the authority request is answered. The holder is kept twice: HoldingPlayer is the networked
 * player, holdingPlayer the local reference to the hands, and both must be set and cleared
 * together. Networked changes come back through the on...Changed callbacks, which refresh the
 * visual and the tag controllers. FixedUpdate and FixedUpdateNetwork run the timers that the other
 * methods start.
 */
#include "game/interactable/pickupable/Pickupable.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/audio/AudioEvent.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/core/RoomSO.h"
#include "game/presentation/OutlineMesh.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/PickupableThrowHitComponent.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <cmath>

namespace Orvane::Pickupable {

using engine::net::PlayerRef;

int Pickupable::CurrentTick() const {
    engine::net::NetworkRunner* runner = Runner();
    return runner && runner->IsRunning() ? runner->Tick() : 0;
}

// A player who has left the session is no longer valid here, so an item still marked as held by
// that player counts as free in Pickup and CanPickup.
bool Pickupable::IsActivePlayer(PlayerRef player) const {
    engine::net::NetworkRunner* runner = Runner();
    return player.IsRealPlayer() && runner && runner->IsPlayerValid(player);
}

::AuthorityHandler* Pickupable::GetAuthorityHandler() {
    if (!authorityHandler.IsAlive()) authorityHandler = GetComponent<::AuthorityHandler>();
    return authorityHandler.Get();
}

::Player::PlayerController* Pickupable::HoldingPlayerController() const {
    // The qualified call asks the networking base alone; this class's own IsValid also turns false
    // while unloading.
    if (!engine::net::NetworkBehaviour::IsValid() || !IsHeld()) return nullptr;
    auto* system = PlayerSystem::Instance();
    return system ? system->GetPlayer(HoldingPlayer.Get()) : nullptr;
}

bool Pickupable::IsValid() const { return Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this); }

void Pickupable::ShowVisualPerShouldRender() {
    if (engine::GameObject* visual = Visual.Get()) visual->SetActive(ShouldRender());
}

// Clearing the flag at the end makes the hold, not the authority rule, responsible for the body's
// state. Otherwise a later authority change could undo what was set here.
void Pickupable::SetPhysicsHeld(bool held) {
    if (engine::physics::Collider* c = _collider.Get()) c->SetEnabled(!held);
    if (engine::physics::Rigidbody* body = _rigidBody.Get()) body->SetIsKinematic(held);
    bodyKinematicOffAuthority = false;
}

// Keeps the body kinematic on peers without state authority, so that local physics does not work
// against the replicated motion. The flag records that this method did it: a body that was already
// kinematic returns early, leaves the flag unset, and so stays kinematic when authority arrives.
void Pickupable::FollowAuthorityWithBody() {
    engine::physics::Rigidbody* body = _rigidBody.Get();
    if (!body || !engine::net::NetworkBehaviour::IsValid()) return;
    if (!HasStateAuthority()) {
        if (body->isKinematic()) return;
        body->SetIsKinematic(true);
        bodyKinematicOffAuthority = true;
        return;
    }
    if (!bodyKinematicOffAuthority) return;
    bodyKinematicOffAuthority = false;
    // A held item's physics is the hands' business.
    if (!IsHeld()) body->SetIsKinematic(false);
}

void Pickupable::StateAuthorityChanged() { FollowAuthorityWithBody(); }

// ---------------------------------------------------------------- pick-up

void Pickupable::Pickup(Interactable::PlayerInteractController* interactor, bool playAnimation) {
    // tryingToPickup admits one open request at a time. Both answers clear it, as does a failed or
    // rolled back pick-up.
    if (!interactor || tryingToPickup || !engine::net::NetworkBehaviour::IsValid()) return;
    if (IsHeld() && IsActivePlayer(HoldingPlayer.Get())) return;
    engine::Debug::Log("Player " + interactor->OwnerPlayerRef().ToString() + " trying to pickup " + gameObject()->name(),
                       this);
    ::AuthorityHandler* handler = GetAuthorityHandler();
    if (!handler) {
        engine::Debug::LogError("Pickupable " + gameObject()->name() + " has no AuthorityHandler", this);
        return;
    }
    // The flag and the prediction come before the request. If they came after it, an answer given
    // within the call would be overwritten and the item would stay blocked.
    tryingToPickup = true;
    PredictivelyPickup(interactor, playAnimation);
    engine::Ref<Pickupable> self(this);
    engine::Ref<Interactable::PlayerInteractController> who(interactor);
    handler->RequestAuthority(
        [self, who] {
            Pickupable* me = self.Get();
            Interactable::PlayerInteractController* hands = who.Get();
            if (!me) return;
            // Authority was granted but the hands are gone. No holder is written, and the visual
            // hidden by the prediction is refreshed.
            if (!hands) {
                me->failPickup();
                return;
            }
            // Both records of the holder are written before HoldItem and onPickup run, so those
            // calls already find a held item. The networked value equals the local player here,
            // which keeps onHoldingPlayerChanged from dropping it again.
            me->holdingPlayer = hands;
            me->HoldingPlayer = me->Runner()->LocalPlayer();
            me->SetPhysicsHeld(true);
            hands->HoldItem(me);
            me->onPickup(hands);
            me->tryingToPickup = false;
        },
        [self, who] {
            Pickupable* me = self.Get();
            if (!me) return;
            // Runs before the hands are looked up, because the item must become available again
            // even if they no longer exist.
            me->failPickup();
            if (Interactable::PlayerInteractController* hands = who.Get()) me->PredictiveRollbackDrop(hands);
        });
}

// Shows the item in the hands before authority is known. It writes no networked state itself, so a
// refusal can be undone locally.
void Pickupable::PredictivelyPickup(Interactable::PlayerInteractController* interactor, bool playAnimation) {
    if (engine::GameObject* visual = Visual.Get()) visual->SetActive(false);
    interactor->PredictivelyHoldItem(this, playAnimation);
    SetLookingHighlight(false);
}

void Pickupable::failPickup() {
    tryingToPickup = false;
    ShowVisualPerShouldRender();
}

void Pickupable::PredictivelyDrop(Interactable::PlayerInteractController* interactor) {
    ShowVisualPerShouldRender();
    if (interactor) interactor->PredictivelyDropItem(this);
}

// Takes back a predicted drop by repeating the predicted pick-up, without playing the animation a
// second time.
void Pickupable::PredictiveRollbackPickup(Interactable::PlayerInteractController* interactor) {
    if (interactor) PredictivelyPickup(interactor, false);
}

void Pickupable::PredictiveRollbackDrop(Interactable::PlayerInteractController* interactor) {
    tryingToPickup = false;
    ShowVisualPerShouldRender();
    if (interactor) interactor->PredictiveRollbackDrop(this);
}

bool Pickupable::CanPickup(Interactable::PlayerInteractController* player) const {
    if (!IsValid() || IsHidden.Get()) return false;
    // Same test as in Pickup, so an item whose holder has left can be offered again.
    if (IsHeld() && IsActivePlayer(HoldingPlayer.Get())) return false;
    // checkCanPickup is not const, hence the cast. Anything it changed would change during a query
    // that callers take to be read-only.
    return const_cast<Pickupable*>(this)->checkCanPickup(player);
}

bool Pickupable::IsPickable(Interactable::PlayerInteractController* player) { return CanPickup(player); }

bool Pickupable::AllowPickingInsideCollider(Interactable::PlayerInteractController*) { return false; }

bool Pickupable::CanStackPickupable(const PickupableSO* type) const {
    for (const auto& t : StackablePickupableTypes)
        if (t.Get() == type) return true;
    return false;
}

// ---------------------------------------------------------------- drop

void Pickupable::Drop(std::function<void()> onDropComplete, bool instant, bool playAnimation, float forceMagnitudModifier) {
    // Remembered now because holdingPlayer is already cleared when onDrop is told who let go.
    engine::Ref<Interactable::PlayerInteractController> previous = holdingPlayer;
    onDropStarted();
    transform()->SetParent(nullptr, true);
    engine::Ref<Pickupable> self(this);
    // Finishes the drop once the throw reports back. The item may be gone by then; its own steps
    // are skipped in that case, but the caller's callback still runs.
    auto complete = [self, previous, onDropComplete] {
        if (Pickupable* me = self.Get()) {
            if (me->IsAuthorityHere()) me->HoldingPlayer = PlayerRef::None();
            me->ShowVisualPerShouldRender();
            me->holdingPlayer = nullptr;
            me->onDrop(previous.Get());
        }
        if (onDropComplete) onDropComplete();
    };
    if (Interactable::PlayerInteractController* hands = holdingPlayer.Get()) {
        hands->ThrowItem(this, complete, instant, playAnimation, forceMagnitudModifier);
        return;
    }
    // No local hands are there to throw the item, so the body is released here and the closing
    // steps run directly, with no previous holder to report.
    SetPhysicsHeld(false);
    if (IsAuthorityHere()) HoldingPlayer = PlayerRef::None();
    ShowVisualPerShouldRender();
    onDrop(nullptr);
    if (onDropComplete) onDropComplete();
}

void Pickupable::OnRpcDrop(const PlayerRef&, const engine::net::RpcInfo&) { Drop([] {}, true, true, 1.0f); }

void Pickupable::onHoldingPlayerChanged() {
    engine::net::NetworkRunner* runner = Runner();
    // Handles losing the item to someone else. If the networked holder becomes player 2 while
    // player 1's hands still hold it, player 1's peer drops it locally and ends its open pick-up.
    // A change to no holder takes the same path.
    if (runner && HoldingPlayer.Get() != runner->LocalPlayer()) {
        auto* system = PlayerSystem::Instance();
        ::Player::PlayerController* local = system ? system->GetLocalPlayer() : nullptr;
        Interactable::PlayerInteractController* hands = Interactable::PlayerInteractController::Of(local);
        if (hands && hands->IsHoldingThisPickupable(this)) {
            hands->DropThisPickupable(this);
            holdingPlayer = nullptr;
            failPickup();
        }
    }
    ShowVisualPerShouldRender();
}

void Pickupable::onIsHiddenChanged() { ShowVisualPerShouldRender(); }

void Pickupable::SetHidden(bool hidden) {
    // Off the authority the call has no effect. The visual follows through onIsHiddenChanged.
    if (IsAuthorityHere()) IsHidden = hidden;
}

// The argument is added to the configured time and may be negative: 0.5 configured with 0.25 gives
// 0.75 seconds, with -0.5 it gives 0 and the layers are cleared at once. A new call replaces a
// running countdown instead of extending it.
void Pickupable::SetThrowExcludeLayerTime(float seconds) {
    if (_throwExcludeLayers == 0) return;
    float total = ThrowExcludeLayerSeconds + seconds;
    engine::physics::Collider* c = _collider.Get();
    if (total <= 0) {
        clearExcludeLayersTime.reset();
        if (c) c->SetExcludeLayers(0);
        return;
    }
    if (c) c->SetExcludeLayers(_throwExcludeLayers);
    clearExcludeLayersTime = total;
}

void Pickupable::RefreshHeldPlayerVisual() {
    if (!IsHeld()) return;
    if (Interactable::PlayerInteractController* hands = Interactable::PlayerInteractController::Of(HoldingPlayerController()))
        hands->RefreshPickupableVisuals(this);
}

void Pickupable::Reset() {
    ::AuthorityHandler* handler = GetAuthorityHandler();
    if (!handler) return;
    engine::Ref<Pickupable> self(this);
    // Authority comes first because the holder can be cleared only there. A refused request leaves
    // the item as it is.
    handler->RequestAuthority(
        [self] {
            Pickupable* me = self.Get();
            if (!me) return;
            if (me->IsHeld()) me->Drop(nullptr, false, true, 1.0f);
            // The drop may complete later, when the throw does; onReset clears the networked
            // holder without waiting for that.
            me->onReset();
        },
        nullptr);
}

void Pickupable::onReset() {
    if (IsAuthorityHere()) HoldingPlayer = PlayerRef::None();
}

// ---------------------------------------------------------------- fabrication

void Pickupable::RequestAddFabricatorId(PlayerRef player, engine::net::NetworkId id) {
    if (IsAuthorityHere()) {
        FabricatorId = id;
        return;
    }
    Rpc_RequestAddFabricatorId(player, id);
}

void Pickupable::OnRequestAddFabricatorId(const PlayerRef&, const engine::net::NetworkId& id, const engine::net::RpcInfo&) {
    // Asked again on arrival, since authority may have moved while the request was on its way.
    if (IsAuthorityHere()) FabricatorId = id;
}

void Pickupable::OnFabricate(Interactable::FabricatorComponent* fabricator) {
    // The fabricator's peer spawned this item, so it holds its state authority.
    if (fabricator && fabricator->Object() && IsAuthorityHere()) FabricatorId = fabricator->Object()->Id();
}

void Pickupable::OnFabricatableDespawned() {
    if (Object()) Interactable::FabricatorComponent::ReleaseSpawnedId(Runner(), FabricatorId.Get(), Object()->Id());
}

// ---------------------------------------------------------------- tags

namespace {
const TaskManifestSO* TagManifest() {
    TaskSystem* system = TaskSystem::Instance();
    return system ? system->TaskManifestSO.Get() : nullptr;
}
// The largest 16-bit value means the manifest has no index for a tag, so it cannot serve as a real
// tag id.
constexpr std::uint16_t kNoTag = 65535;
} // namespace

void Pickupable::AddTag(const PickupableTagSO* tag) {
    const TaskManifestSO* manifest = TagManifest();
    // Tags travel as manifest indices, not as assets. A null tag, a missing manifest and an
    // unlisted tag all end in the same logged refusal.
    const std::uint16_t id = manifest && tag ? manifest->GetPickupableTagIndex(tag) : kNoTag;
    if (id == kNoTag) {
        engine::Debug::LogError("Pickupable " + gameObject()->name() + ": tag " + (tag ? tag->name() : "(none)") +
                                    " is not in the task manifest",
                                this);
        return;
    }
    AddTag(id);
}

void Pickupable::AddTag(std::uint16_t id) {
    // Keeps the list free of duplicates, so one removal takes the tag away completely.
    if (!AdditionalTagIds.Contains(id)) AdditionalTagIds.Add(id);
}

void Pickupable::RemoveTag(const PickupableTagSO* tag) {
    const TaskManifestSO* manifest = TagManifest();
    if (manifest && tag) RemoveTag(manifest->GetPickupableTagIndex(tag));
}

void Pickupable::RemoveTag(std::uint16_t id) { AdditionalTagIds.Remove(id); }

bool Pickupable::HasTag(const PickupableTagSO* tag) const {
    // An invalid item has no tags by this test, base tags included, because the networked list
    // cannot be relied on then.
    if (!tag || !IsValid()) return false;
    // Base tags are compared by asset, so they are found even without a manifest.
    for (const auto& base : BaseTags)
        if (base.Get() == tag) return true;
    const TaskManifestSO* manifest = TagManifest();
    return manifest && AdditionalTagIds.Contains(manifest->GetPickupableTagIndex(tag));
}

std::vector<PickupableTagSO*> Pickupable::AdditionalTags() const {
    std::vector<PickupableTagSO*> tags;
    if (!IsValid()) return tags;
    const TaskManifestSO* manifest = TagManifest();
    for (std::uint16_t id : AdditionalTagIds)
        if (PickupableTagSO* tag = manifest ? manifest->GetPickupableTag(id) : nullptr) tags.push_back(tag);
    return tags;
}

// Base tags come first and are listed even for an invalid item. AddTag does not look at BaseTags,
// so a tag present in both lists appears twice.
std::vector<PickupableTagSO*> Pickupable::AllTags() const {
    std::vector<PickupableTagSO*> tags;
    for (const auto& base : BaseTags)
        if (base.Get()) tags.push_back(base.Get());
    for (PickupableTagSO* tag : AdditionalTags()) tags.push_back(tag);
    return tags;
}

void Pickupable::onTagsChanged() {
    for (Interactable::PickupableTagController* controller : gameObject()->GetComponentsInChildren<Interactable::PickupableTagController>(true))
        controller->OnTagChanged();
}

// ---------------------------------------------------------------- targeting

engine::Vector3 Pickupable::GetUIAttachPosition() const { return transform()->position(); }

engine::Transform* Pickupable::GetUIAttachTransform() const { return transform(); }

engine::Transform* Pickupable::PipRoot() const { return pipRoot.IsAlive() ? pipRoot.Get() : transform(); }

void Pickupable::SetLookingHighlight(bool highlight) {
    // Set at tick 100 this stores 101, and FixedUpdate ends the highlight at tick 103 unless it is
    // renewed. Without a running runner it stores 1, and the next FixedUpdate on a valid item ends
    // it.
    lastHightlightTick = highlight ? (Runner() && Runner()->IsRunning() ? CurrentTick() + 1 : 1) : 0;
    if (Presentation::OutlineMesh* o = outline.Get()) {
        o->SetIsLooking(true);
        o->SetEnabled(highlight);
    }
}

void Pickupable::SetInterestHighlight(bool highlight) {
    lastHightlightTick = highlight ? (Runner() && Runner()->IsRunning() ? CurrentTick() + 1 : 1) : 0;
    if (Presentation::OutlineMesh* o = outline.Get()) {
        // Both kinds of highlight share one outline and one tick, so the latest call decides the
        // look.
        o->SetIsLooking(false);
        o->SetEnabled(highlight);
    }
}

// ---------------------------------------------------------------- engine steps

void Pickupable::Spawned() {
    // Authority moves with pick-ups, so a setting that ties the item's life to the peer in
    // authority is logged as an error. Spawning goes on.
    if (engine::net::NetworkObject* object = Object(); object && object->DestroyWhenStateAuthorityLeaves)
        engine::Debug::LogError("DestroyWhenStateAuthorityLeaves is set on " + gameObject()->name(), this);
    // Each peer records the pose it sees at spawn. FixedUpdateNetwork later uses the record of
    // whichever peer has authority.
    originalPosition = transform()->position();
    originalRotation = transform()->rotation();
    // One peer writes the starting tags and the others receive them by replication.
    if (IsAuthorityHere())
        for (const auto& tag : StartingAdditionalTags) AddTag(tag.Get());
    FollowAuthorityWithBody();
    ShowVisualPerShouldRender();
    // Called directly so that the tag controllers start from the current tags even if no change
    // follows.
    onTagsChanged();
}

void Pickupable::Despawned(engine::net::NetworkRunner* runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    OnFabricatableDespawned();
}

// Returns an item that keeps moving for longer than kOutsideWorldSeconds to its spawn pose.
// Position is not examined: endless motion stands for having fallen out of the world, and a single
// step at rest starts the count again.
void Pickupable::FixedUpdateNetwork() {
    if (!HasStateAuthority() || DisableOutsideWorldProtection) return;
    if (IsHeld()) {
        // Time spent being carried does not count, so a dropped item begins with the full
        // allowance.
        movementTimer = 0;
        return;
    }
    engine::physics::Rigidbody* body = _rigidBody.Get();
    engine::Vector3 v = body ? body->velocity() : engine::Vector3::zero;
    // Tested per axis: a fall of 0.02 counts as moving, while 0.005 on all three axes counts as
    // rest. An item without a body reads as zero velocity and is not returned.
    auto moving = [](float c) { return c >= 0.01f || c <= -0.01f; };
    if (moving(v.x) || moving(v.y) || moving(v.z)) {
        movementTimer += Runner()->DeltaTime();
        if (movementTimer > kOutsideWorldSeconds) {
            movementTimer = 0;
            transform()->SetPositionAndRotation(originalPosition, originalRotation);
            if (body) {
                // The body has a position of its own, so it is moved along with the transform and
                // woken to settle from there.
                body->SetPosition(originalPosition);
                body->WakeUp();
            }
        }
    } else {
        movementTimer = 0;
    }
}

void Pickupable::FixedUpdate() {
    if (!engine::net::NetworkBehaviour::IsValid()) return;
    // A release shown on a watching peer frees its copy's body; it stays the authority's.
    if (!HasStateAuthority()) FollowAuthorityWithBody();
    ShowVisualPerShouldRender();
    if (lastHightlightTick != 0) {
        engine::net::NetworkRunner* runner = Runner();
        if (!runner || !runner->IsRunning() || runner->Tick() >= lastHightlightTick + 2) {
            // Serves both kinds of highlight, since either one ends by switching the same outline
            // off.
            SetInterestHighlight(false);
            lastHightlightTick = 0;
        }
    }
    // Holds a value only while a throw's layer exclusion is running. When it reaches zero, the
    // collider gets its empty exclusion mask back.
    if (clearExcludeLayersTime) {
        *clearExcludeLayersTime -= engine::Time::deltaTime();
        if (*clearExcludeLayersTime <= 0) {
            clearExcludeLayersTime.reset();
            if (engine::physics::Collider* c = _collider.Get()) c->SetExcludeLayers(0);
        }
    }
}

// Lists the configured fields. The holder, the spawn pose, the timers and the networked tags are
// run-time state and are left out.
void Pickupable::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("ThrowForce", ThrowForce);
    v("ThrowOffset", ThrowOffset);
    v("DropSequenceThrowArcDegrees", DropSequenceThrowArcDegrees);
    v("DropSequenceThrowForceModifier", DropSequenceThrowForceModifier);
    v("ThrowExcludeLayerSeconds", ThrowExcludeLayerSeconds);
    v("ShouldDropOnItemUse", ShouldDropOnItemUse);
    v("DisableOutsideWorldProtection", DisableOutsideWorldProtection);
    v("AllowHoldInToolbelt", AllowHoldInToolbelt);
    v("AllowStacking", AllowStacking);
    v("BaseTags", BaseTags);
    v("StartingAdditionalTags", StartingAdditionalTags);
    v("StackablePickupableTypes", StackablePickupableTypes);
    v("Visual", Visual);
    v("_collider", _collider);
    v("_rigidBody", _rigidBody);
    v("_throwExcludeLayers", _throwExcludeLayers);
    v("pickupSound", pickupSound);
    v("dropSound", dropSound);
    v("ControllerGuide", ControllerGuide);
    v("backpackOffset", backpackOffset);
    v("backpackRotation", backpackRotation);
    v("backpackScale", backpackScale);
    v("toolbeltOffset", toolbeltOffset);
    v("toolbeltRotation", toolbeltRotation);
    v("toolbeltScale", toolbeltScale);
    v("holderOffset", holderOffset);
    v("holderRotation", holderRotation);
    v("holderScale", holderScale);
    v("StackedOffset", StackedOffset);
    v("StackedRotation", StackedRotation);
    v("StackedScale", StackedScale);
    v("pipRoomSo", pipRoomSo);
    v("pipRoot", pipRoot);
    v("pickupableThrowHitComponent", pickupableThrowHitComponent);
    v("outline", outline);
}

} // namespace Orvane::Pickupable
