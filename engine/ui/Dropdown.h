#pragma once
// A selectable showing one of its options; clicking or submitting opens an option
// list (a scroll view of toggles) as a child of the dropdown, drawn in front of
// everything, with a blocker under the root canvas behind it that closes it when
// clicked. Picking an option sets the value and closes the list; cancel on an item
// closes it too. The list is built in code; subclasses can change how.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "engine/ui/Selectable.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class Canvas;
class Image;
class TextComponent;
class Toggle;

class Dropdown;

// On each item of an open option list: the pointer entering selects the item, cancel
// closes the list.
class DropdownItem : public UIBehaviour, public IPointerEnterHandler, public ICancelHandler {
    ENGINE_COMPONENT(DropdownItem)
public:
    void Reflect(FieldVisitor& v) override;
    Ref<Toggle> toggle;
    Ref<TextComponent> text;
    Ref<Image> image;

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
    ENGINE_COMPONENT(Dropdown)
public:
    void Reflect(FieldVisitor& v) override;
    struct OptionData {
        std::string text;
        std::shared_ptr<render::Sprite> image;
        void Reflect(FieldVisitor& v);
        OptionData() = default;
        OptionData(std::string text_, std::shared_ptr<render::Sprite> image_ = nullptr)
            : text(std::move(text_)), image(std::move(image_)) {}
    };

    // Shows the chosen option.
    Ref<TextComponent> captionText;
    Ref<Image> captionImage;
    // Shown instead of a caption while nothing is chosen (value -1 is then allowed).
    Ref<Graphic> placeholder;
    // The option list's look.
    float itemHeight = 20.0f;
    float listHeight = 150.0f;
    float alphaFadeSpeed = 0.15f;

    std::vector<OptionData>& options() { return options_; }
    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> value);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();
    void RefreshShownValue();

    int value() const { return value_; }
    // Clamped to the options; nothing happens for the current value or without options.
    void SetValue(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    EventList<int> onValueChanged;

    void Show();
    // Fades the list out and removes it after alphaFadeSpeed seconds (real time).
    void Hide();
    // The option list exists (it stays until its fade-out ended).
    bool IsExpanded() const { return list_.IsAlive(); }
    GameObject* listObject() const { return list_.Get(); }
    // The option toggles of the open list, in option order.
    std::vector<Toggle*> itemToggles() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnCancel(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Builds the list object with its viewport, content and scrollbar (no items yet).
    virtual GameObject* CreateDropdownList();
    // One option's item under `content`: a toggle with its label and check mark.
    virtual Toggle* CreateItem(RectTransform* content, int index, const OptionData& option);
    virtual GameObject* CreateBlocker(Canvas* rootCanvas);
    virtual void DestroyDropdownList(GameObject* list);
    virtual void DestroyBlocker(GameObject* blocker);

private:
    void Set(int value, bool sendCallback);
    void OnSelectItem(Toggle* toggle);
    Routine DelayedDestroyDropdownList(float delay);
    void ImmediateDestroyDropdownList();

    std::vector<OptionData> options_;
    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    std::vector<Ref<Toggle>> items_;
};

} // namespace engine::ui
