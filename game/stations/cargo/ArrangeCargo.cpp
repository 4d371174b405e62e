/*
 * Runs the cargo puzzle from the dealing of a layout to its removal. recalculateGoal picks a
 * TemplateIndex, Setup spawns that layout and records the ids in CargoObjectIds, and the lookups
 * of crate, goal and square occupants all resolve from that list. A handle's Push only writes a
 * destination; the crate's own tick walks there, and on the way the goal's trigger may catch it or
 * an armed face may blow it up, each reporting to the station. The station's tick counts down
 * networked timers for rise, sink, result and explosion, and their expiry starts the next stage. A
 * relay to a new layout waits in onDespawnDone until the old ids are cleared.
 */
#include "game/stations/cargo/ArrangeCargo.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/PlayerTargetableController.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerController.h"
#include "game/stations/StationApes.h"
#include "game/utilities/AuthorityHandler.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

using engine::Vector2;
using engine::Vector3;
using engine::net::NetworkId;
using Orvane::Extensions::NetworkBehaviourExtensions;
using ::Player::PlayerController;

void ArrangeCargoTemplateSO::ObjectData::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Position", Position);
}

void ArrangeCargoTemplateSO::Reflect(engine::FieldVisitor& v) {
    Asset::Reflect(v);
    v("Objects", Objects);
}

void ArrangeCargoTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Templates", Templates);
}

namespace Orvane::Interactable {

namespace {

// Compares the squared length, so a vector shorter than 1e-5 counts as zero. The crate uses the
// zero vector to mean "no destination".
bool IsZero(Vector3 v) { return v.sqrMagnitude() < 1e-10f; }

bool Live(const engine::net::NetworkBehaviour* behaviour) {
    return behaviour && NetworkBehaviourExtensions::IsValidAndNotUnloading(behaviour);
}

// A null behaviour, or one without a network object, gives a default id, so callers need no null
// check of their own.
NetworkId IdOf(const engine::net::NetworkBehaviour* behaviour) {
    const engine::net::NetworkObject* object = behaviour ? behaviour->Object() : nullptr;
    return object ? object->Id() : NetworkId{};
}

// Keeps each ape in the list once, so an ape that enters a trigger again is neither listed nor
// thrown twice. A null ape is ignored.
void AddPlayer(std::vector<engine::Ref<PlayerController>>& players, PlayerController* ape) {
    if (!ape) return;
    for (const auto& p : players)
        if (p.Get() == ape) return;
    players.emplace_back(ape);
}

// Also drops references whose ape has died. Passing null as the ape therefore purges the dead
// entries and leaves the living ones, which is how the ticks and the impulser use it.
void RemovePlayer(std::vector<engine::Ref<PlayerController>>& players, PlayerController* ape) {
    std::erase_if(players, [ape](const engine::Ref<PlayerController>& p) { return !p.IsAlive() || p.Get() == ape; });
}

} // namespace

// ---------------------------------------------------------------- grid

engine::Transform* ArrangeCargoGridSquare::SpawnRoot() const {
    // Without a dedicated root the square's own transform serves. If both roots of a square are
    // unset, spawn and rest points coincide and its object neither rises nor sinks.
    return ObjectSpawnRoot.IsAlive() ? ObjectSpawnRoot.Get() : transform();
}

engine::Transform* ArrangeCargoGridSquare::RestRoot() const {
    return ObjectTransformRoot.IsAlive() ? ObjectTransformRoot.Get() : transform();
}

void ArrangeCargoGridSquare::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("ObjectSpawnRoot", ObjectSpawnRoot);
    v("ObjectTransformRoot", ObjectTransformRoot);
    v("OnSpawn", OnSpawn);
    v("OnDespawn", OnDespawn);
}

ArrangeCargoGridSquare* ArrangeCargoGrid::GetSquare(Vector2 position) const {
    const std::int32_t index = Stations::CargoGrid::SquareIndex(Size, position);
    // The second test guards against a Squares list shorter than Size promises. The sign is
    // checked first because a negative index would turn into a huge number in the cast.
    if (index < 0 || static_cast<size_t>(index) >= Squares.size()) return nullptr;
    return Squares[static_cast<size_t>(index)].Get();
}

void ArrangeCargoGrid::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("Size", Size);
    v("Squares", Squares);
}

// ---------------------------------------------------------------- cargo objects

void ArrangeCargoObject::SetTaskComponent(ArrangeCargoTaskComponent* station) {
    // Only the id is networked; the pointer is resolved on each peer. The explicit call resolves
    // it here at once, so Station() and the parenting are ready for the spawning code that
    // follows.
    TaskComponentId = IdOf(station);
    OnTaskComponentIdChanged();
}

ArrangeCargoTaskComponent* ArrangeCargoObject::Station() {
    // Tries the lookup again on demand, because the station's object may not have been found when
    // the id arrived.
    if (!taskComponent.IsAlive()) OnTaskComponentIdChanged();
    return taskComponent.Get();
}

::AuthorityHandler* ArrangeCargoObject::Authority() {
    // Looks the component up once and keeps it. While none has been found, each call searches
    // again.
    if (!authorityHandler.IsSet()) authorityHandler = GetComponent<::AuthorityHandler>();
    return authorityHandler.Get();
}

