// The authored fields of the UI components and value types, for loading content,
// cloning and saving. Runtime state (pointer, selection and fade state, cached
// layout results) is not listed. Sprites, textures and materials are named by content path.
#include "engine/core/EventListFields.h"
#include "engine/core/Methods.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/Button.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/BaseRaycaster.h"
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
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIInputModule.h"

namespace engine::ui {

// Each Reflect passes a visitor pairs of a quoted key and the member it stands for, so one list
// serves whatever visitor is given. The key is what the visitor sees: a member can be renamed
// freely, while a changed key is a different field. Members go in directly, so no setter runs from
// these lists. Where a class extends another one listed here, it calls that class's Reflect first
// and then adds its own fields. The Methods functions work the same way, pairing a name with a
// member function pointer, and also start with the inherited list where they have one.
void RectOffset::Reflect(FieldVisitor& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
}

void ColorBlock::Reflect(FieldVisitor& v) {
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("selectedColor", selectedColor);
    v("disabledColor", disabledColor);
    v("colorMultiplier", colorMultiplier);
    v("fadeDuration", fadeDuration);
}

// Four sprites with no entry for the normal state, unlike the colours and triggers around it,
// which have five states each.
void SpriteState::Reflect(FieldVisitor& v) {
    v("highlightedSprite", highlightedSprite);
    v("pressedSprite", pressedSprite);
    v("selectedSprite", selectedSprite);
    v("disabledSprite", disabledSprite);
}

void AnimationTriggers::Reflect(FieldVisitor& v) {
    v("normalTrigger", normalTrigger);
    v("highlightedTrigger", highlightedTrigger);
    v("pressedTrigger", pressedTrigger);
    v("selectedTrigger", selectedTrigger);
    v("disabledTrigger", disabledTrigger);
}

// The four selectOn targets are passed whatever the mode is, so targets that the current mode may
// not use are still kept.
void Navigation::Reflect(FieldVisitor& v) {
    v("mode", mode);
    v("wrapAround", wrapAround);
    v("selectOnUp", selectOnUp);
    v("selectOnDown", selectOnDown);
    v("selectOnLeft", selectOnLeft);
    v("selectOnRight", selectOnRight);
}

// One entry of a dropdown's list. Dropdown::Reflect passes the options as a single field, and this
// gives the parts of each.
void Dropdown::OptionData::Reflect(FieldVisitor& v) {
    v("text", text);
    v("image", image);
}

// Position is not among these four values. On a root canvas in a screen space mode,
// Canvas::UpdateRootRect sets all four again, so what is authored there lasts only until that
// runs.
void RectTransform::Reflect(FieldVisitor& v) {
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("sizeDelta", sizeDelta_);
}

// These are the canvas's own stored values. The getters renderMode(), worldCamera() and
// scaleFactor() answer for the root, so a nested canvas keeps values here that its getters do not
// show. registration_ is left out because OnEnable hands out a new number each time.
void Canvas::Reflect(FieldVisitor& v) {
    v("renderMode", renderMode_);
    v("worldCamera", worldCamera_);
    v("planeDistance", planeDistance_);
    v("scaleFactor", scaleFactor_);
    v("referencePixelsPerUnit", referencePixelsPerUnit);
    v("sortingOrder", sortingOrder);
    v("sortingLayerID", sortingLayerID);
    v("overrideSorting", overrideSorting);
    v("pixelPerfect", pixelPerfect);
    v("targetDisplay", targetDisplay);
}

// The keys referencePixelsPerUnit and scaleFactor also appear in Canvas, but they name the
// scaler's own members here. Both sets are kept separately, so a change to one list does not carry
// over to the other.
void CanvasScaler::Reflect(FieldVisitor& v) {
    v("uiScaleMode", uiScaleMode);
    v("referencePixelsPerUnit", referencePixelsPerUnit);
    v("scaleFactor", scaleFactor);
    v("referenceResolution", referenceResolution);
    v("screenMatchMode", screenMatchMode);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("physicalUnit", physicalUnit);
    v("fallbackScreenDPI", fallbackScreenDPI);
    v("defaultSpriteDPI", defaultSpriteDPI);
    v("dynamicPixelsPerUnit", dynamicPixelsPerUnit);
}

// Three of these also have a setter in CanvasGroup::Methods; ignoreParentGroups has none there.
void CanvasGroup::Reflect(FieldVisitor& v) {
    v("alpha", alpha_);
    v("interactable", interactable_);
    v("blocksRaycasts", blocksRaycasts_);
    v("ignoreParentGroups", ignoreParentGroups_);
}

void CanvasRenderer::Reflect(FieldVisitor& v) { v("cull", cull); }

void GraphicRaycaster::Reflect(FieldVisitor& v) { v("ignoreReversedGraphics", ignoreReversedGraphics); }

// The shared part of Image, RawImage and TextComponent, which call this before their own fields. A
// field added here reaches all three, and its key must not clash with one of theirs.
void Graphic::Reflect(FieldVisitor& v) {
    v("color", color_);
    v("material", material_);
    v("raycastTarget", raycastTarget_);
    v("raycastPadding", raycastPadding);
}

void Image::Reflect(FieldVisitor& v) {
    // Without this call an image would lose its colour, material and raycast settings. The call
    // names Graphic explicitly, since a plain Reflect(v) would call this method again without end.
    Graphic::Reflect(v);
    v("sprite", sprite_);
    v("type", type);
    v("preserveAspect", preserveAspect);
    v("fillCenter", fillCenter);
    v("fillMethod", fillMethod);
    v("fillAmount", fillAmount_);
    v("fillClockwise", fillClockwise);
    v("fillOrigin", fillOrigin);
    v("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    v("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
    v("maskable", maskable);
}

void RawImage::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("texture", texture_);
    v("uvRect", uvRect_);
}

// Key and member differ for word wrapping: the key is enableWordWrapping, the member
// wordWrapping_. Keep the key when the member is renamed.
void TextComponent::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("text", text_);
    v("richText", richText_);
    v("maxVisibleCharacters", maxVisibleCharacters_);
    v("fontSize", fontSize_);
    v("fontStyle", fontStyle_);
    v("alignment", alignment);
    v("enableWordWrapping", wordWrapping_);
    v("overflowMode", overflowMode);
    v("characterSpacing", characterSpacing_);
    v("lineSpacing", lineSpacing_);
    v("font", font);
    v("spriteAsset", spriteAsset);
}

