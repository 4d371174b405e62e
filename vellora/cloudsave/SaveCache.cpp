/*
 * Keeps the rules for changing save data and turning it into JSON. The setters of SaveCache mark
 * it dirty only on a real change, and that mark stamps the version that synchronisation compares.
 * Snapshot wraps a whole cache as a text payload with its SHA-256 checksum.
 */
#include "vellora/cloudsave/SaveCache.h"

#include "engine/text/DateTime.h"
#include "engine/io/Sha256.h"

#include <nlohmann/json.hpp>

namespace Vellora::CloudSave {

using nlohmann::ordered_json;

// Stamps the version only on the step from clean to dirty. A change at second 1000 gives version
// 1000; another at 1005, before the cache is clean again, keeps 1000 and doesn't raise changes.
void SaveCache::SetDirty(bool value) {
    if (value && !dirty_) {
        version = engine::DateTime::UtcNow().ToUnixTimeSeconds();
        ++changes;
    }
    dirty_ = value;
}

void SaveCache::SetUserId(const std::string& value) {
    if (value == userId) return;
    userId = value;
    SetDirty(true);
}

void SaveCache::SetSlot(const std::string& slotName, const std::string& slotValue) {
    auto it = slots.find(slotName);
    if (it != slots.end() && it->second == slotValue) return;
    slots[slotName] = slotValue;
    SetDirty(true);
}

void SaveCache::RemoveSlot(const std::string& slotName) {
    if (slots.erase(slotName) > 0) SetDirty(true);
}

// Slot names and texts must be valid UTF-8, because dump throws on anything else.
std::string SaveCache::ToJson() const {
    ordered_json j;
    j["userId"] = userId;
    j["version"] = version;
    j["changes"] = changes;
    j["slots"] = ordered_json::object();
    for (const auto& [k, v] : slots) j["slots"][k] = v;
    return j.dump();
}

// Only text that isn't a JSON object is refused, which includes an empty file. A field that is
// absent or of the wrong type keeps its default, and a slot that isn't a string is dropped, so
// "{}" gives an empty cache.
std::optional<SaveCache> SaveCache::FromJson(const std::string& text) {
    auto j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    SaveCache c;
    if (j.contains("userId") && j["userId"].is_string()) c.userId = j["userId"].get<std::string>();
    if (j.contains("version") && j["version"].is_number_integer()) c.version = j["version"].get<std::int64_t>();
    if (j.contains("changes") && j["changes"].is_number_integer()) c.changes = j["changes"].get<std::int64_t>();
    if (j.contains("slots") && j["slots"].is_object())
        for (auto it = j["slots"].begin(); it != j["slots"].end(); ++it)
            if (it->is_string()) c.slots[it.key()] = it->get<std::string>();
    return c;
}

SaveCache Snapshot::GetPayloadCopy() const {
    if (!payload) return {};
    return SaveCache::FromJson(*payload).value_or(SaveCache{});
}

// The checksum and kept_ are derived from the payload, so the payload has to be set first.
void Snapshot::SetPayload(const SaveCache& cache) {
    payload = cache.ToJson();
    UpdateChecksum();
    kept_ = GetPayloadCopy();
    dirty_ = true;
}

void Snapshot::UpdateChecksum() {
    if (payload) checksum = Hasher::CalculateSHA256(*payload);
}

std::string Snapshot::ToJson() const {
    ordered_json j = ordered_json::object();
    if (id) j["id"] = *id;
    j["platform"] = platform;
    j["platform_id"] = platform_id;
    if (payload) j["payload"] = *payload;
    if (checksum) j["checksum"] = *checksum;
    if (created_at) j["created_at"] = *created_at;
    return j.dump();
}

std::optional<Snapshot> Snapshot::FromJson(const std::string& text) {
    auto j = ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
        return std::nullopt;
    };
    Snapshot s;
    s.id = text_of("id");
    s.platform = text_of("platform").value_or("");
    s.platform_id = text_of("platform_id").value_or("");
    // The payload is JSON held inside a string; a nested object here counts as no payload.
    s.payload = text_of("payload");
    s.checksum = text_of("checksum");
    s.created_at = text_of("created_at");
    return s;
}

std::string Hasher::CalculateSHA256(const std::string& text) { return engine::Sha256::HexDigest(text); }

} // namespace Vellora::CloudSave