void ArrangeCargoObject::OnTaskComponentIdChanged() {
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* object = runner && TaskComponentId.Get().IsValid() ? runner->FindObject(TaskComponentId.Get()) : nullptr;
    auto* station = object ? object->GetComponent<ArrangeCargoTaskComponent>() : nullptr;
    // An id that does not resolve leaves the previous reference and parent untouched; Station()
    // can retry later.
    if (!station) return;
    taskComponent = station;
    // Every peer sees the layout under its station, so the station's hierarchy (which its
    // authority hand-over compares) is the same everywhere.
    if (transform()->parent() != station->transform()) transform()->SetParent(station->transform(), true);
}

void ArrangeCargoObject::Spawned() {
    NetworkBehaviour::Spawned();
    OnTaskComponentIdChanged();
}

void ArrangeCargoGoal::OnTriggerEnter(engine::physics::Collider* other) {
    // The trigger is judged only on the peer holding the goal, which is why Push requests the
    // goal's authority as the slide starts.
    if (!HasStateAuthority() || !Live(this) || !other) return;
    ArrangeCargoTaskComponent* station = Station();
    // While the station shows a result, another entry must not restart its countdown.
    if (!station || station->IsShowingResult()) return;
    auto* crate = other->gameObject()->GetComponentInParent<ArrangeCargoPusherComponent>();
    // The collider may belong to a child of the crate, so the search goes up the hierarchy. A
    // crate that belongs to another station is ignored.
    if (!crate || crate->Station() != station) return;
    // The crate is parked on the goal's own square and position, not on the destination it was
    // sliding to. SetToGoal may finish later, once the crate's authority is granted, so the lines
    // below do not rely on it having moved.
    crate->SetToGoal(GridPosition.Get(), transform()->position());
    station->RequestShowSuccess();
    IsSuccess = true;
}

void ArrangeCargoGoal::OnIsSuccessChanged() { (IsSuccess.Get() ? OnSuccess : OnNotSuccess).Invoke(); }

void ArrangeCargoGoal::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("OnSuccess", OnSuccess);
    v("OnNotSuccess", OnNotSuccess);
}

// ---------------------------------------------------------------- crate

bool ArrangeCargoPusherComponent::HasDestination() const { return !IsZero(CurrentDestination.Get()); }

// The x axis is tested before z, so a direction with both parts picks an x face. For example (0,
// 0, -1) fails the first three tests and gives 3, while (1, 0, 1) gives 0.
int ArrangeCargoPusherComponent::DangerousFace(Vector3 d) {
    if (d.x > 0) return 0;
    if (d.x < 0) return 1;
    if (d.z > 0) return 2;
    if (d.z < 0) return 3;
    return -1;
}

bool ArrangeCargoPusherComponent::CanPush(Vector3 localPushDirection) {
    // A crate already on its way refuses a second push, so its destination cannot change halfway.
    if (!IsPushable.Get() || HasDestination()) return false;
    ArrangeCargoTaskComponent* station = Station();
    ArrangeCargoGrid* grid = station ? station->Grid.Get() : nullptr;
    if (!grid) return false;
    return Stations::CargoGrid::CanPush(grid->Size, station->Occupants(), GridPosition.Get(), localPushDirection);
}

void ArrangeCargoPusherComponent::Push(Vector3 localPushDirection) {
    // Callers are expected to have passed CanPush first: this repeats the resting test but does
    // not look at IsPushable or ask the grid rule again.
    if (HasDestination()) return;
    ArrangeCargoTaskComponent* station = Station();
    ArrangeCargoGrid* grid = station ? station->Grid.Get() : nullptr;
    if (!grid) return;
    const Vector2 to = station->GetPusherDestination(this, localPushDirection);
    ArrangeCargoGridSquare* square = grid->GetSquare(to);
    if (!square) return;
    // Writing this field is what starts the slide. The crate's tick reads it, and HasDestination
    // turns true, which blocks further pushes until arrival.
    CurrentDestination = square->transform()->position();
    DestinationGridPosition = to;
    LocalPushDirection = localPushDirection;
    // Called directly as well as through the change callback, so the face in front of the crate is
    // armed as soon as the direction is written.
    OnLocalPushDirectionChanged();
    // The goal's catch has to run where the crate slides.
    if (ArrangeCargoGoal* goal = station->GetGoal())
        if (::AuthorityHandler* handler = goal->AuthorityHandler()) handler->RequestAuthority([] {}, {});
}

void ArrangeCargoPusherComponent::SetToGoal(Vector2 gridPosition, Vector3 position) {
    ::AuthorityHandler* handler = AuthorityHandler();
    // The placement may run after a wait for authority, when the crate could already be gone. The
    // lambda therefore holds a Ref and checks both it and the authority again before writing.
    engine::Ref<ArrangeCargoPusherComponent> self(this);
    auto place = [self, gridPosition, position] {
        ArrangeCargoPusherComponent* me = self.Get();
        if (!me || !me->HasStateAuthority()) return;
        me->IsPushable = false;
        // Clearing the destination ends the slide. If it stayed set, the next tick would carry the
        // crate on past the goal.
        me->CurrentDestination = Vector3{};
        me->DestinationGridPosition = Vector2{};
        me->LocalPushDirection = Vector3{};
        me->OnLocalPushDirectionChanged();
        me->GridPosition = gridPosition;
        me->MoveTo(position);
    };
    // With a handler the placement waits for authority; without one it runs at once, and its own
    // authority check decides whether anything happens.
    if (handler) handler->RequestAuthority(place, {});
    else place();
}

