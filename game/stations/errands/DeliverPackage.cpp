/*
 * Runs a delivery round across a station, its hatches and the drop-offs of the scene.
 * recalculateGoal clears the station's lists, draws drop-offs, fills hatches through SetupPackage
 * and takes the goal from the hatches that report a package. A hand-in at a drop-off goes to each
 * station registered there through RequestPackageDelivered, and the station's state authority
 * takes the ids off its lists and raises CurrentValue, which GetProgress turns into the task's
 * share. Stations and drop-offs hold references to each other, set up by CollectDropoffs and
 * dropped by ForgetDropoff. Changes to the networked flags and room index reach the content's
 * events and labels through the render callbacks.
 */
#include "game/stations/errands/DeliverPackage.h"

#include "game/mission/PeerRequestValidator.h"

#include "engine/log/Log.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/core/RoomSO.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/mission/InteractablesManager.h"
#include "game/mission/TaskSystem.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

namespace Orvane::Stations {

void DeliverPackageTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("AllowedRooms", AllowedRooms);
    v("NotAllowedRooms", NotAllowedRooms);
    v("NumPackages", NumPackages);
}

using engine::net::NetworkId;

namespace {

// Null while there is no TaskSystem, so both callers test the result before they look up a room.
TaskManifestSO* Manifest() {
    TaskSystem* tasks = TaskSystem::Instance();
    return tasks ? tasks->TaskManifestSO.Get() : nullptr;
}

// Compares the objects the references resolve to, so two separate references to one object count
// as the same entry.
template <class T>
bool Lists(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.Get() == item; });
}

// A null behaviour, or one without a network object, gives a default id, so callers need no test
// of their own.
NetworkId PackageIdOf(const engine::net::NetworkBehaviour* behaviour) {
    const engine::net::NetworkObject* object = behaviour ? behaviour->Object() : nullptr;
    return object ? object->Id() : NetworkId{};
}

} // namespace

// ---------------------------------------------------------------- hatch

Pickupable::Pickupable* DeliverPackagePickupComponent::SetupPackage(engine::GameObject* prefab, Map::RoomSO* room) {
    engine::net::NetworkRunner* runner = Runner();
    auto* holder = InteractablePickupableHolder.Get();
    auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
    Pickupable::Pickupable* item = nullptr;
    if (runner && networked && holder) {
        // The package appears at the holder's PickupableRoot when that is alive, otherwise at the
        // holder's own transform.
        engine::Transform* root = holder->PickupableRoot.IsAlive() ? holder->PickupableRoot.Get() : holder->transform();
        if (engine::net::NetworkObject* made = runner->Spawn(networked, root->position(), root->rotation()))
            item = made->GetComponent<Pickupable::Pickupable>();
        // A package the holder does not accept is reported to the caller as null, the same result
        // as a failed spawn.
        if (item && !holder->HoldItem(item)) item = nullptr;
    }
    if (!item) engine::Debug::LogWarning("SetupPackage didn't spawn a pickupable.", this);
    HasPackage = true;
    const TaskManifestSO* manifest = Manifest();
    // The index is shifted by one so that 0 can mean "no room". The room at manifest index 0 is
    // stored as 1, and OnRoomChangedRender turns it back into GetRoom(0). NotListed is tested
    // before the addition, so the marker itself never becomes an index.
    const std::uint16_t index = manifest ? manifest->GetRoomIndex(room) : TaskManifestSO::NotListed;
    RoomConfigIndex = index == TaskManifestSO::NotListed ? 0 : index + 1;
    return item;
}

void DeliverPackagePickupComponent::PickupPackage(Orvane::Interactable::PlayerInteractController* interactor) {
    // ThrowItem takes the package out of the holder before the ape picks it up, and OnPickup is
    // raised only when a package really changed hands.
    if (auto* holder = InteractablePickupableHolder.Get(); holder && holder->HasPickupable())
        if (Pickupable::Pickupable* item = holder->ThrowItem()) {
            item->Pickup(interactor, false);
            OnPickup.Invoke();
        }
    // Cleared even when the holder was empty, so the station stops offering this hatch either way.
    // RoomConfigIndex stays until ResetPackage.
    HasPackage = false;
}

