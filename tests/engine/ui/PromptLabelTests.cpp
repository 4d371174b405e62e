#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

using namespace engine;
using namespace engine::ui;

class PromptLabel : public testing_support::WorldFixture {
protected:
    PromptLabel() {
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("orvane-prompt-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root / "input");
        SetContentRoot(root.string());
        auto png = render::Texture2D(64, 32).EncodeToPNG();
        std::ofstream(root / "input/pad.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                       static_cast<std::streamsize>(png.size()));
        Write("input/Pad.spritesheet.json", R"({"type": "spriteSheet", "texture": "input/pad.png",
            "glyphs": [{"name": "button_south", "rect": [0, 0, 32, 32]}, {"name": "button_west", "rect": [32, 0, 32, 32]}]})");
    }
    ~PromptLabel() override {
        SetContentRoot("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    std::filesystem::path root;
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
    auto sprites = text->ResolvedSprites();
    ASSERT_EQ(sprites.size(), 1u);
    ASSERT_TRUE(sprites[0]);
    EXPECT_EQ(sprites[0]->name, "button_south");
    label->SetText("");
    EXPECT_EQ(text->text(), "");

    Write("input/Bad.glyphs.json", R"({"type": "inputGlyphs", "spriteSheet": "input/Pad.spritesheet.json",
        "actions": {"Jump": "button_north"}})");
    EXPECT_FALSE(InputIconsGlyphData::Load("input/Bad.glyphs.json", error));
    EXPECT_NE(error.find("actions.Jump: expected the name of a glyph"), std::string::npos) << error;
}

} // namespace