void ArrangeCargoPusherComponent::Explode() {
    // Several callers could ask in the same tick, and despawning may not take effect at once, so
    // the flag lets the effect and the report happen only once. It is not reset, since the next
    // layout spawns a new crate.
    if (exploded || !HasStateAuthority()) return;
    engine::net::NetworkRunner* runner = Runner();
    engine::net::NetworkObject* object = Object();
    if (!runner || !object) return;
    exploded = true;
    // The id is read while the object still exists, because the station needs it to find the crate
    // in its list.
    const NetworkId id = object->Id();
    auto* fx = ExplodePrefab ? ExplodePrefab->GetComponent<engine::net::NetworkObject>() : nullptr;
    // A missing effect prefab, or one without a network object, skips just the effect; the
    // explosion goes on.
    if (fx) runner->Spawn(fx, transform()->position(), transform()->rotation());
    // The report goes out before the despawn, while the crate can still resolve its station.
    if (ArrangeCargoTaskComponent* station = Station()) station->RequestShowExplode(id);
    runner->Despawn(object);
}

Vector3 ArrangeCargoPusherComponent::Position() const {
    // The body's position takes precedence over the transform's, so code that moves the crate has
    // to write both, as MoveTo and the tick do.
    return Rigidbody.IsAlive() ? Rigidbody->position() : transform()->position();
}

void ArrangeCargoPusherComponent::MoveTo(Vector3 position) {
    if (engine::physics::Rigidbody* body = Rigidbody.Get()) {
        body->SetPosition(position);
        body->MovePosition(position);
    }
    transform()->SetPosition(position);
}

// Walks the crate toward CurrentDestination on the peer that holds it. GridPosition changes only
// on arrival, so for the whole slide grid queries still find the crate on its starting square.
void ArrangeCargoPusherComponent::FixedUpdateNetwork() {
    if (!HasStateAuthority() || !Live(this) || !HasDestination()) return;
    engine::net::NetworkRunner* runner = Runner();
    // Distance for one tick: a Speed of 4 and a tick of 0.02 give 0.08. Without a runner the step
    // is 0 and the crate stays put.
    const float step = Speed * (runner ? runner->DeltaTime() : 0.0f);
    const Vector3 target = CurrentDestination.Get();
    const Vector3 from = Position();
    // Squares are compared to avoid a root. With 0.05 left and a step of 0.08, 0.0025 is below
    // 0.0064 and the crate lands exactly on the target instead of stepping past it.
    const Vector3 to = (target - from).sqrMagnitude() <= step * step ? target : Vector3::MoveTowards(from, target, step);
    if (engine::physics::Rigidbody* body = Rigidbody.Get()) body->MovePosition(to);
    transform()->SetPosition(to);
    // The epsilon is held against a squared distance, so the default 0.001 accepts a gap of about
    // 0.032 units.
    if ((to - target).sqrMagnitude() <= positionEpsilon) {
        // Has to come before the lines below, which wipe the destination square it copies.
        GridPosition = DestinationGridPosition.Get();
        CurrentDestination = Vector3{};
        DestinationGridPosition = Vector2{};
        LocalPushDirection = Vector3{};
        OnLocalPushDirectionChanged();
    }
}

// Leaves active only the face the crate slides toward. A zero direction gives -1, which matches no
// index, so a resting crate has none active. It can be repeated with the same direction without
// harm.
void ArrangeCargoPusherComponent::OnLocalPushDirectionChanged() {
    const int active = DangerousFace(LocalPushDirection.Get());
    for (size_t i = 0; i < ExplodeComponents.size(); ++i)
        if (ArrangeCargoPusherExplodeComponent* face = ExplodeComponents[i].Get()) {
            const bool armed = static_cast<int>(i) == active;
            // The player list is emptied before the face is switched off, so an ape met during one
            // slide cannot set off the next one.
            if (!armed) face->Disarm();
            face->gameObject()->SetActive(armed);
        }
}

void ArrangeCargoPusherComponent::Spawned() {
    ArrangeCargoObject::Spawned();
    // The crate is moved by position from its tick, so physics forces must not move it too.
    if (engine::physics::Rigidbody* body = Rigidbody.Get()) body->SetIsKinematic(true);
    // Brings the faces in line with the current direction: off for a fresh crate, and the right
    // one armed on a peer that joins during a slide.
    OnLocalPushDirectionChanged();
}

// Lists only the authored settings. The networked fields carry their names in their own
// initializers and are left out here.
void ArrangeCargoPusherComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Rigidbody", Rigidbody);
    v("Speed", Speed);
    v("ExplodeComponents", ExplodeComponents);
    v("ExplodePrefab", ExplodePrefab);
    v("OnHasTaskForPlayer", OnHasTaskForPlayer);
    v("OnDoesNotHaveTaskForPlayer", OnDoesNotHaveTaskForPlayer);
    v("positionEpsilon", positionEpsilon);
}

// ---------------------------------------------------------------- push handle

::AuthorityHandler* ArrangeCargoPushDirectionComponent::AuthorityHandler() {
    auto* crate = ArrangeCargoPusherComponent.Get();
    return crate ? crate->AuthorityHandler() : nullptr;
}

