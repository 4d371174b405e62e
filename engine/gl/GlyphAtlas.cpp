/*
 * Rasters glyphs with FreeType into one-channel texture pages and keeps them by font, character,
 * pixel size and boldness, so a repeated request is a lookup. On a miss, Glyph renders the bitmap,
 * has Place find room on the current page's shelves, and uploads it there. Pages are added up to
 * kMaxPages; after that the one unused the longest is cleared and its glyphs forgotten. BeginFrame
 * advances the frame number that stamps page use, and TakeReset tells whether a page already used
 * in its frame was cleared. Creating, filling and destroying the atlas need a current GL context.
 */
#include "engine/gl/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::gl {

struct GlyphAtlas::Face {
    std::weak_ptr<ui::FontAsset> font;
    std::string bytes; // FreeType reads the file from here while the face lives
    FT_Face face = nullptr;
    // The body runs before the members are destroyed, so FreeType closes the face while bytes
    // still exists.
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

GlyphAtlas::GlyphAtlas() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
    OpenPage();
}

GlyphAtlas::Page& GlyphAtlas::OpenPage() {
    Page& page = pages_.emplace_back();
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new storage has undefined contents until this zeroes it and sets up the first shelf.
    Clear(int(pages_.size()) - 1);
    return page;
}

void GlyphAtlas::Clear(int index) {
    // The cleared texels belong to these glyphs, so they must be rastered again when next asked
    // for. Entries that took no room on a page match no index and stay.
    for (auto it = glyphs_.begin(); it != glyphs_.end();)
        it = it->second.page == index ? glyphs_.erase(it) : std::next(it);
    Page& page = pages_[size_t(index)];
    std::vector<unsigned char> texels(size_t(kSize) * kSize, 0);
    // 4 x 4 texels at the origin, sampled at their centre, so filtering keeps full
    // coverage; the first shelf starts after it.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texels[size_t(y) * kSize + size_t(x)] = 255;
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    page.shelfX = 5;
    page.shelfY = 0;
    page.shelfHeight = 4;
}

GlyphAtlas::~GlyphAtlas() {
    // Faces go first: FT_Done_FreeType destroys the faces still open, and closing one afterwards
    // would touch freed memory.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    for (const Page& page : pages_) glDeleteTextures(1, &page.texture);
}

GlyphAtlas::Face* GlyphAtlas::FaceFor(const std::shared_ptr<ui::FontAsset>& font) {
    auto& slot = faces_[font.get()];
    // The map is keyed by address, so the weak pointer confirms that it is still the same font. A
    // font that failed to open keeps its slot with a null face and is not tried again.
    if (slot && slot->font.lock() == font) return slot->face ? slot.get() : nullptr;
    // New, or another font now at the address of one that is gone: its glyphs go too.
    for (auto it = glyphs_.begin(); it != glyphs_.end();)
        it = std::get<0>(it->first) == font.get() ? glyphs_.erase(it) : std::next(it);
    slot = std::make_unique<Face>();
    slot->font = font;
    slot->bytes = font->fileBytes();
    if (library_ && !slot->bytes.empty() &&
        FT_New_Memory_Face(static_cast<FT_Library>(library_), reinterpret_cast<const FT_Byte*>(slot->bytes.data()),
                           FT_Long(slot->bytes.size()), 0, &slot->face) != 0)
        slot->face = nullptr;
    return slot->face ? slot.get() : nullptr;
}

// Coarser steps at larger sizes let nearby sizes share one raster: 45 becomes 46 (step 2), 101
// becomes 100 (step 4) and 150 becomes 152 (step 8). NaN fails the first comparison and gives 4.
int GlyphAtlas::RasterPixels(float pixels) {
    if (!(pixels > 4)) return 4;
    if (pixels >= 256) return 256;
    const int whole = int(std::lround(pixels));
    if (whole <= 32) return whole;
    const int step = whole <= 64 ? 2 : whole <= 128 ? 4 : 8;
    return std::clamp(int(std::lround(pixels / float(step))) * step, 32, 256);
}

void GlyphAtlas::BeginFrame() {
    ++frame_;
    uploads_ = 0;
    clears_ = 0;
}

bool GlyphAtlas::IsPage(GLuint texture) const {
    return texture != 0 && std::any_of(pages_.begin(), pages_.end(), [texture](const Page& p) { return p.texture == texture; });
}

// The flag outlasts BeginFrame and is dropped only by being read here.
bool GlyphAtlas::TakeReset() {
    bool was = reset_;
    reset_ = false;
    return was;
}

