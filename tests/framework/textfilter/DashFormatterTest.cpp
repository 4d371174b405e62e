/*
 * Checks the reduction of typed text to an upper-case room code of at most six characters. One
 * test calls the static helpers directly. The other puts DashFormatter beside an InputField on the
 * same object and types key by key with a frame in between, so each key is appended to what the
 * previous frame left.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "framework/textfilter/DashFormatter.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using KestrumGames::UI::Common::DashFormatter;

TEST(DashFormatterClean, KeepsSixRoomCodeCharactersInUpperCase) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"ab-12 3xy", "AB123X"},
        {"o0O", "0"},                       // no letter O in room codes
        {"\xc4\xb1\xc5\xbf", "IS"},         // dotless i and long s upper-case to I and S
        {"\xc3\xa9z\xef\xbc\x91", "Z"},     // an accented letter and a full-width digit are no room-code characters
        {"", ""},
        {"abcdefgh", "ABCDEF"},
    };
    for (const auto& c : cases) EXPECT_EQ(DashFormatter::Clean(c.input), c.expected) << c.input;
    // Unlike Clean, this helper keeps accented letters and lower case. The expected literal is
    // split because a hex escape would otherwise swallow the digits 12.
    EXPECT_EQ(DashFormatter::LettersAndDigits("a-\xc3\xa9 1_2"), "a\xc3\xa9" "12");
}

class DashFormatterTest : public testkit::WorldFixture {};

TEST_F(DashFormatterTest, TypingIntoTheFieldLeavesACleanCodeWithTheCaretAtTheEnd) {
    auto* go = engine::ui::RectTransform::Create("RoomCode")->gameObject();
    auto* field = go->AddComponent<engine::ui::InputField>();
    auto* formatter = go->AddComponent<DashFormatter>();
    int changes = 0;
    field->onValueChanged.AddListener(engine::Unowned([&](const std::string&) { ++changes; }));
    // Six of the nine keys fill the code; the separators drop out and the final y is one too many.
    for (const char* typed : {"a", "b", "-", "1", "2", " ", "3", "x", "y"}) {
        field->SetText(field->text() + typed);
        field->MoveTextEnd(false);
        Frame();
    }
    EXPECT_EQ(field->text(), "AB123X");
    EXPECT_EQ(field->caretPosition(), 6);
    EXPECT_EQ(formatter->GetRawValue(), "AB123X");
    EXPECT_GT(changes, 0);
}

} // namespace
