/*
 * Keeps the selection in a dropdown's list visible and on an option. The item scroller looks up
 * its scroll view once in Start, and later selection events rely on those cached references. The
 * scrollbar handler turns both a cancel press and a lost selection into the same delayed step, a
 * one-frame coroutine that selects the option whose toggle is on.
 */
#include "framework/ui/DropdownScrollHelpers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Toggle.h"

namespace KestrumGames::UI::Common {

using engine::ui::EventSystem;

void DropdownItemAutoScroller::Start() {
    rectTransform = GetComponent<engine::ui::RectTransform>();
    containingScrollRect = GetComponentInParent<engine::ui::ScrollRect>(true);
    if (auto* scroll = containingScrollRect.Get()) {
        containingScrollObject = scroll->GetComponent<engine::ui::RectTransform>();
        containingContentObject = scroll->content();
        // An item selected before its Start ran had no cached scroll view, so OnSelect skipped it;
        // this check makes up for that.
        auto* events = EventSystem::current();
        if (events && events->currentSelectedGameObject() == gameObject()) ScrollToThisIfNotVisible();
    }
}

void DropdownItemAutoScroller::OnSelect(engine::ui::BaseEventData&) {
    if (containingScrollRect && containingContentObject && !isMouseHoveringOverItem) ScrollToThisIfNotVisible();
}

void DropdownItemAutoScroller::ScrollToThisIfNotVisible() {
    auto* view = containingScrollObject.Get();
    auto* content = containingContentObject.Get();
    auto* self = rectTransform.Get();
    if (!view || !content || !self) return;
    // Brings pending layout up to date first, since the positions and heights read below would
    // otherwise be stale.
    engine::ui::Canvas::ForceUpdateCanvases();
    const float viewH = view->rect().height;
    const engine::Vector3 c = view->transform()->InverseTransformPoint(content->transform()->position());
    const engine::Vector3 p = view->transform()->InverseTransformPoint(self->transform()->position());
    // The view's local y = 0 counts as its top edge. With the content at c.y = 40 and the item at
    // p.y = 10, the content goes to 30 and the item drops to 0.
    if (p.y > 0) {
        content->SetAnchoredPosition(engine::Vector2(c.x - p.x, c.y - p.y));
        return;
    }
    const float h = self->rect().height;
    // The lowest position that still shows the whole item is -(viewH - h). For a view of 100, an
    // item of 20, c.y = 0 and p.y = -130, the limit is -80, so the content moves to 50 and the
    // item lands on -80.
    if (p.y < -(viewH - h)) content->SetAnchoredPosition(engine::Vector2(c.x - p.x, c.y - p.y - (viewH - h)));
}

void DropdownScrollbarDeselectionHandler::Start() {
    containingScrollRect = GetComponentInParent<engine::ui::ScrollRect>(true);
    if (auto* scroll = containingScrollRect.Get()) containingContentObject = scroll->content();
}

engine::input::InputAction* DropdownScrollbarDeselectionHandler::CancelAction() const {
    auto* events = EventSystem::current();
    // Null when there is no event system or another kind of input module is in use; subscribing
    // and unsubscribing are then skipped.
    auto* module = events ? dynamic_cast<engine::ui::InputSystemUIInputModule*>(events->currentInputModule()) : nullptr;
    return module ? module->cancelAction() : nullptr;
}

void DropdownScrollbarDeselectionHandler::OnEnable() {
    if (auto* cancel = CancelAction()) cancel->performed += {this, &DropdownScrollbarDeselectionHandler::OnUiCancelInput};
}

void DropdownScrollbarDeselectionHandler::OnDisable() {
    if (auto* cancel = CancelAction()) cancel->performed -= {this, &DropdownScrollbarDeselectionHandler::OnUiCancelInput};
}

void DropdownScrollbarDeselectionHandler::OnUiCancelInput(engine::input::InputAction::CallbackContext) {
    auto* events = EventSystem::current();
    if (events && events->currentSelectedGameObject() == gameObject()) ReselectNextFrame();
}

void DropdownScrollbarDeselectionHandler::OnDeselect(engine::ui::BaseEventData&) { ReselectNextFrame(); }

void DropdownScrollbarDeselectionHandler::ReselectNextFrame() {
    if (!isActiveAndEnabled()) return;
    // The callback runs a frame later, so it looks the handler up again instead of keeping a raw
    // pointer.
    engine::Ref<DropdownScrollbarDeselectionHandler> self(this);
    StartCoroutine(InvokeAfterOneFrame([self] {
        if (auto* me = self.Get()) me->ReSelectActiveDropdownOption();
    }));
}

engine::Routine DropdownScrollbarDeselectionHandler::InvokeAfterOneFrame(std::function<void()> action) {
    // OnDeselect arrives in the middle of a selection change; the wait keeps the new selection
    // from nesting inside it.
    co_yield nullptr;
    if (action) action();
}

void DropdownScrollbarDeselectionHandler::ReSelectActiveDropdownOption() {
    auto* content = containingContentObject.Get();
    if (!content) return;
    auto* events = EventSystem::current();
    engine::Transform* t = content->transform();
    // Looks at direct children only. If none is active with its toggle on, the selection stays as
    // it is.
    for (int i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        auto* toggle = child->GetComponent<engine::ui::Toggle>();
        if (toggle && toggle->isOn()) {
            if (events) events->SetSelectedGameObject(child);
            return;
        }
    }
}

} // namespace KestrumGames::UI::Common
