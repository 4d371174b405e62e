/*
 * Keeps a texture's pixels as one block of 8-bit RGBA bytes, bottom row first, and moves them in
 * and out as colours, raw bytes or PNG data. Size and buffer change together, in Reinitialize or
 * LoadImage, so the pixel accessors can trust that the buffer holds width * height * 4 bytes.
 * LoadPngFile reads a file and hands its bytes to LoadImage, which checks the header before
 * decoding through stb_image. PNG rows run top down, so loading and encoding both flip them. Of
 * the pixel writers here, only LoadImage calls Apply itself; after the others the caller must do
 * so for the version to move. Sprite creation and glyph lookup sit at the end.
 */
#include "engine/render/Texture.h"

#include "engine/base/Exceptions.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#if !defined(__clang__) // a GCC-only warning: clang (the fuzz build) refuses the name
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine::render {

namespace {

void CheckSize(int width, int height, int maxSize) {
    if (width < 1 || height < 1 || width > maxSize || height > maxSize)
        throw ArgumentException("texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                " is outside 1.." + std::to_string(maxSize));
}

// Clamp pins to the edge; the other modes repeat. The remainder in C++ keeps the sign of v, so
// with size 4, v = -1 gives -1 and needs 4 added to reach 3. The size must be above zero.
int Wrap(int v, int size, TextureWrapMode mode) {
    if (mode == TextureWrapMode::Clamp) return std::clamp(v, 0, size - 1);
    int r = v % size;
    return r < 0 ? r + size : r;
}

// PNG files start with these eight bytes.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

} // namespace

Texture2D::Texture2D(int w, int h, TextureFormat format) : format_(format) { Reinitialize(w, h); }

void Texture2D::Reinitialize(int w, int h) {
    // Checked before any member changes, so a refused size leaves the texture as it was.
    CheckSize(w, h, kDefaultMaxSize);
    width = w;
    height = h;
    pixels_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
}

// Byte offset of a pixel's red value: in a texture 4 wide, (1, 2) is (2 * 4 + 1) * 4 = 36. There
// is no range check here; callers wrap or reject the coordinates first.
int Texture2D::Index(int x, int y) const { return (y * width + x) * 4; }

Color32 Texture2D::GetPixel32(int x, int y) const {
    // A default-constructed texture has no pixels, and Wrap would divide by zero on its size.
    if (width <= 0 || height <= 0) return Color32(0, 0, 0, 0);
    x = Wrap(x, width, wrapMode);
    y = Wrap(y, height, wrapMode);
    const std::uint8_t* p = &pixels_[static_cast<size_t>(Index(x, y))];
    return Color32(p[0], p[1], p[2], p[3]);
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y); }

void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Color32 c(color);
    std::uint8_t* p = &pixels_[static_cast<size_t>(Index(x, y))];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(pixels_.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Color32(pixels_[i * 4], pixels_[i * 4 + 1], pixels_[i * 4 + 2], pixels_[i * 4 + 3]);
    return out;
}

std::vector<Color> Texture2D::GetPixels() const {
    auto raw = GetPixels32();
    return std::vector<Color>(raw.begin(), raw.end());
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    // Tested before the first write, so a wrong count changes nothing. A 2 x 2 texture holds 16
    // bytes and takes exactly 4 colours.
    if (colors.size() * 4 != pixels_.size())
        throw ArgumentException("SetPixels needs " + std::to_string(pixels_.size() / 4) + " colours, got " +
                                std::to_string(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        pixels_[i * 4] = colors[i].r;
        pixels_[i * 4 + 1] = colors[i].g;
        pixels_[i * 4 + 2] = colors[i].b;
        pixels_[i * 4 + 3] = colors[i].a;
    }
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size())
        throw ArgumentException("LoadRawTextureData needs " + std::to_string(pixels_.size()) + " bytes, got " +
                                std::to_string(rgba.size()));
    std::copy(rgba.begin(), rgba.end(), pixels_.begin());
}

// Converts to 8-bit first and leaves the count check to SetPixels32.
void Texture2D::SetPixels(const std::vector<Color>& colors) {
    std::vector<Color32> raw;
    raw.reserve(colors.size());
    for (const Color& c : colors) raw.emplace_back(c);
    SetPixels32(raw);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string& error, int maxSize) {
    // The length test comes first so that the comparison can't read past the end of short data.
    if (bytes.size() < sizeof kPngSignature || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
        error = "not a PNG image";
        return false;
    }
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the image data is too large";
        return false;
    }
    // The size comes from the header chunk, read here, so an oversized image is refused
    // before any pixel memory is taken.
    if (bytes.size() < 24 || !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
        error = "malformed PNG: no header chunk";
        return false;
    }
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 read as 256. Width sits at 16 and height at 20,
    // after the signature (8), chunk length (4) and chunk type (4), hence the 24 bytes required
    // above.
    auto be32 = [&](size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    const std::uint32_t headerWidth = be32(16), headerHeight = be32(20);
    if (headerWidth < 1 || headerHeight < 1 || headerWidth > static_cast<std::uint32_t>(maxSize) ||
        headerHeight > static_cast<std::uint32_t>(maxSize)) {
        error = "the image is " + std::to_string(headerWidth) + " x " + std::to_string(headerHeight) +
                " pixels, more than the " + std::to_string(maxSize) + " allowed on a side";
        return false;
    }
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA output whatever the file holds; channels still receives the file's
    // own count.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!decoded) {
        error = std::string("malformed PNG: ") + stbi_failure_reason();
        return false;
    }
    // Every refusal has returned by now, so the old size and pixels survive a failed load.
    width = w;
    height = h;
    // Files store the top row first; rows here start at the bottom.
    const size_t row = static_cast<size_t>(w) * 4;
    pixels_.resize(row * static_cast<size_t>(h));
    // With h = 3, row 0 here comes from decoded row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(decoded + row * static_cast<size_t>(h - 1 - y), row, pixels_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    stbi_image_free(decoded);
    // Records whether the file had plain RGB; the stored bytes are RGBA either way.
    format_ = channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
    Apply();
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> topFirst(pixels_.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)), row,
                    topFirst.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)));
    // The writer hands its output to the callback, which appends it to the vector passed as
    // context.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            auto* begin = static_cast<const std::uint8_t*>(data);
            bytes->insert(bytes->end(), begin, begin + size);
        },
        &out, width, height, 4, topFirst.data(), width * 4);
    return out;
}

