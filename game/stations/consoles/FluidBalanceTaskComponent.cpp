/*
 * Runs the pouring puzzle from valve input to drawn liquid. A valve turns stick or cursor movement
 * into a handle angle, commits to a side once the angle is close enough, and asks the task to pour
 * between the two vats it was wired to at spawn. The task rewrites its networked vats under
 * authority and starts a flow timer that holds back the solved value. The renderers poll the vats
 * each frame and animate any change at the same seconds per unit, so picture and timer agree.
 * Wiring must come first: an unwired valve refuses interaction.
 */
#include "game/stations/consoles/FluidBalanceTaskComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Orvane::Stations {

void FluidBalanceTaskSO::PuzzleDefinition::Reflect(engine::FieldVisitor& v) {
    v("startA", startA);
    v("startB", startB);
    v("startC", startC);
    v("goalB", goalB);
}

void FluidBalanceTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Puzzles", Puzzles);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

using engine::net::TickTimer;

// ---- FluidBalanceTaskComponent

void FluidBalanceTaskComponent::Spawned() {
    // Without puzzles this returns before the valves are wired, which leaves them refusing
    // interaction. The cleared config also keeps recalculateGoal from adopting a bound task's
    // puzzles later.
    Stations::StationInteractable::Spawned();
    config = dynamic_cast<Stations::FluidBalanceTaskSO*>(GetTaskConfig());
    if (!config.Get() || config.Get()->Puzzles.empty()) {
        ReportContentBug("No puzzles configured!");
        config = nullptr;
        return;
    }
    // Vat index pairs as left and right for each valve, in the order of switchesAB_BC_AC. Turning
    // the third valve right pours vat 0 into vat 2.
    const int vats[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (size_t i = 0; i < switchesAB_BC_AC.size(); ++i)
        if (auto* valve = switchesAB_BC_AC[i].Get()) valve->Initialize(this, vats[i][0], vats[i][1]);
}

std::int32_t FluidBalanceTaskComponent::GetValue(std::uint16_t) {
    // The right amount in vat B does not count while the timer runs, so the task is solved when
    // the liquid has visibly arrived and not at the moment the valve turns.
    return Stations::GoalValue::Predicate(VatB.Get() == goalForVatB.Get() && nextDisplayTime.Get().ExpiredOrNotRunning(Runner()));
}

// An index other than 0 or 1 reads vat C, while SetVat ignores an index outside 0 to 2.
std::int32_t FluidBalanceTaskComponent::GetVat(int index) const {
    if (index == 0) return VatA.Get();
    if (index == 1) return VatB.Get();
    return VatC.Get();
}

void FluidBalanceTaskComponent::SetVat(int index, std::int32_t value) {
    if (index == 0) VatA = value;
    else if (index == 1) VatB = value;
    else if (index == 2) VatC = value;
}

std::int32_t FluidBalanceTaskComponent::Pourable(std::int32_t from, std::int32_t to, std::int32_t capacity) {
    if (from <= 0) return 0;
    // With 3 units in from, 4 in to and a capacity of 5, the total is cut from 7 to 5 and 1 unit
    // moves. The 64-bit sum cannot overflow, and the max with 0 keeps a destination already above
    // capacity from giving a negative pour.
    const std::int64_t total = std::min<std::int64_t>(static_cast<std::int64_t>(to) + from, capacity);
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, total - to));
}

void FluidBalanceTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    // A timer left from an earlier pour would otherwise delay the new puzzle's solved value.
    nextDisplayTime = TickTimer::None();
    // The bound task's own puzzles when it has any, else those taken at spawn.
    if (auto* bound = dynamic_cast<Stations::FluidBalanceTaskSO*>(GetTaskConfig()); bound && !bound->Puzzles.empty() && config.IsSet())
        config = bound;
    Stations::FluidBalanceTaskSO* puzzles = config.Get();
    if (!puzzles || puzzles->Puzzles.empty()) {
        // Inert: vat B can never hold a negative goal, so the task can only time out.
        ReportContentBug("No puzzles configured!");
        goalForVatB = -1;
        return;
    }
    const int k = engine::Random::Range(0, static_cast<int>(puzzles->Puzzles.size()));
    const auto& p = puzzles->Puzzles[static_cast<size_t>(k)];
    // A puzzle that overfills a vat is filled to the capacity instead.
    const std::int32_t cap = Capacity();
    // Capacity is at least 0, so the clamp bounds stay in order. With a capacity of 5, a start of
    // 7 becomes 5 and a start of -2 becomes 0.
    VatA = std::clamp(p.startA, 0, cap);
    VatB = std::clamp(p.startB, 0, cap);
    VatC = std::clamp(p.startC, 0, cap);
    goalForVatB = std::clamp(p.goalB, 0, cap);
    for (auto& valve : switchesAB_BC_AC)
        if (auto* v = valve.Get()) v->ResetSwitchImmediate();
}

void FluidBalanceTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    for (auto& valve : switchesAB_BC_AC)
        if (auto* v = valve.Get()) v->ResetSwitchImmediate();
}

std::int32_t FluidBalanceTaskComponent::TransferAll(int fromIdx, int toIdx) {
    // Taken before authority is requested, so the returned estimate cannot be changed by the
    // callback's own writes. It can differ from what is finally moved if another pour lands in
    // between.
    const std::int32_t seen = Pourable(GetVat(fromIdx), GetVat(toIdx), Capacity());
    if (GetVat(fromIdx) == 0) return 0;
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return seen;
    engine::Ref<FluidBalanceTaskComponent> self(this);
    handler->RequestAuthority(
        [self, fromIdx, toIdx] {
            FluidBalanceTaskComponent* me = self.Get();
            if (!me) return;
            // Both vats are read again here and changed by the same amount, which keeps the total
            // constant. If nothing fits any more, the vats and the running timer stay untouched.
            const std::int32_t f = me->GetVat(fromIdx), t = me->GetVat(toIdx);
            const std::int32_t moved = Pourable(f, t, me->Capacity());
            if (moved == 0) return;
            me->SetVat(fromIdx, f - moved);
            me->SetVat(toIdx, t + moved);
            // Moving 3 units at 1 second per unit holds the solved value back for 3 seconds.
            me->nextDisplayTime = TickTimer::CreateFromSeconds(me->Runner(), static_cast<float>(moved) * me->secondsPerUnit);
        },
        [self] {
            if (FluidBalanceTaskComponent* me = self.Get())
                engine::Debug::LogError(me->StationName() + ": authority request failed for fluid transfer.", me);
        });
    return seen;
}

void FluidBalanceTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("maxUnits", maxUnits);
    v("secondsPerUnit", secondsPerUnit);
    v("switchesAB_BC_AC", switchesAB_BC_AC);
}

// ---- FluidSwitchComponent

void FluidSwitchComponent::Initialize(FluidBalanceTaskComponent* task, int left, int right) {
    parentTask = task;
    leftVatIndex = left;
    rightVatIndex = right;
}

float FluidSwitchComponent::DeltaAngle(float a, float b) {
    // fmod leaves a value between -360 and 360, and one turn more or less brings it into range.
    // From 170 to -170 the raw difference is -340, which becomes 20, the short way round.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    else if (d <= -180) d += 360;
    return d;
}

float FluidSwitchComponent::HandleAngle(float x, float y) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Subtracting a quarter turn makes straight up 0, with angles growing to the left. A point at
    // (-1, 0) gives 90 and one at (1, 0) gives -90, matching the default side rotations; straight
    // down wraps from -180 to 180.
    float a = std::atan2(y, x) - pi / 2;
    if (a <= -pi) a += 2 * pi;
    else if (a > pi) a -= 2 * pi;
    return a * 180.0f / pi;
}

