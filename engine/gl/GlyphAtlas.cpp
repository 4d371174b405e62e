#include "engine/gl/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::render::gl {

struct GlyphAtlas::Face {
    std::weak_ptr<ui::FontAsset> font;
    std::string bytes; // FreeType reads the file from here while the face lives
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

GlyphAtlas::GlyphAtlas() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<unsigned char> clear(size_t(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    AddSolidBlock();
}

void GlyphAtlas::AddSolidBlock() {
    // 4 x 4 texels at the origin, sampled at their centre, so filtering keeps full
    // coverage; the first shelf starts after it.
    const std::vector<unsigned char> solid(16, 255);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RED, GL_UNSIGNED_BYTE, solid.data());
    shelfX_ = 5;
    shelfHeight_ = 4;
}

GlyphAtlas::~GlyphAtlas() {
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    if (texture_) glDeleteTextures(1, &texture_);
}

GlyphAtlas::Face* GlyphAtlas::FaceFor(const std::shared_ptr<ui::FontAsset>& font) {
    auto& slot = faces_[font.get()];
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

void GlyphAtlas::Reset() {
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    std::vector<unsigned char> clear(size_t(kSize) * kSize, 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    AddSolidBlock();
    reset_ = true;
}

bool GlyphAtlas::TakeReset() {
    bool was = reset_;
    reset_ = false;
    return was;
}

const GlyphImage& GlyphAtlas::Glyph(const std::shared_ptr<ui::FontAsset>& font, char32_t character, int pixels,
                                    bool bold) {
    static const GlyphImage kMissing;
    if (!font) return kMissing;
    pixels = std::clamp(pixels, 4, 256);
    Face* face = FaceFor(font);
    if (!face) return kMissing;
    const auto key = std::make_tuple(font.get(), character, pixels, bold);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    GlyphImage image;
    FT_Face f = face->face;
    FT_UInt index = FT_Get_Char_Index(f, FT_ULong(character));
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels)) == 0 && FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) == 0) {
        if (bold) FT_GlyphSlot_Embolden(f->glyph);
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = f->glyph->bitmap;
            image.found = index != 0 || character == U' ';
            image.advance = float(f->glyph->advance.x) / 64.0f;
            image.width = int(bitmap.width);
            image.height = int(bitmap.rows);
            image.left = float(f->glyph->bitmap_left);
            image.bottom = float(f->glyph->bitmap_top) - float(bitmap.rows);
            if (image.width > 0 && image.height > 0 && image.width < kSize && image.height < kSize) {
                if (shelfX_ + image.width + 1 > kSize) {
                    shelfX_ = 0;
                    shelfY_ += shelfHeight_ + 1;
                    shelfHeight_ = 0;
                }
                if (shelfY_ + image.height + 1 > kSize) {
                    Reset();
                    return Glyph(font, character, pixels, bold);
                }
                // FreeType's rows run top down; the atlas keeps texture rows bottom up.
                std::vector<unsigned char> rows(size_t(image.width) * image.height);
                for (int y = 0; y < image.height; ++y)
                    for (int x = 0; x < image.width; ++x)
                        rows[size_t(image.height - 1 - y) * image.width + x] =
                            bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + x];
                glBindTexture(GL_TEXTURE_2D, texture_);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE,
                                rows.data());
                image.u0 = float(shelfX_) / kSize;
                image.v0 = float(shelfY_) / kSize;
                image.u1 = float(shelfX_ + image.width) / kSize;
                image.v1 = float(shelfY_ + image.height) / kSize;
                shelfX_ += image.width + 1;
                shelfHeight_ = std::max(shelfHeight_, image.height);
            }
        }
    }
    return glyphs_[key] = image;
}

} // namespace engine::render::gl
