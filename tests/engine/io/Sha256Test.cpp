/*
 * Checks SHA-256 digests against known values, and the hex text they are compared in.
 */
#include "engine/io/Sha256.h"

#include "engine/text/Hex.h"

#include <gtest/gtest.h>

using engine::Sha256;

TEST(Sha256Test, StandardVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The 56-byte text leaves no room for the padding and length in its first 64-byte block, so it
    // needs a second; the million letters run through many blocks.
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        // Every byte counts, a NUL included.
        {std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const auto& c : cases) {
        // Long inputs are cut so a failure does not print a million characters.
        SCOPED_TRACE(c.input.size() > 64 ? c.input.substr(0, 16) + "..." : c.input);
        EXPECT_EQ(Sha256::HexDigest(c.input), c.digest);
    }
}

TEST(Sha256Test, HexIsLowerCaseHighNibbleFirst) {
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xf0, 0xab, 0xff};
    EXPECT_EQ(engine::ToHexLower(bytes), "000ff0abff");
}
