/*
 * Turns one frame of raw input into UI events. Process collects typed text, updates the selected
 * object, runs every pointer through raycast, press, hover and drag handling, and finally sends
 * navigation. Each pointer and button pair keeps its own event data between frames, which is how a
 * press, a drag and a repeated click are recognised. Hover is tracked on the left button's data,
 * and the other buttons copy it. The source's BeginFrame and EndFrame bracket all reads.
 */
#include "engine/ui/UIInputModule.h"

#include "engine/math/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

#include <set>

namespace engine::ui {

using InputButton = PointerEventData::InputButton;

UIInputModule::UIInputModule() = default;
UIInputModule::~UIInputModule() = default;

// Only looks up, unlike DataFor, so asking about an unknown pointer adds no entry.
PointerEventData* UIInputModule::GetPointerEventData(int pointerId, InputButton button) const {
    auto it = pointers_.find({pointerId, static_cast<int>(button)});
    return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& UIInputModule::DataFor(int pointerId, InputButton button, bool& created) {
    // The data sits behind a unique_ptr in a map, so a reference to one button's data stays valid
    // while entries for other buttons are added.
    auto& slot = pointers_[{pointerId, static_cast<int>(button)}];
    created = !slot;
    if (!slot) {
        slot = std::make_unique<PointerEventData>(eventSystem());
        slot->pointerId = pointerId;
        slot->button = button;
    }
    return *slot;
}

bool UIInputModule::IsPointerOverGameObject(int pointerId) const {
    auto* data = GetPointerEventData(pointerId);
    return data && data->pointerEnter.IsAlive();
}

void UIInputModule::ActivateModule() {
    EventSystem* es = eventSystem();
    if (!es) return;
    GameObject* toSelect = es->currentSelectedGameObject();
    if (!toSelect) toSelect = es->firstSelectedGameObject();
    es->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

void UIInputModule::DeactivateModule() { ClearPointers(); }

// Closes what is still open without clicking: a pressed object gets its up and a running drag its
// end.
void UIInputModule::ClearPointers() {
    for (auto& [key, data] : pointers_) {
        if (data->pointerPress()) ExecuteEvents::Execute(data->pointerPress(), *data, ExecuteEvents::pointerUpHandler);
        if (data->pointerDrag && data->dragging)
            ExecuteEvents::Execute(data->pointerDrag.Get(), *data, ExecuteEvents::endDragHandler);
        // Button 0 is the left one. Exits go out for it alone, since the other buttons hold copies
        // of its hover and would repeat them.
        if (key.second == 0) HandlePointerExitAndEnter(*data, nullptr);
    }
    pointers_.clear();
}

void UIInputModule::Process() {
    EventSystem* es = eventSystem();
    if (!source_ || !es) return;
    source_->BeginFrame();
    text_.clear();
    // Filled before the selected object's update, so its handler can already read this frame's
    // textEvents().
    source_->GetTextEvents(text_);

    // If the selected object uses its update event, for example a field that is being edited, both
    // navigation and submit are skipped below. A used move likewise suppresses submit and cancel.
    bool used = SendUpdateEventToSelectedObject();

    states_.clear();
    source_->GetPointers(states_);
    std::set<int> seen;
    for (const auto& state : states_) {
        seen.insert(state.pointerId);
        ProcessPointer(state);
    }
    // Pointers that went away (a mouse unplugged) leave what they were over.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (seen.count(it->first.first)) {
            ++it;
            continue;
        }
        if (it->first.second == 0) HandlePointerExitAndEnter(*it->second, nullptr);
        it = pointers_.erase(it);
    }

    if (es->sendNavigationEvents) {
        if (!used) used |= SendMoveEventToSelectedObject();
        if (!used) SendSubmitEventToSelectedObject();
    }
    source_->EndFrame();
}

void UIInputModule::ProcessPointer(const UIPointerState& state) {
    EventSystem* es = eventSystem();
    bool created = false;
    PointerEventData& left = DataFor(state.pointerId, InputButton::Left, created);
    left.Reset();
    left.pointerType = state.type == UIPointerType::Touch ? PointerEventData::PointerType::Touch
                       : state.type == UIPointerType::Pen ? PointerEventData::PointerType::Pen
                                                          : PointerEventData::PointerType::Mouse;
    // Computed before position is overwritten. A pointer moving from x 100 to 112 gets a delta of
    // 12, while one seen for the first time gets zero because it has no earlier position to
    // compare with.
    left.delta = created ? Vector2::zero : state.position - left.position;
    left.position = state.position;
    left.scrollDelta = state.scrollDelta;
    es->RaycastAll(left, raycastResultCache_);
    left.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
    raycastResultCache_.clear();
    GameObject* over = left.pointerCurrentRaycast.gameObject.Get();

    if (state.type == UIPointerType::Touch) {
        // A touch enters what it lands on when it comes down and leaves everything when lifted.
        if (state.left.pressedThisFrame && left.pointerEnter.Get() != over) HandlePointerExitAndEnter(left, over);
        ProcessPress(left, state.left);
        if (state.left.releasedThisFrame) {
            HandlePointerExitAndEnter(left, nullptr);
            // This destroys the data that `left` refers to, so nothing may touch it afterwards and
            // the function returns at once. The finger's next touch starts with new data.
            pointers_.erase({state.pointerId, 0});
            return;
        }
        HandlePointerExitAndEnter(left, over);
        ProcessDrag(left);
        return;
    }

    ProcessPress(left, state.left);
    HandlePointerExitAndEnter(left, over);
    ProcessDrag(left);

    const UIButtonState* others[] = {&state.right, &state.middle};
    InputButton kinds[] = {InputButton::Right, InputButton::Middle};
    for (int i = 0; i < 2; ++i) {
        // Other buttons share the left button's position and hit, and only track presses.
        if (!others[i]->isPressed && !others[i]->pressedThisFrame && !others[i]->releasedThisFrame &&
            !GetPointerEventData(state.pointerId, kinds[i]))
            continue;
        bool made = false;
        PointerEventData& data = DataFor(state.pointerId, kinds[i], made);
        data.Reset();
        data.pointerType = left.pointerType;
        data.position = left.position;
        data.delta = left.delta;
        data.scrollDelta = Vector2::zero;
        data.pointerCurrentRaycast = left.pointerCurrentRaycast;
        data.pointerEnter = left.pointerEnter;
        ProcessPress(data, *others[i]);
        ProcessDrag(data);
    }

    if (!Mathf::Approximately(left.scrollDelta.sqrMagnitude(), 0.0f)) {
        GameObject* scrollHandler = ExecuteEvents::GetEventHandler<IScrollHandler>(over);
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left, ExecuteEvents::scrollHandler);
    }
}

