/*
 * Turns content paths into live objects of the current world and hands back the same object each
 * time a path is asked for. LoadObject looks in the world's store first, then tries a sub-object,
 * an importer chosen by extension, and last a JSON document; a success is recorded so that the
 * next load ends at the store, while a failure is not and will be tried again. The store owns
 * assets and template objects, whereas its path maps hold plain pointers. Importer tables are
 * shared by all worlds and guarded by one mutex.
 */
#include "engine/assets/AssetDatabase.h"

#include <nlohmann/json.hpp>

#include "engine/assets/ObjectReader.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldJson.h"
#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace engine {
namespace {

// One per world: what that world loaded, and the template objects of its prefabs.
struct AssetStore {
    // Keyed by the normalised path, with "#name" included for sub-objects. The pointers don't own
    // anything.
    std::map<std::string, Object*> byPath;
    // The way back from an object to its path, which PathOf reads and DestroyNow uses to find the
    // entry to drop.
    std::unordered_map<const Object*, std::string> pathOf;
    // Paths of prefabs whose objects are being built at this moment, kept to catch a prefab that
    // contains itself.
    std::set<std::string> prefabsLoading;
    // Members go in reverse order: templates first, then the assets they may refer to.
    std::vector<std::unique_ptr<Asset>> assets;
    // Declared before the templates so that it is destroyed after them, as it is their parent.
    std::unique_ptr<GameObject> templateHolder;
    std::vector<std::unique_ptr<GameObject>> templates;

