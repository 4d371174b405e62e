#pragma once
// Glyph images for drawn text: FreeType renders each glyph of a font file at a pixel size
// (and bold) once into coverage textures, the atlas's pages, packed in shelves. Sizes are
// rastered on a fixed ladder (RasterPixels), so text that scales smoothly reuses a few sizes.
// A full page opens the next one; once every page is open, the page no glyph has used for
// the longest is cleared for the new glyphs, never one used in the current frame, so what
// a screen shows stays packed from frame to frame. A small block of full coverage sits in a
// corner of each page, so untextured UI quads can share a batch with the text.
#include "engine/ui/FontAsset.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine::gl {

struct GlyphImage {
    bool found = false;
    // Pixels of the glyph's image and where its bottom left sits from the pen on the
    // baseline (y up).
    int width = 0, height = 0;
    float left = 0, bottom = 0;
    float advance = 0; // pixels
    // The page holding the image (0 without one) and where, 0..1 (origin bottom left).
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 1024; // of a page
    static constexpr int kMaxPages = 8;
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The pixel size a glyph wanted at `pixels` is rastered at: 4..256, whole pixels up to
    // 32, then steps of 2, 4 and 8 from 32, 64 and 128 (within 3 % of the size asked for).
    static int RasterPixels(float pixels);
    // Starts a frame: glyphs used from now on keep their page until the next frame.
    void BeginFrame();
    // The glyph of `character` in `font` at RasterPixels(`pixels`), rendered when new.
    // Not found when the font cannot be read or has no glyph for it.
    const GlyphImage& Glyph(const std::shared_ptr<ui::FontAsset>& font, char32_t character, int pixels, bool bold);
    // The first page: untextured quads sample it in coverage mode.
    GLuint texture() const { return pages_.front().texture; }
    bool IsPage(GLuint texture) const;
    int pageCount() const { return int(pages_.size()); }
    // Where every page is fully covered.
    static constexpr float kSolidU = 2.0f / kSize, kSolidV = 2.0f / kSize;
    // Whether, since the last call, one frame needed more glyphs than all the pages hold, so
    // a page it had used was cleared (text built before in that frame may show wrong glyphs).
    bool TakeReset();
    // Glyph images written into the pages, and pages cleared for new glyphs, since
    // BeginFrame: both stay at zero on a screen whose glyphs were packed in frames before.
    int uploadsThisFrame() const { return uploads_; }
    int clearsThisFrame() const { return clears_; }

private:
    struct Face;
    struct Page {
        GLuint texture = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        std::uint64_t lastUsed = 0;
    };
    using Key = std::tuple<const ui::FontAsset*, char32_t, int, bool>;
    struct Entry {
        GlyphImage image;
        int page = -1;
    };
    Face* FaceFor(const std::shared_ptr<ui::FontAsset>& font);
    Page& OpenPage();
    void Clear(int page);
    // A place for a width x height image on the current page, moving on (or clearing a page)
    // when it is full; the page's index.
    int Place(int width, int height, int& x, int& y);

    std::vector<Page> pages_;
    int current_ = 0;
    std::uint64_t frame_ = 1;
    bool reset_ = false;
    int uploads_ = 0;
    int clears_ = 0;
    void* library_ = nullptr;
    std::map<const ui::FontAsset*, std::unique_ptr<Face>> faces_;
    std::map<Key, Entry> glyphs_;
};

} // namespace engine::gl
