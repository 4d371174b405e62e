/*
 * Loads scalable fonts through FreeType and answers text layout questions in fractions of the em,
 * so a caller multiplies by the font size. Load resolves a content path, reads the file and hands
 * its bytes to FromBytes, which opens the face and takes the line metrics; the result is cached by
 * normalized path. The glyph queries share one FreeType face and take the same mutex around it.
 */
#include "engine/ui/FontAsset.h"

#include "engine/assets/ContentFile.h"
#include "engine/base/WorldLocal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>

namespace engine::ui {

namespace {

constexpr std::streamoff kMaxFontBytes = 64ll << 20;

struct Cache {
    std::map<std::string, std::shared_ptr<FontAsset>> fonts;
};

} // namespace

struct FontAsset::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        // A face belongs to its library, so it must be released first; the null checks cover a
        // font whose loading stopped halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontAsset::~FontAsset() = default;

std::shared_ptr<FontAsset> FontAsset::FromBytes(std::string bytes, const std::string& fontName, std::string& error) {
    std::shared_ptr<FontAsset> font(new FontAsset());
    // FreeType reads from this memory for as long as the face is open and makes no copy, so the
    // font must keep the bytes unchanged.
    font->bytes_ = std::move(bytes);
    font->face_ = std::make_unique<Face>();
    if (FT_Init_FreeType(&font->face_->library) != 0) {
        error = "the font library could not start";
        return nullptr;
    }
    if (FT_New_Memory_Face(font->face_->library, reinterpret_cast<const FT_Byte*>(font->bytes_.data()),
                           static_cast<FT_Long>(font->bytes_.size()), 0, &font->face_->face) != 0 ||
        !FT_IS_SCALABLE(font->face_->face)) {
        error = "not a scalable font file";
        return nullptr;
    }
    FT_Face face = font->face_->face;
    font->name = fontName;
    font->family_ = face->family_name ? face->family_name : fontName;
    font->unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const float em = static_cast<float>(font->unitsPerEm_);
    font->ascender_ = static_cast<float>(face->ascender) / em;
    font->descender_ = static_cast<float>(face->descender) / em;
    font->lineHeight_ = static_cast<float>(face->height) / em;
    // The descender is normally negative, so subtracting it adds up: 0.8 and -0.2 give a line
    // height of 1.0.
    if (font->lineHeight_ <= 0) font->lineHeight_ = font->ascender_ - font->descender_;
    return font;
}

std::shared_ptr<FontAsset> FontAsset::Load(const std::string& contentPath, std::string& error) {
    std::string normalized, why;
    if (!NormalizeContentPath(contentPath, normalized, why)) {
        error = "'" + contentPath + "': " + why;
        return nullptr;
    }
    auto& cache = WorldStatic<Cache>().fonts;
    // Paths that normalize alike share one font object. Failures are not stored, so a later call
    // tries the file again.
    if (auto it = cache.find(normalized); it != cache.end()) return it->second;
    const std::string file = ContentFilePath(normalized);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be opened";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || size > kMaxFontBytes) {
        error = file + ": too large for a font file";
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), size);
    auto slash = normalized.find_last_of('/');
    std::string stem = normalized.substr(slash == std::string::npos ? 0 : slash + 1);
    // Cuts at the first dot, so "fonts/Sans.Bold.ttf" is named "Sans".
    stem = stem.substr(0, stem.find('.'));
    auto font = FromBytes(std::move(bytes), stem, why);
    if (!font) {
        error = file + ": " + why;
        return nullptr;
    }
    font->assetPath = normalized;
    cache[normalized] = font;
    return font;
}

float FontAsset::Advance(char32_t character) const {
    // Needed even for a query: loading a glyph overwrites the face's single glyph slot, and the
    // advance cache is filled here.
    std::lock_guard lock(mutex_);
    if (auto it = advances_.find(character); it != advances_.end()) return it->second;
    FT_Face face = face_->face;
    FT_UInt index = FT_Get_Char_Index(face, character);
    float advance = 0;
    // Unscaled loading gives font units, so 1024 in a 2048-unit em becomes 0.5. A character the
    // font lacks has index 0 and gets the advance of the missing-glyph shape; a failed load is
    // remembered as 0.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        advance = static_cast<float>(face->glyph->advance.x) / static_cast<float>(unitsPerEm_);
    advances_[character] = advance;
    return advance;
}

bool FontAsset::HasCharacter(char32_t character) const {
    std::lock_guard lock(mutex_);
    return FT_Get_Char_Index(face_->face, character) != 0;
}

float FontAsset::Kerning(char32_t left, char32_t right) const {
    std::lock_guard lock(mutex_);
    FT_Face face = face_->face;
    if (!FT_HAS_KERNING(face)) return 0;
    // Unscaled kerning is in font units too; a negative result pulls the pair together, as -102 of
    // 2048 gives about -0.05 em.
    FT_Vector delta{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_UNSCALED,
                       &delta) != 0)
        return 0;
    return static_cast<float>(delta.x) / static_cast<float>(unitsPerEm_);
}

} // namespace engine::ui