// The one test behind IsPickable, checkCanInteract and AllowPickingInsideCollider: the crate must
// accept a push this way and the player must stand on the right side of the handle.
bool ArrangeCargoPushDirectionComponent::AcceptsPlayerAt(Vector3 worldPosition) {
    auto* crate = ArrangeCargoPusherComponent.Get();
    if (!Live(this) || !crate || !crate->CanPush(LocalPushDirection)) return false;
    // The position is measured in the handle's own frame. With a push along +x and a PlayerBuffer
    // of 0.2, a player at local x = 0.1 or -1 is accepted and one at 0.5 is refused.
    const Vector3 p = transform()->InverseTransformPoint(worldPosition);
    const Vector3 d = LocalPushDirection;
    // The pusher stands behind the handle, never on the side the crate moves to.
    return !((d.x > 0 && p.x > PlayerBuffer) || (d.x < 0 && p.x < -PlayerBuffer) || (d.z > 0 && p.z > PlayerBuffer) ||
             (d.z < 0 && p.z < -PlayerBuffer));
}

bool ArrangeCargoPushDirectionComponent::IsPickable(PlayerInteractController* player) {
    PlayerController* ape = player ? player->PlayerController.Get() : nullptr;
    return ape && AcceptsPlayerAt(ape->transform()->position());
}

void ArrangeCargoPushDirectionComponent::onInteractStart(PlayerInteractController* interactor) {
    // The push comes first and does not depend on the ape: a missing interactor or animator costs
    // only the animation.
    if (auto* crate = ArrangeCargoPusherComponent.Get()) crate->Push(LocalPushDirection);
    PlayerController* ape = interactor ? interactor->PlayerController.Get() : nullptr;
    if (Player::PlayerAnimatorController* animator = ape ? ape->AnimatorController() : nullptr) animator->NotifyPush();
}

void ArrangeCargoPushDirectionComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("ArrangeCargoPusherComponent", ArrangeCargoPusherComponent);
    v("LocalPushDirection", LocalPushDirection);
    v("PlayerBuffer", PlayerBuffer);
}

// ---------------------------------------------------------------- explode faces

void ArrangeCargoPusherExplodeComponent::OnTriggerEnter(engine::physics::Collider* other) {
    // Looks at the collider's own object and not its parents, so the other colliders of an ape do
    // not count as entries.
    if (!other || !other->gameObject()->GetComponent<PlayerTargetableController>()) return;
    AddPlayer(players, Stations::ApeOfCollider(other));
}

void ArrangeCargoPusherExplodeComponent::OnTriggerExit(engine::physics::Collider* other) {
    // Uses the same filter as the entry, so a different collider of the ape leaving the trigger
    // does not remove it while it still stands there.
    if (!other || !other->gameObject()->GetComponent<PlayerTargetableController>()) return;
    RemovePlayer(players, Stations::ApeOfCollider(other));
}

void ArrangeCargoPusherExplodeComponent::FixedUpdateNetwork() {
    // Apes that were destroyed inside the trigger may send no exit, so dead entries are purged
    // before the list is tested.
    RemovePlayer(players, nullptr);
    ArrangeCargoPusherComponent* crate = Pusher.Get();
    // Only the crate's holder can take it out of the session; the others wait for that.
    if (players.empty() || !crate || !crate->HasStateAuthority() || !gameObject()->activeInHierarchy()) return;
    // Listeners run before the crate is despawned, and only on the peer that holds it.
    OnExplode.Invoke();
    crate->Explode();
    players.clear();
}

void ArrangeCargoPusherExplodeComponent::Reflect(engine::FieldVisitor& v) {
    NetworkBehaviour::Reflect(v);
    v("Pusher", Pusher);
    v("OnExplode", OnExplode);
}

// ---------------------------------------------------------------- impulser

void ArrangeCargoPlayerImpulser::ImpulsePlayers() {
    // Purging first means the loop below gets living apes only, and OnImpulse stays silent when
    // nobody is left.
    RemovePlayer(players, nullptr);
    if (players.empty()) return;
    const Vector3 from = transform()->position();
    // Without the variable asset the minimum stun is 0.
    const float stun = MinStunTime ? MinStunTime->Value() : 0.0f;
    for (const auto& ref : players) Stations::KnockBackApe(ref.Get(), from, ImpulseDirectionalForce, ImpulseUpwardForce, stun);
    OnImpulse.Invoke();
}

void ArrangeCargoPlayerImpulser::OnTriggerEnter(engine::physics::Collider* other) {
    if (other && other->gameObject()->GetComponent<PlayerTargetableController>()) AddPlayer(players, Stations::ApeOfCollider(other));
}

void ArrangeCargoPlayerImpulser::OnTriggerExit(engine::physics::Collider* other) {
    if (other && other->gameObject()->GetComponent<PlayerTargetableController>()) RemovePlayer(players, Stations::ApeOfCollider(other));
}

void ArrangeCargoPlayerImpulser::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("ImpulseDirectionalForce", ImpulseDirectionalForce);
    v("ImpulseUpwardForce", ImpulseUpwardForce);
    v("MinStunTime", MinStunTime);
    v("OnImpulse", OnImpulse);
}

// ---------------------------------------------------------------- station

