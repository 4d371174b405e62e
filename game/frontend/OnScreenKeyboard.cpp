/*
 * Types into an input field through on-screen keys. The field in focus is the shared target: key
 * presses change its text, and without one they write nothing. SetActiveFocus sets that target and
 * opens the keyboard; closing it ends the field's edit, hands the selection back and clears the
 * target. The look is kept in members that Start pushes through the same setters used at run time.
 * MyCustomKeyboard sits on top and applies colour and sprite presets by index.
 */
#include "game/frontend/OnScreenKeyboard.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/localization/TextCase.h"
#include "engine/log/Log.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/PlatformFloatingKeyboard.h"

void OnScreenKeyboard::Reflect(engine::FieldVisitor& v) {
    v("showNumeric", showNumeric);
    v("textColor", textColor);
    v("mainColor", mainColor);
    v("specialColor", specialColor);
    v("backgroundColor", backgroundColor);
    v("mainSprite", mainSprite);
    v("specialSprite", specialSprite);
    v("panels", panels);
    v("keys", keys);
    v("specialKeys", specialKeys);
    v("selectKeyWhenShowingUp", selectKeyWhenShowingUp);
}

void OnScreenKeyboard::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("WriteKey", &OnScreenKeyboard::WriteKey);
    m("WriteSpecialKey", &OnScreenKeyboard::WriteSpecialKey);
    m("SwitchCaps", &OnScreenKeyboard::SwitchCaps);
    m("SetCaps", &OnScreenKeyboard::SetCaps);
    m("SetKeyboardType", &OnScreenKeyboard::SetKeyboardType);
    m("ShowNumeric", &OnScreenKeyboard::ShowNumeric);
    m("FocusPrevious", &OnScreenKeyboard::FocusPrevious);
    m("FocusNext", &OnScreenKeyboard::FocusNext);
}

// Applies the reflected values through the setters, since loading the members alone does not touch
// the panels, images and labels.
void OnScreenKeyboard::Start() {
    ShowNumeric(showNumeric);
    SetTextColor(textColor);
    SetMainColor(mainColor);
    SetSpecialColor(specialColor);
    SetBackgroundColor(backgroundColor);
    SetMainSprite(mainSprite);
    SetSpecialSprite(specialSprite);
}

// Finds a key's label by the child name "Text", so renaming that child leaves the key unlabelled.
// Null is a normal answer, and callers skip such a key.
engine::ui::TextComponent* OnScreenKeyboard::LabelOf(engine::GameObject* key) {
    if (!key) return nullptr;
    auto* child = key->transform()->Find("Text");
    return child ? child->gameObject()->GetComponent<engine::ui::TextComponent>() : nullptr;
}

// Types what the label shows at this moment, which is how caps work: after SetCaps(true) a key
// labelled "a" reads "A" and types "A". The text is added at the end of the field.
void OnScreenKeyboard::WriteKey(engine::Ref<engine::ui::TextComponent> label) {
    auto* field = focus.Get();
    auto* shown = label.Get();
    if (!field || !shown) return;
    field->SetText(field->text() + shown->text());
}

// The numbers are what the special keys pass in: 0 deletes, 1 and 3 hide the keyboard, 2 flips
// caps, and 4, 5 and 8 choose panel 1, 2 and 0. Other numbers do nothing.
void OnScreenKeyboard::WriteSpecialKey(int n) {
    switch (n) {
    case 0:
        if (auto* field = focus.Get(); field && !field->text().empty()) {
            // Removes the last character, not the last byte of its UTF-8 form.
            std::string text = field->text();
            // Starts at the last byte and steps back over UTF-8 continuation bytes, those of the
            // form 10xxxxxx. For "aé", the bytes 61 C3 A9, cut goes from 2 to 1 and erasing from
            // there leaves "a". The test for cut > 0 keeps the index inside the text.
            size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text.erase(cut);
            field->SetText(text);
        }
        break;
    case 1:
    case 3:
        if (auto* controller = _platformFloatingKeyboardController.Get()) controller->HideKeyboard();
        break;
    case 2: SetCaps(!capsEnabled); break;
    case 4: SetKeyboardType(1); break;
    case 5: SetKeyboardType(2); break;
    case 8: SetKeyboardType(0); break;
    default: break;
    }
}

// Rewrites the labels themselves, which WriteKey then reads. Only the list of ordinary keys is
// changed, so labels of special keys keep their case.
void OnScreenKeyboard::SetCaps(bool b) {
    for (auto& key : keys) {
        auto* label = LabelOf(key.Get());
        if (!label) continue;
        label->SetText(b ? engine::localization::ToUpper(label->text()) : engine::localization::ToLower(label->text()));
    }
    capsEnabled = b;
}