FluidSwitchComponent::SwitchState FluidSwitchComponent::CommitFor(float angle) const {
    // With the defaults, angles strictly between 40 and 140 commit left and those between -140 and
    // -40 commit right. Left is tested first, so it wins if configured ranges overlap.
    if (std::abs(DeltaAngle(angle, leftZAxisRotation)) < commitThreshold) return SwitchState::Left;
    if (std::abs(DeltaAngle(angle, rightZAxisRotation)) < commitThreshold) return SwitchState::Right;
    return SwitchState::Neutral;
}

bool FluidSwitchComponent::IsCoolingDown() const { return !switchUsedCooldown.ExpiredOrNotRunning(Runner()); }

bool FluidSwitchComponent::checkCanInteract(PlayerInteractController*) { return IsWired() && !IsCoolingDown(); }

// Writes the networked state under the valve's own authority; the handle then follows through the
// state change callback. Without a handler nothing happens.
void FluidSwitchComponent::ResetSwitchImmediate() {
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<FluidSwitchComponent> self(this);
    handler->RequestAuthority(
        [self] {
            if (auto* me = self.Get()) me->NetworkedSwitchState = SwitchState::Neutral;
        },
        [self] {
            if (auto* me = self.Get())
                engine::Debug::LogError(me->StationName() + ": authority failure when resetting valve.", me);
        });
}

std::int32_t FluidSwitchComponent::InitiateFluidTransfer(SwitchState state) {
    FluidBalanceTaskComponent* task = parentTask.Get();
    // Returns 1 when there is nothing to pour, so the caller does not take it for a failed pour.
    // The side names the destination: Right pours from the left vat into the right one.
    if (state == SwitchState::Neutral || !task) return 1;
    return state == SwitchState::Right ? task->TransferAll(leftVatIndex, rightVatIndex) : task->TransferAll(rightVatIndex, leftVatIndex);
}

// Ends the drag and the interaction before asking for authority, so the same turn is not committed
// again while the request is pending.
void FluidSwitchComponent::CommitSwitchState(SwitchState newState) {
    isHandleClicked = false;
    EndInteract();
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<FluidSwitchComponent> self(this);
    handler->RequestAuthority(
        [self, newState] {
            FluidSwitchComponent* me = self.Get();
            if (!me) return;
            me->NetworkedSwitchState = newState;
            std::int32_t n = me->InitiateFluidTransfer(newState);
            if (n != 0) {
                me->onOriginTankNotEmpty.Invoke();
            } else {
                // A result of 0 comes from an empty source or a full destination. Counting it as 1
                // still gives the valve one unit's time of cooldown, during which it stays on its
                // side.
                me->onOriginTankEmpty.Invoke();
                n = 1;
            }
            const float perUnit = me->parentTask.Get() ? me->parentTask.Get()->SecondsPerUnit() : 1.0f;
            if (newState != SwitchState::Neutral)
                me->switchUsedCooldown = TickTimer::CreateFromSeconds(me->Runner(), static_cast<float>(n) * perUnit);
        },
        [self] {
            if (auto* me = self.Get())
                engine::Debug::LogError(me->StationName() + ": authority request failed for switch flip.", me);
        });
}

void FluidSwitchComponent::TurnHandleTo(float angle) {
    if (auto* h = handleRotationTransform.Get()) h->SetLocalEulerAngles({0, 0, angle});
}

float FluidSwitchComponent::TargetAngle(SwitchState state) const {
    if (state == SwitchState::Left) return leftZAxisRotation;
    if (state == SwitchState::Right) return rightZAxisRotation;
    return neutralZAxisRotation;
}

void FluidSwitchComponent::AnimateTo(float target) {
    const engine::Transform* h = handleRotationTransform.Get();
    // Reads the present angle as a signed one, so a handle reported at 270 starts from -90 and
    // does not swing the long way round to neutral.
    animStart = h ? DeltaAngle(0, h->localEulerAngles().z) : target;
    animTarget = target;
    animT = 0;
    animating = true;
}

