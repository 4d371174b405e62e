/*
 * Paints the parts of settings rows and buttons through two helpers, one that tints a graphic and
 * one that switches an object on or off; both skip a reference that yields null. Reflect hands the
 * parts and colours to a visitor under string names, and Methods registers the look methods under
 * names. No look method checks which look was there before. Each one therefore writes the same set
 * of parts as the other looks of its class, and a part added to one look must be added to its
 * siblings, or the old look would show through.
 */
#include "game/frontend/SettingsRowLooks.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"

namespace Orvane::Frontend {

namespace {
// Works for any part type with a SetColor that accepts a Color; here that is TextComponent and
// Image. The body calls into the part, so both full headers are included above, while the class
// header only declares the types.
template <class G>
void SettingsRowTint(const engine::Ref<G>& part, engine::Color colour) {
    // The pointer is fetched once and tested, so a null part costs only its own tint and the rest
    // of the look is still applied.
    if (auto* g = part.Get()) g->SetColor(colour);
}
// Switches a whole object instead of colouring it, which is why the dropdown's arrow and outline
// have no colour fields.
void SettingsRowShow(const engine::Ref<engine::GameObject>& part, bool shown) {
    if (auto* go = part.Get()) go->SetActive(shown);
}
} // namespace

// The strings are what the visitor sees, and they are independent of the C++ names. Renaming a
// member leaves them as they are, while editing a string changes the field's name for whatever
// uses the visitor.
void ViewSettingsDropdownOptionController::Reflect(engine::FieldVisitor& v) {
    v("selectedText", selectedText);
    v("headerBackground", headerBackground);
    v("selectedArrow", selectedArrow);
    v("selectedOutline", selectedOutline);
    // These colours have initialisers in the class, which hold for as long as nothing writes
    // another value to the field.
    v("selectedTextNormalColor", selectedTextNormalColor);
    v("selectedTextNegativeColor", selectedTextNegativeColor);
    v("selectedTextExpandedColor", selectedTextExpandedColor);
    v("headerBackgroundNormalColor", headerBackgroundNormalColor);
    v("headerBackgroundNegativeColor", headerBackgroundNegativeColor);
    v("headerBackgroundExpandedColor", headerBackgroundExpandedColor);
}

// The base call comes first and keeps the methods that Behaviour registers in the list beside the
// ones added here.
void ViewSettingsDropdownOptionController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    // Anything that looks the method up by name has to use this exact spelling, so the string and
    // its users must change together.
    m("SetNomalDropdown", &ViewSettingsDropdownOptionController::SetNomalDropdown);
    m("SetNegativeDropdown", &ViewSettingsDropdownOptionController::SetNegativeDropdown);
    m("SetExpandedDropdown", &ViewSettingsDropdownOptionController::SetExpandedDropdown);
    // The only registered method in these classes that takes an argument; a caller by name has to
    // supply the bool.
    m("SetInteractable", &ViewSettingsDropdownOptionController::SetInteractable);
}

// The only dropdown look that hides the outline. The arrow is switched on explicitly because the
// expanded look or SetInteractable may have hidden it.
void ViewSettingsDropdownOptionController::SetNomalDropdown() {
    SettingsRowTint(selectedText, selectedTextNormalColor);
    SettingsRowTint(headerBackground, headerBackgroundNormalColor);
    SettingsRowShow(selectedArrow, true);
    SettingsRowShow(selectedOutline, false);
}

// Differs from the normal look in both colours and in the outline. With the default colours the
// contrast flips: light text on a dark header becomes dark text, (0.05, 0.07, 0.12), on a light
// one, (0.85, 0.9, 1).
void ViewSettingsDropdownOptionController::SetNegativeDropdown() {
    SettingsRowTint(selectedText, selectedTextNegativeColor);
    SettingsRowTint(headerBackground, headerBackgroundNegativeColor);
    SettingsRowShow(selectedArrow, true);
    SettingsRowShow(selectedOutline, true);
}

// The only look that hides the arrow. It stays hidden until one of the other two looks or
// SetInteractable(true) shows it again.
void ViewSettingsDropdownOptionController::SetExpandedDropdown() {
    SettingsRowTint(selectedText, selectedTextExpandedColor);
    SettingsRowTint(headerBackground, headerBackgroundExpandedColor);
    SettingsRowShow(selectedArrow, false);
    SettingsRowShow(selectedOutline, true);
}

// Shares the arrow with the three looks, so order matters: SetInteractable(false) followed by
// SetNegativeDropdown() ends with the arrow visible. To keep the arrow hidden on a disabled row,
// call this after the look.
void ViewSettingsDropdownOptionController::SetInteractable(bool shouldBeInteractable) { SettingsRowShow(selectedArrow, shouldBeInteractable); }

