#pragma once
// A prompt line with button glyphs: its text names actions in brackets ("[Jump] to
// jump") and shows each as the glyph the current glyph data gives that action, through
// its own text component's <sprite> tags. Without glyph data, or for an action the data
// does not list, the bracketed name stays as it is written.
//
// Glyph data is content ("input/GamepadGlyphs.glyphs.json"):
//   {"type": "inputGlyphs", "spriteSheet": "sprites/Gamepad.spritesheet.json",
//    "actions": {"Jump": "button_south", "Interact": "button_west"}}
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/TextComponent.h"

#include <map>
#include <memory>
#include <string>

namespace engine::ui {

struct InputIconsGlyphData {
    std::string name;
    std::string assetPath;
    std::shared_ptr<render::SpriteSheet> spriteSheet;
    // Action name to the glyph's name on the sheet.
    std::map<std::string, std::string> actions;

    static std::shared_ptr<InputIconsGlyphData> Load(const std::string& contentPath, std::string& error);
};

class InputIconsPromptLabel : public Behaviour {
    ENGINE_COMPONENT(InputIconsPromptLabel)
public:
    void Reflect(FieldVisitor& v) override;

    Ref<TextComponent> textComponent;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    const std::shared_ptr<InputIconsGlyphData>& glyphData() const { return glyphData_; }
    void SetGlyphData(std::shared_ptr<InputIconsGlyphData> value);
    // The text as handed to the text component.
    std::string DisplayedText() const;

protected:
    void Awake() override { Refresh(); }

private:
    void Refresh();
    std::string text_;
    std::shared_ptr<InputIconsGlyphData> glyphData_;
};

} // namespace engine::ui

namespace engine::render {
template <>
struct RenderAssetLoader<ui::InputIconsGlyphData> {
    static constexpr const char* kind = "glyph data";
    static std::shared_ptr<ui::InputIconsGlyphData> Load(const std::string& p, std::string& e) {
        return ui::InputIconsGlyphData::Load(p, e);
    }
};
} // namespace engine::render
