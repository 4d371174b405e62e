/*
 * Implements the task items a player carries: conduit plugs, delivery packages, replacement parts
 * and the watering nozzle. Their networked state is written on the item's state authority, and the
 * change callbacks turn it into events and visuals. Plug and nozzle share one travel helper,
 * started by TravelToPosition, advanced from FixedUpdateNetwork and cancelled by a pick-up.
 * Overrides of the spawn, pick-up and drop hooks run the base version first and then add their own
 * step.
 */
#include "game/interactable/pickupable/TaskItems.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/core/IInteractable.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/player/PlayerController.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

namespace Orvane::Interactable {

using engine::net::PlayerRef;

namespace {
bool IsAuthority(const engine::net::NetworkBehaviour* b) {
    // The qualified call goes past Pickupable's own IsValid override and asks only about the
    // network state. It comes before HasStateAuthority, and a null behaviour simply has no
    // authority.
    return b && b->engine::net::NetworkBehaviour::IsValid() && b->HasStateAuthority();
}
void Place(Pickupable::Pickupable& item, engine::Vector3 position) {
    // Body and transform are moved together so that physics and anything reading the transform
    // agree within the same tick.
    if (engine::physics::Rigidbody* body = item.RigidBody()) body->SetPosition(position);
    item.transform()->SetPosition(position);
}
// Asks for the state authority of `behaviour`'s object, with nothing to run after.
void RequestAuthorityOf(engine::net::NetworkBehaviour* behaviour) {
    if (auto* handler = behaviour ? behaviour->GetComponent<::AuthorityHandler>() : nullptr)
        handler->RequestAuthority({}, {});
}
// A travel request comes only from the peer holding `owner` (the wire or the hose).
bool AcceptsTravelFrom(const Pickupable::Pickupable& item, const engine::net::NetworkBehaviour* owner, const char* ownerName,
                       const engine::net::RpcInfo& info) {
    // A missing or invalid owner refuses every sender, since nobody can then be shown to hold it.
    if (owner && owner->engine::net::NetworkBehaviour::IsValid() && owner->StateAuthority() == info.Source) return true;
    engine::Debug::LogWarning("Rpc_TravelToPosition refused on " + item.gameObject()->name() + ": the sender does not hold the " +
                                  ownerName,
                              &item);
    return false;
}
} // namespace

// ---------------------------------------------------------------- travel

bool PickupableTravel::Start(Pickupable::Pickupable& item, engine::Vector3 position, float duration) {
    travelStart = item.transform()->position();
    travelDestination = position;
    travelTime = 0;
    // A negative duration is treated as zero. Zero also means "not travelling" to Step, which is
    // why onPickup cancels a journey by writing it.
    travelDuration = duration > 0 ? duration : 0;
    engine::physics::Rigidbody* body = item.RigidBody();
    if (travelDuration > 0) {
        // Kinematic while under way, so gravity does not pull against the positions written each
        // tick.
        if (body) body->SetIsKinematic(true);
        // False means the journey is still running; the callers store the negated result in
        // IsTraveling.
        return false;
    }
    // No duration: there at once, and free to fall.
    Place(item, position);
    if (body) body->SetIsKinematic(false);
    return true;
}

bool PickupableTravel::Step(Pickupable::Pickupable& item, float deltaTime) {
    // Covers the idle state and also keeps the division below from running with a zero duration.
    if (travelDuration <= 0) return false;
    const float t = engine::Mathf::Clamp01(travelTime / travelDuration);
    Place(item, engine::Vector3::Lerp(travelStart, travelDestination, t));
    travelTime += deltaTime;
    // Summed tick lengths fall a little short of the whole; that is not another tick.
    if (travelTime < travelDuration * (1.0f - 1e-5f)) return false;
    // Back to idle before reporting completion, so a further Step returns false until Start is
    // called again.
    travelDuration = 0;
    if (engine::physics::Rigidbody* body = item.RigidBody()) body->SetIsKinematic(false);
    return true;
}

// ---------------------------------------------------------------- conduit plug

IConduitWire* BaseConduitPlugPickupable::Wire() const {
    // Null both when no component is set and when the component is not a conduit wire, so callers
    // test the result before use.
    return dynamic_cast<IConduitWire*>(WireComponent.Get());
}

void BaseConduitPlugPickupable::SetSlotted(bool slotted) {
    if (IsAuthority(this)) IsSlotted = slotted;
}

void BaseConduitPlugPickupable::OnIsSlottedChanged() {
    if (IsSlotted.Get()) OnSlotted.Invoke();
    else OnNotSlotted.Invoke();
}

bool BaseConduitPlugPickupable::IsPickable(PlayerInteractController* player) {
    // A slotted plug is refused whatever CanPickup would say; SetSlotted(false) has to come first.
    return !IsSlotted.Get() && CanPickup(player);
}

void BaseConduitPlugPickupable::TravelToPosition(engine::Vector3 position, float duration) {
    if (!IsAuthority(this)) return;
    // An instant move returns true from Start, so the flag stays false and FixedUpdateNetwork has
    // nothing to advance.
    IsTraveling = !travel.Start(*this, position, duration);
}

void BaseConduitPlugPickupable::OnRpcTravelToPosition(const PlayerRef&, const engine::Vector3& position,
                                                      const float& duration, const engine::net::RpcInfo& info) {
    // The sender is checked here and this peer's authority in TravelToPosition; both must hold
    // before the plug moves.
    if (AcceptsTravelFrom(*this, WireComponent.Get(), "wire", info)) TravelToPosition(position, duration);
}

void BaseConduitPlugPickupable::FixedUpdateNetwork() {
    Pickupable::Pickupable::FixedUpdateNetwork();
    // Only the authority advances the journey, because the start, destination and elapsed time are
    // kept in its local travel object.
    if (!HasStateAuthority() || !IsTraveling.Get()) return;
    if (travel.Step(*this, Runner()->DeltaTime())) IsTraveling = false;
}

bool PredictivePlugEnd::Position(engine::Vector3& out) const {
    // Hands take precedence over the transform. If they show no visual yet, the end has no
    // position at all instead of falling back to the item's own pose.
    if (const PlayerInteractController* holder = hands.Get()) {
        engine::GameObject* visual = holder->HoldingPickupableVisual();
        if (!visual) return false;
        out = visual->transform()->position();
        return true;
    }
    const engine::Transform* t = at.Get();
    if (!t) return false;
    out = t->position();
    return true;
}

std::vector<PredictivePlugEnd> BaseConduitPlugPickupable::GetPredictivePlugTransforms(
    const BaseConduitPlugPickupable* plug, PlayerInteractController* hands) {
    IConduitWire* wire = plug ? plug->Wire() : nullptr;
    if (!wire || !hands) return {};
    const PredictivePlugEnd held{nullptr, hands};
    BaseConduitPlugPickupable* start = wire->StartPlug();
    BaseConduitPlugPickupable* end = wire->EndPlug();
    // The result is ordered start, then end, whichever plug was picked up. With the start plug in
    // hand the first entry follows the hands and the second the end plug's transform; a plug that
    // is neither end gives an empty list.
    if (plug == start) return {held, {end ? end->transform() : nullptr, nullptr}};
    if (plug == end) return {{start ? start->transform() : nullptr, nullptr}, held};
    return {};
}

void BaseConduitPlugPickupable::PredictivelyPickup(PlayerInteractController* interactor, bool playAnimation) {
    Pickupable::Pickupable::PredictivelyPickup(interactor, playAnimation);
    // The wire is drawn to the hands ahead of the authority's answer. onPickup or failPickup must
    // clear this again, or the wire would keep following the prediction.
    if (IConduitWire* wire = Wire()) wire->SetPredictivePlugTransforms(GetPredictivePlugTransforms(this, interactor));
}

void BaseConduitPlugPickupable::onPickup(PlayerInteractController* interactor) {
    Pickupable::Pickupable::onPickup(interactor);
    // Both halves of a journey are cancelled: the networked flag where this peer may write it, and
    // the local duration everywhere. Otherwise Step could go on placing a plug that is already in
    // someone's hands.
    if (IsAuthority(this)) IsTraveling = false;
    travel.travelDuration = 0;
    if (IConduitWire* wire = Wire()) {
        // The wire's authority is requested along with the plug, since travel requests for the
        // plug are honoured only from the peer holding the wire.
        RequestAuthorityOf(WireComponent.Get());
        wire->ClearPredictivePlugs();
    }
}

void BaseConduitPlugPickupable::failPickup() {
    Pickupable::Pickupable::failPickup();
    if (IConduitWire* wire = Wire()) wire->ClearPredictivePlugs();
}

void BaseConduitPlugPickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("WireRoot", WireRoot);
    v("WireComponent", WireComponent);
    v("OnSlotted", OnSlotted);
    v("OnNotSlotted", OnNotSlotted);
}

