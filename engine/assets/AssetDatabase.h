#pragma once
// Loads assets and prefabs from content files, once per content path per world: each
// world (peer) gets its own instances, since assets hold run-time state. A failed load
// is reported with the file and the place in it and answers null; the caller goes on.
//
// Asset file:  {"type": "Orvane::RoomSO", "name": "Galley", "fields": {...}}
// Prefab file: {"type": "prefab", "root": {object}}, objects as in ObjectReader.h.
// Prefabs load as templates: objects owned by the asset store, outside every scene,
// never active (no Awake); Instantiate makes the live copies.
#include "engine/assets/Asset.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

class AssetDatabase {
public:
    // The asset or prefab template at a content path in the current world; null when
    // the file is missing or malformed (reported).
    static Object* LoadObject(const std::string& path);

    template <class T>
    static T* Load(const std::string& path) {
        Object* found = LoadObject(path);
        if (!found) return nullptr;
        if (auto* typed = dynamic_cast<T*>(found)) return typed;
        ReportWrongType(path, found, detail::CppTypeName<T>());
        return nullptr;
    }
    static GameObject* LoadPrefab(const std::string& path) { return Load<GameObject>(path); }

    // Files that are not JSON documents (sounds) are read by the importer of their
    // extension (".wav", lower case), which makes the asset or answers null with `error`
    // set. Registering an extension again replaces its importer.
    using FileImporter = std::unique_ptr<Asset> (*)(const std::string& contentPath, std::string& error);
    static void RegisterImporter(const std::string& extension, FileImporter importer);
    // Files that hold a prefab in another format (models) are read by the prefab importer
    // of their extension: it builds the template from MakeTemplateObject objects and answers
    // its root, or null with `error` set and nothing made.
    using PrefabImporter = GameObject* (*)(const std::string& contentPath, std::string& error);
    static void RegisterPrefabImporter(const std::string& extension, PrefabImporter importer);

    // The content path an asset or prefab template came from; empty otherwise.
    static std::string PathOf(const Object* object);
    // Whether an object is a prefab template (or part of one) of the current world.
    static bool IsTemplate(const GameObject* object);

    // The file document of an asset, {"type", "name", "fields"} (runs OnBeforeSave).
    static nlohmann::json ToJson(Asset& asset);

    // Frees the current world's assets that were destroyed; answers how many.
    static int FreeDestroyedAssets();

    // Used by the content readers.
    static Asset* Keep(std::unique_ptr<Asset> asset);
    static void SetAssetPath(Asset& asset, const std::string& path);
    // A new template object, outside every scene and never active, owned by the store.
    static GameObject* MakeTemplateObject(const std::string& name, bool active);

private:
    static void ReportWrongType(const std::string& path, const Object* found, const char* wanted);
};

// Spells references in files: assets and prefabs by content path, objects by the ids given.
class ContentWriteContext : public WriteContext {
public:
    std::unordered_map<const Object*, long long> ids;
    long long LocalId(const Object* object) override;
    std::string AssetPath(const Object* object) override { return AssetDatabase::PathOf(object); }
};

} // namespace engine
