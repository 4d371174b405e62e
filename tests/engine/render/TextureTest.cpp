/*
 * Exercises a texture's pixel storage, its PNG encoding and decoding, and its handling of bad
 * input. A small pattern in which no two pixels match feeds the tests, so a swapped axis or
 * flipped row shows up as a wrong colour. Direct access and raw bytes are checked first, then a
 * trip through PNG and back. Last come damaged or oversized images, which must leave the target
 * texture unchanged.
 */
#include "engine/base/Exceptions.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace engine;
using namespace engine::render;

// Red is 0, 80 or 160 by column and green is 0 or 200 by row, so each of the six pixels differs.
// Unequal sides also expose a mix-up of width and height.
Texture2D Checker() {
    Texture2D t(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) t.SetPixel(x, y, Color32(static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 200), 7, 255));
    return t;
}

// A PNG signature and a header chunk claiming a size, with no image data after it.
std::vector<std::uint8_t> HeaderOnly(std::uint32_t w, std::uint32_t h) {
    // The 13 is the length of the header chunk's data, stored in four bytes like the sizes that
    // follow.
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers go highest byte first: 100000 becomes 00 01 86 a0.
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    // Eight bits per channel, colour type 6 (RGBA), three zero settings, then four zero bytes in
    // the checksum's place.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

TEST(TextureTest, PixelsAreReadBackAndOutOfRangeReadsFollowTheWrapMode) {
    Texture2D t = Checker();
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(160, 200, 7, 255));
    t.wrapMode = TextureWrapMode::Repeat;
    // With three columns -1 wraps to 2, and with two rows 3 wraps to 1.
    EXPECT_EQ(t.GetPixel32(-1, 3), t.GetPixel32(2, 1));
    t.wrapMode = TextureWrapMode::Clamp;
    // Clamping moves 9 to the last column, 2, and -4 to row 0.
    EXPECT_EQ(t.GetPixel32(9, -4), t.GetPixel32(2, 0));
    t.SetPixel(5, 5, Color::red); // ignored
    EXPECT_EQ(t.GetPixels32().size(), 6u);

    std::vector<Color> all(6, Color::blue);
    t.SetPixels(all);
    EXPECT_EQ(t.GetPixel(1, 1), Color::blue);
    EXPECT_THROW(t.SetPixels(std::vector<Color>(5)), ArgumentException);
    // Raw bytes go in as they are, bottom row first; a short buffer changes nothing.
    std::vector<std::uint8_t> raw(6 * 4);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 10);
    t.LoadRawTextureData(raw);
    // Four bytes per pixel: (1, 0) starts at byte 4, hence 40, and (2, 1) at (1 * 3 + 2) * 4 = 20,
    // hence 200.
    EXPECT_EQ(t.GetPixel32(1, 0), Color32(40, 50, 60, 70));
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(200, 210, 220, 230));
    raw.pop_back();
    EXPECT_THROW(t.LoadRawTextureData(raw), ArgumentException);
    EXPECT_EQ(t.GetPixel32(2, 1), Color32(200, 210, 220, 230));
    unsigned before = t.version();
    t.Apply();
    EXPECT_EQ(t.version(), before + 1);
    EXPECT_THROW(Texture2D(0, 4), ArgumentException);
    EXPECT_THROW(Texture2D(4, Texture2D::kDefaultMaxSize + 1), ArgumentException);
}

TEST(TextureTest, PngRoundTripKeepsSizeRowsAndPixels) {
    Texture2D original = Checker();
    auto png = original.EncodeToPNG();
    Texture2D back;
    std::string error;
    ASSERT_TRUE(back.LoadImage(png, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.GetPixels32(), original.GetPixels32()); // bottom row stays at y = 0
}

TEST(TextureTest, MalformedAndOversizedImagesAreRefusedAndLeaveTheTextureAsItWas) {
    auto good = Checker().EncodeToPNG();
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> corrupt = good;
    // Spares the signature and header chunk (33 bytes) and the closing chunk (12 bytes), so the
    // size still reads correctly and the damage lies between them.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5a;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int maxSize;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, 64, "not a PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 64, "not a PNG"},
        {"truncated", truncated, 64, "malformed PNG"},
        {"corrupt data", corrupt, 64, "malformed PNG"},
        // The header claims a huge image and carries no pixels: refused on the size alone.
        {"header claims 100000 x 100000", HeaderOnly(100000, 100000), 8192, "100000 x 100000"},
        {"wider than allowed", good, 2, "more than the 2 allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A known 1 x 1 green texture: a load that wrote anything before failing would change its
        // width or its pixel.
        Texture2D t(1, 1);
        t.SetPixel(0, 0, Color::green);
        std::string error;
        EXPECT_FALSE(t.LoadImage(c.bytes, error, c.maxSize));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(t.width, 1);
        EXPECT_EQ(t.GetPixel(0, 0), Color::green);
    }
}

} // namespace
