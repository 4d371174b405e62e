/*
 * Pins the text and byte forms of Guid, the refusal of malformed text, and the fixed bits in newly
 * made values. One sample value runs through parsing, formatting and the byte array, so the forms
 * are checked against each other.
 */
#include "engine/base/Exceptions.h"
#include "engine/text/Format.h"
#include "engine/core/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <type_traits>

using namespace engine;

TEST(Guid, TextFormsRoundTripInTheOrderOfTheirBytes) {
    // Parsed from upper case but printed in lower case. Byte 0 is the first pair of digits and
    // byte 15 the last.
    const Guid g = Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(g.bytes[0], 0x00);
    EXPECT_EQ(g.bytes[15], 0xFF);
    EXPECT_EQ(g.ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(g.ToString("N"), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(g.ToString("b"), "{00112233-4455-6677-8899-aabbccddeeff}");
    EXPECT_EQ(g.ToString("P"), "(00112233-4455-6677-8899-aabbccddeeff)");
    for (const char* form : {"00112233445566778899aabbccddeeff", " {00112233-4455-6677-8899-aabbccddeeff} ",
                             "(00112233-4455-6677-8899-aabbccddeeff)"})
        EXPECT_EQ(Guid::Parse(form), g) << form;
    EXPECT_EQ(Guid(g.ToByteArray()), g);
    EXPECT_EQ(Format("id {0}", g), "id 00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Guid::Empty.ToString(), "00000000-0000-0000-0000-000000000000");
    static_assert(std::is_trivially_copyable_v<Guid> && sizeof(Guid) == 16);
}

TEST(Guid, BadTextIsRejected) {
    Guid out = Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    const Guid before = out;
    // In turn: empty, a hyphen one place early, a digit that is not hexadecimal, brackets that do
    // not match, and 31 digits instead of 32.
    for (const char* bad : {"", "0011223-34455-6677-8899-aabbccddeeff", "00112233-4455-6677-8899-aabbccddeefg",
                            "{00112233-4455-6677-8899-aabbccddeeff)", "00112233445566778899aabbccddeef"}) {
        EXPECT_FALSE(Guid::TryParse(bad, out)) << bad;
        EXPECT_THROW(Guid::Parse(bad), FormatException) << bad;
    }
    EXPECT_EQ(out, before) << "a failed parse leaves the target alone";
    EXPECT_THROW(before.ToString("X"), FormatException);
}

TEST(Guid, NewGuidsAreRandomVersionFour) {
    std::set<Guid> seen;
    for (int i = 0; i < 200; ++i) {
        Guid g = Guid::NewGuid();
        // The high half of byte 6 holds the version, the top two bits of byte 8 the variant
        // (binary 10). In text the version digit has index 14: 8 digits, a hyphen, 4 digits and a
        // hyphen come before it.
        EXPECT_EQ(g.bytes[6] >> 4, 4);
        EXPECT_EQ(g.bytes[8] & 0xC0, 0x80);
        EXPECT_EQ(g.ToString()[14], '4');
        seen.insert(g);
    }
    // A set drops duplicates, so a size of 200 means no value came up twice.
    EXPECT_EQ(seen.size(), 200u);
}
