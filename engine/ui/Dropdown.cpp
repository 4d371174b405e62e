/*
 * Shows the chosen option in a caption and builds a popup list from code when opened. Show creates
 * the list, one toggle per option and a blocker behind them; choosing a toggle sets the value and
 * calls Hide, as do the blocker and cancel. Hide removes the blocker at once but the list only
 * after a delay, and list_ stays set until then, which keeps Show from opening a second one.
 * Disabling tears both down immediately.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

namespace {

// Sorting order of the open list; the blocker uses one less, so it lies just beneath.
constexpr int kListSortingOrder = 30000;

void Stretch(RectTransform* rt) {
    rt->SetAnchorMin(Vector2::zero);
    rt->SetAnchorMax(Vector2::one);
    rt->SetSizeDelta(Vector2::zero);
    rt->SetAnchoredPosition(Vector2::zero);
}

Canvas* RootCanvasOf(GameObject* go) {
    Canvas* c = Canvas::FindFor(go);
    return c ? c->rootCanvas() : nullptr;
}

} // namespace

void DropdownItem::OnPointerEnter(PointerEventData&) {
    // Hovering moves the selection, so pointer and directional navigation share one highlighted
    // item.
    if (auto* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void DropdownItem::OnCancel(BaseEventData&) {
    // The search starts at the parent because the item hangs below the dropdown that owns it.
    GameObject* parent = gameObject()->parentObject();
    if (auto* dropdown = parent ? parent->GetComponentInParent<Dropdown>() : nullptr) dropdown->Hide();
}

void Dropdown::SetOptions(std::vector<OptionData> value) {
    options_ = std::move(value);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options_.emplace_back(t);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    // -1 means no choice and is used only when a placeholder can show it.
    value_ = placeholder ? -1 : 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    OptionData data;
    // The value may lie outside the options, for example after a shorter list was set; the caption
    // then becomes empty and its image is switched off.
    bool hasValue = value_ >= 0 && value_ < static_cast<int>(options_.size());
    if (hasValue) data = options_[static_cast<size_t>(value_)];
    if (auto* t = captionText.Get()) t->SetText(hasValue ? data.text : std::string());
    if (auto* img = captionImage.Get()) {
        img->SetSprite(data.image);
        img->SetEnabled(data.image != nullptr);
    }
    if (auto* p = placeholder.Get()) p->SetEnabled(options_.empty() || value_ == -1);
}

void Dropdown::Set(int value, bool sendCallback) {
    // Without options there is no valid range to clamp to, so the value is left as it is.
    if (value == value_ || options_.empty()) return;
    int lowest = placeholder ? -1 : 0;
    // With three options, 9 becomes 2; -1 is kept with a placeholder and becomes 0 without one.
    value_ = std::clamp(value, lowest, static_cast<int>(options_.size()) - 1);
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(value_);
}

std::vector<Toggle*> Dropdown::itemToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : items_)
        if (auto* t = r.Get()) out.push_back(t);
    return out;
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::OnCancel(BaseEventData&) { Hide(); }

GameObject* Dropdown::CreateDropdownList() {
    // Hangs from the dropdown's bottom edge, as wide as it.
    RectTransform* list = RectTransform::Create("Dropdown List", rectTransform());
    list->SetAnchorMin(Vector2(0, 0));
    list->SetAnchorMax(Vector2(1, 0));
    list->SetPivot(Vector2(0.5f, 1));
    list->SetSizeDelta(Vector2(0, listHeight));
    list->SetAnchoredPosition(Vector2::zero);
    auto* canvas = list->gameObject()->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kListSortingOrder;
    list->gameObject()->AddComponent<GraphicRaycaster>();
    // Show and Hide set the alpha of the whole list through this group.
    list->gameObject()->AddComponent<CanvasGroup>();
    list->gameObject()->AddComponent<Image>();

    RectTransform* viewport = RectTransform::Create("Viewport", list);
    Stretch(viewport);
    viewport->SetPivot(Vector2(0, 1));
    viewport->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = RectTransform::Create("Content", viewport);
    content->SetAnchorMin(Vector2(0, 1));
    content->SetAnchorMax(Vector2(1, 1));
    content->SetPivot(Vector2(0.5f, 1));
    // The content is as tall as all items together: ten options of height 20 need 200 units.
    // Whatever exceeds the viewport is clipped by its mask and reached by scrolling.
    content->SetSizeDelta(Vector2(0, itemHeight * static_cast<float>(options_.size())));
    content->SetAnchoredPosition(Vector2::zero);

    RectTransform* bar = RectTransform::Create("Scrollbar", list);
    bar->SetAnchorMin(Vector2(1, 0));
    bar->SetAnchorMax(Vector2(1, 1));
    bar->SetPivot(Vector2(1, 1));
    bar->SetSizeDelta(Vector2(20, 0));
    bar->SetAnchoredPosition(Vector2::zero);
    bar->gameObject()->AddComponent<Image>();
    // The handle image becomes the scrollbar's target graphic and its rect the part that moves, so
    // both must exist before the scrollbar is wired up.
    RectTransform* handle = RectTransform::Create("Handle", bar);
    Stretch(handle);
    auto* handleImage = handle->gameObject()->AddComponent<Image>();
    auto* scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
    scrollbar->SetTargetGraphic(handleImage);
    scrollbar->SetHandleRect(handle);
    scrollbar->SetDirection(Scrollbar::Direction::BottomToTop);

    auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetViewport(viewport);
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Ties bar and content together; horizontal scrolling is off since the items are as wide as
    // the content.
    scroll->SetVerticalScrollbar(scrollbar);
    return list->gameObject();
}

Toggle* Dropdown::CreateItem(RectTransform* content, int index, const OptionData& option) {
    RectTransform* item = RectTransform::Create("Item " + std::to_string(index) + ": " + option.text, content);
    item->SetAnchorMin(Vector2(0, 1));
    item->SetAnchorMax(Vector2(1, 1));
    item->SetPivot(Vector2(0.5f, 1));
    item->SetSizeDelta(Vector2(0, itemHeight));
    // Items hang from the content's top edge and y points up, so index 2 at height 20 sits at -40.
    item->SetAnchoredPosition(Vector2(0, -itemHeight * static_cast<float>(index)));
    auto* background = item->gameObject()->AddComponent<Image>();

    RectTransform* check = RectTransform::Create("Item Checkmark", item);
    check->SetAnchorMin(Vector2(0, 0.5f));
    check->SetAnchorMax(Vector2(0, 0.5f));
    check->SetSizeDelta(Vector2(itemHeight, itemHeight));
    check->SetAnchoredPosition(Vector2(itemHeight * 0.5f, 0));
    auto* checkmark = check->gameObject()->AddComponent<Image>();
    // Neither checkmark nor label takes pointer hits, which leaves them to the background of the
    // toggle.
    checkmark->SetRaycastTarget(false);

    RectTransform* labelRect = RectTransform::Create("Item Label", item);
    Stretch(labelRect);
    // Moves only the left edge, by the width of the square checkmark, so the text does not run
    // under it.
    labelRect->SetOffsetMin(Vector2(itemHeight, 0));
    auto* label = labelRect->gameObject()->AddComponent<Text>();
    label->SetRaycastTarget(false);
    label->SetText(option.text);
    if (auto* caption = captionText.Get()) label->SetFontSize(caption->fontSize());

    auto* toggle = item->gameObject()->AddComponent<Toggle>();
    toggle->SetTargetGraphic(background);
    toggle->graphic = checkmark;
    // Marks the current option silently; this is a starting state and not a choice by the user.
    toggle->SetIsOnWithoutNotify(index == value_);
    auto* dropdownItem = item->gameObject()->AddComponent<DropdownItem>();
    dropdownItem->toggle = toggle;
    dropdownItem->text = label;
    dropdownItem->image = checkmark;
    return toggle;
}

GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas) {
    RectTransform* blocker = RectTransform::Create("Blocker", RectTransform::Of(rootCanvas->gameObject()));
    // Covers the entire root canvas, so a click outside the list lands here and closes it through
    // the button. The image is fully transparent and is there only to receive the hit.
    Stretch(blocker);
    auto* canvas = blocker->gameObject()->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kListSortingOrder - 1;
    blocker->gameObject()->AddComponent<GraphicRaycaster>();
    auto* image = blocker->gameObject()->AddComponent<Image>();
    image->SetColor(Color::clear);
    auto* button = blocker->gameObject()->AddComponent<Button>();
    button->onClick.AddListener({this, &Dropdown::Hide});
    return blocker->gameObject();
}

void Dropdown::DestroyDropdownList(GameObject* list) { Object::Destroy(list); }

void Dropdown::DestroyBlocker(GameObject* blocker) { Object::Destroy(blocker); }

void Dropdown::Show() {
    // An open list, or one still waiting to be destroyed after Hide, makes this call do nothing.
    if (!IsActive() || !IsInteractable() || list_) return;
    Canvas* root = RootCanvasOf(gameObject());
    // The blocker needs a root canvas to cover, so without one nothing is opened.
    if (!root) return;
    GameObject* list = CreateDropdownList();
    list_ = list;
    items_.clear();
    RectTransform* content = nullptr;
    if (auto* scroll = list->GetComponent<ScrollRect>()) content = scroll->content();
    // Falls back to the list itself when there is no scroll view with a content rect.
    if (!content) content = RectTransform::Of(list);
    Toggle* previous = nullptr;
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        Toggle* toggle = CreateItem(content, i, options_[static_cast<size_t>(i)]);
        if (!toggle) continue;
        items_.emplace_back(toggle);
        // Added after the initial state was set. The listener holds a Ref, so a toggle that has
        // been destroyed is ignored, and it disregards the new state because switching off also
        // counts as a choice.
        toggle->onValueChanged.AddListener({this, [this, ref = Ref<Toggle>(toggle)](bool) {
                                                if (auto* t = ref.Get()) OnSelectItem(t);
                                            }});
        // Up and down walk the options in order.
        Navigation nav;
        nav.mode = Navigation::Mode::Explicit;
        // Links both directions: the previous item gets this one below it and this one gets the
        // previous above. The first item has no upward link and the last none downward.
        if (previous) {
            Navigation prevNav = previous->navigation();
            prevNav.selectOnDown = toggle;
            previous->SetNavigation(prevNav);
            nav.selectOnUp = previous;
        }
        toggle->SetNavigation(nav);
        previous = toggle;
    }
    if (auto* group = list->GetComponent<CanvasGroup>()) group->SetAlpha(1.0f);
    blocker_ = CreateBlocker(root);
    for (auto* t : itemToggles())
        if (t->isOn()) t->Select();
}

void Dropdown::Hide() {
    if (list_) {
        // The list turns invisible at once; its objects remain for the delay.
        if (auto* group = list_->GetComponent<CanvasGroup>()) group->SetAlpha(0.0f);
        // The delay needs an active component to run its routine, so otherwise the list is
        // destroyed directly.
        if (IsActive())
            StartCoroutine(DelayedDestroyDropdownList(alphaFadeSpeed));
        else
            ImmediateDestroyDropdownList();
    }
    if (GameObject* blocker = blocker_.Get()) DestroyBlocker(blocker);
    blocker_ = nullptr;
    // Returns the selection to the dropdown, since the selected item is about to disappear.
    Select();
}

Routine Dropdown::DelayedDestroyDropdownList(float delay) {
    // Waits in real time, so a paused time scale does not keep the list alive.
    co_yield WaitForSecondsRealtime(delay);
    ImmediateDestroyDropdownList();
}

void Dropdown::ImmediateDestroyDropdownList() {
    // Safe to repeat: a list that is already gone is skipped, and clearing list_ lets Show open a
    // new one.
    items_.clear();
    if (GameObject* list = list_.Get()) DestroyDropdownList(list);
    list_ = nullptr;
}

void Dropdown::OnSelectItem(Toggle* toggle) {
    // Clicking the option already chosen switches its toggle off; it is switched on again without
    // notifying, which would otherwise call this method a second time.
    if (!toggle->isOn()) toggle->SetIsOnWithoutNotify(true);
    auto toggles = itemToggles();
    auto it = std::find(toggles.begin(), toggles.end(), toggle);
    if (it == toggles.end()) return;
    // Show appends the toggles in option order, so the position is the option's index: the third
    // toggle gives value 2.
    SetValue(static_cast<int>(it - toggles.begin()));
    Hide();
}

void Dropdown::OnEnable() {
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    // Skips the delay and the reselection that Hide performs, and cleans up before the base class
    // handles the disabling.
    ImmediateDestroyDropdownList();
    if (GameObject* blocker = blocker_.Get()) DestroyBlocker(blocker);
    blocker_ = nullptr;
    Selectable::OnDisable();
}

} // namespace engine::ui