void FluidSwitchComponent::OnNetworkedSwitchStateChanged() { AnimateTo(TargetAngle(NetworkedSwitchState.Get())); }

void FluidSwitchComponent::onInteractStart(PlayerInteractController*) {
    if (auto* local = ::Player::PlayerController::Local()) local->SetGrabIKTarget(ikGrabPoint.Get(), ikGrabType);
    animating = false;
    TurnHandleTo(neutralZAxisRotation);
}

void FluidSwitchComponent::onInteractFinish() {
    if (auto* local = ::Player::PlayerController::Local()) local->SetGrabIKTarget(nullptr, ikGrabType);
    isHandleClicked = false;
    // A valve already committed to a side is left alone here, since the state change callback
    // moves its handle.
    if (NetworkedSwitchState.Get() == SwitchState::Neutral) AnimateTo(neutralZAxisRotation);
}

void FluidSwitchComponent::FixedUpdateNetwork() {
    Stations::StationInteractable::FixedUpdateNetwork();
    if (!CanRunRules()) return;
    if (IsInteracting() && TaskInput().IsTasksJoystickPressed()) {
        const engine::Vector2 stick = TaskInput().GetTasksJoystickValues();
        const float a = HandleAngle(stick.x, stick.y);
        TurnHandleTo(a);
        // A stick pushed fully right gives -90 and commits Right at once, while one pushed up
        // gives 0 and only turns the handle.
        if (const SwitchState side = CommitFor(a); side != SwitchState::Neutral) CommitSwitchState(side);
    }
    // The cooldown doubles as the time the valve stays turned; once it ends, the valve springs
    // back and can be used again.
    if (NetworkedSwitchState.Get() != SwitchState::Neutral && !IsCoolingDown()) NetworkedSwitchState = SwitchState::Neutral;
}

void FluidSwitchComponent::Update() {
    Stations::StationInteractable::Update();
    if (animating) {
        // A duration of zero or less finishes the animation in one frame instead of dividing by
        // it.
        const float step = stateChangeAnimationSeconds > 0 ? engine::Time::deltaTime() / stateChangeAnimationSeconds : 1.0f;
        animT = std::min(1.0f, animT + step);
        // Smoothstep easing, slow at both ends: a quarter of the way through the time, the handle
        // has covered about 0.16 of the angle. The last frame writes the target itself, so no
        // rounding remains.
        const float s = animT * animT * (3 - 2 * animT);
        TurnHandleTo(animT >= 1 ? animTarget : animStart + (animTarget - animStart) * s);
        if (animT >= 1) animating = false;
    }
    if (!IsLocalPlayerInteracting()) return;
    if (!IsSpawned()) {
        engine::Debug::Log("FluidSwitchBalance.OnInputUpdate called isSpawned = false", this);
        return;
    }
    ITaskInput& input = TaskInput();
    // Letting go before reaching a side sends the handle back to neutral without pouring.
    if (isHandleClicked && input.WasTasksCursorJustReleased()) {
        isHandleClicked = false;
        AnimateTo(neutralZAxisRotation);
        return;
    }
    if (input.WasTasksCursorJustClicked()) {
        engine::physics::RaycastHit hit;
        const engine::physics::Collider* collider = handleCollider.Get();
        // A drag begins only when the cursor ray hits the handle. Stopping the animation keeps it
        // from fighting the drag over the rotation.
        if (collider && collider->Raycast(input.GetCursorRay(), hit, InteractableInputComponent::CursorRayDistance)) {
            isHandleClicked = true;
            animating = false;
        }
    }
    if (!isHandleClicked) return;
    if (!input.IsTasksCursorClicked()) {
        isHandleClicked = false;
        return;
    }
    const engine::Transform* root = handleRootTransform.Get();
    if (!root) return;
    // The cursor is projected onto a plane through the handle root and taken into the root's local
    // space, so the angle does not depend on how the console is placed or turned in the map.
    const engine::Vector3 local = root->InverseTransformPoint(input.RaycastCursorToCameraFacingPlane(root->position()));
    const float a = HandleAngle(local.x, local.y);
    TurnHandleTo(a);
    if (const SwitchState side = CommitFor(a); side != SwitchState::Neutral) CommitSwitchState(side);
}