// The label has a text of its own besides the reference to a text component. Its text key names
// text_ of this class, not the text field in TextComponent's list.
void InputIconsPromptLabel::Reflect(FieldVisitor& v) {
    v("textComponent", textComponent);
    v("text", text_);
    v("glyphData", glyphData_);
}

void RectMask2D::Reflect(FieldVisitor& v) { v("padding", padding); }

void Mask::Reflect(FieldVisitor& v) { v("showMaskGraphic", showMaskGraphic); }

// The common part of the two layout group lists that follow. Spacing is not here, because each of
// those classes has its own spacing_ member.
void LayoutGroup::Reflect(FieldVisitor& v) {
    v("padding", padding_);
    v("childAlignment", childAlignment_);
}

void HorizontalOrVerticalLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v("spacing", spacing_);
    // From here to childScaleHeight the keys carry a "child" prefix that the members lack, as
    // childControlWidth does for controlWidth_.
    v("childForceExpandWidth", forceExpandWidth_);
    v("childForceExpandHeight", forceExpandHeight_);
    v("childControlWidth", controlWidth_);
    v("childControlHeight", controlHeight_);
    v("childScaleWidth", scaleWidth_);
    v("childScaleHeight", scaleHeight_);
    v("reverseArrangement", reverse_);
}

void GridLayoutGroup::Reflect(FieldVisitor& v) {
    LayoutGroup::Reflect(v);
    v("startCorner", startCorner_);
    v("startAxis", startAxis_);
    v("cellSize", cellSize_);
    v("spacing", spacing_);
    v("constraint", constraint_);
    v("constraintCount", constraintCount_);
}

// All seven values are passed, the sizes too when ignoreLayout_ is set, so turning the flag off
// again brings back the authored sizes.
void LayoutElement::Reflect(FieldVisitor& v) {
    v("ignoreLayout", ignoreLayout_);
    v("minWidth", minWidth_);
    v("minHeight", minHeight_);
    v("preferredWidth", preferredWidth_);
    v("preferredHeight", preferredHeight_);
    v("flexibleWidth", flexibleWidth_);
    v("flexibleHeight", flexibleHeight_);
    v("layoutPriority", layoutPriority_);
}

void ContentSizeFitter::Reflect(FieldVisitor& v) {
    v("horizontalFit", horizontalFit_);
    v("verticalFit", verticalFit_);
}

void AspectRatioFitter::Reflect(FieldVisitor& v) {
    v("aspectMode", aspectMode_);
    v("aspectRatio", aspectRatio_);
}

// Only the object to select first is listed; which object is selected at the moment is not.
void EventSystem::Reflect(FieldVisitor& v) {
    v("firstSelected", firstSelected_);
    v("sendNavigationEvents", sendNavigationEvents);
    v("pixelDragThreshold", pixelDragThreshold);
}

void UIInputModule::Reflect(FieldVisitor& v) {
    v("repeatDelay", repeatDelay);
    v("inputActionsPerSecond", inputActionsPerSecond);
    v("moveDeadZone", moveDeadZone);
    v("deselectOnBackgroundClick", deselectOnBackgroundClick);
}

