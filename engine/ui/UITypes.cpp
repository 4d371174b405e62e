#include "engine/ui/UITypes.h"

#include "engine/assets/ObjectReader.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/ui/BaseRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/core/CloneHooks.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIPolyline.h"
#include "engine/ui/UIInputModule.h"

namespace engine::ui {

void RegisterUITypes() {
    RegisterComponent<RectTransform>();
    // Content gives a UI object's position relative to its anchors: the authored x and y of
    // its transform become the anchored position once the anchors are read. Parents come
    // first, so the children copied in from nested prefabs before this rect was read are
    // moved to their anchors in it.
    ObjectReader::SetAfterLoad(detail::CppTypeName<RectTransform>(), [](Component& c) {
        auto& rect = static_cast<RectTransform&>(c);
        const Vector3 local = rect.transform()->localPosition();
        rect.SetAnchoredPosition({local.x, local.y});
        rect.RelayOutChildren();
    });
    // A copy keeps the original's offset from its anchors, whatever its new parent's size.
    SetAfterClone(typeid(RectTransform), [](Component& copy, const Component& original) {
        static_cast<RectTransform&>(copy).SetAnchoredPosition(static_cast<const RectTransform&>(original).anchoredPosition());
    });
    RegisterComponent<Canvas>();
    RegisterComponent<CanvasScaler>();
    RegisterComponent<CanvasGroup>();
    RegisterComponent<CanvasRenderer>();
    RegisterComponent<GraphicRaycaster>();
    RegisterComponent<Image>();
    RegisterComponent<RawImage>();
    RegisterComponent<Text>();
    RegisterComponent<WorldText>();
    RegisterComponent<LegacyText>();
    RegisterComponent<InputIconsPromptLabel>();
    RegisterComponent<UIPolyline>();
    RegisterComponent<RectMask2D>();
    RegisterComponent<Mask>();
    RegisterComponent<HorizontalLayoutGroup>();
    RegisterComponent<VerticalLayoutGroup>();
    RegisterComponent<GridLayoutGroup>();
    RegisterComponent<LayoutElement>();
    RegisterComponent<ContentSizeFitter>();
    RegisterComponent<AspectRatioFitter>();
    RegisterComponent<EventSystem>();
    RegisterComponent<UIInputModule>();
    RegisterComponent<InputSystemUIInputModule>();
    RegisterComponent<Selectable>();
    RegisterComponent<Button>();
    RegisterComponent<Toggle>();
    RegisterComponent<ToggleGroup>();
    RegisterComponent<Slider>();
    RegisterComponent<Scrollbar>();
    RegisterComponent<ScrollRect>();
    RegisterComponent<Dropdown>();
    RegisterComponent<DropdownItem>();
    RegisterComponent<InputField>();
}

} // namespace engine::ui
