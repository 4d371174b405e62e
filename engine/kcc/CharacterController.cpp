/*
 * Moves a kinematic capsule character in ticks and shares the result with other peers. In a tick,
 * processors found on the object or in trigger volumes set the velocities in `data_`, a
 * CharacterMover turns them into a position, and the ground contact and blocking surfaces then
 * correct the state. `data_` is the simulated truth; the transform is posed from it and may be
 * drawn elsewhere between ticks. Spawn has to run before a tick does anything. The peer with state
 * authority ticks and writes the network state, while the others read it back and smooth what they
 * draw.
 */
#include "engine/kcc/CharacterController.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/kcc/CharacterMover.h"
#include "engine/kcc/EnvironmentProcessor.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsFields.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine::kcc {
namespace {

// Keeps one throwing processor or callback from ending the whole tick: a std::exception is logged
// against `c` and the caller goes on. A result the lambda was to assign keeps its earlier value,
// so callers set the fallback first.
template <class Fn>
void Guard(const Component* c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, c);
    }
}

bool Usable(const Ref<Component>& c) { return c && c->isActiveAndEnabled(); }

} // namespace

CharacterController::~CharacterController() {
    // A zero id means no handler is registered. OnDisable zeroes it, so the handler is not removed
    // twice.
    if (handlerId_)
        if (auto* pw = physics::PhysicsWorld::Find(world())) pw->RemovePreSimulationHandler(handlerId_);
}

// The visitor gets the fields themselves, not the setters; the capsule takes its size from them
// when Spawn calls SetRadius.
void CharacterController::Reflect(FieldVisitor& v) {
    v("radius", radius_);
    v("height", height_);
    v("maxGroundAngle", maxGroundAngle);
    v("stepHeight", stepHeight);
    v("snapDistance", snapDistance);
    v("groundCheckDistance", groundCheckDistance);
    v("mass", mass);
    v("collisionLayerMask", collisionLayerMask);
    v("triggerLayerMask", triggerLayerMask);
    v("collideWithDynamicBodies", collideWithDynamicBodies);
    v("antiJitterDistance", antiJitterDistance);
    v("updateMode", updateMode);
}

void CharacterController::Awake() { Spawn(); }

// Does its work once, guarded by `spawned_`. The capsule must exist before the colliders are
// gathered, and the pose must be set before the callbacks run.
void CharacterController::Spawn() {
    if (spawned_) return;
    physics::Rigidbody* rb = GetComponent<physics::Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<physics::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetIsKinematic(true);
    rigidbody_ = rb;

    // A copy of a spawned controller (or an authored one) brings its capsule along.
    physics::CapsuleCollider* capsule = nullptr;
    // The first child named "Collider" that has a capsule wins; one without a capsule leaves the
    // search going.
    for (Transform* child : transform()->Children())
        if (!capsule && child->gameObject()->name() == "Collider") capsule = child->GetComponent<physics::CapsuleCollider>();
    if (!capsule) {
        auto* go = GameObject::Create("Collider");
        // The capsule's layer, not the root's, decides what the character collides with, so a new
        // one takes the root's layer.
        go->layer = gameObject()->layer;
        go->transform()->SetParent(transform(), false);
        capsule = go->AddComponent<physics::CapsuleCollider>();
    }
    collider_ = capsule;
    // `collider_` is set by now, so this call also sizes the capsule, and it throws for a radius
    // that is not positive.
    SetRadius(radius_);

    // Added before the loop below, so the scan for processors covers it too.
    if (!GetComponent<EnvironmentProcessor>()) gameObject()->AddComponent<EnvironmentProcessor>();
    for (auto& c : gameObject()->components())
        if (dynamic_cast<IProcessor*>(c.get())) AddLocalProcessor(c.get());

    // All positions start equal; otherwise the first tick would measure the distance from the
    // origin as speed.
    data_.TargetPosition = data_.BasePosition = data_.DesiredPosition = transform()->position();
    data_.LookYaw = Mathf::DeltaAngle(0, transform()->eulerAngles().y);
    renderPosition_ = lastTickPosition_ = data_.TargetPosition;
    RefreshChildColliders();
    spawned_ = true;
    // The list is moved out and `spawned_` is already true, so a callback that calls InvokeOnSpawn
    // runs the new one at once instead of growing the vector being walked.
    auto callbacks = std::move(onSpawn_);
    onSpawn_.clear();
    for (auto& cb : callbacks) Guard(this, [&] { cb(*this); });
}