std::shared_ptr<Texture2D> LoadPngFile(const std::string& file, std::string& error, int maxSize) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be opened";
        return nullptr;
    }
    // A PNG bigger than the largest image allowed plus generous slack is not read whole.
    const auto limit = static_cast<std::streamoff>(maxSize) * maxSize * 4 + (1 << 20);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure. With maxSize 8192 the limit is 268435456 + 1048576 = 269484032
    // bytes.
    if (size < 0 || size > limit) {
        error = file + ": the file is too large for an image of at most " + std::to_string(maxSize) + " pixels a side";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    auto texture = std::make_shared<Texture2D>();
    std::string why;
    if (!texture->LoadImage(bytes, why, maxSize)) {
        error = file + ": " + why;
        return nullptr;
    }
    return texture;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    // The name is read here, before the pointer is moved away below; a null texture gives an empty
    // name.
    auto sprite = std::make_shared<Sprite>(texture ? texture->name : std::string(), rect, pixelsPerUnit);
    sprite->texture = std::move(texture);
    sprite->pivot = pivot;
    return sprite;
}

// With duplicate names the first glyph wins.
int SpriteSheet::IndexOf(const std::string& glyphName) const {
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].name == glyphName) return static_cast<int>(i);
    return -1;
}

// An absent name becomes -1, which At turns into null.
const SpriteGlyph* SpriteSheet::Find(const std::string& glyphName) const { return At(IndexOf(glyphName)); }

// The pointer refers into glyphs, so it dangles once that vector reallocates.
const SpriteGlyph* SpriteSheet::At(int index) const {
    return index >= 0 && static_cast<size_t>(index) < glyphs.size() ? &glyphs[static_cast<size_t>(index)] : nullptr;
}

} // namespace engine::render
