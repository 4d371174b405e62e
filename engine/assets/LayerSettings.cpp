/*
 * Builds the project's layer names, tags and non-colliding layer pairs from JSON, on top of the
 * built-in entries. FromJson starts from BuiltIn and hands each section to its own reader, which
 * reports and skips an entry that fails a check and carries on with the rest. Layers have to be
 * read before the pairs, because the pairs are looked up by name in the finished table. Project
 * finds the file through the manifest and keeps the result in one cache behind a mutex, reading
 * again only when a version key changes.
 */
#include "engine/assets/LayerSettings.h"

#include "engine/assets/ContentFile.h"
#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

// Slots 6 to 31 are not listed and so are null like slot 3; null marks a slot that a file may
// name.
constexpr std::array<const char*, 32> kBuiltInLayers = {"Default", "TransparentFX", "Ignore Raycast", nullptr, "Water", "UI"};

// Unnamed slots hold an empty string, so an empty name is refused; otherwise it would match the
// first free slot.
int IndexOf(const LayerSettings& s, const std::string& name) {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && s.names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

void ReadLayers(LayerSettings& s, const nlohmann::json& list, ReadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("expected a list of {\"layer\": number, \"name\": text}");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope at(ctx, i);
        const auto& e = list[i];
        auto layer = e.is_object() ? e.find("layer") : e.end();
        auto name = e.is_object() ? e.find("name") : e.end();
        // The size check turns away entries that carry extra keys beside the two wanted ones.
        if (!e.is_object() || e.size() != 2 || layer == e.end() || name == e.end()) {
            ctx.Error("expected {\"layer\": number, \"name\": text}; the entry is left out");
            continue;
        }
        // The range is checked on the wide value before it is narrowed to int; 4294967304 would
        // otherwise pass as layer 8.
        if (!layer->is_number_integer() || layer->get<long long>() < 0 || layer->get<long long>() > 31) {
            ctx.Error("expected a layer number between 0 and 31; the entry is left out");
            continue;
        }
        if (!name->is_string() || name->get<std::string>().empty()) {
            ctx.Error("expected a layer name; the entry is left out");
            continue;
        }
        int index = layer->get<int>();
        std::string text = name->get<std::string>();
        auto& slot = s.names[static_cast<size_t>(index)];
        // A built-in slot is never written: repeating its own name passes quietly, any other name
        // is reported.
        if (const char* builtIn = kBuiltInLayers[static_cast<size_t>(index)]) {
            if (text != builtIn) ctx.Error("layer " + std::to_string(index) + " is the built-in layer '" + builtIn + "'");
            continue;
        }
        // Names must stay unique because IndexOf answers only the first match. Naming layer 8
        // "Water" finds 4 and is refused, while repeating an earlier entry finds its own index and
        // passes.
        if (int other = IndexOf(s, text); other >= 0 && other != index) {
            ctx.Error("the name '" + text + "' is already layer " + std::to_string(other) + "; the entry is left out");
            continue;
        }
        if (!slot.empty() && slot != text) {
            ctx.Error("layer " + std::to_string(index) + " is already named '" + slot + "'; the entry is left out");
            continue;
        }
        slot = std::move(text);
    }
}

void ReadTags(LayerSettings& s, const nlohmann::json& list, ReadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("expected a list of tags");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope at(ctx, i);
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            ctx.Error("expected a tag (a text); the entry is left out");
            continue;
        }
        std::string tag = list[i].get<std::string>();
        // The list already holds the built-in tags, so a file that lists "Player" gets this report
        // too.
        if (std::find(s.tags.begin(), s.tags.end(), tag) != s.tags.end()) {
            ctx.Error("the tag '" + tag + "' is defined twice");
            continue;
        }
        s.tags.push_back(std::move(tag));
    }
}

void ReadIgnored(LayerSettings& s, const nlohmann::json& list, ReadContext& ctx) {
    if (!list.is_array()) {
        ctx.Error("expected a list of layer name pairs");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope at(ctx, i);
        const auto& pair = list[i];
        if (!pair.is_array() || pair.size() != 2) {
            ctx.Error("expected a pair of layer names; the entry is left out");
            continue;
        }
        int layers[2] = {-1, -1};
        // Both sides are looked up before the pair is dropped, so two unknown names give two
        // reports.
        for (size_t k = 0; k < 2; ++k) {
            ReadContext::Scope side(ctx, k);
            layers[k] = pair[k].is_string() ? IndexOf(s, pair[k].get<std::string>()) : -1;
            if (layers[k] < 0) ctx.Error("unknown layer " + pair[k].dump() + "; the pair is left out");
        }
        if (layers[0] < 0 || layers[1] < 0) continue;
        // The bit is set in both rows, so a lookup needs to test only one. Layers 4 and 8 give bit
        // 8 in ignored[4] (256) and bit 4 in ignored[8] (16).
        s.ignored[static_cast<size_t>(layers[0])] |= 1u << layers[1];
        s.ignored[static_cast<size_t>(layers[1])] |= 1u << layers[0];
    }
}

