// The on-screen keyboard pressed through the event system's navigation and submit, as a
// gamepad does: keys type their labels, caps changes them, the special keys edit, switch
// layouts and close, and closing selects the edited field again.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextComponent.h"
#include "game/frontend/OnScreenKeyboard.h"
#include "game/frontend/PlatformFloatingKeyboard.h"
#include "tests/engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Vellora::Platforms::PlatformFloatingKeyboard;

// Lays out a small keyboard with real positions, because navigation finds the neighbouring key by
// where it lies. A press goes from the input through the event system to the button's click, and
// from there to WriteKey or WriteSpecialKey, which edit the field given to SetFocus. The opener
// keeps the current field and controller in static state, so the full round trip calls
// ShowKeyboard, hands the opener to the keyboard, sets the focus and then activates it. Selection
// follows a frame later, which is why the helpers run frames.
class OnScreenKeyboardTest : public ui_test::UiFixture {
protected:
    OnScreenKeyboardTest() {
        auto* root = Box("Keyboard", {0, 0}, {800, 600})->gameObject();
        keyboard = root->AddComponent<OnScreenKeyboard>();
        auto* letters = Box("Letters", {0, 0}, {800, 600}, engine::ui::RectTransform::Of(root))->gameObject();
        auto* symbols = Box("Symbols", {0, 0}, {800, 600}, engine::ui::RectTransform::Of(root))->gameObject();
        auto* accents = Box("Accents", {0, 0}, {800, 600}, engine::ui::RectTransform::Of(root))->gameObject();
        auto* numbers = Box("Numbers", {0, 0}, {800, 600}, engine::ui::RectTransform::Of(root))->gameObject();
        // The order is a contract: the special codes and ShowNumeric address the layouts by index,
        // with letters at 0, symbols at 1, accents at 2 and numbers at 3.
        keyboard->panels = {letters, symbols, accents, numbers};
        const char* row[] = {"a", "b", "c"};
        for (int c = 0; c < 3; ++c) Key(letters, row[c], c, 0);
        Key(symbols, "!", 0, 0);
        Key(accents, "\u00e4", 0, 0);
        // The "!" and the accented key lie in the same cell as "a". Hiding their layouts keeps
        // navigation from finding several keys at one place.
        symbols->SetActive(false);
        accents->SetActive(false);
        Key(numbers, "7", 3, 0);
        // Each pair is a label and the code passed to WriteSpecialKey. The keys fill row 1 from
        // the left, so Caps lies below "a", Back below "b", Sym below "c" and Close below "7"; the
        // moves in the tests depend on this.
        const std::pair<const char*, int> specials[] = {{"Caps", 2}, {"Back", 0}, {"Sym", 4}, {"Close", 1}};
        for (int c = 0; c < 4; ++c) Key(root, specials[c].first, c, 1, specials[c].second);
        keyboard->selectKeyWhenShowingUp = keys["a"];
        // The two fields stand side by side at the same height, 80 units apart, so the second is
        // the neighbour to the right of the first.
        field = Field("Field", {-100, -250});
        other = Field("Other", {100, -250});
        Frame();
    }

