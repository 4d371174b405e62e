/*
 * Shows input prompts in which action names in square brackets become glyphs from a sprite sheet.
 * InputIconsGlyphData::Load reads and checks a JSON file that maps actions to glyph names, and
 * caches the result. The label combines that map with its text in DisplayedText, and Refresh
 * pushes the outcome to the text component after each setter call.
 */
#include "engine/ui/InputIconsPromptLabel.h"

#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/base/WorldLocal.h"

#include <nlohmann/json.hpp>

namespace engine::ui {

namespace {

// Keyed by normalized path, so different spellings of one path share an entry.
struct Cache {
    std::map<std::string, std::shared_ptr<InputIconsGlyphData>> loaded;
};

} // namespace

// Returns null and fills error on failure. Failures are not cached, so a later call reads the file
// again.
std::shared_ptr<InputIconsGlyphData> InputIconsGlyphData::Load(const std::string& contentPath, std::string& error) {
    std::string normalized, why;
    if (!NormalizeContentPath(contentPath, normalized, why)) {
        error = "'" + contentPath + "': " + why;
        return nullptr;
    }
    auto& cache = WorldStatic<Cache>().loaded;
    if (auto it = cache.find(normalized); it != cache.end()) return it->second;
    auto doc = ReadContentFile(normalized, error);
    if (!doc) return nullptr;
    const std::string file = ContentFilePath(normalized);
    // The object test must come first, because value() throws on any other JSON type.
    if (!doc->is_object() || doc->value("type", "") != "inputGlyphs") {
        error = file + ": expected \"type\": \"inputGlyphs\"";
        return nullptr;
    }
    auto data = std::make_shared<InputIconsGlyphData>();
    data->name = doc->value("name", normalized);
    if (!(*doc)["spriteSheet"].is_string()) {
        error = file + ": spriteSheet: expected the content path of a sprite sheet";
        return nullptr;
    }
    data->spriteSheet = render::RenderAssets::LoadSpriteSheet((*doc)["spriteSheet"].get<std::string>(), why);
    if (!data->spriteSheet) {
        error = file + ": spriteSheet: " + why;
        return nullptr;
    }
    const auto& actions = (*doc)["actions"];
    if (!actions.is_object()) {
        error = file + ": actions: expected an object of action names to glyph names";
        return nullptr;
    }
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        // Each glyph is looked up now, so DisplayedText can write its name without checking the
        // sheet.
        if (!it.value().is_string() || !data->spriteSheet->Find(it.value().get<std::string>())) {
            error = file + ": actions." + it.key() + ": expected the name of a glyph of the sprite sheet";
            return nullptr;
        }
        data->actions[it.key()] = it.value().get<std::string>();
    }
    data->assetPath = normalized;
    // Stored only after every check has passed, so the cache holds no half-filled data.
    cache[normalized] = data;
    return data;
}

void InputIconsPromptLabel::SetText(std::string value) {
    text_ = std::move(value);
    Refresh();
}

void InputIconsPromptLabel::SetGlyphData(std::shared_ptr<InputIconsGlyphData> value) {
    glyphData_ = std::move(value);
    Refresh();
}

// With only Jump mapped, "[Jump] or [Foo]" gets a sprite tag for the first and keeps "[Foo]" as
// written. Without glyph data the text is returned unchanged.
std::string InputIconsPromptLabel::DisplayedText() const {
    if (!glyphData_) return text_;
    std::string out;
    size_t i = 0;
    while (i < text_.size()) {
        size_t open = text_.find('[', i);
        size_t close = open == std::string::npos ? std::string::npos : text_.find(']', open + 1);
        // No complete bracket pair is left; the rest is appended after the loop.
        if (close == std::string::npos) break;
        out.append(text_, i, open - i);
        auto it = glyphData_->actions.find(text_.substr(open + 1, close - open - 1));
        if (it != glyphData_->actions.end())
            out += "<sprite name=\"" + it->second + "\">";
        else
            out.append(text_, open, close - open + 1);
        i = close + 1;
    }
    out.append(text_, i, std::string::npos);
    return out;
}

void InputIconsPromptLabel::Refresh() {
    // Falls back to a text component on the same object, and tries again on later refreshes while
    // none is found.
    if (!textComponent && gameObject()) textComponent = gameObject()->GetComponent<TextComponent>();
    auto* label = textComponent.Get();
    if (!label) return;
    label->spriteAsset = glyphData_ ? glyphData_->spriteSheet : nullptr;
    // The sprite tags are markup, so rich text has to be on.
    label->SetRichText(true);
    label->SetText(DisplayedText());
}

} // namespace engine::ui
