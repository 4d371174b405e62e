#include "engine/assets/ContentScenes.h"

#include "engine/assets/ContentFile.h"
#include "engine/assets/ObjectReader.h"
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace engine {

int RegisterContentScenes() {
    const std::string manifest = "manifest.json";
    std::string error;
    auto doc = ReadContentFile(manifest, error);
    if (!doc) {
        Debug::LogError(error);
        return 0;
    }
    ContentReadContext ctx(manifest);
    if (!doc->is_object()) {
        ctx.Error("expected an object at the top of the file");
        return 0;
    }
    ctx.CheckKeys(*doc, {"scenes", "tagsAndLayers", "networkPrefabs"});
    auto scenes = doc->find("scenes");
    ReadContext::Scope at(ctx, "scenes");
    if (scenes == doc->end() || !scenes->is_array()) {
        ctx.Error("expected an array of scene paths");
        return 0;
    }
    std::set<std::string> seen;
    int count = 0;
    for (size_t i = 0; i < scenes->size(); ++i) {
        ReadContext::Scope item(ctx, i);
        const auto& entry = (*scenes)[i];
        std::string path, why;
        if (!entry.is_string()) {
            ctx.Error("expected a scene path (a string)");
            continue;
        }
        if (!NormalizeContentPath(entry.get<std::string>(), path, why)) {
            ctx.Error(why);
            continue;
        }
        if (!seen.insert(path).second) {
            ctx.Error("'" + path + "' is listed twice");
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ContentFilePath(path), ec))
            ctx.Error("'" + path + "' does not exist (it keeps its build index and fails when loaded)");
        SceneRegistry::Register(path, [path](World&, Scene&) { BuildContentScene(path); });
        ++count;
    }
    return count;
}

void BuildContentScene(const std::string& path) {
    std::string error;
    auto doc = ReadContentFile(path, error);
    if (!doc) throw IOException(error);
    ContentReadContext ctx(path);
    if (!doc->is_object()) throw FormatException(ctx.Describe("expected an object at the top of the file"));
    auto type = doc->find("type");
    if (type == doc->end() || *type != "scene") {
        ReadContext::Scope at(ctx, "type");
        throw FormatException(ctx.Describe("expected \"scene\""));
    }
    ctx.CheckKeys(*doc, {"type", "objects"});
    auto objects = doc->find("objects");
    if (objects == doc->end()) return;
    ReadContext::Scope at(ctx, "objects");
    if (!objects->is_array()) throw FormatException(ctx.Describe("expected an array of objects"));
    ObjectReader reader(ctx, ObjectReader::Target::Scene);
    for (size_t i = 0; i < objects->size(); ++i) {
        ReadContext::Scope item(ctx, i);
        reader.Read((*objects)[i], nullptr);
    }
    reader.ReadFields();
}

} // namespace engine