// Despawns only what still lies in the holder. A package already carried off is out of reach here;
// onReset finds those by their ids in ActivePackageIds.
void DeliverPackagePickupComponent::ResetPackage() {
    if (auto* holder = InteractablePickupableHolder.Get(); holder && holder->HasPickupable())
        if (Pickupable::Pickupable* item = holder->ThrowItem())
            if (engine::net::NetworkRunner* runner = Runner(); runner && item->Object()) runner->Despawn(item->Object());
    HasPackage = false;
    RoomConfigIndex = 0;
}

void DeliverPackagePickupComponent::Spawned() {
    NetworkBehaviour::Spawned();
    // Draws the label from the index's current value, so a hatch that spawns with a room already
    // set need not wait for a change to show it.
    OnRoomChangedRender();
}

void DeliverPackagePickupComponent::OnHasPackageChangedRender() {
    if (HasPackage.Get()) {
        OnHasPackage.Invoke();
        auto* station = DeliverPackageTaskComponent.Get();
        // The pip event depends on the station wanting a pip for the local view, while
        // OnHasPackage is raised regardless. The empty branch below raises both of its events
        // without asking.
        if (station && station->ShouldShowPackageTaskPip()) OnHasTaskForPlayer.Invoke();
    } else {
        OnHasNoPackage.Invoke();
        OnDoesNotHaveTaskForPlayer.Invoke();
    }
}

void DeliverPackagePickupComponent::OnRoomChangedRender() {
    const TaskManifestSO* manifest = Manifest();
    // Undoes the shift made in SetupPackage: a stored 5 reads manifest entry 4. A value of 0, or
    // no manifest, gives no room, and the text and icon are then left as they were.
    Map::RoomSO* room = manifest && RoomConfigIndex.Get() > 0 ? manifest->GetRoom(RoomConfigIndex.Get() - 1) : nullptr;
    if (!room) return;
    if (engine::ui::Text* text = RoomText.Get()) {
        text->SetText(KestrumGames::Localization::LocalizationUtilities::Translate(room->RoomName));
        text->SetColor(room->RoomColor);
    }
    if (engine::ui::Image* icon = RoomIcon.Get()) {
        icon->SetSprite(room->RoomIcon);
        icon->SetColor(room->RoomColor);
    }
}

void DeliverPackagePickupComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("DeliverPackageTaskComponent", DeliverPackageTaskComponent);
    v("InteractablePickupableHolder", InteractablePickupableHolder);
    v("RoomIcon", RoomIcon);
    v("RoomText", RoomText);
    v("OnHasPackage", OnHasPackage);
    v("OnHasNoPackage", OnHasNoPackage);
    v("OnPickup", OnPickup);
    v("OnHasTaskForPlayer", OnHasTaskForPlayer);
    v("OnDoesNotHaveTaskForPlayer", OnDoesNotHaveTaskForPlayer);
}

// ---------------------------------------------------------------- drop-off

void DeliverPackageDropoffComponent::SetActive(bool active) {
    // The write holds a Ref instead of this, so it does nothing if the drop-off is gone by the
    // time it runs. Authority is tested inside the write, which covers both the handler's path and
    // the direct call.
    engine::Ref<DeliverPackageDropoffComponent> self(this);
    auto write = [self, active] {
        if (DeliverPackageDropoffComponent* me = self.Get(); me && me->HasStateAuthority()) me->IsActive = active;
    };
    if (::AuthorityHandler* handler = AuthorityHandler()) handler->ForceAuthority(write);
    else write();
}

void DeliverPackageDropoffComponent::AddTaskComponent(DeliverPackageTaskComponent* station) {
    // A second entry for the same station would send it each hand-in twice, so null and known
    // stations are ignored.
    if (station && !Lists(taskComponents, station)) taskComponents.emplace_back(station);
}

void DeliverPackageDropoffComponent::RemoveTaskComponent(DeliverPackageTaskComponent* station) {
    // Dead references are swept out together with the named station.
    std::erase_if(taskComponents, [station](const engine::Ref<DeliverPackageTaskComponent>& r) {
        return !r.IsAlive() || r.Get() == station;
    });
}