// ---------------------------------------------------------------- package

void PackagePickupable::Spawned() {
    Pickupable::Pickupable::Spawned();
    // Recorded once only. Expiry overwrites Type, so recording it again on a later spawn could
    // keep the expired type as the original.
    if (!originalType.IsSet()) originalType = Type;
}

void PackagePickupable::SetDeliveryIds(engine::net::NetworkId pickupId, engine::net::NetworkId dropoffId) {
    if (!IsAuthority(this)) return;
    PickupId = pickupId;
    DropoffId = dropoffId;
}

void PackagePickupable::RequestSetExpired(bool value) {
    if (IsAuthority(this)) {
        IsExpired = value;
        return;
    }
    // Any other peer asks the current state authority, which decides in OnRpcSetExpired. An item
    // that is not valid on the network has nobody to ask, and the request is dropped.
    if (engine::net::NetworkBehaviour::IsValid()) Rpc_SetExpired(StateAuthority(), value);
}

void PackagePickupable::SetExpired(bool value) {
    if (IsAuthority(this)) IsExpired = value;
}

void PackagePickupable::OnRpcSetExpired(const PlayerRef&, const bool& value, const engine::net::RpcInfo& info) {
    // Authority can move while the message is on its way, so the receiver checks that it still
    // holds the package before judging the sender.
    if (!IsAuthority(this)) {
        engine::Debug::LogWarning("Rpc_SetExpired ignored on " + gameObject()->name() + ": not its state authority", this);
        return;
    }
    // Only the master client or the holder of the package's pick-up or drop-off station says so.
    engine::net::NetworkRunner* runner = Runner();
    bool allowed = info.IsInvokeLocal || (runner && info.Source == runner->MasterClient());
    for (engine::net::NetworkId id : {PickupId.Get(), DropoffId.Get()}) {
        engine::net::NetworkObject* object = runner && id.IsValid() ? runner->FindObject(id) : nullptr;
        auto* station = object ? object->GetComponent<Core::IInteractable>() : nullptr;
        // An empty answer from the validator means no objection. Approval from one station is
        // enough, and an id that is unset or no longer resolves grants nothing.
        if (station && Mission::PeerRequestValidator::StationRequest(info, *station).empty()) allowed = true;
    }
    if (!allowed) {
        engine::Debug::LogWarning("Rpc_SetExpired refused on " + gameObject()->name() + ": player " +
                                      std::to_string(info.Source.raw) + " holds neither of its stations",
                                  this);
        return;
    }
    IsExpired = value;
}