void CharacterController::OnEnable() {
    if (handlerId_) return;
    Ref<CharacterController> self = this;
    handlerId_ = physics::PhysicsWorld::Get(world()).AddPreSimulationHandler([self](float dt) {
        if (!self || !self->isActiveAndEnabled()) return;
        // Networked controllers move in the network ticks instead.
        if (self->updateMode == UpdateMode::FixedStep && !self->IsValid()) self->Tick(dt);
        // A copy drawn between ticks steps from its tick pose, so the capsule's move (and the
        // push it gives bodies) is tick to tick, not from where it was drawn.
        else if (self->spawned_ && self->IsValid() && !self->HasStateAuthority()) self->ApplyPose(true);
    });
}

void CharacterController::OnDisable() {
    if (!handlerId_) return;
    if (auto* pw = physics::PhysicsWorld::Find(world())) pw->RemovePreSimulationHandler(handlerId_);
    handlerId_ = 0;
}

// A capsule that was moved under another parent is left alone.
void CharacterController::OnDestroy() {
    if (collider_ && collider_->gameObject()->transform()->parent() == transform())
        Object::Destroy(collider_->gameObject());
}

// After spawning, the callback runs at once and its exceptions reach the caller; a queued one runs
// in Spawn, where they are logged. Empty callbacks are ignored.
void CharacterController::InvokeOnSpawn(std::function<void(CharacterController&)> callback) {
    if (!callback) return;
    if (spawned_) callback(*this);
    else onSpawn_.push_back(std::move(callback));
}

// Local processors come first, in the order they were added, since one may sit on another object.
// The object's own component is the fallback, also before Spawn has filled the list.
EnvironmentProcessor* CharacterController::environment() const {
    for (auto& e : locals_)
        if (e.component)
            if (auto* env = dynamic_cast<EnvironmentProcessor*>(e.component.Get())) return env;
    return GetComponent<EnvironmentProcessor>();
}

void CharacterController::SetRadius(float value) {
    if (!std::isfinite(value) || value <= 0) throw ArgumentOutOfRangeException("The radius must be positive.", "radius");
    radius_ = value;
    if (collider_) {
        collider_->SetRadius(radius_);
        collider_->SetHeight(std::max(height_, 2 * radius_));
        collider_->SetCenter({0, std::max(height_, 2 * radius_) * 0.5f, 0});
    }
}

void CharacterController::SetHeight(float value) {
    if (!std::isfinite(value) || value <= 0) throw ArgumentOutOfRangeException("The height must be positive.", "height");
    height_ = value;
    SetRadius(radius_);
}

// Without `teleport` the old `lastTickPosition_` stays, so the next tick counts this move in
// RealVelocity. A teleport moves that base along and raises the counter by which other peers
// notice the jump.
void CharacterController::SetPosition(Vector3 position, bool teleport, bool allowAntiJitter, bool moveRigidbody) {
    data_.TargetPosition = position;
    data_.DesiredPosition = position;
    if (teleport) {
        data_.BasePosition = lastTickPosition_ = position;
        data_.HasTeleported = true;
        ++teleports_;
    }
    antiJitterAllowed_ = allowAntiJitter;
    if (!allowAntiJitter) renderPosition_ = position;
    transform()->SetPositionAndRotation(position, data_.TransformRotation());
    if (moveRigidbody && rigidbody_) {
        if (teleport) rigidbody_->SetPosition(position);
        else rigidbody_->MovePosition(position);
    }
}