bool DeliverPackageDropoffComponent::ShouldShowPackageTaskPip() const {
    for (const auto& station : taskComponents)
        if (station.IsAlive() && station->ShouldShowPackageTaskPip()) return true;
    return false;
}

bool DeliverPackageDropoffComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    return StationInteractable::IsPickable(player) && checkCanInteract(player);
}

bool DeliverPackageDropoffComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController* player) {
    // The player must hold an item of a required kind and must not be in the middle of throwing
    // it.
    return player && player->HasPickupable(&requiredPickupables) && !player->IsThrowingItem();
}

void DeliverPackageDropoffComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    Pickupable::Pickupable* item = interactor ? interactor->GetHeldPickupableOfType(&requiredPickupables) : nullptr;
    if (!item) return;
    // Both ids are read before the drop, because the drop's callback may despawn the item and its
    // id could no longer be read from it afterwards.
    const NetworkId itemId = PackageIdOf(item);
    const NetworkId selfId = PackageIdOf(this);
    engine::Ref<Pickupable::Pickupable> dropped(item);
    engine::net::NetworkRunner* runner = Runner();
    // The callback looks the item up again through the Ref and despawns it only if this peer holds
    // its authority at that moment.
    item->Drop(
        [dropped, runner] {
            Pickupable::Pickupable* it = dropped.Get();
            if (it && runner && it->Object() && it->HasStateAuthority()) runner->Despawn(it->Object());
        },
        false, true, 1.0f);
    IsActive = false;
    // Each living station gets the report, whichever one placed the package.
    // RequestPackageDelivered ignores a package its station does not list, so the others do not
    // count it.
    for (const auto& station : taskComponents)
        if (station.IsAlive()) station->RequestPackageDelivered(selfId, itemId);
    OnDropoff.Invoke();
}

void DeliverPackageDropoffComponent::OnActiveChangedRender() {
    if (IsActive.Get()) {
        OnActive.Invoke();
        // One station that wants a pip is enough; the break keeps the event from being raised once
        // per station.
        for (const auto& station : taskComponents)
            if (station.IsAlive() && station->ShouldShowPackageTaskPip()) {
                onHasTaskForPlayer.Invoke();
                break;
            }
    } else {
        OnInactive.Invoke();
        onDoesNotHaveTaskForPlayer.Invoke();
    }
}

void DeliverPackageDropoffComponent::Start() {
    StationInteractable::Start();
    // A station's own Start finds only the drop-offs that exist by then, so a drop-off that starts
    // later makes every station scan again. CollectDropoffs skips known drop-offs, which makes
    // repeated scans harmless.
    for (DeliverPackageTaskComponent* station : engine::FindObjectsOfType<DeliverPackageTaskComponent>())
        station->CollectDropoffs();
}

void DeliverPackageDropoffComponent::OnDestroy() {
    // Removes this drop-off from the stations' lists before the base teardown. ForgetDropoff
    // changes the station's list and not taskComponents, so the loop stays valid.
    for (const auto& station : taskComponents)
        if (station.IsAlive()) station->ForgetDropoff(this);
    StationInteractable::OnDestroy();
}

void DeliverPackageDropoffComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
    v("OnDropoff", OnDropoff);
}

// ---------------------------------------------------------------- station

void DeliverPackageTaskComponent::RoomPackagePrefab::Reflect(engine::FieldVisitor& v) {
    v("Room", Room);
    v("Prefab", Prefab);
}

void DeliverPackageTaskComponent::Start() {
    StationInteractable::Start();
    CollectDropoffs();
}

void DeliverPackageTaskComponent::CollectDropoffs() {
    for (DeliverPackageDropoffComponent* dropoff : engine::FindObjectsOfType<DeliverPackageDropoffComponent>()) {
        // Both directions are registered together below, so a drop-off already listed here has
        // this station in its own list too.
        if (Lists(allDropoffs, dropoff)) continue;
        dropoff->AddTaskComponent(this);
        allDropoffs.emplace_back(dropoff);
    }
}

