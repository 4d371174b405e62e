#include "engine/assets/ContentFile.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/FontAsset.h"
#include "engine/ui/InputIconsPromptLabel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace engine;

// Every presentation file the game ships loads without a problem.
TEST(PresentationContent, EveryShippedFileLoads) {
    World world("content");
    World::Scope scope(world);
    LogCapture log;
    const std::filesystem::path root = ContentRoot();
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    using Loader = std::function<bool(const std::string&, std::string&)>;
    const std::vector<std::pair<std::string, Loader>> kinds = {
        {".material.json", [](auto& p, auto& e) { return render::RenderAssets::LoadMaterial(p, e) != nullptr; }},
        {".sprite.json", [](auto& p, auto& e) { return render::RenderAssets::LoadSprite(p, e) != nullptr; }},
        {".spritesheet.json", [](auto& p, auto& e) { return render::RenderAssets::LoadSpriteSheet(p, e) != nullptr; }},
        {".mesh.json", [](auto& p, auto& e) { return render::RenderAssets::LoadMesh(p, e) != nullptr; }},
        {".volumeprofile.json", [](auto& p, auto& e) { return render::RenderAssets::LoadVolumeProfile(p, e) != nullptr; }},
        {".glyphs.json", [](auto& p, auto& e) { return ui::InputIconsGlyphData::Load(p, e) != nullptr; }},
        {".quality.json", [](auto& p, auto& e) { return render::QualitySettings::Load(p, e); }},
        {".png", [](auto& p, auto& e) { return render::RenderAssets::LoadTexture(p, e) != nullptr; }},
        {".ttf", [](auto& p, auto& e) { return ui::FontAsset::Load(p, e) != nullptr; }},
    };
    int loaded = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        for (auto& [suffix, load] : kinds) {
            if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
            std::string error;
            EXPECT_TRUE(load(path, error)) << path << ": " << error;
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 10);
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
    world.Shutdown();
}

} // namespace