    // A key at grid column `c`, row `r`: an ordinary key types its label, a special one its code.
    void Key(engine::GameObject* parent, const char* label, int c, int r, int special = -1) {
        // Cells are 50 apart and keys 44 wide, which leaves a gap of 6. Column 3, row 1, for
        // example, is centred at (0, 50).
        auto* rect = Box(std::string("Key ") + label, {-150.0f + 50 * c, 100.0f - 50 * r}, {44, 44},
                         engine::ui::RectTransform::Of(parent));
        rect->gameObject()->AddComponent<engine::ui::Image>();
        auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
        auto* text = Box("Text", {0, 0}, {44, 44}, rect)->gameObject()->AddComponent<engine::ui::Text>();
        text->SetText(label);
        if (special < 0) {
            engine::Ref<engine::ui::TextComponent> shown(text);
            // The click passes the label component and not its text, so the key types whatever the
            // label reads at that moment, including a capital set by caps.
            button->onClick.AddListener(engine::Unowned([this, shown] { keyboard->WriteKey(shown); }));
            // Ordinary and special keys go into separate lists; caps rewrites the labels of the
            // first and leaves the second alone.
            keyboard->keys.emplace_back(rect->gameObject());
        } else {
            button->onClick.AddListener(engine::Unowned([this, special] { keyboard->WriteSpecialKey(special); }));
            keyboard->specialKeys.emplace_back(rect->gameObject());
        }
        // Stored under the original label, so keys["a"] still finds the button after caps has
        // turned its label into "A".
        keys[label] = button;
    }
    engine::ui::InputField* Field(const char* name, engine::Vector2 at) {
        auto* rect = Box(name, at, {120, 40});
        rect->gameObject()->AddComponent<engine::ui::Image>();
        auto* text = Box("Text", {0, 0}, {120, 40}, rect)->gameObject()->AddComponent<engine::ui::Text>();
        auto* input = rect->gameObject()->AddComponent<engine::ui::InputField>();
        input->textComponent = text;
        return input;
    }
    std::string Selected() const {
        auto* go = eventSystem->currentSelectedGameObject();
        return go ? go->name() : std::string();
    }
    // One frame with the direction makes the move, and one at rest releases it, so the next Move
    // counts as a new push and not as a held stick.
    void Move(engine::Vector2 direction) {
        input->SetNavigate(direction);
        Frame();
        input->SetNavigate({0, 0});
        Frame();
    }
    void Press() {
        input->Submit();
        Frame();
    }
    std::string Label(const char* key) const {
        return OnScreenKeyboard::LabelOf(keys.at(key)->gameObject())->text();
    }

    OnScreenKeyboard* keyboard = nullptr;
    engine::ui::InputField* field = nullptr;
    engine::ui::InputField* other = nullptr;
    std::map<std::string, engine::ui::Button*> keys;
};

TEST_F(OnScreenKeyboardTest, NavigatedKeysTypeTheirLabelsCapsAndBackspaceEditAndClosingSelectsTheFieldAgain) {
    auto* opener = engine::GameObject::Create("Opener")->AddComponent<PlatformFloatingKeyboard>();
    opener->attachedInputField = field;
    // Comes first, because it records the field and the opener that the close key later clears.
    opener->ShowKeyboard(field);
    ASSERT_EQ(PlatformFloatingKeyboard::CurrentSelectedInputField(), field);
    keyboard->SetPlatformFloatingKeyboardController(opener);
    keyboard->SetFocus(field);
    keyboard->SetActive(true);
    Frame();
    ASSERT_EQ(Selected(), "Key a") << "the first key is selected once the keyboard shows";

    Press();
    Move({1, 0});
    Press();
    EXPECT_EQ(field->text(), "ab");
    // Straight down from "b" lies Back, and left of it Caps; a change to the grid would break this
    // walk.
    Move({0, -1});
    ASSERT_EQ(Selected(), "Key Back");
    Move({-1, 0});
    ASSERT_EQ(Selected(), "Key Caps");
    Press();
    EXPECT_TRUE(keyboard->capsEnabled);
    EXPECT_EQ((std::vector<std::string>{Label("a"), Label("b"), Label("c"), Label("7"), Label("Caps")}),
              (std::vector<std::string>{"A", "B", "C", "7", "Caps"}))
        << "ordinary keys change case, special keys keep their labels";
    // Up from Caps is "a", whose label is now "A", so the field grows from "ab" to "abA".
    Move({0, 1});
    Press();
    EXPECT_EQ(field->text(), "abA");
    // Caps is still on after a letter was typed, so it is a lock and not a one-time shift; the
    // second press is what releases it.
    Move({0, -1});
    Press();
    EXPECT_FALSE(keyboard->capsEnabled);
    EXPECT_EQ(Label("a"), "a");
    // Right of Caps is Back, and two presses take "abA" to "ab" and then to "a".
    Move({1, 0});
    Press();
    Press();
    EXPECT_EQ(field->text(), "a") << "two backspaces";

    Move({1, 0});
    Move({1, 0});
    ASSERT_EQ(Selected(), "Key Close");
    Press();
    EXPECT_EQ(PlatformFloatingKeyboard::CurrentSelectedInputField(), nullptr) << "the close key hid the keyboard";
    EXPECT_EQ(PlatformFloatingKeyboard::CurrentlatformFloatingKeyboardController(), nullptr);
    // The close key cleared the opener's records. Deactivating the keyboard is what drops its
    // focus at once, while the field's selection comes back only after the next frame.
    keyboard->SetActive(false);
    EXPECT_EQ(keyboard->focus.Get(), nullptr);
    Frame();
    EXPECT_EQ(Selected(), "Field") << "the edited field is selected again after the frame";
    keyboard->WriteKey(keys["b"]->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<engine::ui::TextComponent>());
    keyboard->WriteSpecialKey(0);
    EXPECT_EQ(field->text(), "a") << "without a focused field nothing is typed or removed";
}

