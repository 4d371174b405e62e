/*
 * Moves the held tool with the cursor, turns clicks on the tray into picks and put-backs, and
 * animates the scale of highlighted objects. A slot's click goes through the task, which returns
 * the tools, and then to the controller, which hangs the tool model on a shared attach transform
 * and raises an event. Each frame the controller places that transform where the cursor ray meets
 * the table plane, so whatever is parented to it, tool or piece, follows along. The pulse and the
 * return to normal size are small state machines advanced once per frame, both built on the same
 * rescale step.
 */
#include "game/stations/surgery/SurgeryTools.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/stations/surgery/SurgeryTask.h"

#include <algorithm>
#include <climits>

namespace Orvane::Stations {

using Input::CursorManager;
using Input::CursorStateLayer;
using Input::InputManager;
using Input::MouseCursorState;
using Input::VirtualCursorState;

namespace {
// Into `parent` at its local origin.
void AttachAtOrigin(engine::Transform* child, engine::Transform* parent) {
    if (!child) return;
    child->SetParent(parent, false);
    child->SetLocalPosition(engine::Vector3::zero);
    child->SetLocalRotation(engine::Quaternion::identity);
}
} // namespace

// ---- tool controller

void SurgeryToolMouseController::Reflect(engine::FieldVisitor& v) {
    v("cursorAttach", cursorAttach);
    v("cursorBeingHeldOffset", cursorBeingHeldOffset);
    v("toolHeldRotaiton", toolHeldRotaiton);
    v("toolInUseRotaiton", toolInUseRotaiton);
}

Orvane::Interactable::ITaskInput& SurgeryToolMouseController::TaskInput() const { return input_ ? *input_ : Orvane::Interactable::ITaskInput::Game(); }

// The height is taken once, before MoveTool starts moving the attach transform; the plane does not
// follow later moves of the table.
void SurgeryToolMouseController::Awake() {
    tableY = cursorAttach.Get() ? cursorAttach->position().y : transform()->position().y;
    tablePlane = engine::Plane(engine::Vector3::up, engine::Vector3(0, tableY, 0));
}

void SurgeryToolMouseController::Update() { MoveTool(); }

void SurgeryToolMouseController::MoveTool() {
    if (CurrentTool == Tool::None) return;
    Orvane::Interactable::ITaskInput& in = TaskInput();
    const bool held = in.IsTasksCursorClicked();
    // The click that picked the tool is usually still down, so the tool hovers until this sees a
    // release. It stays ahead of the plane test so that a release counts even when the ray misses
    // the table.
    if (!held) recentlyPickedUp = false;
    const engine::Ray ray = in.GetCursorRay();
    float enter = 0;
    if (!tablePlane.Raycast(ray, enter)) return;
    engine::Transform* attach = cursorAttach.Get();
    if (!attach) return;
    const engine::Vector3 p = ray.GetPoint(enter);
    // With the table at height 1 and an offset of 0.15, the tool hovers at 1.15 and drops to 1
    // while in use.
    if (!held || recentlyPickedUp)
        attach->SetPositionAndRotation({p.x, p.y + cursorBeingHeldOffset, p.z}, engine::Quaternion::Euler(toolHeldRotaiton));
    else
        attach->SetPositionAndRotation(p, engine::Quaternion::Euler(toolInUseRotaiton));
}

// Does not return a previous tool, so the caller must do that first. A piece still carried is left
// where it is in the world, and its spot is not marked as disposed.
void SurgeryToolMouseController::PickTool(Tool t, engine::Transform* toolModel) {
    if (engine::Transform* piece = heldObject.Get()) piece->SetParent(nullptr, true);
    heldObject = nullptr;
    heldSpot = nullptr;
    CursorManager::SetCursorState(CursorStateLayer::Task, MouseCursorState::HiddenAndConfinedToWindow, VirtualCursorState::Hidden);
    CurrentTool = t;
    recentlyPickedUp = true;
    AttachAtOrigin(toolModel, cursorAttach.Get());
    ToolPicked.Invoke(t);
}

// Does nothing unless the given tool is the one in hand. CurrentTool is cleared before the event,
// so listeners already see an empty hand.
void SurgeryToolMouseController::PutBack(Tool t, engine::Transform* toolModel, engine::Transform* slot) {
    if (t != CurrentTool) return;
    CursorManager::ResetCursorState(CursorStateLayer::Task);
    CurrentTool = Tool::None;
    AttachAtOrigin(toolModel, slot);
    ToolDropped.Invoke(t);
}

// The piece keeps its world pose when parented. Its spot is not marked here, only on the drop into
// the dish, so a piece let go on the way can be picked up again.
void SurgeryToolMouseController::AttemptRemoval(SurgeryRemovalSpotComponent* spot) {
    if (!spot || CurrentTool != Tool::Tweezers || spot->IsRemoved() || HasHeldObject()) return;
    heldSpot = spot;
    heldObject = spot->transform();
    heldObject->SetParent(cursorAttach.Get(), true);
}

void SurgeryToolMouseController::AttemptDrop(SurgeryDishComponent* dish) {
    if (!dish || CurrentTool != Tool::Tweezers || !HasHeldObject()) return;
    heldObject->SetParent(nullptr, true);
    if (SurgeryRemovalSpotComponent* spot = heldSpot.Get()) spot->MarkDisposed();
    heldObject = nullptr;
    heldSpot = nullptr;
}

// ---- tray slots

void SurgeryToolSlot::Reflect(engine::FieldVisitor& v) {
    // ToolController is not a reflected field: code has to assign it, and until then OnInputUpdate
    // ignores clicks.
    v("taskComponent", taskComponent);
    v("toolKind", toolKind);
    v("toolModel", toolModel);
}

void SurgeryToolSlot::Awake() {
    if (!col.IsSet()) col = GetComponent<engine::physics::Collider>();
}

void SurgeryToolSlot::Start() {
    if (InputManager* input = InputManager::Instance()) {
        input->RegisterInputUpdateCallback({this, &SurgeryToolSlot::OnInputUpdate});
        registered = true;
    }
}

void SurgeryToolSlot::OnDestroy() {
    // The callback holds this object's address, so it must be removed before the slot is gone; the
    // flag skips that if Start found no InputManager.
    if (!registered) return;
    if (InputManager* input = InputManager::Instance()) input->UnregisterInputUpdateCallback({this, &SurgeryToolSlot::OnInputUpdate});
    registered = false;
}

void SurgeryToolSlot::OnInputUpdate() {
    SurgeryToolMouseController* controller = ToolController.Get();
    engine::physics::Collider* collider = col.Get();
    if (!controller || !collider) return;
    // Only the operating player's clicks reach the tray.
    if (SurgeryTaskComponent* task = taskComponent.Get(); task && !task->IsLocalPlayerInteracting()) return;
    Orvane::Interactable::ITaskInput& in = controller->TaskInput();
    if (!in.WasTasksCursorJustClicked()) return;
    engine::physics::RaycastHit hit;
    if (!collider->Raycast(in.GetCursorRay(), hit, Orvane::Interactable::InteractableInputComponent::CursorRayDistance)) return;
    if (controller->CurrentTool == toolKind) {
        controller->PutBack(toolKind, toolModel.Get(), transform());
        return;
    }
    // Must come before PickTool: PutBack compares against CurrentTool, so the old tool would no
    // longer match once the new one is set.
    if (SurgeryTaskComponent* task = taskComponent.Get()) task->ReturnAllTools();
    controller->PickTool(toolKind, toolModel.Get());
}

// ---- size pulse

void SurgerySizeHighlightAnimation::Reflect(engine::FieldVisitor& v) {
    v("shrinkTarget", shrinkTarget);
    v("growTarget", growTarget);
    v("loopTime", loopTime);
    v("growInterpolation", growInterpolation);
    v("stopTime", stopTime);
    v("stopInterpolation", stopInterpolation);
}

// The size StopGrowAnimation returns to, whatever the scale is when the pulse is cut off.
void SurgerySizeHighlightAnimation::Start() { originalLocalSize = transform()->localScale(); }

SurgerySizeHighlightAnimation::Rescale SurgerySizeHighlightAnimation::Begin(engine::Transform* t, engine::Vector3 target,
                                                                            float time, Vellora::ZRT::Ease curve) {
    Rescale r;
    r.start = t->localScale();
    r.target = target;
    r.time = std::max(time, 0.0f);
    r.curve = curve;
    // Already at the target (within about 0.00001): the rescale counts as ended and uses up no
    // frame.
    r.progress = (r.start - target).sqrMagnitude() <= 1e-10f ? 1.0f : 0.0f;
    return r;
}

// The call that reaches the target still returns true; only the next one returns false, without
// touching the scale. With a time of 0.35 and steps of 0.1, four calls move the object and the
// fifth reports the end. A time of 0 jumps to the target in one call.
bool SurgerySizeHighlightAnimation::Step(engine::Transform* t, Rescale& r, float dt) {
    if (r.progress >= 1) return false;
    r.progress = r.time > 0 ? std::clamp(r.progress + dt / r.time, 0.0f, 1.0f) : 1.0f;
    t->SetLocalScale(r.start + (r.target - r.start) * Vellora::ZRT::Interpolation::GetStep(r.progress, r.curve));
    return true;
}

void SurgerySizeHighlightAnimation::StartGrowAnimation() {
    if (pulse_) {
        engine::Debug::LogWarning("Resize coroutine already working", this);
        return;
    }
    // A return to normal size still running would write the same scale as the pulse.
    stop_.reset();
    // The limits keep at least 1% of movement each way. INT_MAX loops of 1.25 s last some 85
    // years, so in practice the pulse runs until stopped.
    RectSinusoidalResize(transform(), std::min(shrinkTarget, 0.99f), std::max(growTarget, 1.01f), INT_MAX, loopTime,
                         growInterpolation);
}

void SurgerySizeHighlightAnimation::StopGrowAnimation() {
    if (!pulse_) {
        engine::Debug::LogWarning("Resize coroutine it's already stopped", this);
        return;
    }
    if (stop_) {
        engine::Debug::LogWarning("Stopping coroutine already working", this);
        return;
    }
    pulse_.reset();
    stop_ = Begin(transform(), originalLocalSize, stopTime, stopInterpolation);
    if (!Step(transform(), *stop_, engine::Time::deltaTime())) stop_.reset();
}

// Replaces a running pulse without calling its endAction. The current scale becomes the base: from
// 1, with 1.05, 0.95 and a loop of 1.25 s, the legs go to 1.05, 1, 0.95 and 1, each in 0.3125 s.
void SurgerySizeHighlightAnimation::RectSinusoidalResize(engine::Transform* target, float shrink, float grow, std::int32_t loops,
                                                         float resizeTime, Vellora::ZRT::Ease interpolation,
                                                         std::function<void()> endAction) {
    if (!target) return;
    Pulse p;
    p.target = target;
    p.base = target->localScale();
    p.growScale = p.base * std::max(grow, 1.01f);
    p.shrinkScale = p.base * std::min(shrink, 0.99f);
    p.loopsLeft = std::max<std::int32_t>(loops, 1);
    p.legTime = resizeTime / 4;
    p.curve = interpolation;
    p.endAction = std::move(endAction);
    pulse_ = std::move(p);
    StepPulse(engine::Time::deltaTime());
}

void SurgerySizeHighlightAnimation::StepPulse(float dt) {
    while (pulse_) {
        Pulse& p = *pulse_;
        engine::Transform* t = p.target.Get();
        // A destroyed target ends the pulse quietly; endAction is not called.
        if (!t) {
            pulse_.reset();
            return;
        }
        if (!p.current) {
            const engine::Vector3 targets[4] = {p.growScale, p.base, p.shrinkScale, p.base};
            p.current = Begin(t, targets[p.leg], p.legTime, p.curve);
        }
        if (Step(t, *p.current, dt)) return;
        // The leg has ended: the next one begins in the same frame.
        p.current.reset();
        if (++p.leg < 4) continue;
        p.leg = 0;
        if (--p.loopsLeft > 0) continue;
        // Moved out first because the reset destroys the Pulse that p refers to. With pulse_
        // already empty, the callback may start a new pulse, which the loop then picks up.
        auto end = std::move(p.endAction);
        pulse_.reset();
        if (end) end();
    }
}

void SurgerySizeHighlightAnimation::Update() {
    const float dt = engine::Time::deltaTime();
    if (stop_ && !Step(transform(), *stop_, dt)) stop_.reset();
    if (pulse_) StepPulse(dt);
}

} // namespace Orvane::Stations