// Shows one of the first three panels and hides the other two: type 1 turns panel 1 on and panels
// 0 and 2 off. A number outside 0 to 2 changes nothing, so it cannot leave all three hidden. Panel
// 3 is the numeric one and is handled by ShowNumeric.
void OnScreenKeyboard::SetKeyboardType(int n) {
    if (n < 0 || n > 2) return;
    for (int i = 0; i < 3 && i < static_cast<int>(panels.size()); ++i)
        if (auto* panel = panels[static_cast<size_t>(i)].Get()) panel->SetActive(i == n);
}

void OnScreenKeyboard::ShowNumeric(bool b) {
    if (panels.size() > 3)
        if (auto* numeric = panels[3].Get()) numeric->SetActive(b);
    // Remembered even when there is no fourth panel; SwitchNumpad flips this value.
    showNumeric = b;
}

// Works only on a change of state, so showing an open keyboard does not restart its animation, and
// hiding a closed one does not end an edit twice.
void OnScreenKeyboard::SetActive(bool b) {
    auto* animator = gameObject()->GetComponent<engine::render::Animator>();
    if (b && !isActive) {
        if (animator) {
            animator->Rebind();
            animator->SetEnabled(true);
        }
        if (auto* first = selectKeyWhenShowingUp.Get()) SelectAtEndOfFrame(*this, first->gameObject());
    } else if (!b && isActive) {
        if (animator) animator->SetBool("Hide", true);
        if (auto* field = focus.Get()) {
            // What was typed ends the field's edit, as leaving a field typed into does.
            field->onEndEdit.Invoke(field->text());
            // The field runs the wait: the keyboard's own object may go inactive before the frame ends.
            SelectAtEndOfFrame(*field, field->gameObject());
        }
        // Cleared last, because the steps above still need the field. From here on keys write
        // nothing until a new focus is set.
        focus = nullptr;
    }
    isActive = b;
}

// The focus is set even when the keyboard is already open, so it moves to another field without
// closing. With a null field the keyboard opens but its keys write nothing.
void OnScreenKeyboard::SetActiveFocus(engine::ui::InputField* field) {
    focus = field;
    SetActive(true);
    if (field) {
        field->MoveTextEnd(true);
    }
}

// The runner is the behaviour that carries the coroutine, and it must be active in the hierarchy
// to do so; otherwise the selection is skipped.
void OnScreenKeyboard::SelectAtEndOfFrame(engine::Behaviour& runner, engine::GameObject* target) {
    if (!target || !runner.gameObject()->activeInHierarchy()) return;
    runner.StartCoroutine(SelectAfterFrame(target));
}

// Takes a Ref and not a plain pointer, because the target may disappear during the wait. Both it
// and the event system are therefore looked up only after the frame's end.
engine::Routine OnScreenKeyboard::SelectAfterFrame(engine::Ref<engine::GameObject> target) {
    co_yield engine::WaitForEndOfFrame{};
    auto* events = engine::ui::EventSystem::current();
    auto* go = target.Get();
    if (!events || !go) co_return;
    events->SetSelectedGameObject(nullptr);
    events->SetSelectedGameObject(go);
}

// Changes the target only; unlike SetActiveFocus it neither opens the keyboard nor moves the
// caret.
void OnScreenKeyboard::SetFocus(engine::ui::InputField* field) { focus = field; }

void OnScreenKeyboard::SetPlatformFloatingKeyboardController(Vellora::Platforms::PlatformFloatingKeyboard* controller) {
    _platformFloatingKeyboardController = controller;
}

void OnScreenKeyboard::FocusNext() { FocusNeighbour(true); }
void OnScreenKeyboard::FocusPrevious() { FocusNeighbour(false); }

// Looks sideways first and vertically second: next tries right, then down, and previous tries
// left, then up. A form laid out in a row or in a column can thus be walked with the same two
// keys. With no neighbour the focus stays.
void OnScreenKeyboard::FocusNeighbour(bool next) {
    auto* field = focus.Get();
    if (!field) return;
    engine::ui::Selectable* neighbour = next ? field->FindSelectableOnRight() : field->FindSelectableOnLeft();
    if (!neighbour) neighbour = next ? field->FindSelectableOnDown() : field->FindSelectableOnUp();
    if (!neighbour) return;
    if (auto* nextField = neighbour->gameObject()->GetComponent<engine::ui::InputField>()) {
        // A simulated click activates the field for typing, as a pointer would.
        if (auto* events = engine::ui::EventSystem::current()) {
            engine::ui::PointerEventData click(events);
            engine::ui::ExecuteEvents::Execute(nextField->gameObject(), click,
                                               engine::ui::ExecuteEvents::pointerClickHandler);
        }
        // Moves only if the neighbour is an input field. If it is a button, say, the button gets
        // selected below while the keys keep typing into the earlier field.
        focus = nextField;
    }
    neighbour->Select();
}

