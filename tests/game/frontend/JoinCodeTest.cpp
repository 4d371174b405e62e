// What a typed room code must be before the session sees it.
#include "game/frontend/JoinCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Orvane::Frontend::JoinCode::Check;

TEST(JoinCode, OnlyPrivateAndTutorialCodesGoOn) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"ABC123", "ABC123"},
        {"abc-123", "ABC123"},
        {" ab c1 23 ", "ABC123"},
        {"tut0-abc123", "TUT0ABC123"},
        {"TUT0ABC123", "TUT0ABC123"},
        // Too short (with and without separators), too long, empty, blank.
        {"ABCDE", std::nullopt},
        {"AB-C D", std::nullopt},
        {"ABC1234", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        // Outside the code alphabet: 'O' is left out, and marks.
        {"ABCO12", std::nullopt},
        {"ABC12!", std::nullopt},
        // Ten characters that are no tutorial code.
        {"TUT1ABC123", std::nullopt},
        {"ABCDEFGHIJ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.typed), c.code) << '"' << c.typed << '"';
}

} // namespace
