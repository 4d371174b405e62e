#pragma once
// A font face read from a TrueType/OpenType file under content/, for measuring text the
// way a drawn frame lays it out: advances per character, the line height and the
// ascender, all in pixels for a point size (1 point = 1 pixel here, as on a canvas).
// Loaded once per world by content path; a text component names it in its "font" field.
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine::ui {

class FontAsset {
public:
    ~FontAsset();
    FontAsset(const FontAsset&) = delete;
    FontAsset& operator=(const FontAsset&) = delete;

    std::string name;
    std::string assetPath;

    // Null with `error` set ("file: why") when the file is missing or not a font. A file
    // larger than 64 MiB is refused before it is read.
    static std::shared_ptr<FontAsset> Load(const std::string& contentPath, std::string& error);
    // From font file bytes (kept by the asset).
    static std::shared_ptr<FontAsset> FromBytes(std::string bytes, const std::string& name, std::string& error);

    const std::string& familyName() const { return family_; }
    int unitsPerEm() const { return unitsPerEm_; }
    // Per pixel of font size.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineHeight() const { return lineHeight_; }
    // The advance of a character per pixel of font size; the missing-glyph advance when
    // the face has no glyph for it.
    float Advance(char32_t character) const;
    bool HasCharacter(char32_t character) const;
    // Kerning between two characters per pixel of font size (0 when the face has none).
    float Kerning(char32_t left, char32_t right) const;
    // The font file's bytes, for drawing code that rasterises the glyphs itself.
    const std::string& fileBytes() const { return bytes_; }

private:
    FontAsset() = default;
    struct Face;
    std::unique_ptr<Face> face_;
    std::string bytes_;
    std::string family_;
    int unitsPerEm_ = 1000;
    float ascender_ = 0.8f;
    float descender_ = -0.2f;
    float lineHeight_ = 1.2f;
    mutable std::mutex mutex_;
    mutable std::map<char32_t, float> advances_;
};

} // namespace engine::ui

namespace engine::render {
template <>
struct RenderAssetLoader<ui::FontAsset> {
    static constexpr const char* kind = "font";
    static std::shared_ptr<ui::FontAsset> Load(const std::string& p, std::string& e) { return ui::FontAsset::Load(p, e); }
};
} // namespace engine::render