void PackagePickupable::OnIsExpiredChanged() {
    if (IsExpired.Get()) {
        OnExpired.Invoke();
        // Type changes before RefreshHeldPlayerVisual below, so the refresh sees the new type.
        // Listeners of OnExpired run earlier and still read the old one.
        Type = ExpiredType;
        if (IsHeld()) HideDropoffTaskPip();
    } else {
        OnNotExpired.Invoke();
        Type = originalType;
    }
    RefreshHeldPlayerVisual();
}

IPackageDeliveryPoint* PackagePickupable::PointOf(engine::net::NetworkId id) const {
    engine::net::NetworkRunner* runner = Runner();
    // Null for an unset id, a missing runner, an object that cannot be found or one that is no
    // delivery point; the pip methods then do nothing for that end.
    engine::net::NetworkObject* object = id.IsValid() && runner ? runner->FindObject(id) : nullptr;
    return object ? object->GetComponent<IPackageDeliveryPoint>() : nullptr;
}

bool PackagePickupable::IsLocalHands(const PlayerInteractController* hands) {
    // The middle test matters when there is no local player: without it, hands lacking a
    // controller would compare equal to a null Local().
    return hands && hands->PlayerController.Get() && hands->PlayerController.Get() == ::Player::PlayerController::Local();
}