// Wrapping comes before the clamp: a pitch of 350 becomes -10, where clamping alone would give 90.
// A yaw of 270 becomes -90.
void CharacterController::SetLookRotation(float pitch, float yaw) {
    data_.LookPitch = std::clamp(Mathf::DeltaAngle(0, pitch), -90.0f, 90.0f);
    data_.LookYaw = Mathf::DeltaAngle(0, yaw);
}

void CharacterController::SetLookRotation(Quaternion rotation) {
    Vector3 e = rotation.normalized().eulerAngles();
    SetLookRotation(e.x, e.y);
}

// Only directions longer than 1 are shortened, so a half-pushed stick keeps its strength: (3, 0,
// 4) becomes (0.6, 0, 0.8), while (0.5, 0, 0) stays.
void CharacterController::SetInputDirection(Vector3 direction) {
    data_.InputDirection = direction.sqrMagnitude() > 1 ? direction.normalized() : direction;
}

// The list is a snapshot: a collider added to a child later is not ignored by the character's
// queries until this runs again.
void CharacterController::RefreshChildColliders() {
    ownColliders_.clear();
    for (physics::Collider* c : gameObject()->GetComponentsInChildren<physics::Collider>(true)) ownColliders_.emplace_back(c);
}

// Destroyed colliders are skipped, and the capsule is added even when the snapshot lacks it, so
// the character does not hit itself.
std::vector<physics::Collider*> CharacterController::OwnColliders() {
    std::vector<physics::Collider*> out;
    for (auto& c : ownColliders_)
        if (c) out.push_back(c.Get());
    if (collider_ && std::find(out.begin(), out.end(), collider_.Get()) == out.end()) out.push_back(collider_.Get());
    return out;
}

// Null fails the cast and throws too. Adding the same processor twice keeps the first entry and
// its place in the order.
void CharacterController::AddLocalProcessor(Component* processor) {
    auto* p = dynamic_cast<IProcessor*>(processor);
    if (!p) throw ArgumentException("The component is not a character controller processor.", "processor");
    for (auto& e : locals_)
        if (e.processor == p) return;
    locals_.push_back({processor, p, true, nextOrder_++});
}

void CharacterController::RemoveLocalProcessor(Component* processor) {
    auto* p = dynamic_cast<IProcessor*>(processor);
    locals_.erase(std::remove_if(locals_.begin(), locals_.end(), [p](auto& e) { return e.processor == p; }), locals_.end());
}

// Highest priority first, ties by age. Priorities 5, 10, 10 with orders 0, 1, 2 run as orders 1,
// 2, 0. The list is rebuilt on each call, so a processor disabled during one stage is missing from
// the next.
std::vector<IProcessor*> CharacterController::ActiveProcessors() {
    struct Item {
        IProcessor* p;
        const Component* c;
        float priority;
        int order;
    };
    std::vector<Item> items;
    for (auto* list : {&locals_, &volumes_})
        for (auto& e : *list)
            if (Usable(e.component)) {
                // Read once before sorting, so the comparison stays consistent even if GetPriority
                // would answer differently a second time. A throw leaves 0.
                float priority = 0;
                Guard(e.component.Get(), [&] { priority = e.processor->GetPriority(*this); });
                items.push_back({e.processor, e.component.Get(), priority, e.order});
            }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
    });
    std::vector<IProcessor*> out;
    for (auto& i : items) out.push_back(i.p);
    return out;
}

bool CharacterController::IsProcessorActive(const IProcessor* processor) const {
    for (auto* list : {&locals_, &volumes_})
        for (auto& e : *list)
            if (e.processor == processor && Usable(e.component)) return true;
    return false;
}