void DeliverPackageTaskComponent::ForgetDropoff(const DeliverPackageDropoffComponent* dropoff) {
    std::erase_if(allDropoffs, [dropoff](const engine::Ref<DeliverPackageDropoffComponent>& r) {
        return !r.IsAlive() || r.Get() == dropoff;
    });
}

// Null when there is no configuration or it is of another type; SetupPackages reports that and
// places nothing.
DeliverPackageTaskSO* DeliverPackageTaskComponent::GetConfig() { return dynamic_cast<DeliverPackageTaskSO*>(GetTaskConfig()); }

void DeliverPackageTaskComponent::ResetPickups() {
    for (const auto& pickup : Pickups)
        if (pickup.IsAlive()) pickup->ResetPackage();
}

// The test against ActiveDropoffIds leaves alone drop-offs that another station switched on. A
// drop-off that took its package has already switched itself off and left the list.
void DeliverPackageTaskComponent::ResetDropoffs() {
    for (const auto& dropoff : allDropoffs)
        if (dropoff.IsAlive() && ActiveDropoffIds.Contains(PackageIdOf(dropoff.Get()))) dropoff->SetActive(false);
}

// The exclusion list wins: a room named in both lists is refused. With AllowedRooms empty, any
// room that is not excluded passes. The configuration must not be null.
bool DeliverPackageTaskComponent::IsAllowedRoom(const DeliverPackageTaskSO* config, const Map::RoomSO* room) const {
    if (Lists(config->NotAllowedRooms, room)) return false;
    return config->AllowedRooms.empty() || Lists(config->AllowedRooms, room);
}

void DeliverPackageTaskComponent::SetupPackages() {
    DeliverPackageTaskSO* config = GetConfig();
    if (!config) {
        ReportContentBug("no package delivery configuration");
        return;
    }
    engine::net::NetworkRNG rng = NewStationGenerator(Runner());
    possibleDropoffs.clear();
    std::vector<Map::RoomSO*> closed;
    // Without a manager the list of closed rooms stays empty, so no drop-off is ruled out for
    // standing in one.
    if (Orvane::Interactable::InteractablesManager* manager = Orvane::Interactable::InteractablesManager::Instance()) closed = manager->GetInactiveRooms();
    for (const auto& dropoff : allDropoffs) {
        Map::RoomSO* room = dropoff.IsAlive() ? dropoff->RoomSO.Get() : nullptr;
        // Only living drop-offs with a room get past this test, which is why the draw below can
        // use the chosen one without a null check.
        if (!room || std::find(closed.begin(), closed.end(), room) != closed.end()) continue;
        if (IsAllowedRoom(config, room)) possibleDropoffs.push_back(dropoff);
    }
    // Each list holds eight ids; a hatch carries one package.
    const int count = std::min({config->NumPackages, static_cast<std::int32_t>(Pickups.size()), MaxPackages});
    // With NumPackages 10 and four hatches the count is 4; if only three drop-offs qualify, the
    // loop stops after three. A count of zero or less places nothing.
    for (int i = 0; i < count && !possibleDropoffs.empty(); ++i) {
        DeliverPackagePickupComponent* hatch = Pickups[static_cast<size_t>(i)].Get();
        // A missing hatch uses up its turn: with a count of 2 and the first hatch gone, one
        // package at most is placed.
        if (!hatch) continue;
        // The upper bound is exclusive, so three candidates give 0, 1 or 2. Erasing the chosen one
        // keeps a drop-off from being drawn twice in a round.
        const int k = rng.RangeExclusive(0, static_cast<std::int32_t>(possibleDropoffs.size()));
        DeliverPackageDropoffComponent* dropoff = possibleDropoffs[static_cast<size_t>(k)].Get();
        possibleDropoffs.erase(possibleDropoffs.begin() + k);
        dropoff->SetActive(true);
        ActiveDropoffIds.Add(PackageIdOf(dropoff));
        // The first entry for the drop-off's room decides the package kind; later entries for the
        // same room have no effect.
        auto entry = std::find_if(RoomPackagePrefabs.begin(), RoomPackagePrefabs.end(),
                                  [dropoff](const RoomPackagePrefab& e) { return e.Room.Get() == dropoff->RoomSO.Get(); });
        if (entry == RoomPackagePrefabs.end()) continue;
        Pickupable::Pickupable* item = hatch->SetupPackage(entry->Prefab.Get(), dropoff->RoomSO.Get());
        if (!item) continue;
        // Only a listed package can be counted later, since PackageDelivered refuses ids that are
        // not in this list.
        ActivePackageIds.Add(PackageIdOf(item));
        // The package learns both ends of its trip: this station and the drop-off it is meant for.
        if (auto* package = dynamic_cast<Orvane::Interactable::PackagePickupable*>(item)) package->SetDeliveryIds(PackageIdOf(this), PackageIdOf(dropoff));
    }
}