void PackagePickupable::HidePickupTaskPip() {
    if (IPackageDeliveryPoint* pickup = PointOf(PickupId.Get())) pickup->HidePackageTaskPip();
}

void PackagePickupable::HideDropoffTaskPip() {
    if (IPackageDeliveryPoint* dropoff = PointOf(DropoffId.Get())) dropoff->HidePackageTaskPip();
}

void PackagePickupable::ShowDropoffTaskPip() {
    IPackageDeliveryPoint* pickup = PointOf(PickupId.Get());
    IPackageDeliveryPoint* dropoff = PointOf(DropoffId.Get());
    // The pick-up point decides whether pips are shown for the whole delivery, so the drop-off
    // needs both points to resolve.
    if (pickup && dropoff && pickup->ShouldShowPackageTaskPip()) dropoff->ShowPackageTaskPip();
}

void PackagePickupable::ShowPickupTaskPip(PlayerInteractController* hands) {
    // A player who still carries another package is not sent back to the pick-up point.
    if (!hands || hands->HasPickupable<PackagePickupable>()) return;
    IPackageDeliveryPoint* pickup = PointOf(PickupId.Get());
    if (pickup && pickup->ShouldShowPackageTaskPip()) pickup->ShowPackageTaskPip();
}

void PackagePickupable::onPickup(PlayerInteractController* interactor) {
    Pickupable::Pickupable::onPickup(interactor);
    // Pips guide the local player, so another player's pick-up leaves them alone, as does an
    // expired package.
    if (IsExpired.Get() || !IsLocalHands(interactor)) return;
    HidePickupTaskPip();
    ShowDropoffTaskPip();
}

void PackagePickupable::onDrop(PlayerInteractController* previousHolder) {
    Pickupable::Pickupable::onDrop(previousHolder);
    // The reverse of onPickup: the pick-up pip may return and the drop-off pip goes. For an
    // expired package carried at the time, OnIsExpiredChanged has already hidden the drop-off pip.
    if (IsExpired.Get() || !IsLocalHands(previousHolder)) return;
    ShowPickupTaskPip(previousHolder);
    HideDropoffTaskPip();
}

void PackagePickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("ExpiredType", ExpiredType);
    v("OnExpired", OnExpired);
    v("OnNotExpired", OnNotExpired);
}

// ---------------------------------------------------------------- replacement part

void ReplaceItemPickupable::SetNormal() {
    if (IsAuthority(this)) state = State::Normal;
}

void ReplaceItemPickupable::SetBroken() {
    if (IsAuthority(this)) state = State::Broken;
}

void ReplaceItemPickupable::SetSlotted(bool slotted) {
    if (IsAuthority(this)) isSlotted = slotted;
}

bool ReplaceItemPickupable::IsPickable(PlayerInteractController* player) {
    // Like a plug, a part sitting in its slot cannot be taken until it is unslotted.
    return !isSlotted.Get() && CanPickup(player);
}

void ReplaceItemPickupable::OnFabricate(FabricatorComponent* fabricator) {
    // The base stores the fabricator first, so listeners of OnFabricated run after that step.
    Pickupable::Pickupable::OnFabricate(fabricator);
    OnFabricated.Invoke();
}

void ReplaceItemPickupable::Spawned() {
    Pickupable::Pickupable::Spawned();
    // Only an unset state is filled in; a part already marked Broken when it spawns stays broken.
    if (HasStateAuthority() && state.Get() == State::None) state = State::Normal;
}