void ArrangeCargoTaskComponent::ObjectPrefabData::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Prefab", Prefab);
}

::ArrangeCargoTaskSO* ArrangeCargoTaskComponent::GetConfig() { return dynamic_cast<::ArrangeCargoTaskSO*>(GetTaskConfig()); }

::ArrangeCargoTemplateSO* ArrangeCargoTaskComponent::GetTemplate() {
    ::ArrangeCargoTaskSO* config = GetConfig();
    // The stored index counts from 1. With three templates, 1 to 3 map to entries 0 to 2, while 0
    // (nothing dealt) and 4 give null.
    const std::uint16_t index = TemplateIndex.Get();
    if (!config || index == 0 || index > config->Templates.size()) return nullptr;
    return config->Templates[index - 1u].Get();
}

engine::GameObject* ArrangeCargoTaskComponent::GetPrefab(ObjectType type) const {
    // The first entry of a type wins. A type with no entry gives null, which Setup reports before
    // it skips the object.
    for (const ObjectPrefabData& entry : Prefabs)
        if (entry.Type == type) return entry.Prefab.Get();
    return nullptr;
}

std::vector<ArrangeCargoObject*> ArrangeCargoTaskComponent::CargoObjects() {
    // The cache is rebuilt whenever its size differs from the id list. With four ids of which
    // three resolve, the sizes stay 3 and 4, so each call retries until the last object turns up.
    // A change that keeps the count the same is caught by the list's change callback, which clears
    // the cache.
    if (cachedCargoObjects.size() != static_cast<size_t>(CargoObjectIds.Count())) {
        cachedCargoObjects.clear();
        if (engine::net::NetworkRunner* runner = Runner())
            for (NetworkId id : CargoObjectIds.ToVector())
                if (engine::net::NetworkObject* object = runner->FindObject(id))
                    if (auto* cargo = object->GetComponent<ArrangeCargoObject>()) cachedCargoObjects.emplace_back(cargo);
    }
    // Dead objects are filtered on each call without shrinking the cache. The caller gets its own
    // vector, so clearing the cache inside a loop over the result does not disturb that loop.
    std::vector<ArrangeCargoObject*> live;
    for (const auto& ref : cachedCargoObjects)
        if (ArrangeCargoObject* cargo = ref.Get(); cargo && Live(cargo)) live.push_back(cargo);
    return live;
}

ArrangeCargoPusherComponent* ArrangeCargoTaskComponent::GetPusher() {
    for (ArrangeCargoObject* cargo : CargoObjects())
        if (auto* crate = dynamic_cast<ArrangeCargoPusherComponent*>(cargo)) return crate;
    return nullptr;
}

ArrangeCargoGoal* ArrangeCargoTaskComponent::GetGoal() {
    for (ArrangeCargoObject* cargo : CargoObjects())
        if (auto* goal = dynamic_cast<ArrangeCargoGoal*>(cargo)) return goal;
    return nullptr;
}

IArrangeCargoObject* ArrangeCargoTaskComponent::GetObjectAt(Vector2 position) {
    // If two objects share a square, the one earlier in the list is returned.
    for (ArrangeCargoObject* cargo : CargoObjects())
        if (cargo->GetGridPosition() == position) return cargo;
    return nullptr;
}

Stations::CargoGrid::OccupantAt ArrangeCargoTaskComponent::Occupants() {
    // The function captures the station itself and reads the current objects on each query, so it
    // is meant for immediate use by the grid rules and must not outlive the station.
    return [this](Vector2 position) {
        IArrangeCargoObject* object = GetObjectAt(position);
        if (!object) return Stations::CargoGrid::Occupant::None;
        if (dynamic_cast<ArrangeCargoPusherComponent*>(object)) return Stations::CargoGrid::Occupant::Pusher;
        if (dynamic_cast<ArrangeCargoBlocker*>(object)) return Stations::CargoGrid::Occupant::Blocker;
        if (dynamic_cast<ArrangeCargoGoal*>(object)) return Stations::CargoGrid::Occupant::Goal;
        return Stations::CargoGrid::Occupant::None;
    };
}

Vector2 ArrangeCargoTaskComponent::GetPusherDestination(ArrangeCargoPusherComponent* pusher, Vector3 pushDirection) {
    if (!pusher) return {};
    // A station without a grid passes a zero size to the rule.
    const Vector2 size = Grid ? Grid->Size : Vector2{};
    return Stations::CargoGrid::SlideDestination(size, Occupants(), pusher->GridPosition.Get(), pushDirection);
}

ArrangeCargoGridSquare* ArrangeCargoTaskComponent::SquareOf(const IArrangeCargoObject* object) const {
    return object && Grid ? Grid->GetSquare(object->GetGridPosition()) : nullptr;
}

// Progress follows IsActive alone; the task id is not used. recalculateGoal sets the matching goal
// to 1.
std::int32_t ArrangeCargoTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

void ArrangeCargoTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    IsActive = true;
    ::ArrangeCargoTaskSO* config = ConfigAs<::ArrangeCargoTaskSO>();
    const std::int32_t count = config ? static_cast<std::int32_t>(config->Templates.size()) : 0;
    // Reported only when a configuration exists but holds no layouts. A missing configuration just
    // leads to index 0.
    if (count <= 0 && config) ReportContentBug("no layouts");
    engine::net::NetworkRNG rng = Stations::NewStationGenerator(Runner());
    // Shifted by one so that 0 stays free for "none": with three layouts the draw gives 0 to 2 and
    // the index 1 to 3. Index 0 makes GetTemplate return null, and Setup then spawns nothing.
    TemplateIndex = static_cast<std::uint16_t>(count > 0 ? rng.RangeExclusive(0, count) + 1 : 0);
    // With nothing on the grid there is no sink to wait for. Otherwise the old layout has to go
    // first, and Setup runs from the end of its despawn.
    if (CargoObjectIds.IsEmpty()) {
        Setup();
        return;
    }
    if (DespawnTime.Get() <= 0) Cleanup(DespawnToSpawnDelay);
    // Capturing this is sound because the callback is stored in the station itself and cannot
    // outlast it.
    onDespawnDone = [this] { Setup(); };
    shouldSpawnAfterDespawn = true;
}

void ArrangeCargoTaskComponent::Setup() {
    ::ArrangeCargoTemplateSO* layout = GetTemplate();
    engine::net::NetworkRunner* runner = Runner();
    // A despawn left armed with nothing to sink (a reset of an empty station) must not take
    // the layout that rises now.
    DespawnTime = 0.0f;
    onDespawnDone = nullptr;
    shouldSpawnAfterDespawn = false;
    if (!layout || !runner || !Grid) return;
    for (const auto& data : layout->Objects) {
        // CargoObjectIds has room for MaxCargoObjects ids. An object spawned beyond that could not
        // be listed, so later lookups and the despawn would miss it.
        if (CargoObjectIds.Count() >= MaxCargoObjects) {
            ReportContentBug("a layout of more than 64 objects");
            break;
        }
        ArrangeCargoGridSquare* square = Grid->GetSquare(data.Position);
        engine::GameObject* prefab = GetPrefab(data.Type);
        auto* networked = prefab ? prefab->GetComponent<engine::net::NetworkObject>() : nullptr;
        // One bad entry is reported and skipped; the rest of the layout is still built.
        if (!square || !networked) {
            ReportContentBug(!square ? "a layout object off the grid" : "no prefab for a layout object's type");
            continue;
        }
        engine::Transform* from = square->SpawnRoot();
        engine::net::NetworkObject* made = runner->Spawn(networked, from->position(), from->rotation());
        auto* cargo = made ? made->GetComponent<ArrangeCargoObject>() : nullptr;
        if (!cargo) continue;
        // Station and square are set before the id joins the list, because adding it can trigger
        // lookups that read them, such as the HUD marker being placed on the goal's square.
        cargo->SetTaskComponent(this);
        cargo->SetGridPosition(data.Position);
        CargoObjectIds.Add(made->Id());
        square->OnSpawn.Invoke();
    }
    // Runs once the whole layout is spawned and before the rise begins, so apes are thrown off the
    // grid ahead of the moving objects.
    if (ArrangeCargoPlayerImpulser* impulser = PlayerImpulser.Get()) impulser->ImpulsePlayers();
    SpawnTime = SpawnDelay;
    // Without a rise to wait for, the crate would never become pushable.
    if (SpawnDelay <= 0) FinishSpawn();
}

void ArrangeCargoTaskComponent::FinishSpawn() {
    // With rising false, a t of 0 is the start of the sink, which is exactly the rest position.
    // This removes any offset the spawn curve leaves at its end.
    PlaceObjects(false, 0.0f);
    if (ArrangeCargoPusherComponent* crate = GetPusher()) {
        crate->SetPushable(true);
        // ShowTaskPip and HideTaskPip can reach the crate only once it exists, so the pips are
        // worked out again now.
        handleTaskForPlayerEvents();
    }
}

void ArrangeCargoTaskComponent::PlaceObjects(bool rising, float t) {
    for (ArrangeCargoObject* cargo : CargoObjects()) {
        ArrangeCargoGridSquare* square = SquareOf(cargo);
        // An object whose square cannot be found keeps its position.
        if (!square) continue;
        const Vector3 spawn = square->SpawnRoot()->position();
        const Vector3 rest = square->RestRoot()->position();
        // The parameter t is progress in either direction. At t = 0.25 a rising object is a
        // quarter of the way up from its spawn point, a sinking one a quarter of the way down from
        // rest.
        const Vector3 at = rising ? Vector3::Lerp(spawn, rest, t) : Vector3::Lerp(rest, spawn, t);
        cargo->transform()->SetPosition(at);
        // The body is moved along with the transform, since the crate's slide starts from the
        // body's position.
        if (auto* crate = dynamic_cast<ArrangeCargoPusherComponent*>(cargo); crate && crate->Rigidbody)
            crate->Rigidbody->SetPosition(at);
    }
}

void ArrangeCargoTaskComponent::Cleanup(float extraDelay) {
    // The extra delay is time spent with the layout already down. Callers that want a new layout
    // pass DespawnToSpawnDelay and set onDespawnDone as well.
    DespawnTime = DespawnDelay + extraDelay;
    for (ArrangeCargoObject* cargo : CargoObjects())
        if (ArrangeCargoGridSquare* square = SquareOf(cargo)) square->OnDespawn.Invoke();
    // Without delays the despawn still has to end once, on the next tick, to run what waits for it.
    if (DespawnTime.Get() <= 0) DespawnTime = 1e-6f;
}

