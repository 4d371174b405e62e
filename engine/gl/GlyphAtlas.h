#pragma once
// Glyph images for drawn text: FreeType renders each glyph of a font file at a pixel size
// (and bold) once into one coverage texture, packed in shelves. When the texture is full
// it starts over and the next frame packs what it needs again. A small block of full
// coverage sits in a corner, so untextured UI quads can share a batch with the text.
#include "engine/ui/FontAsset.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace engine::render::gl {

struct GlyphImage {
    bool found = false;
    // Pixels of the glyph's image and where its bottom left sits from the pen on the
    // baseline (y up).
    int width = 0, height = 0;
    float left = 0, bottom = 0;
    float advance = 0; // pixels
    // In the atlas, 0..1 (origin bottom left).
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 1024;
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph of `character` in `font` at `pixels` (rounded, 4..256), rendered when new.
    // Not found when the font cannot be read or has no glyph for it.
    const GlyphImage& Glyph(const std::shared_ptr<ui::FontAsset>& font, char32_t character, int pixels, bool bold);
    GLuint texture() const { return texture_; }
    // Where the atlas is fully covered: untextured quads sample it in coverage mode.
    static constexpr float kSolidU = 2.0f / kSize, kSolidV = 2.0f / kSize;
    // Whether the atlas started over since the last call (text built before must be rebuilt).
    bool TakeReset();

private:
    struct Face;
    Face* FaceFor(const std::shared_ptr<ui::FontAsset>& font);
    void Reset();
    void AddSolidBlock();

    GLuint texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool reset_ = false;
    void* library_ = nullptr;
    std::map<const ui::FontAsset*, std::unique_ptr<Face>> faces_;
    std::map<std::tuple<const ui::FontAsset*, char32_t, int, bool>, GlyphImage> glyphs_;
};

} // namespace engine::render::gl
