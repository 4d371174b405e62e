/*
 * Checks that AsciiLower changes A to Z alone: neighbours such as @ and [ and non-ASCII UTF-8
 * bytes stay.
 */
#include "engine/text/AsciiCase.h"

#include <gtest/gtest.h>

TEST(AsciiCase, FoldsOnlyAsciiLettersAndKeepsUtf8Bytes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"EU", "eu"}, {"Us-East_2", "us-east_2"}, {"", ""}, {"@[`{", "@[`{"}, {"\xC3\x9C" "BER", "\xC3\x9C" "ber"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::AsciiLower(c.in), c.out) << c.in;
}