// Starts from the configured mask and clears the layers whose collisions with the capsule's layer
// are switched off: ignoring layer 8 clears bit 256. Without a physics world the mask is returned
// as configured.
int CharacterController::CollisionMask() const {
    int mask = collisionLayerMask;
    if (auto* pw = physics::PhysicsWorld::Find(world())) {
        int layer = collider_ ? collider_->gameObject()->layer : gameObject()->layer;
        for (int other = 0; other < 32; ++other)
            if (pw->GetIgnoreLayerCollision(layer & 31, other)) mask &= ~static_cast<int>(1u << other);
    }
    return mask;
}

// Exits run before enters, and enters before stays, so a processor gets OnEnter in the tick it
// starts and OnStay from the next one on.
void CharacterController::UpdateVolumes() {
    physics::PhysicsWorld& pw = physics::PhysicsWorld::Get(world());
    auto own = OwnColliders();
    physics::QueryFilter filter;
    filter.layerMask = triggerLayerMask;
    filter.triggers = physics::QueryTriggerInteraction::Collide;
    filter.triggersOnly = true;
    filter.ignore = own;
    // Heights of the two cap centres: radius 0.3 and height 1.8 give 0.3 and 1.5. A height below
    // two radii makes them coincide, which leaves a sphere.
    float r = radius_, top = std::max(r, height_ - r);
    std::vector<physics::Collider*> found;
    pw.Overlap(physics::QueryShape::Capsule(data_.TargetPosition + Vector3::up * r, data_.TargetPosition + Vector3::up * top, r),
               filter, found);
    // Kept unique by processor, since an object with several trigger colliders turns up once for
    // each.
    std::vector<std::pair<Component*, IProcessor*>> inside;
    for (physics::Collider* c : found) {
        if (!c->isTrigger()) continue;
        for (auto& comp : c->gameObject()->components())
            if (auto* p = dynamic_cast<IProcessor*>(comp.get()); p && comp->isActiveAndEnabled())
                if (std::none_of(inside.begin(), inside.end(), [p](auto& x) { return x.second == p; }))
                    inside.emplace_back(comp.get(), p);
    }
    auto isInside = [&](const IProcessor* p) {
        return std::any_of(inside.begin(), inside.end(), [p](auto& x) { return x.second == p; });
    };

    // Exits: a volume left (once it lets go), disabled or gone.
    auto current = volumes_;
    // Walks a copy, because entries are erased from `volumes_` on the way.
    for (auto& e : current) {
        bool alive = static_cast<bool>(e.component);
        bool usable = Usable(e.component);
        // A disabled or destroyed volume ends without being asked. One merely left is asked first,
        // and a throw counts as a refusal, so it stays on.
        bool stop = !usable;
        if (usable && !isInside(e.processor)) Guard(e.component.Get(), [&] { stop = e.processor->CanStopProcessing(*this); });
        if (!stop) continue;
        // Erased before OnExit, so the volume list no longer holds the processor while it cleans
        // up. A destroyed component gets no OnExit.
        volumes_.erase(std::remove_if(volumes_.begin(), volumes_.end(), [&](auto& x) { return x.processor == e.processor; }),
                       volumes_.end());
        if (alive) Guard(e.component.Get(), [&] { e.processor->OnExit(*this, data_); });
    }
    // Enters, once the processor agrees to start.
    std::vector<IProcessor*> entered;
    for (auto& [comp, p] : inside) {
        if (std::any_of(volumes_.begin(), volumes_.end(), [p = p](auto& x) { return x.processor == p; })) continue;
        // A refusal or a throw leaves the volume out for now; it is asked again next tick while
        // the capsule is still inside.
        bool start = false;
        Guard(comp, [&] { start = p->CanStartProcessing(*this); });
        if (!start) continue;
        volumes_.push_back({comp, p, false, nextOrder_++});
        entered.push_back(p);
        Guard(comp, [&, p = p] { p->OnEnter(*this, data_); });
    }
    // Stays for the rest.
    auto still = volumes_;
    // Includes volumes the character has left but whose processor refused to stop.
    for (auto& e : still)
        if (Usable(e.component) && std::find(entered.begin(), entered.end(), e.processor) == entered.end())
            Guard(e.component.Get(), [&] { e.processor->OnStay(*this, data_); });
}

