/*
 * Switches an image's colour, a text's colour or the object's own local pose by an index into a
 * configured list, and prepends strings to a text. The indexed setters share one bounds-checked
 * lookup that returns null for a bad index, and each tests that result before it touches its
 * target or its stored state.
 */
#include "game/interactable/InteractableHelpers.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"

namespace Orvane::Interactable::Helpers {

namespace {
// The pointer refers into the list itself, so use it before the list can change.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    // With three entries, 0 to 2 are found while -1 and 3 give null. The negative test also keeps
    // the cast below from turning -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
} // namespace

void ImageColorSetter::SetColor(int color) {
    if (const auto* c = At(colors, color))
        if (auto* i = image.Get()) i->SetColor(*c);
}
void ImageColorSetter::Reflect(engine::FieldVisitor& v) {
    v("image", image);
    v("colors", colors);
}
void ImageColorSetter::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetColor", &ImageColorSetter::SetColor);
}

void TextColorSetter::SetColor(int color) {
    if (const auto* c = At(colors, color))
        if (auto* t = text.Get()) t->SetColor(*c);
}
void TextColorSetter::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("colors", colors);
}
void TextColorSetter::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetColor", &TextColorSetter::SetColor);
}

void PositionSetter::SetPositionState(int state) {
    const auto* p = At(positionStates, state);
    if (!p) return;
    // Recorded only after the lookup succeeded, so a rejected index leaves the last applied state
    // on record.
    currentState = state;
    transform()->SetLocalPosition(*p);
}
void PositionSetter::Reflect(engine::FieldVisitor& v) {
    v("positionStates", positionStates);
    v("currentState", currentState);
}
void PositionSetter::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetPositionState", &PositionSetter::SetPositionState);
}

void RotationSetter::SetRotationState(int state) {
    const auto* e = At(rotationStates, state);
    if (!e) return;
    currentState = state;
    transform()->SetLocalRotation(engine::Quaternion::Euler(*e));
}
void RotationSetter::Reflect(engine::FieldVisitor& v) {
    v("rotationStates", rotationStates);
    v("currentState", currentState);
}
void RotationSetter::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetRotationState", &RotationSetter::SetRotationState);
}

void TextStringAdd::AddStringAtTheBeginning(std::string textString) {
    // Builds the whole new string before replacing the old one. Calls accumulate: adding "A" and
    // then "B" to "C" shows "BAC".
    if (auto* t = text.Get()) t->SetText(std::move(textString) + t->text());
}
void TextStringAdd::Reflect(engine::FieldVisitor& v) { v("text", text); }
void TextStringAdd::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("AddStringAtTheBeginning", &TextStringAdd::AddStringAtTheBeginning);
}

} // namespace Orvane::Interactable::Helpers