void ArrangeCargoTaskComponent::CompleteTask() {
    IsActive = false;
    Cleanup(0);
}

void ArrangeCargoTaskComponent::ResetStage() {
    // TemplateIndex is left alone, so Setup raises the same layout again.
    Cleanup(DespawnToSpawnDelay);
    onDespawnDone = [this] { Setup(); };
    shouldSpawnAfterDespawn = true;
}

bool ArrangeCargoTaskComponent::CanReset() {
    // A running countdown means a stage change is already on its way, and a reset on top of it
    // would start a second one.
    if (!IsActive.Get() || ResultTime.Get() > 0 || ExplodeTime.Get() > 0 || SpawnTime.Get() > 0 || DespawnTime.Get() > 0)
        return false;
    ArrangeCargoPusherComponent* crate = GetPusher();
    // A sliding crate blocks the reset, but a missing one does not.
    return !crate || !crate->HasDestination();
}

void ArrangeCargoTaskComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (!CanRunRules() || !IsActive.Get()) return;
    const float dt = TickDelta();
    if (SpawnTime.Get() > 0) {
        SpawnTime = SpawnTime.Get() - dt;
        // Counts up as the timer runs down: with a SpawnDelay of 2 and 1.5 left, t is 0.25. The
        // curve's result is clamped too, so a curve that overshoots cannot lift objects past their
        // rest point.
        const float t = SpawnDelay > 0 ? engine::Mathf::Clamp01((SpawnDelay - SpawnTime.Get()) / SpawnDelay) : 1.0f;
        PlaceObjects(true, engine::Mathf::Clamp01(SpawnAnimCurve.Evaluate(t)));
        if (SpawnTime.Get() <= 0) FinishSpawn();
    }
    if (DespawnTime.Get() > 0) {
        DespawnTime = DespawnTime.Get() - dt;
        // When a new layout follows, the wait at the end is taken off so that the sink itself
        // lasts DespawnDelay. With delays of 2 and 1 the timer starts at 3: at 2 left r is 1 and t
        // 0.5, at 1 left t is 1, and for the last second the layout stays down.
        const float r = shouldSpawnAfterDespawn ? DespawnTime.Get() - DespawnToSpawnDelay : DespawnTime.Get();
        const float t = DespawnDelay > 0 ? engine::Mathf::Clamp01((DespawnDelay - r) / DespawnDelay) : 1.0f;
        PlaceObjects(false, engine::Mathf::Clamp01(DespawnAnimCurve.Evaluate(t)));
        if (DespawnTime.Get() <= 0) {
            if (engine::net::NetworkRunner* runner = Runner())
                for (ArrangeCargoObject* cargo : CargoObjects()) {
                    if (cargo->HasStateAuthority()) runner->Despawn(cargo->Object());
                    else if (::AuthorityHandler* handler = cargo->Authority()) {
                        // A crate still held by its last pusher is taken back to be removed.
                        engine::Ref<ArrangeCargoObject> left(cargo);
                        // The callback may run after the list below is cleared and a new layout is
                        // up, so it keeps its own Ref to the old object and checks life and
                        // authority before despawning it.
                        handler->ForceAuthority([left, runner] {
                            if (ArrangeCargoObject* it = left.Get(); it && it->HasStateAuthority()) runner->Despawn(it->Object());
                        });
                    }
                }
            // Has to happen before the callback, because Setup adds the new ids to this same list
            // and counts them against the limit.
            CargoObjectIds.Clear();
            cachedCargoObjects.clear();
            // Moved into a local first: Setup sets onDespawnDone to null, which would otherwise
            // destroy the function while it is running.
            std::function<void()> done = std::move(onDespawnDone);
            onDespawnDone = nullptr;
            shouldSpawnAfterDespawn = false;
            if (done) done();
        }
    }
    if (ResultTime.Get() > 0) {
        ResultTime = ResultTime.Get() - dt;
        if (ResultTime.Get() <= 0) CompleteTask();
    }
    if (ExplodeTime.Get() > 0) {
        ExplodeTime = ExplodeTime.Get() - dt;
        // This follows the sink step above, so the sink it starts is first counted down on a later
        // tick.
        if (ExplodeTime.Get() <= 0) ResetStage();
    }
}

void ArrangeCargoTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    IsActive = false;
    Cleanup(0);
}

void ArrangeCargoTaskComponent::RequestShowSuccess() {
    if (HasStateAuthority()) {
        ShowSuccess();
        return;
    }
    // The result timer belongs to the station's holder, so another peer sends a message instead of
    // writing it.
    if (engine::net::NetworkObject* object = Object()) Rpc_ShowSuccess(object->StateAuthority());
}

void ArrangeCargoTaskComponent::RequestShowExplode(NetworkId id) {
    if (HasStateAuthority()) {
        ShowExplode(id);
        return;
    }
    if (engine::net::NetworkObject* object = Object()) Rpc_ShowExplode(object->StateAuthority(), id);
}

void ArrangeCargoTaskComponent::ShowExplode(NetworkId id) {
    ExplodeTime = ExplodeDelay;
    // The crate leaves the list at once, so GetPusher no longer finds it, while the goal and
    // blockers stay listed until ResetStage sinks them.
    CargoObjectIds.Remove(id);
    cachedCargoObjects.clear();
}

