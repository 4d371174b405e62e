/*
 * Loads action assets by content path, once per world, and converts action references to and from
 * JSON. Reading normalizes the path, fetches the shared asset and checks that the action exists
 * before it assigns the reference, so a failed read leaves the old value in place. Writing stores
 * only the path and the action text.
 */
#include "engine/input/InputActionReference.h"

#include "engine/assets/ContentFile.h"
#include "engine/base/WorldLocal.h"

#include <map>

namespace engine::input {

namespace {
using AssetCache = std::map<std::string, std::shared_ptr<InputActionAsset>>;
}

std::shared_ptr<InputActionAsset> LoadContentInputActions(const std::string& contentPath, std::string& why) {
    std::string path;
    if (!NormalizeContentPath(contentPath, path, why)) return nullptr;
    auto& cache = WorldStatic<AssetCache>();
    // The key is the normalized path, so spellings that normalize alike share one instance.
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    try {
        auto asset = InputActionAsset::LoadFromFile(ContentFilePath(path));
        cache[path] = asset;
        return asset;
    } catch (const std::exception& e) {
        // A failure is not cached, so the next call tries the file again.
        why = e.what();
        return nullptr;
    }
}

} // namespace engine::input

namespace engine {

void FieldCodec<input::InputActionReference>::ToJson(const input::InputActionReference& v, JsonOut out,
                                                    WriteContext& ctx) {
    // Null is written first and remains the value on an early return. A reference with no asset
    // gives it silently; one whose asset has no path also reports a problem.
    out.Null();
    if (v.assetPath().empty()) {
        if (v.asset()) ctx.Problem("an action reference to an asset without a content path is written as null");
        return;
    }
    out.Member("asset").String(v.assetPath());
    out.Member("action").String(v.actionNameOrId());
}

bool FieldCodec<input::InputActionReference>::FromJson(input::InputActionReference& v, JsonIn j, ReadContext& ctx) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    auto assetField = j.find("asset");
    auto actionField = j.find("action");
    if (!assetField || !assetField->is_string() || !actionField || !actionField->is_string()) {
        ctx.Error("expected an action reference {\"asset\": content path, \"action\": \"Map/Action\"}");
        return false;
    }
    std::string written = assetField->get_string();
    std::string action = actionField->get_string();
    std::string path, why;
    if (!NormalizeContentPath(written, path, why)) {
        ctx.Error("cannot load input actions '" + written + "': " + why);
        return false;
    }
    auto asset = input::LoadContentInputActions(path, why);
    if (!asset) {
        ctx.Error("cannot load input actions '" + path + "': " + why);
        return false;
    }
    if (!asset->FindAction(action)) {
        ctx.Error("input actions '" + path + "' have no action '" + action + "'");
        return false;
    }
    // The normalized path is kept, so writing the reference back may spell it differently from the
    // file.
    v = input::InputActionReference(std::move(asset), std::move(action), std::move(path));
    return true;
}

} // namespace engine