// Runs one stage over the processors in priority order with one shared context. Suppressing it
// skips the lower ones for this stage only, as the next stage gets a fresh context.
void CharacterController::RunStage(void (IProcessor::*stage)(StageContext&)) {
    StageContext ctx(*this, data_);
    for (IProcessor* p : ActiveProcessors()) {
        if (ctx.suppressed()) break;
        const Component* owner = dynamic_cast<const Component*>(p);
        Guard(owner, [&] { (p->*stage)(ctx); });
    }
}

void CharacterController::ApplyPose(bool moveRigidbody) {
    Quaternion rot = data_.TransformRotation();
    transform()->SetPositionAndRotation(data_.TargetPosition, rot);
    if (moveRigidbody && rigidbody_) {
        rigidbody_->MovePosition(data_.TargetPosition);
        rigidbody_->MoveRotation(rot);
    }
}

void CharacterController::ManualFixedUpdate() {
    Tick(IsValid() && Runner() ? Runner()->DeltaTime() : world().time().fixedDeltaTime);
}

// The yaw is read before SetPosition, which overwrites the transform's rotation with the one from
// `data_`.
void CharacterController::Spawned() {
    if (HasStateAuthority()) {
        // The runner places a spawned object after its components woke: start from that pose.
        data_.LookYaw = Mathf::DeltaAngle(0, transform()->eulerAngles().y);
        SetPosition(transform()->position(), true);
        seenTeleports_ = teleports_;
        WriteState();
    } else {
        ReadState();
    }
}

void CharacterController::AfterTick() {
    if (HasStateAuthority() && updateMode == UpdateMode::FixedStep && Runner()) Tick(Runner()->DeltaTime());
}

// Dropping the samples while in authority keeps old poses from being drawn should authority pass
// to another peer later.
void CharacterController::Render() {
    if (HasStateAuthority()) {
        smoothing_.Reset();
        return;
    }
    ReadState();
    DrawSmoothed();
}

void CharacterController::DrawSmoothed() {
    if (!spawned_) return;
    const auto* runner = Runner();
    if (!runner) return;
    // The render step's time on the runner's clock, as NetworkTransform times its poses.
    const double now = (static_cast<double>(runner->Tick()) + runner->LocalAlpha()) / runner->TickRate();
    const Vector3 p = data_.TargetPosition;
    // Only a changed pose becomes a sample; the same state read again by later renders adds none.
    if (smoothing_.Empty() || !(p == smoothedFrom_) || data_.LookYaw != smoothedYaw_) {
        smoothing_.Push(now, p, data_.TransformRotation());
        smoothedFrom_ = p;
        smoothedYaw_ = data_.LookYaw;
    }
    Vector3 drawn;
    Quaternion rotation;
    if (smoothing_.Sample(now, drawn, rotation)) transform()->SetPositionAndRotation(drawn, rotation);
}

// Carries a point from the drawn pose to the simulated one by way of the character's local frame.
// Drawn at x 9.8 and simulated at x 10, both unrotated, a point at x 9.9 maps to x 10.1.
Vector3 CharacterController::SimulationPoint(Vector3 drawnPoint) const {
    if (!spawned_ || !IsValid() || HasStateAuthority()) return drawnPoint;
    const Transform* t = transform();
    Vector3 local = Quaternion::Inverse(t->rotation()) * (drawnPoint - t->position());
    return data_.TargetPosition + data_.TransformRotation() * local;
}

// ReadState must mirror what is filled in here. RealVelocity is not sent; the reader rebuilds it
// from the two velocities.
void CharacterController::WriteState() {
    CharacterNetworkState s;
    s.Position = data_.TargetPosition;
    s.LookPitch = data_.LookPitch;
    s.LookYaw = data_.LookYaw;
    s.KinematicVelocity = data_.KinematicVelocity;
    s.DynamicVelocity = data_.DynamicVelocity;
    s.IsGrounded = data_.IsGrounded;
    s.RealSpeed = data_.RealSpeed;
    s.Teleports = teleports_;
    State = s;
}