// The shared part of Toggle, Button, Slider, Scrollbar, Dropdown and InputField, each of which
// calls it first. The settings for colours, sprites and animation triggers are all passed
// whichever transition_ is chosen, so switching the transition does not drop the others.
void Selectable::Reflect(FieldVisitor& v) {
    v("navigation", navigation_);
    v("transition", transition_);
    v("colors", colors_);
    v("spriteState", spriteState_);
    v("animationTriggers", animationTriggers_);
    v("targetGraphic", targetGraphic_);
    v("interactable", interactable_);
}

void Toggle::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("toggleTransition", toggleTransition);
    v("graphic", graphic);
    v("group", group_);
    // The stored state goes in as it is: neither SetIsOn nor SetIsOnWithoutNotify runs from this
    // list, and group_ is not consulted here.
    v("isOn", isOn_);
    v("onValueChanged", onValueChanged);
}

void ToggleGroup::Reflect(FieldVisitor& v) { v("allowSwitchOff", allowSwitchOff); }

// onClick is itself a field, so its listeners belong to the authored content along with the
// inherited settings.
void Button::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("onClick", onClick);
}

// The start of the list for Toggle and Slider, which both call this and so offer Select too.
void Selectable::Methods(MethodList& m) { m("Select", &Selectable::Select); }

void CanvasGroup::Methods(MethodList& m) {
    // The inherited names go in first. Leaving this call out would drop them for canvas groups.
    UIBehaviour::Methods(m);
    m("SetAlpha", &CanvasGroup::SetAlpha);
    m("SetInteractable", &CanvasGroup::SetInteractable);
    m("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

// Both ways of setting the state are offered by name, so content can choose between them. The
// names are separate from the field keys: isOn in Reflect, SetIsOn here.
void Toggle::Methods(MethodList& m) {
    Selectable::Methods(m);
    m("SetIsOn", &Toggle::SetIsOn);
    m("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Slider::Methods(MethodList& m) {
    Selectable::Methods(m);
    m("SetValue", &Slider::SetValue);
    m("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    m("SetNormalizedValue", &Slider::SetNormalizedValue);
}

// The range and wholeNumbers_ come before value_, and value_ is passed as stored. With minValue_ 0
// and maxValue_ 1, a stored 5 reaches the visitor as 5: nothing in this method clamps or rounds
// it.
void Slider::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("fillRect", fillRect_);
    v("handleRect", handleRect_);
    v("direction", direction_);
    v("minValue", minValue_);
    v("maxValue", maxValue_);
    v("wholeNumbers", wholeNumbers_);
    v("value", value_);
    v("onValueChanged", onValueChanged);
}

// The direction_, value_ and handleRect_ here are the scrollbar's own members, sharing only their
// keys with Slider. A key changed in one class has to be considered separately in the other.
void Scrollbar::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("handleRect", handleRect_);
    v("direction", direction_);
    v("value", value_);
    v("size", size_);
    v("numberOfSteps", numberOfSteps_);
    v("onValueChanged", onValueChanged);
}

// Unlike the controls around it, this list does not start from Selectable. It holds links and
// tuning values only: no scroll offset or speed is passed.
void ScrollRect::Reflect(FieldVisitor& v) {
    v("content", content_);
    v("viewport", viewport_);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("scrollSensitivity", scrollSensitivity);
    v("horizontalScrollbar", horizontalScrollbar_);
    v("verticalScrollbar", verticalScrollbar_);
    v("onValueChanged", onValueChanged);
}

void DropdownItem::Reflect(FieldVisitor& v) {
    v("toggle", toggle);
    v("text", text);
    v("image", image);
}

// options_ comes before value_, so a visitor working in call order has handled the entries before
// the chosen value. Whether the list is open is not passed.
void Dropdown::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("captionText", captionText);
    v("captionImage", captionImage);
    v("placeholder", placeholder);
    v("itemHeight", itemHeight);
    v("listHeight", listHeight);
    v("alphaFadeSpeed", alphaFadeSpeed);
    v("options", options_);
    v("value", value_);
    v("onValueChanged", onValueChanged);
}

void InputField::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    // The text goes in whole and ahead of characterLimit_. A stored ten-letter text with a limit
    // of 4 is passed with all ten letters, as this method does not apply the limit.
    v("text", text_);
    v("characterLimit", characterLimit_);
    v("contentType", contentType_);
    v("lineType", lineType);
    v("characterValidation", characterValidation);
    v("inputType", inputType);
    v("readOnly", readOnly);
    v("richText", richText);
    v("asteriskChar", asteriskChar);
    v("shouldActivateOnSelect", shouldActivateOnSelect);
    v("onFocusSelectAll", onFocusSelectAll);
    v("onValueChanged", onValueChanged);
    v("onEndEdit", onEndEdit);
    v("onSubmit", onSubmit);
    v("onSelect", onSelect);
    v("onDeselect", onDeselect);
}

} // namespace engine::ui