void FluidSwitchComponent::Reflect(engine::FieldVisitor& v) {
    // The vat indices and parent task are not listed because Initialize supplies them at spawn.
    Stations::StationInteractable::Reflect(v);
    v("ikGrabPoint", ikGrabPoint);
    v("ikGrabType", ikGrabType);
    v("handleRootTransform", handleRootTransform);
    v("handleRotationTransform", handleRotationTransform);
    v("handleCollider", handleCollider);
    v("neutralZAxisRotation", neutralZAxisRotation);
    v("leftZAxisRotation", leftZAxisRotation);
    v("rightZAxisRotation", rightZAxisRotation);
    v("commitThreshold", commitThreshold);
    v("stateChangeAnimationSeconds", stateChangeAnimationSeconds);
    v("onOriginTankEmpty", onOriginTankEmpty);
    v("onOriginTankNotEmpty", onOriginTankNotEmpty);
}

// ---- FluidVatRenderer

void FluidVatRenderer::Start() {
    if (!parent.IsSet()) parent = GetComponentInParent<FluidBalanceTaskComponent>();
}

void FluidVatRenderer::Update() {
    FluidBalanceTaskComponent* task = parent.Get();
    if (!task || !task->IsValid()) return;
    const std::int32_t amount = task->GetVat(static_cast<int>(vat));
    engine::Transform* mesh = liquidMesh.Get();
    if (amount != lastAmount) {
        // The first reading has no earlier amount, so it counts as no change and gets the shortest
        // duration.
        const std::int32_t from = lastAmount < 0 ? amount : lastAmount;
        lastAmount = amount;
        // Starts from the scale on screen, so a change during an earlier animation carries on
        // without a jump.
        fromScale = mesh ? mesh->localScale().y : 0.0f;
        toScale = std::max(0.001f, unitHeight * static_cast<float>(amount));
        // A drop from 4 to 1 at 1 second per unit takes 3 seconds, the same as the task's flow
        // timer. The 0.05 floor also keeps the division below from dividing by zero.
        duration = std::max(0.05f, task->SecondsPerUnit() * static_cast<float>(std::abs(static_cast<std::int64_t>(amount) - from)));
        elapsed = 0;
        animating = true;
    }
    if (animating && mesh) {
        elapsed += engine::Time::deltaTime();
        const float t = std::min(1.0f, elapsed / duration);
        engine::Vector3 s = mesh->localScale();
        s.y = t >= 1 ? toScale : fromScale + (toScale - fromScale) * t;
        mesh->SetLocalScale(s);
        if (t >= 1) animating = false;
    }
    if (vat == VatId::B) {
        const std::int32_t goal = task->GoalForB();
        if (auto* marker = goalMarker.Get()) {
            if (goal != lastGoal) {
                lastGoal = goal;
                engine::Vector3 p = marker->localPosition();
                p.y = unitHeight * static_cast<float>(goal);
                marker->SetLocalPosition(p);
            }
            // A goal of 0 or the -1 used without puzzles hides the marker.
            marker->gameObject()->SetActive(goal > 0);
        }
    } else if (auto* marker = goalMarker.Get()) {
        marker->gameObject()->SetActive(false);
    }
}

void FluidVatRenderer::Reflect(engine::FieldVisitor& v) {
    v("vat", vat);
    v("parent", parent);
    v("liquidMesh", liquidMesh);
    v("goalMarker", goalMarker);
    v("unitHeight", unitHeight);
}

} // namespace Orvane::Interactable