void CharacterController::ReadState() {
    if (!spawned_) return;
    CharacterNetworkState s = State;
    // Any difference counts, not just a larger number, so the counter may wrap. The smoothing
    // restarts so the character does not glide across the jump, and `teleports_` follows so that a
    // peer gaining authority counts on from the shared value.
    if (s.Teleports != seenTeleports_) {
        seenTeleports_ = teleports_ = s.Teleports;
        antiJitterAllowed_ = false;
        smoothing_.Reset();
        renderPosition_ = s.Position;
        lastTickPosition_ = data_.BasePosition = s.Position;
    }
    data_.TargetPosition = data_.DesiredPosition = s.Position;
    data_.LookPitch = s.LookPitch;
    data_.LookYaw = s.LookYaw;
    data_.KinematicVelocity = s.KinematicVelocity;
    data_.DynamicVelocity = s.DynamicVelocity;
    data_.IsGrounded = s.IsGrounded;
    data_.RealSpeed = s.RealSpeed;
    data_.RealVelocity = s.KinematicVelocity + s.DynamicVelocity;
    ApplyPose(true);
}

// The negated test turns away a NaN step along with zero and negative ones.
void CharacterController::Tick(float dt) {
    if (!spawned_ || !(dt > 0)) return;
    CharacterData& d = data_;
    ++d.Tick;
    d.DeltaTime = d.UpdateDeltaTime = dt;
    // The old flags are saved before the new ones are cleared. IsGrounded is not cleared, so
    // processors see last tick's ground until the mover has answered.
    d.WasGrounded = d.IsGrounded;
    d.WasSteppingUp = d.IsSteppingUp;
    d.WasSnappingToGround = d.IsSnappingToGround;
    d.IsSteppingUp = d.IsSnappingToGround = d.HasJumped = false;
    // Taken from the last tick's end, not from TargetPosition, so a SetPosition in between counts
    // as movement.
    d.BasePosition = lastTickPosition_;
    if (auto* env = environment()) d.Gravity = env->Gravity;

    // Volumes come first, so one entered now already shapes this tick's velocities; each later
    // stage can build on the one before.
    UpdateVolumes();
    RunStage(&IProcessor::SetKinematicDirection);
    RunStage(&IProcessor::SetKinematicVelocity);
    RunStage(&IProcessor::SetDynamicVelocity);

    Vector3 from = d.TargetPosition;
    // ExternalDelta is a distance and is not scaled by time. Velocities (6, 0, 0) and (0, -3, 0)
    // over 0.02 s add (0.12, -0.06, 0).
    d.DesiredPosition = from + (d.KinematicVelocity + d.DynamicVelocity) * dt + d.ExternalDelta;
    auto own = OwnColliders();
    MoveSettings settings;
    settings.radius = radius_;
    settings.height = std::max(height_, 2 * radius_);
    settings.maxGroundAngle = maxGroundAngle;
    settings.stepHeight = stepHeight;
    settings.snapDistance = snapDistance;
    settings.groundCheckDistance = groundCheckDistance;
    settings.filter.layerMask = CollisionMask();
    settings.filter.triggers = physics::QueryTriggerInteraction::Ignore;
    settings.filter.ignore = own;
    settings.filter.ignoreDynamicBodies = !collideWithDynamicBodies;
    settings.filter.ignoreBodiesWithoutCollisions = true;
    settings.filter.queryLayer = collider_ ? collider_->gameObject()->layer : gameObject()->layer;
    CharacterMover mover(physics::PhysicsWorld::Get(world()), settings);
    // A jump or a launch leaves the ground; a climb clears IsGrounded itself so nothing snaps it back.
    bool rising = d.HasJumped || d.DynamicVelocity.y > 0;
    MoveResult r = mover.Move(from, d.DesiredPosition - from, d.WasGrounded && !d.HasJumped, !rising);
    d.TargetPosition = r.position;

    // Ground found while rising does not count; otherwise the first tick of a jump, still close to
    // the floor, would land again.
    bool grounded = r.ground.found && !rising;
    d.IsGrounded = grounded;
    d.IsSteppingUp = r.steppedUp;
    d.IsSnappingToGround = r.snapped && grounded;
    d.GroundNormal = grounded ? r.ground.normal : Vector3::up;
    d.GroundPosition = grounded ? r.ground.position : Vector3::zero;
    d.GroundDistance = grounded ? r.ground.distance : 0;
    d.GroundAngle = grounded ? Vector3::Angle(d.GroundNormal, Vector3::up) : 0;
    Vector3 heading{d.KinematicDirection.x, 0, d.KinematicDirection.z};
    // The heading laid along the slope: walking +z up a 45 degree ramp gives about (0, 0.71,
    // 0.71).
    d.GroundTangent = grounded ? Vector3::ProjectOnPlane(heading, d.GroundNormal).normalized() : Vector3::zero;

    // The surfaces met take away the velocity that pushed into them.
    auto clip = [](Vector3& v, Vector3 n) {
        // Removes only the part going into the surface: (3, 0, 4) against a wall with normal (-1,
        // 0, 0) leaves (0, 0, 4). Motion away from it is untouched.
        float into = Vector3::Dot(v, n);
        if (into < 0) v -= n * into;
    };
    if (grounded) {
        // Walkable ground carries the character: nothing of the fall is left to slide with.
        if (d.DynamicVelocity.y < 0) d.DynamicVelocity.y = 0;
        clip(d.DynamicVelocity, d.GroundNormal);
    }
    for (Vector3 n : r.blockingNormals) clip(d.DynamicVelocity, n);

    // Measured from where the character ended up, so one pushing against a wall reads about zero
    // whatever its velocities ask for.
    d.RealVelocity = (d.TargetPosition - d.BasePosition) / dt;
    lastTickPosition_ = d.TargetPosition;
    d.RealSpeed = d.RealVelocity.magnitude();
    d.ClearTransientProperties();
    // Cleared at the end, so the processors of the first tick after a teleport still see the flag.
    d.HasTeleported = false;
    ApplyPose(true);
    // Update does nothing without an anti-jitter distance, so the drawn position is kept current
    // here in case one is set later.
    if (antiJitterDistance.x <= 0 && antiJitterDistance.y <= 0) renderPosition_ = d.TargetPosition;
    if (Publishes()) WriteState();
}