void ReplaceItemPickupable::OnStateChanged() {
    // Broken raises OnEmpty and Normal raises OnFull. None raises neither, so the visuals stay as
    // authored until a state is chosen.
    if (state.Get() == State::Broken) OnEmpty.Invoke();
    else if (state.Get() == State::Normal) OnFull.Invoke();
}

void ReplaceItemPickupable::OnIsSlottedChanged() {
    if (isSlotted.Get()) OnSlotted.Invoke();
    else OnNotSlotted.Invoke();
}

void ReplaceItemPickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("OnFabricated", OnFabricated);
    v("OnFull", OnFull);
    v("OnEmpty", OnEmpty);
    v("OnSlotted", OnSlotted);
    v("OnNotSlotted", OnNotSlotted);
}

// ---------------------------------------------------------------- watering nozzle

IWaterTank* WateringHoseNozzlePickupable::Tank() const { return dynamic_cast<IWaterTank*>(waterTank.Get()); }

engine::Transform* WateringHoseNozzlePickupable::NozzleVisualRoot() const {
    // The transform on the holder's back is preferred, then the authored root, then the item's own
    // transform, so the result is not null even for an unheld nozzle.
    if (PlayerInteractController* hands = PlayerInteractController::Of(HoldingPlayerController()))
        if (engine::Transform* back = hands->HoldingOnBackTransform()) return back;
    if (engine::Transform* root = nozzleRoot.Get()) return root;
    return transform();
}

void WateringHoseNozzlePickupable::TravelToPosition(engine::Vector3 position, float duration) {
    if (!IsAuthority(this)) return;
    IsTraveling = !travel.Start(*this, position, duration);
}

void WateringHoseNozzlePickupable::OnRpcTravelToPosition(const PlayerRef&, const engine::Vector3& position,
                                                         const float& duration, const engine::net::RpcInfo& info) {
    if (AcceptsTravelFrom(*this, wateringHose.Get(), "hose", info)) TravelToPosition(position, duration);
}

void WateringHoseNozzlePickupable::SetVisible(bool visible) {
    for (engine::render::Renderer* renderer : gameObject()->GetComponentsInChildren<engine::render::Renderer>(true))
        renderer->SetEnabled(visible);
}

void WateringHoseNozzlePickupable::Spawned() {
    Pickupable::Pickupable::Spawned();
    // The first behaviour implementing the task interface is kept, inactive ones included in the
    // search. If there is none, spraying still shows but no plant receives water.
    for (engine::Behaviour* behaviour : engine::FindObjectsOfType<engine::Behaviour>(true))
        if (auto* task = dynamic_cast<IWaterPlantsTask*>(behaviour)) {
            associatedTask = task;
            break;
        }
    engine::GameObject* volume = waterTriggerVolume.Get();
    if (!volume) {
        engine::Debug::LogWarning("No water trigger volume assigned to " + gameObject()->name() +
                                      ". Please assign one in the inspector.",
                                  this);
        return;
    }
    // The authored local pose is remembered because LateUpdate moves the volume onto the holder's
    // back while the nozzle is carried, and needs this pose to put it back.
    defaultPositionOffset = volume->transform()->localPosition();
    defaultRotationOffset = volume->transform()->localRotation();
    if (auto* collider = volume->GetComponent<engine::physics::Collider>()) collider->SetIsTrigger(true);
    // Off until LateUpdate finds water in the tank, so no plants are collected before spraying
    // starts.
    volume->SetActive(false);
}

void WateringHoseNozzlePickupable::onPickup(PlayerInteractController* interactor) {
    Pickupable::Pickupable::onPickup(interactor);
    if (IsAuthority(this)) IsTraveling = false;
    travel.travelDuration = 0;
    // The hose's authority is requested too, because AcceptsTravelFrom honours only the peer
    // holding the hose.
    RequestAuthorityOf(wateringHose.Get());
}

