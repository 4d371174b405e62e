/*
 * Runs the real loaders over the content directory and fails when a load does. One test picks a
 * loader for a file by its name suffix; the other reads scenes and prefabs and follows the model
 * parts they name. Both work inside a scoped world and capture the log, so an error that is only
 * logged fails them too. Each also demands a minimum count, so that a walk that finds nothing
 * cannot pass.
 */
#include "engine/assets/ContentFile.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "engine/render/Model.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/FontAsset.h"
#include "engine/ui/InputIconsPromptLabel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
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
    // Whole endings are needed because the plain extension of most of these files is just ".json".
    // No ending here is the tail of another, so a file matches at most one loader; files that
    // match none are passed over.
    const std::vector<std::pair<std::string, Loader>> kinds = {
        {".material.json", [](auto& p, auto& e) { return render::RenderAssets::LoadMaterial(p, e) != nullptr; }},
        {".sprite.json", [](auto& p, auto& e) { return render::RenderAssets::LoadSprite(p, e) != nullptr; }},
        {".spritesheet.json", [](auto& p, auto& e) { return render::RenderAssets::LoadSpriteSheet(p, e) != nullptr; }},
        {".mesh.json", [](auto& p, auto& e) { return render::RenderAssets::LoadMesh(p, e) != nullptr; }},
        {".volumeprofile.json", [](auto& p, auto& e) { return render::RenderAssets::LoadVolumeProfile(p, e) != nullptr; }},
        {".glyphs.json", [](auto& p, auto& e) { return ui::InputIconsGlyphData::Load(p, e) != nullptr; }},
        {".quality.json", [](auto& p, auto& e) { return render::QualitySettings::Load(p, e); }},
        {".png", [](auto& p, auto& e) { return render::RenderAssets::LoadTexture(p, e) != nullptr; }},
        {".glb", [](auto& p, auto& e) { return render::Model::Load(p, e) != nullptr; }},
        {".ttf", [](auto& p, auto& e) { return ui::FontAsset::Load(p, e) != nullptr; }},
    };
    int loaded = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        // The loaders get paths relative to the content root, with forward slashes on every
        // platform.
        std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        for (auto& [suffix, load] : kinds) {
            // The length test comes first: for a shorter path the unsigned subtraction would wrap,
            // and compare would throw out_of_range.
            if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
            std::string error;
            EXPECT_TRUE(load(path, error)) << path << ": " << error;
            // Counts files that matched a loader, including those that failed, because EXPECT_TRUE
            // lets the walk go on and report further failures.
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 10);
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
    // Comes after the log check, so messages written during the shutdown do not count against the
    // content.
    world.Shutdown();
}

// Accepts a plain string or an object with a string under "asset"; anything else gives an empty
// path. The contains test must precede the lookup, since indexing a const object by a missing key
// is not allowed.
std::string AssetPath(const nlohmann::json& field) {
    if (field.is_string()) return field.get<std::string>();
    if (field.is_object() && field.contains("asset") && field["asset"].is_string()) return field["asset"].get<std::string>();
    return {};
}

// Every model part a scene or prefab names loads, and a renderer drawing a model's mesh
// gives it one material per sub-mesh (a short list leaves parts of it in the default look).
TEST(PresentationContent, EveryModelTheContentNamesLoadsWithAMaterialPerSubMesh) {
    World world("content");
    World::Scope scope(world);
    LogCapture log;
    const std::filesystem::path root = ContentRoot();
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    int modelMeshes = 0;
    // Takes the components of one object. Mesh and materials are collected first and compared
    // after the loop, because they may sit in two components in either order; a skinned renderer
    // carries both.
    auto check = [&](const std::string& where, const nlohmann::json& components) {
        std::shared_ptr<render::Mesh> mesh;
        const nlohmann::json* materials = nullptr;
        for (auto& c : components) {
            if (!c.is_object() || !c.contains("fields")) continue;
            const auto type = c.value("type", std::string());
            const auto& fields = c["fields"];
            const bool skinned = type == "engine::render::SkinnedMeshRenderer";
            if ((type == "engine::render::MeshFilter" || skinned) && fields.contains("mesh")) {
                const std::string path = AssetPath(fields["mesh"]);
                if (!render::Model::IsModelPath(path)) continue;
                std::string error;
                mesh = render::RenderAssets::LoadMesh(path, error);
                EXPECT_TRUE(mesh) << where << ": " << error;
                ++modelMeshes;
            }
            if ((type == "engine::render::MeshRenderer" || skinned) && fields.contains("materials"))
                materials = &fields["materials"];
        }
        // An object without a material list ends here; its mesh has already been loaded and
        // checked above.
        if (materials == nullptr) return;
        for (auto& m : *materials) {
            const std::string path = AssetPath(m);
            // Materials from outside a model are not loaded here, but they still count in the size
            // compared below: a mesh with two sub-meshes needs two entries, wherever they come
            // from.
            if (!render::Model::IsModelPath(path)) continue;
            std::string error;
            EXPECT_TRUE(render::RenderAssets::LoadMaterial(path, error)) << where << ": " << error;
        }
        // Null when the object names no model mesh or when loading it failed, which has already
        // been reported.
        if (mesh) {
            EXPECT_EQ(static_cast<int>(materials->size()), mesh->subMeshCount()) << where;
        }
    };
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        if (!path.ends_with(".prefab.json") && !path.ends_with(".scene.json")) continue;
        std::ifstream in(entry.path());
        // With exceptions turned off, bad JSON comes back as a discarded value, so the assertion
        // below can name the file.
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << path;
        // A std::function, because the lambda has to call itself by name. It descends into every
        // object and array, so component lists are found at any depth.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.is_object()) {
                if (node.contains("components") && node["components"].is_array())
                    check(path + " " + node.value("name", std::string("?")), node["components"]);
                for (auto& [key, value] : node.items()) walk(value);
            } else if (node.is_array()) {
                for (auto& value : node) walk(value);
            }
        };
        walk(doc);
    }
    // Guards the checks above: if the type or field names stopped matching the content, nothing
    // would be checked and the test would otherwise pass.
    EXPECT_GT(modelMeshes, 0);
    EXPECT_TRUE(log.Messages(LogType::Error).empty());
    world.Shutdown();
}

} // namespace