void DeliverPackageTaskComponent::recalculateGoal() {
    IsActive = true;
    CurrentValue = 0;
    // The lists and hatches are emptied before SetupPackages, which only appends ids and would
    // otherwise mix two rounds.
    ActiveDropoffIds.Clear();
    ActivePackageIds.Clear();
    ResetPickups();
    SetupPackages();
    // The goal comes from the filled hatches and not from NumPackages. If five packages are
    // configured but only three hatches were filled, three hand-ins finish the round.
    TaskGoalValue = static_cast<std::int32_t>(
        std::count_if(Pickups.begin(), Pickups.end(), [](const auto& p) { return p.IsAlive() && p->HasPackage.Get(); }));
}

void DeliverPackageTaskComponent::onReset() {
    StationInteractable::onReset();
    // Must run while ActivePackageIds still holds the round's ids. Packages already handed in have
    // left the list, and an id whose object is no longer found is skipped.
    if (engine::net::NetworkRunner* runner = Runner())
        for (NetworkId id : ActivePackageIds.ToVector())
            if (engine::net::NetworkObject* object = runner->FindObject(id))
                if (auto* package = object->GetComponent<Orvane::Interactable::PackagePickupable>()) package->RequestSetExpired(true);
    // The drop-offs to clear are the ones still listed, so they go before the lists.
    ResetDropoffs();
    IsActive = false;
    CurrentValue = 0;
    ActiveDropoffIds.Clear();
    ActivePackageIds.Clear();
    ResetPickups();
}

// The station keeps one count for the whole round, so the task id makes no difference.
std::int32_t DeliverPackageTaskComponent::GetValue(std::uint16_t) { return CurrentValue.Get(); }

std::uint16_t DeliverPackageTaskComponent::GetProgress(std::uint16_t taskId) {
    // Progress agrees with the goal whatever the content's progress per task: the station's
    // full share once every placed package is in (at once when none could be placed), never
    // before.
    const BaseTaskSO* config = GetTaskConfig();
    // The clamp keeps the share between 1 and 65535, so it fits the return type and share - 1
    // below is never negative.
    const std::int32_t share = std::clamp<std::int32_t>(config ? config->RequiredProgressPerTask : 1, 1, 0xFFFF);
    const std::int32_t value = GetValue(taskId);
    // With a share of 5 and a goal of 3, two hand-ins report min(2, 4) = 2 and the third reports
    // 5. With a share of 1, two hand-ins report min(2, 0) = 0. A goal of 0 is met at once, but
    // only while the station is active.
    if (IsActive.Get() && value >= TaskGoalValue.Get()) return static_cast<std::uint16_t>(share);
    return static_cast<std::uint16_t>(std::min(value, share - 1));
}

bool DeliverPackageTaskComponent::AnyHatchHasPackage() const {
    return std::any_of(Pickups.begin(), Pickups.end(), [](const auto& p) { return p.IsAlive() && p->HasPackage.Get(); });
}

bool DeliverPackageTaskComponent::IsPickable(Orvane::Interactable::PlayerInteractController* player) {
    return StationInteractable::IsPickable(player) && AnyHatchHasPackage();
}

bool DeliverPackageTaskComponent::checkCanInteract(Orvane::Interactable::PlayerInteractController*) { return AnyHatchHasPackage(); }

void DeliverPackageTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) {
    for (const auto& pickup : Pickups)
        if (pickup.IsAlive() && pickup->HasPackage.Get()) pickup->PickupPackage(interactor);
}