void CharacterController::Update() {
    // Between ticks the transform may trail the simulation by the anti-jitter distance. A copy
    // on another peer is drawn by its smoothing instead.
    if (!spawned_ || (antiJitterDistance.x <= 0 && antiJitterDistance.y <= 0)) return;
    if (IsValid() && !HasStateAuthority()) return;
    Vector3 target = data_.TargetPosition;
    if (!antiJitterAllowed_) {
        renderPosition_ = target;
    } else {
        Vector3 delta = target - renderPosition_;
        Vector3 h{delta.x, 0, delta.z};
        float hl = h.magnitude();
        // The drawn position stays put within the distance and is dragged along beyond it. With
        // distance 0.1, target x 1 and drawn x 0.7, it moves to 0.9.
        if (hl > antiJitterDistance.x) {
            Vector3 keep = h * (antiJitterDistance.x / hl);
            renderPosition_.x = target.x - keep.x;
            renderPosition_.z = target.z - keep.z;
        }
        if (std::fabs(delta.y) > antiJitterDistance.y)
            renderPosition_.y = target.y - Mathf::Sign(delta.y) * antiJitterDistance.y;
    }
    // A ban on anti-jitter lasts for one Update: the drawn position snaps to the target, then may
    // trail again.
    antiJitterAllowed_ = true;
    // Only the transform trails; the next tick starts from `data_`, so this offset does not enter
    // the simulation.
    transform()->SetPosition(renderPosition_);
}

} // namespace engine::kcc