    // The inactive parent of every template root, so templates never activate.
    Transform* Holder() {
        if (!templateHolder) {
            templateHolder = std::make_unique<GameObject>("Prefab Templates");
            templateHolder->SetActive(false);
        }
        return templateHolder->transform();
    }
    bool Owns(const GameObject* go) const {
        for (auto& t : templates)
            if (t.get() == go) return true;
        return false;
    }
};

AssetStore& Store() {
    World::Require(); // assets are Objects of a world
    return WorldStatic<AssetStore>();
}

void Remember(AssetStore& store, const std::string& path, Object* object) {
    store.byPath[path] = object;
    store.pathOf[object] = path;
}

Object* LoadAssetDocument(AssetStore& store, const std::string& path, const std::string& type,
                          const nlohmann::json& doc, ContentReadContext& ctx) {
    ctx.CheckKeys(doc, {"type", "name", "fields"});
    auto made = TypeRegistry::CreateAsset(type);
    if (!made) {
        ReadContext::Scope at(ctx, "type");
        ctx.Error(TypeRegistry::IsComponent(type) ? "'" + type + "' is a component type, not an asset type"
                                                  : "unknown asset type '" + type + "'");
        return nullptr;
    }
    // The file's name serves as the default; a "name" entry replaces it.
    std::string name = SceneRegistry::NameFromPath(path);
    if (auto it = doc.find("name"); it != doc.end()) {
        ReadContext::Scope at(ctx, "name");
        FieldFromJson(name, *it, ctx);
    }
    made->SetName(name);
    AssetDatabase::SetAssetPath(*made, path);
    Asset* asset = AssetDatabase::Keep(std::move(made));
    // Known before its fields are read, so assets that refer to each other resolve.
    Remember(store, path, asset);
    if (auto it = doc.find("fields"); it != doc.end()) {
        ReadContext::Scope at(ctx, "fields");
        FieldsFromJson(ReflectedOf(*asset), *it, ctx);
    }
    // An exception here is logged and the asset is still returned, since it is already recorded
    // and others may point to it.
    try {
        asset->OnAfterLoad();
    } catch (const std::exception& e) {
        Debug::LogException(e, asset);
    }
    return asset;
}

// Works in two passes: Read builds the objects, then ReadFields fills them in. The path is
// recorded between the two.
Object* LoadPrefabDocument(AssetStore& store, const std::string& path, const nlohmann::json& doc,
                           ContentReadContext& ctx) {
    ctx.CheckKeys(doc, {"type", "root"});
    auto root = doc.find("root");
    if (root == doc.end()) {
        ctx.Error("a prefab needs a \"root\" object");
        return nullptr;
    }
    // The insert fails when the path is already being built, as when prefab A holds an instance of
    // B and B one of A. Without this the two would load each other endlessly.
    if (!store.prefabsLoading.insert(path).second) {
        ctx.Error("the prefab contains an instance of itself");
        return nullptr;
    }
    ObjectReader reader(ctx, ObjectReader::Target::Template);
    GameObject* go = nullptr;
    {
        ReadContext::Scope at(ctx, "root");
        go = reader.Read(*root, nullptr, SceneRegistry::NameFromPath(path));
    }
    // Removed before the result is checked, so a failed build doesn't make the next attempt look
    // like a cycle.
    store.prefabsLoading.erase(path);
    if (!go) return nullptr;
    // Known before the fields are read, so a field may name its own prefab.
    Remember(store, path, go);
    reader.ReadFields();
    return go;
}

// A static inside a function is made on first use, so importers can be registered during static
// initialisation in any order.
std::mutex& ImporterMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::string, AssetDatabase::FileImporter>& Importers() {
    static std::map<std::string, AssetDatabase::FileImporter> importers;
    return importers;
}

std::map<std::string, AssetDatabase::PrefabImporter>& PrefabImporters() {
    static std::map<std::string, AssetDatabase::PrefabImporter> importers;
    return importers;
}

// The lower-case extension of a path ("" without one).
std::string ExtensionOf(const std::string& path) {
    // Searching for the slash as well keeps a dot in a folder name from counting: "a.b/file" has
    // no extension, while "ui/Main.PNG" gives ".png". Of several, only the last is used.
    auto dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The importer is returned by value and called after the lock is released, so it may itself load
// assets that need this lookup.
template <class Importer>
Importer Find(const std::map<std::string, Importer>& importers, const std::string& path) {
    const std::string ext = ExtensionOf(path);
    if (ext.empty()) return nullptr;
    std::lock_guard lock(ImporterMutex());
    auto it = importers.find(ext);
    return it == importers.end() ? nullptr : it->second;
}

} // namespace

// The extension must be lower case and include the dot, as lookups use that form. Registering one
// again replaces the earlier importer.
void AssetDatabase::RegisterImporter(const std::string& extension, FileImporter importer) {
    std::lock_guard lock(ImporterMutex());
    Importers()[extension] = importer;
}

void AssetDatabase::RegisterPrefabImporter(const std::string& extension, PrefabImporter importer) {
    std::lock_guard lock(ImporterMutex());
    PrefabImporters()[extension] = importer;
}

Object* AssetDatabase::LoadObject(const std::string& path) {
    std::string key, why;
    // Different spellings of a path must end in one key, or the same file would be loaded twice.
    if (!NormalizeContentPath(path, key, why)) {
        Debug::LogError(ContentFilePath(path) + ": " + why);
        return nullptr;
    }
    auto& store = Store();
    if (auto it = store.byPath.find(key); it != store.byPath.end()) return it->second;
    // Loads the part before '#' as an asset of its own, then asks it for the name after it. A
    // prefab is not an Asset, so the cast gives null and the load ends there.
    if (auto hash = key.find('#'); hash != std::string::npos) {
        auto* owner = dynamic_cast<Asset*>(LoadObject(key.substr(0, hash)));
        if (!owner) return nullptr;
        Object* sub = owner->FindSubObject(key.substr(hash + 1));
        if (!sub) {
            Debug::LogError(ContentFilePath(key.substr(0, hash)) + ": has nothing named '" + key.substr(hash + 1) + "'");
            return nullptr;
        }
        Remember(store, key, sub);
        return sub;
    }
    std::string error;
    if (auto importer = Find(PrefabImporters(), key)) {
        GameObject* root = importer(key, error);
        if (!root) {
            Debug::LogError(error);
            return nullptr;
        }
        // Only the pointer is recorded here; unlike an asset from a file importer, the root is not
        // handed to Keep.
        Remember(store, key, root);
        return root;
    }
    if (auto importer = Find(Importers(), key)) {
        auto made = importer(key, error);
        if (!made) {
            Debug::LogError(error);
            return nullptr;
        }
        if (made->name().empty()) made->SetName(SceneRegistry::NameFromPath(key));
        SetAssetPath(*made, key);
        Asset* asset = Keep(std::move(made));
        Remember(store, key, asset);
        return asset;
    }
    auto doc = ReadContentFile(key, error);
    if (!doc) {
        Debug::LogError(error);
        return nullptr;
    }
    ContentReadContext ctx(key);
    if (!doc->is_object()) {
        ctx.Error("expected an object at the top of the file");
        return nullptr;
    }
    auto type = doc->find("type");
    if (type == doc->end() || !type->is_string()) {
        ReadContext::Scope at(ctx, "type");
        ctx.Error("expected the type name of the file (\"prefab\" or an asset type)");
        return nullptr;
    }
    std::string typeName = type->get<std::string>();
    // Scenes share the document format, so they get an error of their own instead of "unknown
    // asset type".
    if (typeName == "scene") {
        ctx.Error("a scene can't be loaded as an asset; it is loaded with SceneManager");
        return nullptr;
    }
    if (typeName == "prefab") return LoadPrefabDocument(store, key, *doc, ctx);
    return LoadAssetDocument(store, key, typeName, *doc, ctx);
}

void AssetDatabase::SetAssetPath(Asset& asset, const std::string& path) { asset.assetPath_ = path; }

void AssetDatabase::ReportWrongType(const std::string& path, const Object* found, const char* wanted) {
    Debug::LogError(ContentFilePath(path) + ": is a " + detail::DynamicTypeName(found) + ", not a " + wanted);
}

std::string AssetDatabase::PathOf(const Object* object) {
    if (!object || !World::Current()) return {};
    // Find can give null for a world that has no store yet, in which case nothing has a path.
    auto* store = CurrentWorldStore().Find<AssetStore>();
    if (!store) return {};
    auto it = store->pathOf.find(object);
    return it == store->pathOf.end() ? std::string() : it->second;
}

bool AssetDatabase::IsTemplate(const GameObject* object) {
    if (!object || !World::Current()) return false;
    auto* store = CurrentWorldStore().Find<AssetStore>();
    return store && store->Owns(object);
}

// The returned pointer stays valid as the list grows, because the list moves the owning pointers
// and not the assets.
Asset* AssetDatabase::Keep(std::unique_ptr<Asset> asset) {
    auto& store = Store();
    store.assets.push_back(std::move(asset));
    return store.assets.back().get();
}

Asset* Asset::Keep(std::unique_ptr<Asset> asset) { return AssetDatabase::Keep(std::move(asset)); }

void Asset::DestroyNow() {
    if (!World::Current()) return;
    auto* store = CurrentWorldStore().Find<AssetStore>();
    if (!store) return;
    if (auto it = store->pathOf.find(this); it != store->pathOf.end()) {
        // The path is freed only if it still leads to this object, so another one recorded there
        // since keeps its entry.
        if (auto at = store->byPath.find(it->second); at != store->byPath.end() && at->second == this)
            store->byPath.erase(at);
        store->pathOf.erase(it);
    }
}

int AssetDatabase::FreeDestroyedAssets() {
    if (!World::Current()) return 0;
    auto* store = CurrentWorldStore().Find<AssetStore>();
    if (!store) return 0;
    auto gone = std::remove_if(store->assets.begin(), store->assets.end(), [](auto& a) { return !a->IsAlive(); });
    // Counted before the erase, which invalidates the iterator.
    int count = static_cast<int>(store->assets.end() - gone);
    store->assets.erase(gone, store->assets.end());
    return count;
}

GameObject* AssetDatabase::MakeTemplateObject(const std::string& name, bool active) {
    auto& store = Store();
    auto go = std::make_unique<GameObject>(name);
    // Under the inactive holder before anything is added, so nothing ever wakes.
    go->transform()->SetParent(store.Holder(), false);
    // Sets only the object's own flag; under the inactive holder it still doesn't wake.
    go->SetActive(active);
    store.templates.push_back(std::move(go));
    return store.templates.back().get();
}

// An exception from OnBeforeSave is logged and the asset is written with the fields as they stand.
nlohmann::json AssetDatabase::ToJson(Asset& asset) {
    try {
        asset.OnBeforeSave();
    } catch (const std::exception& e) {
        Debug::LogException(e, &asset);
    }
    ContentWriteContext ctx;
    return {{"type", TypeRegistry::NameOf(asset)}, {"name", asset.name()}, {"fields", FieldsToJson(ReflectedOf(asset), ctx)}};
}

// 0 stands for an object that has no id in this document.
long long ContentWriteContext::LocalId(const Object* object) {
    auto it = ids.find(object);
    return it == ids.end() ? 0 : it->second;
}

} // namespace engine
