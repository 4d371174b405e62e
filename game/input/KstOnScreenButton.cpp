/*
 * Turns touch events into a held value of 1 or 0 for one finger at a time. Down and move events
 * lead to TryPressButtonWithFinger, while up, drag-off, disabling and loss of interactability lead
 * to TryReleaseButton. currentFinger is the state they share: it is set exactly while the button
 * holds its own finger lock, so the two must stay paired.
 */
#include "game/input/KstOnScreenButton.h"

#include "engine/core/FieldCodecs.h"
#include "engine/input/EnhancedTouch.h"
#include "game/input/InputManager.h"
#include "game/input/KstOnScreenDragField.h"

namespace Orvane::Input {

using engine::input::EnhancedTouchSupport;
using engine::input::Finger;
using engine::input::Touch;

void KstOnScreenButton::OnEnable() {
    KstOnScreenControl::OnEnable();
    // Device detection stays frozen while touch support is switched on. The freeze nests, so each
    // stop needs its matching resume.
    InputManager::StopUpdatingDetectedDeviceType();
    SetEnhancedTouchEnabled(isInteractable);
    InputManager::ResumeUpdatingDetectedDeviceType();
    if (isInteractable) onInteractableEnabled.Invoke();
    else onInteractableDisabled.Invoke();
}

void KstOnScreenButton::OnDisable() {
    // Release comes first, while the base control is still enabled to take the closing 0 and
    // before the up event can no longer arrive.
    TryReleaseButton();
    SetEnhancedTouchEnabled(false);
    KstOnScreenControl::OnDisable();
}

void KstOnScreenButton::SetEnhancedTouchEnabled(bool enable) {
    // Acts on a change of state alone, so repeated calls neither subscribe twice nor unbalance the
    // Enable and Disable calls of the touch support.
    if (enable && !isEnhancedTouchEnabled) {
        EnhancedTouchSupport::Enable();
        Touch::onFingerDown() += {this, &KstOnScreenButton::OnFingerDown};
        Touch::onFingerMove() += {this, &KstOnScreenButton::OnFingerMove};
        Touch::onFingerUp() += {this, &KstOnScreenButton::OnFingerUp};
    } else if (!enable && isEnhancedTouchEnabled) {
        Touch::onFingerDown() -= {this, &KstOnScreenButton::OnFingerDown};
        Touch::onFingerMove() -= {this, &KstOnScreenButton::OnFingerMove};
        Touch::onFingerUp() -= {this, &KstOnScreenButton::OnFingerUp};
        EnhancedTouchSupport::Disable();
    }
    isEnhancedTouchEnabled = enable;
}

void KstOnScreenButton::SetInteractable(bool shouldBeInteractable) {
    isInteractable = shouldBeInteractable;
    if (!shouldBeInteractable) {
        SetEnhancedTouchEnabled(false);
        onInteractableDisabled.Invoke();
        // With the handlers gone, no up event will end a press in progress; without this call the
        // control would stay at 1 and the finger locked.
        TryReleaseButton();
    } else {
        SetEnhancedTouchEnabled(true);
        onInteractableEnabled.Invoke();
    }
}

void KstOnScreenButton::OnFingerDown(Finger* finger) {
    if (isInteractable && !currentFinger && !InputManager::IsFingerLocked(finger) && IsFingerTouchingControl(finger))
        TryPressButtonWithFinger(finger);
}

void KstOnScreenButton::OnFingerMove(Finger* finger) {
    if (!isInteractable) return;
    if (currentFinger == finger) {
        // Sliding off releases the button unless disableDragOffToRelease is set; then the press
        // lasts until the finger lifts.
        if (!disableDragOffToRelease && !IsFingerTouchingControl(finger)) TryReleaseButton();
    } else if (!currentFinger) {
        if (enableDragOverToPress && !InputManager::IsFingerLocked(finger) && IsFingerTouchingControl(finger))
            TryPressButtonWithFinger(finger);
    }
}

void KstOnScreenButton::OnFingerUp(Finger* finger) {
    if (currentFinger && currentFinger == finger) TryReleaseButton();
}

void KstOnScreenButton::TryPressButtonWithFinger(Finger* finger) {
    if (currentFinger) return;
    InputManager::AcquireFingerLock(finger);
    // Set before the listeners run, so a nested press attempt from onPressed returns at the check
    // above instead of taking a second lock.
    currentFinger = finger;
    SendValueToControl(1.0f);
    onPressed.Invoke();
    if (allowPassthroughOnScreenDragField && onScreenDragField.IsAlive())
        onScreenDragField->PassthroughOnFigerDown(finger);
}

void KstOnScreenButton::TryReleaseButton() {
    if (!currentFinger) return;
    Finger* finger = currentFinger;
    // The drag field drops its own lock on the finger here, and the next line drops the button's.
    // Skipping either would leave the finger locked for other controls.
    if (allowPassthroughOnScreenDragField && onScreenDragField.IsAlive()) onScreenDragField->PassthroughOnFigerUp(finger);
    InputManager::ReleaseFingerLock(finger);
    // Cleared before onReleased, so a listener that calls TryReleaseButton again finds nothing to
    // release. Listeners run before the 0 is sent.
    currentFinger = nullptr;
    onReleased.Invoke();
    SendValueToControl(0.0f);
}

void KstOnScreenButton::Reflect(engine::FieldVisitor& v) {
    v("internalControlPath", internalControlPath);
    v("isInteractable", isInteractable);
    v("enableDragOverToPress", enableDragOverToPress);
    v("disableDragOffToRelease", disableDragOffToRelease);
    v("allowPassthroughOnScreenDragField", allowPassthroughOnScreenDragField);
    v("onScreenDragField", onScreenDragField);
}

} // namespace Orvane::Input