// Here selectedArrow is an Image that gets tinted, not an object that is switched on and off as in
// the dropdown, though the field name is the same.
void ViewSettingsSliderOptionController::Reflect(engine::FieldVisitor& v) {
    v("selectedArrow", selectedArrow);
    v("selectedFill", selectedFill);
    v("selectedInputFieldText", selectedInputFieldText);
    v("headerBackground", headerBackground);
    v("selectedArrowNormalColor", selectedArrowNormalColor);
    v("selectedArrowNegativeColor", selectedArrowNegativeColor);
    v("selectedArrowEditColor", selectedArrowEditColor);
    v("selectedFillNormalColor", selectedFillNormalColor);
    v("selectedFillNegativeColor", selectedFillNegativeColor);
    v("selectedFillEditColor", selectedFillEditColor);
    v("selectedInputFieldTextNormalColor", selectedInputFieldTextNormalColor);
    v("selectedInputFieldTextNegativeColor", selectedInputFieldTextNegativeColor);
    v("selectedInputFieldTextEditColor", selectedInputFieldTextEditColor);
    v("headerBackgroundNormalColor", headerBackgroundNormalColor);
    v("headerBackgroundNegativeColor", headerBackgroundNegativeColor);
    v("headerBackgroundEditColor", headerBackgroundEditColor);
}

// All three looks are registered without arguments, so a caller picks the look purely by the name
// it calls.
void ViewSettingsSliderOptionController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNomalSlider", &ViewSettingsSliderOptionController::SetNomalSlider);
    m("SetNegativeSlider", &ViewSettingsSliderOptionController::SetNegativeSlider);
    m("SetEditSlider", &ViewSettingsSliderOptionController::SetEditSlider);
}

// Only colours change in the slider looks; no part is shown or hidden, so visibility set elsewhere
// is left alone.
void ViewSettingsSliderOptionController::SetNomalSlider() {
    SettingsRowTint(selectedArrow, selectedArrowNormalColor);
    SettingsRowTint(selectedFill, selectedFillNormalColor);
    SettingsRowTint(selectedInputFieldText, selectedInputFieldTextNormalColor);
    SettingsRowTint(headerBackground, headerBackgroundNormalColor);
}

void ViewSettingsSliderOptionController::SetNegativeSlider() {
    SettingsRowTint(selectedArrow, selectedArrowNegativeColor);
    SettingsRowTint(selectedFill, selectedFillNegativeColor);
    SettingsRowTint(selectedInputFieldText, selectedInputFieldTextNegativeColor);
    SettingsRowTint(headerBackground, headerBackgroundNegativeColor);
}

// Nothing here ends the edit look by itself. It stays until SetNomalSlider or SetNegativeSlider
// repaints the same four parts.
void ViewSettingsSliderOptionController::SetEditSlider() {
    SettingsRowTint(selectedArrow, selectedArrowEditColor);
    SettingsRowTint(selectedFill, selectedFillEditColor);
    SettingsRowTint(selectedInputFieldText, selectedInputFieldTextEditColor);
    SettingsRowTint(headerBackground, headerBackgroundEditColor);
}

// Two colours per part, as this row has no third look; a new look would need its own colour for
// each of the three parts here and in the class.
void ViewSettingsBindingOptionController::Reflect(engine::FieldVisitor& v) {
    v("selectedHeaderText", selectedHeaderText);
    v("bindingKey", bindingKey);
    v("headerBackground", headerBackground);
    v("selectedHeaderTextNormalColor", selectedHeaderTextNormalColor);
    v("selectedHeaderTextNegativeColor", selectedHeaderTextNegativeColor);
    v("bindingKeyNormalColor", bindingKeyNormalColor);
    v("bindingKeyNegativeColor", bindingKeyNegativeColor);
    v("headerBackgroundNormalColor", headerBackgroundNormalColor);
    v("headerBackgroundNegativeColor", headerBackgroundNegativeColor);
}

void ViewSettingsBindingOptionController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNomalBinding", &ViewSettingsBindingOptionController::SetNomalBinding);
    m("SetNegativeBinding", &ViewSettingsBindingOptionController::SetNegativeBinding);
}

// Repaints all three parts, so it fully undoes SetNegativeBinding whatever the order or number of
// earlier calls.
void ViewSettingsBindingOptionController::SetNomalBinding() {
    SettingsRowTint(selectedHeaderText, selectedHeaderTextNormalColor);
    SettingsRowTint(bindingKey, bindingKeyNormalColor);
    SettingsRowTint(headerBackground, headerBackgroundNormalColor);
}

void ViewSettingsBindingOptionController::SetNegativeBinding() {
    SettingsRowTint(selectedHeaderText, selectedHeaderTextNegativeColor);
    SettingsRowTint(bindingKey, bindingKeyNegativeColor);
    SettingsRowTint(headerBackground, headerBackgroundNegativeColor);
}

