/*
 * Turns the touches of one finger into a stick value and moves the ring and handle to match.
 * OnEnable hooks the three touch events and OnDisable unhooks them. In between, a press claims
 * currentFinger, moves of that same finger send values, and its release sends the default value
 * and arms the hide countdown that Update runs down. The claim is shared with other controls
 * through InputManager's finger lock, so each place that clears currentFinger also releases the
 * lock.
 */
#include "game/input/KstOnScreenStick.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/input/InputManager.h"

#include <algorithm>

namespace Orvane::Input {

using engine::Vector2;
using engine::input::EnhancedTouchSupport;
using engine::input::Finger;
using engine::input::Touch;

void KstOnScreenStick::Awake() {
    rectTransform = GetComponent<engine::ui::RectTransform>();
    canvas = GetComponentInParent<engine::ui::Canvas>();
    if (!canvas.IsAlive()) engine::Debug::LogError("The Joystick is not placed inside a canvas", this);
    if (rectTransform.IsAlive() && rectTransform->anchorMin() != rectTransform->anchorMax())
        engine::Debug::LogError("The Joystick background must anchor to a single point.", gameObject());
    if (!background.IsAlive()) engine::Debug::LogError("Background is not set for OnScreenStick", this);
    if (!handle.IsAlive()) engine::Debug::LogError("Handle is not set for OnScreenStick", this);
    // The ring and objectWhileStickHidden are shown in turn: with hideWhenInactive the ring starts
    // hidden and the other object visible, without it the reverse.
    if (background.IsAlive()) background->gameObject()->SetActive(!hideWhenInactive);
    if (objectWhileStickHidden.IsAlive()) objectWhileStickHidden->SetActive(hideWhenInactive);
}

void KstOnScreenStick::OnEnable() {
    KstOnScreenControl::OnEnable();
    // Device type detection stays suspended until touch support and the handlers are in place; the
    // resume below must be reached, or detection stays off.
    InputManager::StopUpdatingDetectedDeviceType();
    EnhancedTouchSupport::Enable();
    Touch::onFingerDown() += {this, &KstOnScreenStick::OnFingerDown};
    Touch::onFingerMove() += {this, &KstOnScreenStick::OnFingerMove};
    Touch::onFingerUp() += {this, &KstOnScreenStick::OnFingerUp};
    // Tells OnDisable that there is something to undo, which keeps the Enable and Disable calls on
    // touch support paired.
    subscribed = true;
    InputManager::ResumeUpdatingDetectedDeviceType();
    // OnFingerMove measures from the ring's position and treats a handle position of zero as the
    // ring's centre; both hold only with centred pivots and a centred handle anchor.
    Vector2 centre(0.5f, 0.5f);
    if (background.IsAlive()) background->SetPivot(centre);
    if (handle.IsAlive()) {
        handle->SetAnchorMin(centre);
        handle->SetAnchorMax(centre);
        handle->SetPivot(centre);
    }
}

void KstOnScreenStick::OnDisable() {
    // A finger may still be down here. Its up event won't reach this stick once the handlers are
    // gone, so the lock is given back now.
    if (currentFinger) {
        InputManager::ReleaseFingerLock(currentFinger);
        currentFinger = nullptr;
    }
    if (subscribed) {
        Touch::onFingerDown() -= {this, &KstOnScreenStick::OnFingerDown};
        Touch::onFingerMove() -= {this, &KstOnScreenStick::OnFingerMove};
        Touch::onFingerUp() -= {this, &KstOnScreenStick::OnFingerUp};
        EnhancedTouchSupport::Disable();
        subscribed = false;
    }
    KstOnScreenControl::OnDisable();
}

// A mask to multiply by: Horizontal gives (1, 0), which zeroes the vertical part of the offset
// before its length is taken.
Vector2 KstOnScreenStick::EnabledAxis() const {
    switch (axisOptions) {
    case AxisOptions::Horizontal: return {1, 0};
    case AxisOptions::Vertical: return {0, 1};
    case AxisOptions::Both: break;
    }
    return {1, 1};
}

// Null is a real answer for an overlay canvas, which is drawn without a camera. A world-space
// canvas falls back to the main camera when it has none of its own.
engine::render::Camera* KstOnScreenStick::GetCameraFromCanvas() const {
    if (!canvas.IsAlive()) return engine::render::Camera::main();
    switch (canvas->renderMode()) {
    case engine::ui::RenderMode::ScreenSpaceOverlay: return nullptr;
    case engine::ui::RenderMode::ScreenSpaceCamera: return canvas->worldCamera();
    case engine::ui::RenderMode::WorldSpace: break;
    }
    auto* camera = canvas->worldCamera();
    return camera ? camera : engine::render::Camera::main();
}

Vector2 KstOnScreenStick::ScreenPointToAnchoredPosition(Vector2 screenPosition) const {
    if (!rectTransform.IsAlive() || !background.IsAlive()) return Vector2::zero;
    Vector2 local;
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform.Get(), screenPosition,
                                                                            GetCameraFromCanvas(), local))
        return Vector2::zero;
    // The local point is relative to this rectangle's pivot. Adding pivot times size makes it
    // relative to the lower-left corner, and subtracting anchor times size makes it relative to
    // the ring's anchor. With size 400 by 400, pivot 0.5, anchor 0 and local (-100, -50), the
    // result is (100, 150).
    Vector2 size = rectTransform->rect().size();
    Vector2 pivotOffset = Vector2::Scale(rectTransform->pivot(), size);
    return pivotOffset + local - Vector2::Scale(background->anchorMax(), size);
}