// The file the manifest names; empty when it names none.
std::string ManifestEntry() {
    // A malformed entry is reported and also gives an empty path, so Project treats it like a
    // manifest without the entry.
    auto entry = ReadManifestEntry("tagsAndLayers");
    if (!entry) return {};
    ContentReadContext ctx("manifest.json");
    ReadContext::Scope at(ctx, "tagsAndLayers");
    std::string path, why;
    if (!entry->is_string()) {
        ctx.Error("expected the path of the tags-and-layers file");
        return {};
    }
    if (!NormalizeContentPath(entry->get<std::string>(), path, why)) {
        ctx.Error(why);
        return {};
    }
    return path;
}

// The path belongs to manifestKey and the settings to fileKey. Project touches them only while it
// holds the mutex.
struct ProjectCache {
    std::mutex mutex;
    std::string manifestKey, path, fileKey;
    LayerSettings settings = LayerSettings::BuiltIn();
};

} // namespace

const char* BuiltInLayerName(int layer) {
    return layer >= 0 && layer < 32 ? kBuiltInLayers[static_cast<size_t>(layer)] : nullptr;
}

const std::vector<std::string>& BuiltInTags() {
    static const std::vector<std::string> tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player",
                                                  "GameController"};
    return tags;
}

LayerSettings LayerSettings::BuiltIn() {
    LayerSettings s;
    // A std::string can't be assigned from a null pointer, so free slots get an empty text
    // instead.
    for (size_t i = 0; i < 32; ++i) s.names[i] = kBuiltInLayers[i] ? kBuiltInLayers[i] : "";
    s.tags = BuiltInTags();
    return s;
}

LayerSettings LayerSettings::FromJson(const nlohmann::json& doc, ReadContext& ctx) {
    LayerSettings s = BuiltIn();
    // Set before the shape check, so a file whose top is not an object still counts as read, with
    // the built-in entries only.
    s.fromFile = true;
    if (!doc.is_object()) {
        ctx.Error("expected an object at the top of the file");
        return s;
    }
    auto type = doc.find("type");
    if (type == doc.end() || *type != "tagsAndLayers") {
        ReadContext::Scope at(ctx, "type");
        ctx.Error("expected \"tagsAndLayers\"");
    }
    // nlohmann::json walks keys in sorted order by default, so "ignoredCollisions" comes up before
    // "layers". The loop only accepts it as a known key; its pairs are read afterwards.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        ReadContext::Scope at(ctx, it.key());
        if (it.key() == "type") continue;
        if (it.key() == "layers") ReadLayers(s, *it, ctx);
        else if (it.key() == "tags") ReadTags(s, *it, ctx);
        else if (it.key() != "ignoredCollisions") ctx.Error("unknown key");
    }
    // The pairs name layers of the whole file, wherever the layers are listed.
    if (auto it = doc.find("ignoredCollisions"); it != doc.end()) {
        ReadContext::Scope at(ctx, "ignoredCollisions");
        ReadIgnored(s, *it, ctx);
    }
    return s;
}

LayerSettings LayerSettings::Project() {
    static ProjectCache cache;
    std::lock_guard lock(cache.mutex);
    if (std::string key = ContentFileVersion("manifest.json"); key != cache.manifestKey) {
        cache.manifestKey = key;
        cache.path = ManifestEntry();
        // The old key described the file at the previous path, so it no longer says anything about
        // the cached settings.
        cache.fileKey.clear();
    }
    // Without a file there is no version to compare, so the content root stands in and a change of
    // root still counts as a change.
    std::string fileKey = cache.path.empty() ? ContentRoot() + "|none" : ContentFileVersion(cache.path);
    if (fileKey == cache.fileKey) return cache.settings;
    // The key is stored before the read, so a file that fails is reported once per version and not
    // on every call.
    cache.fileKey = fileKey;
    // Resetting first means a failed read leaves the built-in settings, not those of the file read
    // before.
    cache.settings = BuiltIn();
    if (cache.path.empty()) return cache.settings;
    std::string error;
    auto doc = ReadContentFile(cache.path, error);
    if (!doc) {
        Debug::LogError(error + " (the built-in tags and layers are used)");
        return cache.settings;
    }
    ContentReadContext ctx(cache.path);
    cache.settings = FromJson(*doc, ctx);
    return cache.settings;
}

bool LayerSettings::IgnoresCollision(int layer1, int layer2) const {
    // Besides answering false for unknown layers, this keeps the shift below within the 32 bits of
    // a row.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return (ignored[static_cast<size_t>(layer1)] >> layer2 & 1u) != 0;
}

} // namespace engine