// Six parts with two colours each make eighteen entries; a new part needs three more, plus a tint
// in both looks below.
void ViewSettingsLongResetController::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("arrow", arrow);
    v("border", border);
    v("textBackground", textBackground);
    v("arrowBackground", arrowBackground);
    v("layoutBackground", layoutBackground);
    v("textNormalColor", textNormalColor);
    v("textNegativeColor", textNegativeColor);
    v("arrowNormalColor", arrowNormalColor);
    v("arrowNegativeColor", arrowNegativeColor);
    v("borderNormalColor", borderNormalColor);
    v("borderNegativeColor", borderNegativeColor);
    v("textBackgroundNormalColor", textBackgroundNormalColor);
    v("textBackgroundNegativeColor", textBackgroundNegativeColor);
    v("arrowBackgroundNormalColor", arrowBackgroundNormalColor);
    v("arrowBackgroundNegativeColor", arrowBackgroundNegativeColor);
    v("layoutBackgroundNormalColor", layoutBackgroundNormalColor);
    v("layoutBackgroundNegativeColor", layoutBackgroundNegativeColor);
}

// SetNomalButton and SetNegativeButton are also registered by the simple text button, so the name
// alone doesn't tell the two classes apart; the component it is called on does.
void ViewSettingsLongResetController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNomalButton", &ViewSettingsLongResetController::SetNomalButton);
    m("SetNegativeButton", &ViewSettingsLongResetController::SetNegativeButton);
}

// Each of the three backgrounds is tinted from its own field, so changing one colour leaves the
// other two as they were.
void ViewSettingsLongResetController::SetNomalButton() {
    SettingsRowTint(text, textNormalColor);
    SettingsRowTint(arrow, arrowNormalColor);
    SettingsRowTint(border, borderNormalColor);
    SettingsRowTint(textBackground, textBackgroundNormalColor);
    SettingsRowTint(arrowBackground, arrowBackgroundNormalColor);
    SettingsRowTint(layoutBackground, layoutBackgroundNormalColor);
}

// Mirrors SetNomalButton part for part, which is what lets either call replace the other
// completely.
void ViewSettingsLongResetController::SetNegativeButton() {
    SettingsRowTint(text, textNegativeColor);
    SettingsRowTint(arrow, arrowNegativeColor);
    SettingsRowTint(border, borderNegativeColor);
    SettingsRowTint(textBackground, textBackgroundNegativeColor);
    SettingsRowTint(arrowBackground, arrowBackgroundNegativeColor);
    SettingsRowTint(layoutBackground, layoutBackgroundNegativeColor);
}

// The long reset button's arrow and border appear here too, but with a single background and no
// text.
void ViewSettingsSimpleResetController::Reflect(engine::FieldVisitor& v) {
    v("arrow", arrow);
    v("border", border);
    v("background", background);
    v("arrowNormalColor", arrowNormalColor);
    v("arrowNegativeColor", arrowNegativeColor);
    v("borderNormalColor", borderNormalColor);
    v("borderNegativeColor", borderNegativeColor);
    v("backgroundNormalColor", backgroundNormalColor);
    v("backgroundNegativeColor", backgroundNegativeColor);
}

void ViewSettingsSimpleResetController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNomalReset", &ViewSettingsSimpleResetController::SetNomalReset);
    m("SetNegativeReset", &ViewSettingsSimpleResetController::SetNegativeReset);
}

// Calling it again without changing the fields sets the same colours, so repeated calls do no
// harm.
void ViewSettingsSimpleResetController::SetNomalReset() {
    SettingsRowTint(arrow, arrowNormalColor);
    SettingsRowTint(border, borderNormalColor);
    SettingsRowTint(background, backgroundNormalColor);
}

void ViewSettingsSimpleResetController::SetNegativeReset() {
    SettingsRowTint(arrow, arrowNegativeColor);
    SettingsRowTint(border, borderNegativeColor);
    SettingsRowTint(background, backgroundNegativeColor);
}

// The same layout as the simple reset button, with a text in place of the arrow.
void ViewSettingsSimpleTextButtonController::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("border", border);
    v("background", background);
    v("textNormalColor", textNormalColor);
    v("textNegativeColor", textNegativeColor);
    v("borderNormalColor", borderNormalColor);
    v("borderNegativeColor", borderNegativeColor);
    v("backgroundNormalColor", backgroundNormalColor);
    v("backgroundNegativeColor", backgroundNegativeColor);
}

void ViewSettingsSimpleTextButtonController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetNomalButton", &ViewSettingsSimpleTextButtonController::SetNomalButton);
    m("SetNegativeButton", &ViewSettingsSimpleTextButtonController::SetNegativeButton);
}

// The colours are read from the fields at the moment of the call, so a changed field shows only
// after the next look call.
void ViewSettingsSimpleTextButtonController::SetNomalButton() {
    SettingsRowTint(text, textNormalColor);
    SettingsRowTint(border, borderNormalColor);
    SettingsRowTint(background, backgroundNormalColor);
}

void ViewSettingsSimpleTextButtonController::SetNegativeButton() {
    SettingsRowTint(text, textNegativeColor);
    SettingsRowTint(border, borderNegativeColor);
    SettingsRowTint(background, backgroundNegativeColor);
}

} // namespace Orvane::Frontend
