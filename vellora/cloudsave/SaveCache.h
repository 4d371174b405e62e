#pragma once
// The record of all slots, as kept in memory, in the local file and in a remote
// snapshot's payload; and the snapshot of the cloud-save endpoint.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Vellora::CloudSave {

class SaveCache {
public:
    std::string userId;
    std::int64_t version = 0;
    std::int64_t changes = 0;
    std::map<std::string, std::string> slots;

    // A clean cache that becomes dirty is stamped with the time and counts a change.
    void SetDirty(bool value);
    bool IsDirty() const { return dirty_; }
    void SetUserId(const std::string& value);
    void SetSlot(const std::string& slotName, const std::string& slotValue);
    void RemoveSlot(const std::string& slotName);

    // {"userId":..,"version":..,"changes":..,"slots":{..}} without blanks.
    std::string ToJson() const;
    // None for text that is not such an object (missing fields keep their defaults).
    static std::optional<SaveCache> FromJson(const std::string& text);

private:
    bool dirty_ = false;
};

class Snapshot {
public:
    std::optional<std::string> id;
    std::string platform;
    std::string platform_id;
    std::optional<std::string> payload;
    std::optional<std::string> checksum;
    std::optional<std::string> created_at;

    bool IsRemote() const { return id.has_value(); }
    // A fresh parse of the payload every call; an empty cache when there is none.
    SaveCache GetPayloadCopy() const;
    std::string GetUserId() const { return GetPayloadCopy().userId; }
    std::int64_t GetVersion() const { return GetPayloadCopy().version; }
    const SaveCache& GetPayload() const { return kept_; }
    void SetPayload(const SaveCache& cache);
    void UpdateChecksum();
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool value) { dirty_ = value; }

    // The PUT body: null members left out.
    std::string ToJson() const;
    static std::optional<Snapshot> FromJson(const std::string& text);

private:
    SaveCache kept_;
    bool dirty_ = false;
};

class Hasher {
public:
    static std::string CalculateSHA256(const std::string& text);
};

} // namespace Vellora::CloudSave