void KstOnScreenStick::OnFingerDown(Finger* finger) {
    // The first accepted finger keeps the stick until it lifts; later fingers, and those locked by
    // another control, are ignored.
    if (currentFinger || InputManager::IsFingerLocked(finger) || !background.IsAlive() || !handle.IsAlive() ||
        !engine::ui::EventSystem::current() || !IsFingerTouchingControl(finger))
        return;
    InputManager::AcquireFingerLock(finger);
    currentFinger = finger;
    if (stickType == StickType::Floating || stickType == StickType::Dynamic) {
        Vector2 p = ScreenPointToAnchoredPosition(finger->screenPosition());
        Vector2 size = background->sizeDelta();
        // Sets the least distance of the ring's centre from its anchor, per axis. A ring 200 wide
        // with range 1 and buffer 1.5 gets 100 * 1.5 = 150, so a press at x = 40 places it at 150.
        float keep = normalizedHandleRange * normalizedContainerEdgeBufferRange;
        background->SetAnchoredPosition({std::max(p.x, size.x / 2 * keep), std::max(p.y, size.y / 2 * keep)});
    }
    background->gameObject()->SetActive(true);
    if (objectWhileStickHidden.IsAlive()) objectWhileStickHidden->SetActive(false);
    // A new press cancels a hide countdown left over from the last release.
    needsToHide = false;
}

void KstOnScreenStick::OnFingerMove(Finger* finger) {
    if (finger != currentFinger || !currentFinger || !background.IsAlive() || !handle.IsAlive()) return;
    auto* camera = GetCameraFromCanvas();
    Vector2 c = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, background->transform()->position());
    Vector2 size = background->sizeDelta();
    float rx = normalizedHandleRange * size.x / 2;
    float ry = normalizedHandleRange * size.y / 2;
    // Ring sizes are in canvas units but the finger and centre are in screen pixels, so the ranges
    // are multiplied by the canvas scale before dividing. With rx = 100 and scale 2, a finger 100
    // pixels to the right gives 0.5.
    float s = canvas.IsAlive() ? canvas->scaleFactor() : 1.0f;
    Vector2 a = EnabledAxis();
    Vector2 f = finger->screenPosition();
    Vector2 v((f.x - c.x) / (rx * s) * a.x, (f.y - c.y) / (ry * s) * a.y);
    float m = v.magnitude();
    // A finger exactly on the centre has no direction; the test avoids dividing by zero.
    Vector2 d = m > 0 ? v / m : Vector2::zero;
    // With a dead zone of 0.2, a length of 0.1 gives zero while 0.2 passes unscaled, as the
    // comparison is strict. A length of 1.5 is cut to the unit direction.
    Vector2 output = deadZone > m ? Vector2::zero : (m > 1 ? d : v);
    SendValueToControl(output);
    // Moves the ring by just the overshoot, which puts the finger back on the rim: with rx = 100
    // and a length of 1.5 straight right, the ring shifts 50 units.
    if (m > 1 && stickType == StickType::Dynamic)
        background->SetAnchoredPosition(background->anchoredPosition() + Vector2(rx * d.x * (m - 1), ry * d.y * (m - 1)));
    handle->SetAnchoredPosition({rx * output.x, ry * output.y});
}

void KstOnScreenStick::OnFingerUp(Finger* finger) {
    if (finger != currentFinger || !currentFinger) return;
    InputManager::ReleaseFingerLock(finger);
    currentFinger = nullptr;
    if (handle.IsAlive()) handle->SetAnchoredPosition(Vector2::zero);
    needsToHide = true;
    // Restarts the full delay on each release. Update counts it down, and only when
    // hideWhenInactive is set.
    timeToHide = secondsUntilInactive;
    SendDefaultValueToControl();
}

void KstOnScreenStick::Update() {
    if (!hideWhenInactive || !needsToHide) return;
    timeToHide -= engine::Time::deltaTime();
    // The comparison is strict, so a delay of 0 hides the ring on the first Update that has a
    // positive delta time.
    if (timeToHide < 0) {
        needsToHide = false;
        if (objectWhileStickHidden.IsAlive()) objectWhileStickHidden->SetActive(true);
        if (background.IsAlive()) background->gameObject()->SetActive(false);
    }
}

// rectTransform and canvas are not listed because Awake looks them up afresh.
void KstOnScreenStick::Reflect(engine::FieldVisitor& v) {
    v("internalControlPath", internalControlPath);
    v("stickType", stickType);
    v("axisOptions", axisOptions);
    v("normalizedHandleRange", normalizedHandleRange);
    v("normalizedContainerEdgeBufferRange", normalizedContainerEdgeBufferRange);
    v("deadZone", deadZone);
    v("background", background);
    v("handle", handle);
    v("secondsUntilInactive", secondsUntilInactive);
    v("hideWhenInactive", hideWhenInactive);
    v("objectWhileStickHidden", objectWhileStickHidden);
}

} // namespace Orvane::Input
