#pragma once
// What the event system hands to handlers: the base data (the event system, its
// input module, the selection, a used flag), pointer data, and navigation data.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

#include <vector>

namespace engine::ui {

class BaseInputModule;
class BaseRaycaster;
class EventSystem;

// One hit of a raycast, as the event system sorts them.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;
    // Order in which the raycaster found it.
    float index = 0;
    // Draw order within the canvas (later is in front).
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int displayIndex = 0;

    bool isValid() const;
    void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem);
    virtual ~BaseEventData() = default;

    // Handlers mark an event used so the sender can stop passing it on.
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    bool used() const { return used_; }

    EventSystem* eventSystem() const;
    BaseInputModule* currentInputModule() const;
    GameObject* selectedObject() const;
    // Selects through the event system.
    void SetSelectedObject(GameObject* go);

private:
    Ref<EventSystem> eventSystem_;
    bool used_ = false;
};

enum class MoveDirection { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class PointerType { Mouse, Pen, Touch };

    using BaseEventData::BaseEventData;

    // The object the pointer is over (the lowest one that got an enter event).
    Ref<GameObject> pointerEnter;
    // The object that took the press (down handler, else click handler).
    GameObject* pointerPress() const { return pointerPress_.Get(); }
    void SetPointerPress(GameObject* go);
    // The press before the current one.
    GameObject* lastPress() const { return lastPress_.Get(); }
    // The object under the pointer when it was pressed, handler or not.
    Ref<GameObject> rawPointerPress;
    // The object that handles dragging for this press.
    Ref<GameObject> pointerDrag;
    // The object that handles the click for this press.
    Ref<GameObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Objects the pointer is over, innermost first.
    std::vector<Ref<GameObject>> hovered;

    bool eligibleForClick = false;
    int pointerId = -1;
    PointerType pointerType = PointerType::Mouse;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    // Unscaled time of the last press, and presses in quick succession.
    float clickTime = 0;
    int clickCount = 0;
    Vector2 scrollDelta;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
    // The camera of the raycaster that found the current or press hit; none for overlays.
    render::Camera* enterEventCamera() const;
    render::Camera* pressEventCamera() const;

private:
    Ref<GameObject> pointerPress_;
    Ref<GameObject> lastPress_;
};

} // namespace engine::ui