// A press and a release may arrive in the same frame. The press is handled first, so a quick tap
// still gives down, up and click.
void UIInputModule::ProcessPress(PointerEventData& data, const UIButtonState& button) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    if (button.pressedThisFrame) {
        data.eligibleForClick = true;
        data.delta = Vector2::zero;
        data.dragging = false;
        // Set before initializePotentialDrag goes out below. That handler receives this same data
        // and can clear the flag to let the drag begin without the distance test.
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;

        // Done before pointer-down, so an object that selects itself in its down handler is not
        // deselected again. Pressing within the current selection leaves it alone, and right or
        // middle presses never clear it here.
        if (deselectOnBackgroundClick && data.button == InputButton::Left) {
            GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
            if (selectHandler != eventSystem()->currentSelectedGameObject())
                eventSystem()->SetSelectedGameObject(nullptr, &data);
        }

        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over, data, ExecuteEvents::pointerDownHandler);
        GameObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // Without a pointer-down handler, the click handler counts as the pressed object, so
        // repeated clicks on it can still be counted.
        if (!newPressed) newPressed = newClick;

        float now = Time::unscaledTime();
        if (newPressed && newPressed == data.lastPress()) {
            // The gap runs from press to press. Presses on the same object at 10.0, 10.2 and 10.6
            // seconds count 1, 2 and 1, because the last gap of 0.4 is not below 0.3.
            data.clickCount = now - data.clickTime < 0.3f ? data.clickCount + 1 : 1;
        } else {
            data.clickCount = 1;
        }
        data.SetPointerPress(newPressed);
        data.rawPointerPress = over;
        data.pointerClick = newClick;
        data.clickTime = now;

        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (data.pointerDrag)
            ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::initializePotentialDrag);
    }
    if (button.releasedThisFrame) ProcessRelease(data, over);
}