void WateringHoseNozzlePickupable::LateUpdate() {
    IWaterTank* tank = Tank();
    if (!IsValid() || !tank) return;
    const bool spraying = tank->TankAmount() > 0;
    engine::GameObject* volume = waterTriggerVolume.Get();
    // Works on the change alone: the events fire once when the tank goes from empty to filled or
    // back, not on every frame.
    if (spraying != isSpraying) {
        isSpraying = spraying;
        if (volume) volume->SetActive(spraying);
        if (spraying) {
            OnSprayStart.Invoke();
        } else {
            // The list is emptied along with the volume, so plants from the last spray do not
            // carry over into the next one.
            plantsInRange.clear();
            OnSprayStop.Invoke();
        }
    }
    if (!isSpraying || !volume) return;
    PlayerInteractController* hands = PlayerInteractController::Of(HoldingPlayerController());
    engine::Transform* back = hands ? hands->HoldingOnBackTransform() : nullptr;
    if (back) {
        const engine::Quaternion rotation = back->rotation();
        volume->transform()->SetPositionAndRotation(
            back->position() + rotation * triggerVolumePositionOffset,
            rotation * engine::Quaternion::Euler(triggerVolumeRotationOffset));
    } else {
        // With no holder's back to follow, the volume returns to its pose under the nozzle.
        volume->transform()->SetLocalPosition(defaultPositionOffset);
        volume->transform()->SetLocalRotation(defaultRotationOffset);
    }
}

std::vector<IWaterablePlant*> WateringHoseNozzlePickupable::PlantsInRange() const {
    std::vector<IWaterablePlant*> live;
    for (const auto& plant : plantsInRange)
        if (IWaterablePlant* p = plant.Get()) live.push_back(p);
    return live;
}

void WateringHoseNozzlePickupable::OnTriggerEnter(engine::physics::Collider* other) {
    if (!other) return;
    std::erase_if(plantsInRange, [](const auto& p) { return !p.IsAlive(); });
    auto* plant = other->gameObject()->GetComponent<IWaterablePlant>();
    // A plant is listed once however often it enters, so it cannot be watered twice in a tick.
    if (plant && std::find(plantsInRange.begin(), plantsInRange.end(), plant) == plantsInRange.end())
        plantsInRange.emplace_back(plant);
}

void WateringHoseNozzlePickupable::OnTriggerExit(engine::physics::Collider* other) {
    if (!other) return;
    auto* plant = other->gameObject()->GetComponent<IWaterablePlant>();
    // Dead entries are dropped on every exit, even when the departing collider carries no plant.
    std::erase_if(plantsInRange, [plant](const auto& p) { return !p.IsAlive() || p == plant; });
}

void WateringHoseNozzlePickupable::FixedUpdateNetwork() {
    Pickupable::Pickupable::FixedUpdateNetwork();
    if (!HasStateAuthority()) return;
    IWaterTank* tank = Tank();
    IWaterPlantsTask* task = associatedTask.Get();
    if (IsHeld() && tank && tank->TankAmount() > 0 && isSpraying && task) {
        // The amount is per plant and not shared out: a rate of 10 per second with a tick of 0.02
        // s gives 0.2 to each plant in range that is not yet fully watered.
        const float amount = task->FillRatePerSecond() * Runner()->DeltaTime();
        for (IWaterablePlant* plant : PlantsInRange())
            if (!plant->IsFullyWatered()) plant->AddWater(amount);
    }
    // Step runs only while the flag is set, and the flag is cleared in the tick the journey ends.
    if (IsTraveling.Get() && travel.Step(*this, Runner()->DeltaTime())) IsTraveling = false;
}

void WateringHoseNozzlePickupable::Reflect(engine::FieldVisitor& v) {
    Pickupable::Pickupable::Reflect(v);
    v("nozzleRoot", nozzleRoot);
    v("wateringHose", wateringHose);
    v("waterTank", waterTank);
    v("waterTriggerVolume", waterTriggerVolume);
    v("triggerVolumePositionOffset", triggerVolumePositionOffset);
    v("triggerVolumeRotationOffset", triggerVolumeRotationOffset);
    v("OnSprayStart", OnSprayStart);
    v("OnSprayStop", OnSprayStop);
}

} // namespace Orvane::Interactable