// Accepts any living drop-off the station has registered, active or not. Whether a report belongs
// to the current round is decided by the package id.
bool DeliverPackageTaskComponent::IsKnownDropoff(NetworkId dropoffId) const {
    return std::any_of(allDropoffs.begin(), allDropoffs.end(),
                       [dropoffId](const auto& d) { return d.IsAlive() && PackageIdOf(d.Get()) == dropoffId; });
}

void DeliverPackageTaskComponent::RequestPackageDelivered(NetworkId dropoffId, NetworkId pickupableId) {
    // Filters on this peer's copy of the list, so hand-ins of other stations' packages cause no
    // network traffic. The authority tests its own list again in PackageDelivered.
    if (!ActivePackageIds.Contains(pickupableId)) return;
    if (HasStateAuthority()) {
        PackageDelivered(dropoffId, pickupableId);
        return;
    }
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* object = Object();
    if (runner && object) Rpc_PackageDelivered(object->StateAuthority(), dropoffId, pickupableId);
}

bool DeliverPackageTaskComponent::PackageDelivered(NetworkId dropoffId, NetworkId pickupableId) {
    // Removing the id below makes a repeated report fail this test, so a package is counted once.
    if (!HasStateAuthority() || !ActivePackageIds.Contains(pickupableId)) return false;
    ActiveDropoffIds.Remove(dropoffId);
    ActivePackageIds.Remove(pickupableId);
    // At most MaxPackages ids are listed in a round, so the count stays far below the limit of a
    // byte.
    CurrentValue = static_cast<std::uint8_t>(CurrentValue.Get() + 1);
    return true;
}

void DeliverPackageTaskComponent::OnRpcPackageDelivered(const engine::net::PlayerRef&, const NetworkId& dropoffId,
                                                        const NetworkId& pickupableId, const engine::net::RpcInfo& info) {
    engine::net::NetworkRunner* runner = Runner();
    // The id must belong to a registered drop-off before the object is looked up, so an id of some
    // other object ends as a null drop-off and is refused.
    engine::net::NetworkObject* object = runner && IsKnownDropoff(dropoffId) ? runner->FindObject(dropoffId) : nullptr;
    const Core::IInteractable* dropoff = object ? object->GetComponent<Core::IInteractable>() : nullptr;
    // The hand-in runs on the drop-off's owner, so only that peer can report it.
    const std::string refusal = !dropoff ? "no drop-off of this station"
                                : !ActivePackageIds.Contains(pickupableId)
                                    ? "no package of this station"
                                    : Mission::PeerRequestValidator::StationRequest(info, *dropoff);
    // An empty text means accepted. The reasons are tried in order, and the validator runs last
    // because it needs the drop-off to exist.
    if (!refusal.empty()) {
        engine::Debug::LogWarning("DeliverPackageTaskComponent " + StationName() + ": refused a delivery report from player " +
                                      std::to_string(info.Source.PlayerId()) + ": " + refusal,
                                  this);
        return;
    }
    PackageDelivered(dropoffId, pickupableId);
}

bool DeliverPackageTaskComponent::ShouldShowPackageTaskPip() const {
    // The interface's query is const while the base's is called on a non-const object, hence the
    // cast.
    return const_cast<DeliverPackageTaskComponent*>(this)->ShouldShowTaskPip();
}

void DeliverPackageTaskComponent::ShowPackageTaskPip() {
    for (const auto& pickup : Pickups)
        if (pickup.IsAlive() && pickup->HasPackage.Get()) pickup->OnHasTaskForPlayer.Invoke();
}

void DeliverPackageTaskComponent::HidePackageTaskPip() {
    // Hiding covers the empty hatches too, since a hatch may have lost its package after its pip
    // was shown.
    for (const auto& pickup : Pickups)
        if (pickup.IsAlive()) pickup->OnDoesNotHaveTaskForPlayer.Invoke();
}

void DeliverPackageTaskComponent::OnActiveChangedRender() { (IsActive.Get() ? OnActive : OnInactive).Invoke(); }

void DeliverPackageTaskComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("Pickups", Pickups);
    v("RoomPackagePrefabs", RoomPackagePrefabs);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

} // namespace Orvane::Stations