TEST_F(OnScreenKeyboardTest, SpecialCodesSwitchTheLayoutsAndLeaveTheNumbersAlone) {
    struct Case {
        int code;
        std::vector<bool> panels;
    };
    // Code 4 shows the symbols, 5 to 7 the accents and 8 the letters. 42 means nothing to the
    // keyboard and is checked against the layout that 8 has just left, so it must stay last. The
    // fourth flag is true in every row because layout changes do not touch the numbers.
    const Case cases[] = {
        {4, {false, true, false, true}}, {5, {false, false, true, true}}, {6, {false, false, true, true}},
        {7, {false, false, true, true}}, {8, {true, false, false, true}}, {42, {true, false, false, true}},
    };
    keyboard->ShowNumeric(true);
    for (const auto& k : cases) {
        keyboard->WriteSpecialKey(k.code);
        std::vector<bool> shown;
        for (auto& panel : keyboard->panels) shown.push_back(panel->activeSelf());
        EXPECT_EQ(shown, k.panels) << "code " << k.code;
    }
    keyboard->ShowNumeric(false);
    EXPECT_FALSE(keyboard->panels[3]->activeSelf());
    EXPECT_TRUE(keyboard->panels[0]->activeSelf());
    keyboard->WriteSpecialKey(1); // no opening controller: nothing happens
}

TEST_F(OnScreenKeyboardTest, FocusMovesToTheNextFieldAndStopsAtTheLast) {
    keyboard->SetFocus(field);
    // The next field is looked for to the right or below, so this goes from the left field to the
    // right one.
    keyboard->FocusNext();
    EXPECT_EQ(keyboard->focus.Get(), other);
    EXPECT_EQ(Selected(), "Other");
    EXPECT_TRUE(other->isFocused()) << "the simulated click activates the field for typing";
    keyboard->FocusNext();
    EXPECT_EQ(keyboard->focus.Get(), other) << "nothing to the right or below";
    EXPECT_EQ(Selected(), "Other");
    keyboard->FocusPrevious();
    EXPECT_EQ(keyboard->focus.Get(), field);
}

TEST_F(OnScreenKeyboardTest, ASecondOpeningAndAnEmptyCloseAreReportedAndCarriedOut) {
    auto* opener = engine::GameObject::Create("Opener")->AddComponent<PlatformFloatingKeyboard>();
    opener->ShowKeyboard(field);
    // No HideKeyboard came in between. Both errors are logged, yet the new field still replaces
    // the old one.
    opener->ShowKeyboard(other);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "We had another input field selected, danger"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "We had another keyboard controller selected, danger"));
    EXPECT_EQ(PlatformFloatingKeyboard::CurrentSelectedInputField(), other);
    opener->HideKeyboard();
    // The first call cleared the records, so the second finds neither a field nor a controller and
    // reports both.
    opener->HideKeyboard();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "We had no input field selected, danger"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "We had no keyboard controller selected, danger"));
}

} // namespace