void OnScreenKeyboard::FocusClosestSelectableTo(engine::GameObject* thing) {
    auto* selectable = thing ? thing->GetComponent<engine::ui::Selectable>() : nullptr;
    if (!selectable) {
        engine::Debug::Log("Can't find closest selectable", this);
        return;
    }
    // The first neighbour found in the order left, up, right, down is taken; distances are not
    // compared.
    for (auto* candidate : {selectable->FindSelectableOnLeft(), selectable->FindSelectableOnUp(),
                            selectable->FindSelectableOnRight(), selectable->FindSelectableOnDown()}) {
        if (candidate) {
            candidate->Select();
            return;
        }
    }
    engine::Debug::Log("Can't find closest selectable", this);
}

namespace {
// Runs f on each key object that is set and skips empty references, so the setters below need no
// null checks for keys.
template <class F>
void ForKeys(const std::vector<engine::Ref<engine::GameObject>>& list, F&& f) {
    for (auto& key : list)
        if (auto* go = key.Get()) f(*go);
}
} // namespace

void OnScreenKeyboard::SetBackgroundColor(engine::Color32 c) {
    backgroundColor = c;
    if (auto* image = gameObject()->GetComponent<engine::ui::Image>()) image->SetColor(c);
}

void OnScreenKeyboard::SetMainColor(engine::Color32 c) {
    mainColor = c;
    ForKeys(keys, [&](engine::GameObject& key) {
        if (auto* image = key.GetComponent<engine::ui::Image>()) image->SetColor(c);
    });
}

void OnScreenKeyboard::SetSpecialColor(engine::Color32 c) {
    specialColor = c;
    ForKeys(specialKeys, [&](engine::GameObject& key) {
        if (auto* image = key.GetComponent<engine::ui::Image>()) image->SetColor(c);
    });
}

// Paints both key lists, unlike the main and special colours, which each cover one.
void OnScreenKeyboard::SetTextColor(engine::Color32 c) {
    textColor = c;
    auto paint = [&](engine::GameObject& key) {
        if (auto* label = LabelOf(&key)) label->SetColor(c);
    };
    ForKeys(keys, paint);
    ForKeys(specialKeys, paint);
}

void OnScreenKeyboard::SetMainSprite(std::shared_ptr<engine::render::Sprite> s) {
    mainSprite = s;
    // An empty sprite is remembered but not applied, so a keyboard with none configured keeps the
    // images its keys already have.
    if (!s) return;
    ForKeys(keys, [&](engine::GameObject& key) {
        if (auto* image = key.GetComponent<engine::ui::Image>()) image->SetSprite(s);
    });
}

void OnScreenKeyboard::SetSpecialSprite(std::shared_ptr<engine::render::Sprite> s) {
    specialSprite = s;
    if (!s) return;
    ForKeys(specialKeys, [&](engine::GameObject& key) {
        if (auto* image = key.GetComponent<engine::ui::Image>()) image->SetSprite(s);
    });
}

// ---- presets

void MyCustomKeyboard::Reflect(engine::FieldVisitor& v) {
    v("oks", oks);
    v("color", color);
    v("spr", spr);
}

void MyCustomKeyboard::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetColor1", &MyCustomKeyboard::SetColor1);
    m("SetColor2", &MyCustomKeyboard::SetColor2);
    m("SetColor3", &MyCustomKeyboard::SetColor3);
    m("SetColor4", &MyCustomKeyboard::SetColor4);
    m("SwitchNumpad", &MyCustomKeyboard::SwitchNumpad);
}

void MyCustomKeyboard::SwitchNumpad() {
    if (auto* keyboard = oks.Get()) keyboard->ShowNumeric(!keyboard->showNumeric);
}

// The arguments are indices into color and spr, and one sprite serves both kinds of key. Without a
// keyboard it returns silently.
void MyCustomKeyboard::Apply(size_t background, size_t key, size_t special, size_t label, size_t sprite) {
    auto* keyboard = oks.Get();
    if (!keyboard) return;
    // The highest index decides how many colours are needed: indices 0, 1, 2 and 3 need four.
    // Checking this and the sprite before the first setter means a preset is applied whole or not
    // at all.
    const size_t needColours = std::max({background, key, special, label}) + 1;
    if (color.size() < needColours || spr.size() <= sprite) {
        engine::Debug::LogError("[MyCustomKeyboard] The preset needs more colours or sprites than are set", this);
        return;
    }
    keyboard->SetBackgroundColor(color[background]);
    keyboard->SetMainColor(color[key]);
    keyboard->SetSpecialColor(color[special]);
    keyboard->SetTextColor(color[label]);
    keyboard->SetMainSprite(spr[sprite]);
    keyboard->SetSpecialSprite(spr[sprite]);
}
