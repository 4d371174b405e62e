#pragma once
// Images as data: textures with their pixels, and sprites cut from them. The window
// build uploads the pixels after Apply; headless code reads and writes them directly.
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::render {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4 };

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    // The content path it was loaded from; empty for one made at run time.
    std::string assetPath;

    Texture() = default;
    Texture(std::string name_, int width_, int height_) : name(std::move(name_)), width(width_), height(height_) {}
    virtual ~Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;
};

// A texture whose pixels live in memory, row by row from the bottom (y = 0) up. Pixels
// are kept as 8-bit RGBA whatever the format (the format says what the alpha and colour
// channels mean when drawn); Apply marks them for upload.
class Texture2D : public Texture {
public:
    // Images larger than this on either side are refused unless a caller allows more.
    static constexpr int kDefaultMaxSize = 8192;

    Texture2D() = default;
    // Transparent black pixels. Raises ArgumentException for a size below 1 or above kDefaultMaxSize.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    TextureFormat format() const { return format_; }

    // Out-of-range coordinates follow wrapMode (repeat or clamp).
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    // Ignored outside the texture.
    void SetPixel(int x, int y, Color color);
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const;
    // Raises ArgumentException unless there is exactly one colour per pixel.
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels32(const std::vector<Color32>& colors);
    // RGBA bytes for every pixel, row by row from the bottom, copied in as they are (a frame
    // read back from the screen); raises ArgumentException unless there are four per pixel.
    void LoadRawTextureData(std::span<const std::uint8_t> rgba);
    // Resizes to transparent black pixels (same bounds as the constructor).
    void Reinitialize(int width, int height);

    // Marks the pixels for upload; the window build reads `version` to notice.
    void Apply() { ++version_; }
    unsigned version() const { return version_; }
    // RGBA bytes, row by row from the bottom.
    const std::vector<std::uint8_t>& rawData() const { return pixels_; }

    // Decodes a PNG in memory into this texture, replacing size and pixels. The size is
    // read from the header first: an image wider or taller than maxSize, or not a
    // well-formed PNG, is refused with `error` set and leaves the texture as it was.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string& error, int maxSize = kDefaultMaxSize);
    // The pixels as a PNG file.
    std::vector<std::uint8_t> EncodeToPNG() const;

private:
    int Index(int x, int y) const;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<std::uint8_t> pixels_;
    unsigned version_ = 0;
};

// Reads a PNG file; null with `error` set ("path: why") when it can't be read or decoded.
std::shared_ptr<Texture2D> LoadPngFile(const std::string& file, std::string& error,
                                       int maxSize = Texture2D::kDefaultMaxSize);

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    // The sprite's area of the texture in pixels.
    Rect rect;
    // Normalised within rect.
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    // Slice borders in pixels: left, bottom, right, top.
    Vector4 border;
    std::string assetPath;

    Sprite() = default;
    Sprite(std::string name_, Rect rect_, float pixelsPerUnit_ = 100.0f)
        : name(std::move(name_)), rect(rect_), pixelsPerUnit(pixelsPerUnit_) {}
    bool hasBorder() const { return border.x != 0 || border.y != 0 || border.z != 0 || border.w != 0; }
    // Size in world units.
    Vector2 size() const { return Vector2(rect.width / pixelsPerUnit, rect.height / pixelsPerUnit); }

    // A sprite of `rect` on `texture` (pivot normalised within rect).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f);
};

// The glyph sprites that text names with <sprite name="..."> or <sprite index=N>: one
// texture cut into named cells, each drawn at the line's size with its own advance.
struct SpriteGlyph {
    std::string name;
    // The character it stands for, 0 when none.
    char32_t unicode = 0;
    Rect rect;
    // Scales the advance and size relative to the font's line height.
    float scale = 1.0f;
};

struct SpriteSheet {
    std::string name;
    std::string assetPath;
    std::shared_ptr<Texture> texture;
    std::vector<SpriteGlyph> glyphs;

    // -1 when absent.
    int IndexOf(const std::string& glyphName) const;
    const SpriteGlyph* Find(const std::string& glyphName) const;
    const SpriteGlyph* At(int index) const;
};

} // namespace engine::render
