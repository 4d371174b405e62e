// Room codes: the alphabet, the region character, typed codes.
#include "game/session/RoomCode.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Encoding puts the region's character in place of the code's first one: "XXXXXX" for "eu" becomes
// "FXXXXX". The match is case-sensitive, so "EU" is as unknown as "mars"; both get an A, which
// decodes to no region, and log an error.
TEST(RoomCode, RegionCharactersEncodeAndDecode) {
    engine::LogCapture log;
    struct Case {
        std::string region;
        std::string encoded;
        std::optional<std::string> decoded;
        bool error;
    };
    const Case cases[] = {
        {"eu", "FXXXXX", "eu", false},      {"asia", "BXXXXX", "asia", false}, {"ussc", "RXXXXX", "ussc", false},
        {"us", "PXXXXX", "us", false},      {"EU", "AXXXXX", std::nullopt, true}, {"mars", "AXXXXX", std::nullopt, true},
        {"", "AXXXXX", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        log.Clear();
        std::string code = RoomCode::EncodeRoomCodeWithRegion("XXXXXX", c.region);
        EXPECT_EQ(code, c.encoded);
        EXPECT_EQ(RoomCode::DecodeRegionFromRoomCode(code), c.decoded);
        EXPECT_EQ(log.Contains(engine::LogType::Error, "Region " + c.region + " not found in region codes"), c.error);
    }
    EXPECT_THROW(RoomCode::EncodeRoomCodeWithRegion("", "eu"), engine::ArgumentException);
}

// Decoding does not change case: F stands for "eu", yet "fABCDE" has no region. A typed code
// therefore has to go through NormalizeTypedCode first.
TEST(RoomCode, CodesWithoutARegion) {
    for (std::string code : {"TUT0ABCDEF", "SABCDE", "9ABCDE", "fABCDE", "", "OABCDE", "-ABCDE"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(RoomCode::DecodeRegionFromRoomCode(code), std::nullopt);
    }
}

TEST(RoomCode, CreateDrawsEveryCharacterOfTheAlphabetAndNoOther) {
    std::set<char> seen;
    for (int i = 0; i < 400; ++i) {
        std::string code = RoomCode::Create(6);
        ASSERT_EQ(code.size(), 6u);
        for (char c : code) {
            ASSERT_GE(RoomCode::IndexOf(c), 0) << code;
            seen.insert(c);
        }
    }
    // With even odds, the chance that 2400 draws miss one of the 35 characters is about 35 ×
    // (34/35)^2400, near 10^-29, so this does not fail by bad luck.
    EXPECT_EQ(seen.size(), RoomCode::ValidChars.size()) << "2400 draws reach all 35 characters";
    EXPECT_EQ(seen.count('O'), 0u);
    EXPECT_NE(RoomCode::Create(12), RoomCode::Create(12));
}

// Spaces and dashes are dropped and letters raised to capitals before the check. "FOOBAR" is
// refused for its O, and "ABCDEFGHIJKLM" for its length of 13.
TEST(RoomCode, TypedCodesAreNormalizedAndChecked) {
    struct Case {
        const char* typed;
        const char* code;
    };
    const Case cases[] = {
        {"fabc-de", "FABCDE"}, {" pq 12 3x ", "PQ123X"}, {"tut0abcdef", "TUT0ABCDEF"},
        {"FOOBAR", ""},        {"ab;cd", ""},           {"ABCDEFGHIJKLM", ""}, {"--", ""},
        {"äbcdef", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RoomCode::NormalizeTypedCode(c.typed), c.code) << c.typed;
}

} // namespace
