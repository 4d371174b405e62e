/*
 * Checks that a prompt label turns bracketed action names into sprite tags, and that glyph data
 * naming an absent glyph is refused. The fixture writes the image and its sheet, and the test then
 * writes glyph files that refer to that sheet. Loaded data goes to the label, which puts its
 * result into the Text on the same object.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/RenderContentFixture.h"

#include <gtest/gtest.h>


namespace {

using namespace engine;
using namespace engine::ui;

class PromptLabel : public render_tests::RenderContentFixture {
protected:
    PromptLabel() {
        // The image is 64 x 32 so that two 32 x 32 glyphs fit side by side, at x = 0 and x = 32.
        WriteBytes("input/pad.png", render::Texture2D(64, 32).EncodeToPNG());
        Write("input/Pad.spritesheet.json", R"({"type": "spriteSheet", "texture": "input/pad.png",
            "glyphs": [{"name": "button_south", "rect": [0, 0, 32, 32]}, {"name": "button_west", "rect": [32, 0, 32, 32]}]})");
    }
};

TEST_F(PromptLabel, ActionsInBracketsShowTheGlyphsOfTheGivenData) {
    Write("input/Pad.glyphs.json", R"({"type": "inputGlyphs", "spriteSheet": "input/Pad.spritesheet.json",
        "actions": {"Jump": "button_south", "Interact": "button_west"}})");
    std::string error;
    auto data = InputIconsGlyphData::Load("input/Pad.glyphs.json", error);
    ASSERT_TRUE(data) << error;

    auto* go = RectTransform::Create("guide")->gameObject();
    auto* text = go->AddComponent<Text>();
    auto* label = go->AddComponent<InputIconsPromptLabel>();
    label->SetText("[Jump] jump, [Fly] fly");
    EXPECT_EQ(text->text(), "[Jump] jump, [Fly] fly"); // no data: as written
    label->SetGlyphData(data);
    EXPECT_EQ(text->text(), "<sprite name=\"button_south\"> jump, [Fly] fly");
    // [Fly] has no action and stayed plain text, so a single sprite resolves. The size is asserted
    // before element 0 is read.
    auto sprites = text->ResolvedSprites();
    ASSERT_EQ(sprites.size(), 1u);
    ASSERT_TRUE(sprites[0]);
    EXPECT_EQ(sprites[0]->name, "button_south");
    label->SetText("");
    EXPECT_EQ(text->text(), "");

    // The sheet has no button_north, so the load must fail with an error that names the offending
    // entry.
    Write("input/Bad.glyphs.json", R"({"type": "inputGlyphs", "spriteSheet": "input/Pad.spritesheet.json",
        "actions": {"Jump": "button_north"}})");
    EXPECT_FALSE(InputIconsGlyphData::Load("input/Bad.glyphs.json", error));
    EXPECT_NE(error.find("actions.Jump: expected the name of a glyph"), std::string::npos) << error;
}

} // namespace