// Shelf packing with a one-texel gap, so linear filtering does not pick up a neighbour. On a fresh
// page a 10 x 12 glyph lands at (5, 0); the next starts at x = 16, and the following shelf at y =
// 13 if nothing taller joins.
int GlyphAtlas::Place(int width, int height, int& x, int& y) {
    auto fits = [&](Page& page) {
        if (page.shelfX + width + 1 > kSize) {
            page.shelfX = 0;
            page.shelfY += page.shelfHeight + 1;
            page.shelfHeight = 0;
        }
        return page.shelfY + height + 1 <= kSize;
    };
    if (!fits(pages_[size_t(current_)])) {
        if (int(pages_.size()) < kMaxPages) {
            OpenPage();
            current_ = int(pages_.size()) - 1;
        } else {
            // The page unused the longest; one this frame used only when every page was.
            auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                           [](const Page& a, const Page& b) { return a.lastUsed < b.lastUsed; });
            // Texture coordinates handed out earlier this frame for that page now point at erased
            // texels.
            if (oldest->lastUsed >= frame_) reset_ = true;
            current_ = int(oldest - pages_.begin());
            Clear(current_);
            ++clears_;
        }
        fits(pages_[size_t(current_)]);
    }
    Page& page = pages_[size_t(current_)];
    x = page.shelfX;
    y = page.shelfY;
    page.shelfX += width + 1;
    page.shelfHeight = std::max(page.shelfHeight, height);
    page.lastUsed = frame_;
    return current_;
}

// The metrics are for the rounded size, not the one asked for. The returned reference holds until
// its entry is erased, which a later call may do by clearing its page.
const GlyphImage& GlyphAtlas::Glyph(const std::shared_ptr<ui::FontAsset>& font, char32_t character, int pixels,
                                    bool bold) {
    static const GlyphImage kMissing;
    if (!font) return kMissing;
    pixels = RasterPixels(float(pixels));
    Face* face = FaceFor(font);
    if (!face) return kMissing;
    const Key key = std::make_tuple(font.get(), character, pixels, bold);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        // A hit counts as use too, which keeps the page from being chosen for clearing.
        if (it->second.page >= 0) pages_[size_t(it->second.page)].lastUsed = frame_;
        return it->second.image;
    }

    Entry entry;
    GlyphImage& image = entry.image;
    FT_Face f = face->face;
    FT_UInt index = FT_Get_Char_Index(f, FT_ULong(character));
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels)) == 0 && FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) == 0) {
        // Done before rendering, so the bitmap size and advance read below include the added
        // weight.
        if (bold) FT_GlyphSlot_Embolden(f->glyph);
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = f->glyph->bitmap;
            // Index 0 is the font's missing-glyph shape: it is still drawn, but reported as not
            // found.
            image.found = index != 0 || character == U' ';
            // FreeType gives advances in 64ths of a pixel: 640 is 10 pixels.
            image.advance = float(f->glyph->advance.x) / 64.0f;
            image.width = int(bitmap.width);
            image.height = int(bitmap.rows);
            image.left = float(f->glyph->bitmap_left);
            // Offset of the lowest row from the baseline: a top of 10 with 13 rows gives -3, a
            // descender.
            image.bottom = float(f->glyph->bitmap_top) - float(bitmap.rows);
            if (image.width > 0 && image.height > 0 && image.width < kSize - 8 && image.height < kSize - 8) {
                // FreeType's rows run top down; the atlas keeps texture rows bottom up.
                std::vector<unsigned char> rows(size_t(image.width) * image.height);
                for (int y = 0; y < image.height; ++y)
                    for (int x = 0; x < image.width; ++x)
                        rows[size_t(image.height - 1 - y) * image.width + x] =
                            bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + x];
                int x = 0, y = 0;
                entry.page = Place(image.width, image.height, x, y);
                image.texture = pages_[size_t(entry.page)].texture;
                glBindTexture(GL_TEXTURE_2D, image.texture);
                // Rows are tightly packed; at GL's default alignment of 4, rows 7 texels wide
                // would be read 8 bytes apart.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE, rows.data());
                ++uploads_;
                image.u0 = float(x) / kSize;
                image.v0 = float(y) / kSize;
                image.u1 = float(x + image.width) / kSize;
                image.v1 = float(y + image.height) / kSize;
            }
        }
    }
    // Glyphs with no texels or that failed to render are kept as well, so they are not tried again
    // on each request.
    return (glyphs_[key] = std::move(entry)).image;
}

} // namespace engine::gl