void ArrangeCargoTaskComponent::OnRpcShowSuccess(const engine::net::PlayerRef&, const engine::net::RpcInfo& info) {
    ArrangeCargoGoal* goal = GetGoal();
    // The report can overtake the replicated IsSuccess value, so the sender being the goal's
    // holder is accepted as well.
    const bool caught = goal && (goal->IsSuccess.Get() || goal->Object()->StateAuthority() == info.Source);
    if (!IsActive.Get() || !caught) {
        engine::Debug::LogWarning("ArrangeCargoTaskComponent " + StationName() + ": refused a success report from player " +
                                      std::to_string(info.Source.PlayerId()),
                                  this);
        return;
    }
    ShowSuccess();
}

void ArrangeCargoTaskComponent::OnRpcShowExplode(const engine::net::PlayerRef&, const NetworkId& id,
                                                 const engine::net::RpcInfo& info) {
    engine::net::NetworkRunner* runner = Runner();
    // An id that is not listed is never looked up. It leaves object null, and the Contains test
    // below then refuses it, as it does a repeated report whose id ShowExplode has already
    // removed.
    engine::net::NetworkObject* object = runner && CargoObjectIds.Contains(id) ? runner->FindObject(id) : nullptr;
    // The crate leaves the session on its holder, which reports it on the way out: a report
    // may arrive after the object is gone here, but only for a crate the list still holds.
    const bool crate = object ? object->GetComponent<ArrangeCargoPusherComponent>() != nullptr
                              : CargoObjectIds.Contains(id) && GetPusher() == nullptr;
    const bool fromHolder = !object || object->StateAuthority() == info.Source;
    if (!IsActive.Get() || !crate || !fromHolder) {
        engine::Debug::LogWarning("ArrangeCargoTaskComponent " + StationName() + ": refused an explosion report from player " +
                                      std::to_string(info.Source.PlayerId()),
                                  this);
        return;
    }
    ShowExplode(id);
}

void ArrangeCargoTaskComponent::ShowTaskPip() {
    Stations::StationInteractable::ShowTaskPip();
    if (ArrangeCargoPusherComponent* crate = GetPusher()) crate->OnHasTaskForPlayer.Invoke();
}

void ArrangeCargoTaskComponent::HideTaskPip() {
    Stations::StationInteractable::HideTaskPip();
    if (ArrangeCargoPusherComponent* crate = GetPusher()) crate->OnDoesNotHaveTaskForPlayer.Invoke();
}

void ArrangeCargoTaskComponent::OnIsActiveChanged() { (IsActive.Get() ? OnActive : OnInactive).Invoke(); }

void ArrangeCargoTaskComponent::OnCargoObjectIdsChanged() {
    cachedCargoObjects.clear();
    // Without a crate, as after an explosion, the HUD marker points to the reset button. With a
    // crate, or with no button set, it goes to the goal's square.
    if (!GetPusher() && ResetButtonTransform) {
        if (hudIndicatorRoot) hudIndicatorRoot->SetPosition(ResetButtonTransform->position());
    } else if (ArrangeCargoGoal* goal = GetGoal()) {
        ArrangeCargoGridSquare* square = SquareOf(goal);
        if (square && hudIndicatorRoot) hudIndicatorRoot->SetPosition(square->transform()->position());
    }
}

void ArrangeCargoTaskComponent::Spawned() {
    Stations::StationInteractable::Spawned();
    // Waits until the station is valid, then handles the ids already in the list, so a late joiner
    // gets its marker without a further list change. The Ref covers a station destroyed during the
    // wait.
    NetworkBehaviourExtensions::DoAfterValid(this, [self = engine::Ref<ArrangeCargoTaskComponent>(this)] {
        if (ArrangeCargoTaskComponent* me = self.Get()) me->OnCargoObjectIdsChanged();
    });
}

// The timers, the index and the id list are networked fields, and the cache and callback are
// runtime state, so none of them is listed here.
void ArrangeCargoTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("Prefabs", Prefabs);
    v("Grid", Grid);
    v("PlayerImpulser", PlayerImpulser);
    v("SpawnDelay", SpawnDelay);
    v("DespawnDelay", DespawnDelay);
    v("DespawnToSpawnDelay", DespawnToSpawnDelay);
    v("ResultDelay", ResultDelay);
    v("ExplodeDelay", ExplodeDelay);
    v("SpawnAnimCurve", SpawnAnimCurve);
    v("DespawnAnimCurve", DespawnAnimCurve);
    v("ResetButtonTransform", ResetButtonTransform);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

// ---------------------------------------------------------------- reset button

::AuthorityHandler* ArrangeCargoResetComponent::AuthorityHandler() {
    auto* station = ArrangeCargoTaskComponent.Get();
    return station ? station->AuthorityHandler() : nullptr;
}

void ArrangeCargoResetComponent::onInteractStart(PlayerInteractController*) {
    auto* station = ArrangeCargoTaskComponent.Get();
    // The reset writes the station's networked state, so it needs the authority that the handler
    // above provides. A press at a moment when CanReset refuses does nothing and is not
    // remembered.
    if (station && station->HasStateAuthority() && station->CanReset()) station->ResetStage();
}

void ArrangeCargoResetComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("ArrangeCargoTaskComponent", ArrangeCargoTaskComponent);
}

} // namespace Orvane::Interactable
