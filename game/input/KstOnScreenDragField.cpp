/*
 * Follows one finger and sends its movement as a delta each frame. A finger arrives by a touch
 * event or from a button through the passthrough calls; both ways end in OnFingerDown, which takes
 * the field's own lock. Update then polls the finger's position, so no move event is needed, until
 * OnFingerUp or OnDisable gives the lock back.
 */
#include "game/input/KstOnScreenDragField.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/input/EnhancedTouch.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/input/InputManager.h"

#include <cmath>

namespace Orvane::Input {

using engine::input::EnhancedTouchSupport;
using engine::input::Finger;
using engine::input::Touch;

void KstOnScreenDragField::Awake() {
    if (!canvas.IsAlive()) canvas = GetComponentInParent<engine::ui::Canvas>();
    rectTransform = GetComponent<engine::ui::RectTransform>();
}

void KstOnScreenDragField::OnEnable() {
    KstOnScreenControl::OnEnable();
    InputManager::StopUpdatingDetectedDeviceType();
    EnhancedTouchSupport::Enable();
    Touch::onFingerDown() += {this, &KstOnScreenDragField::OnFingerDown};
    Touch::onFingerUp() += {this, &KstOnScreenDragField::OnFingerUp};
    subscribed = true;
    InputManager::ResumeUpdatingDetectedDeviceType();
}

void KstOnScreenDragField::OnDisable() {
    if (currentFinger) {
        // No up event reaches a disabled field, so a lock still held has to be returned here.
        InputManager::ReleaseFingerLock(currentFinger);
        currentFinger = nullptr;
    }
    passthroughFinger = nullptr;
    currentFingerPosition = previousFingerPosition = engine::Vector2::zero;
    if (subscribed) {
        Touch::onFingerDown() -= {this, &KstOnScreenDragField::OnFingerDown};
        Touch::onFingerUp() -= {this, &KstOnScreenDragField::OnFingerUp};
        EnhancedTouchSupport::Disable();
        subscribed = false;
    }
    KstOnScreenControl::OnDisable();
}

void KstOnScreenDragField::OnFingerDown(Finger* finger) {
    // A handed-over finger can come twice, from the button and from the touch event itself. The
    // second call stops here, so one lock is taken, not two.
    if (currentFinger) return;
    // The button has already locked the finger it hands over, and the finger rests on the button
    // rather than on the field. Both the lock test and the touch test are therefore waived for it.
    bool handedOver = finger == passthroughFinger;
    if (InputManager::IsFingerLocked(finger) && !handedOver) return;
    if (!engine::ui::EventSystem::current()) return;
    if (!handedOver && !IsFingerTouchingControl(finger)) return;
    engine::Vector2 local;
    if (!rectTransform.IsAlive() || !engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                                        rectTransform.Get(), finger->screenPosition(), nullptr, local))
        return;
    InputManager::AcquireFingerLock(finger);
    currentFinger = finger;
    // Equal positions make the first delta start from zero instead of jumping from where the last
    // drag ended.
    currentFingerPosition = previousFingerPosition = local;
}

void KstOnScreenDragField::OnFingerUp(Finger* finger) {
    // Of the two up calls a handed-over finger can cause, the later one finds no current finger
    // and leaves the locks alone.
    if (!currentFinger || finger != currentFinger) return;
    InputManager::ReleaseFingerLock(finger);
    currentFinger = nullptr;
    SendDefaultValueToControl();
}

void KstOnScreenDragField::Update() {
    if (!currentFinger) {
        SendDefaultValueToControl();
        return;
    }
    engine::Vector2 local;
    // If the conversion fails, the last good position stays, so this frame's delta is zero.
    if (rectTransform.IsAlive() && engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                                       rectTransform.Get(), currentFinger->screenPosition(), nullptr, local))
        currentFingerPosition = local;
    else
        engine::Debug::LogError("Dragged finger is not hitting plane of drag field's rectTransform!", this);
    // A screen that reports no dots per inch would turn every drag into an infinite value.
    float dpi = engine::render::Screen::dpi();
    if (!std::isfinite(dpi) || dpi <= 0) dpi = FallbackDpi;
    // A move of 32 local units at 160 dpi with sensitivity 1000 gives 32 / 160 * 1000 = 200.
    engine::Vector2 value = (currentFingerPosition - previousFingerPosition) / dpi * sensitivity;
    previousFingerPosition = currentFingerPosition;
    SendValueToControl(value);
}

void KstOnScreenDragField::PassthroughOnFigerDown(Finger* finger) {
    // Must be set before the call below, which would otherwise reject the finger as locked.
    passthroughFinger = finger;
    OnFingerDown(finger);
}

void KstOnScreenDragField::PassthroughOnFigerUp(Finger* finger) {
    passthroughFinger = nullptr;
    OnFingerUp(finger);
}

// Nothing to forward: Update reads the finger's position by itself.
void KstOnScreenDragField::PassthroughOnFigerMove(Finger*) {}

void KstOnScreenDragField::Reflect(engine::FieldVisitor& v) {
    v("controlPath", controlPath);
    v("sensitivity", sensitivity);
    v("canvas", canvas);
}

} // namespace Orvane::Input