void UIInputModule::ProcessRelease(PointerEventData& data, GameObject* over) {
    // The order is up, click, drop, end of drag. The fields are cleared only once the handlers
    // that need them have run, so a drop target can still read pointerDrag.
    ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the same click handler at press and at release, and no drag that cancelled it
    // in between.
    if (data.pointerClick && data.pointerClick.Get() == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(data.pointerClick.Get(), data, ExecuteEvents::pointerClickHandler);
    if (data.pointerDrag && data.dragging) ExecuteEvents::ExecuteHierarchy(over, data, ExecuteEvents::dropHandler);

    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
    data.pointerClick = nullptr;
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::endDragHandler);
    data.dragging = false;
    data.pointerDrag = nullptr;

    // What was skipped while the press was held gets its enter now.
    if (data.button == InputButton::Left && over != data.pointerEnter.Get()) {
        HandlePointerExitAndEnter(data, nullptr);
        HandlePointerExitAndEnter(data, over);
    }
}

// Sends the begin event once the pointer has moved far enough, and a drag event in that same call
// and on each later movement.
void UIInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag) return;
    if (!data.dragging) {
        float threshold = static_cast<float>(eventSystem()->pixelDragThreshold);
        // Compares squared distances. With a threshold of 10, a move of (6, 8) gives 36 + 64 = 100
        // and starts the drag, while (6, 7) gives 85 and does not.
        if (!data.useDragThreshold || (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::beginDragHandler);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag ends the press: the pressed object gets its up and no click follows.
    if (data.pointerPress() != data.pointerDrag.Get()) {
        ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
        data.eligibleForClick = false;
        data.SetPointerPress(nullptr);
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::dragHandler);
}

bool UIInputModule::SendUpdateEventToSelectedObject() {
    GameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!selected) return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::updateSelectedHandler);
    return data.used();
}

// With the defaults, a direction held from time 0 moves at once, again just after 0.5 seconds, and
// then about every 0.1 seconds. Returning to neutral resets the count, so the next push moves
// immediately.
bool UIInputModule::SendMoveEventToSelectedObject() {
    float now = Time::unscaledTime();
    Vector2 movement = source_->GetNavigateVector();
    if (Mathf::Approximately(movement.x, 0) && Mathf::Approximately(movement.y, 0)) {
        consecutiveMoveCount_ = 0;
        return false;
    }
    // A turn of 90 degrees or more counts as a new direction. It waits only for the repeat
    // interval, not for repeatDelay.
    bool similarDir = Vector2::Dot(movement, lastMoveVector_) > 0;
    if (similarDir && consecutiveMoveCount_ == 1) {
        if (now <= prevActionTime_ + repeatDelay) return false;
    } else {
        float rate = inputActionsPerSecond > 0 ? 1.0f / inputActionsPerSecond : 0.0f;
        if (consecutiveMoveCount_ > 0 && now <= prevActionTime_ + rate) return false;
    }
    AxisEventData& axis = GetAxisEventData(movement.x, movement.y, moveDeadZone);
    if (axis.moveDir == MoveDirection::None) {
        consecutiveMoveCount_ = 0;
        return false;
    }
    ExecuteEvents::Execute(eventSystem()->currentSelectedGameObject(), axis, ExecuteEvents::moveHandler);
    // Restarting the count at 1 makes the new direction wait the full repeatDelay before it
    // repeats.
    if (!similarDir) consecutiveMoveCount_ = 0;
    ++consecutiveMoveCount_;
    prevActionTime_ = now;
    lastMoveVector_ = movement;
    return axis.used();
}

bool UIInputModule::SendSubmitEventToSelectedObject() {
    GameObject* selected = eventSystem()->currentSelectedGameObject();
    if (!selected) return false;
    BaseEventData& data = GetBaseEventData();
    // Submit and cancel can both go out in one frame, and they share one event object.
    if (source_->SubmitPressedThisFrame()) ExecuteEvents::Execute(selected, data, ExecuteEvents::submitHandler);
    if (source_->CancelPressedThisFrame()) ExecuteEvents::Execute(selected, data, ExecuteEvents::cancelHandler);
    return data.used();
}

} // namespace engine::ui
