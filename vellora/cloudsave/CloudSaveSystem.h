#pragma once
// Named text slots of the local player, kept in one SaveCache in memory, in a local file
// and, for a verified account, in a snapshot on the publisher's cloud-save endpoint.
// Every read or write runs a synchronisation that reconciles the three; callers share
// the one that is running.
//
// The local file is "localSaveCache.json" while unverified, else "<account id>.json"
// when the id is a plain name ([A-Za-z0-9_-], at most 64), or the SHA-256 of the id
// otherwise: an id from the server never picks a path.
//
// Nothing the player saved is lost to a damaged file: every good write also leaves a copy,
// "<file>.lastgood". A file that cannot be read (empty, cut short, not a save cache, or
// larger than one can be) is moved aside to "<file>.malformed" and the copy is read in its
// place; with neither, a verified account falls back to the cloud's snapshot. A file that
// cannot be read nor moved aside is never written over.
//
// What a failure leaves: a local write that fails keeps the cache dirty, so the next
// synchronisation writes it again, and fails the save that asked for it (the previous
// file stays as it was); a remote failure skips the remote steps and the next
// synchronisation compares versions again. A snapshot without payload is never uploaded,
// and one downloaded without payload counts as none. Every request has a time-out and
// the upload is aborted with the synchronisation.
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "framework/storage/PersistentDataLocalStorage.h"
#include "vellora/cloudsave/SaveCache.h"

#include <cstdint>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vellora::CloudSave {

class CloudSaveSystem : public engine::Behaviour {
    ENGINE_COMPONENT(CloudSaveSystem)
public:
    static constexpr const char* DefaultLocalCacheFilename = "localSaveCache.json";
    static constexpr const char* DefaultSlotName = "slot_1";
    // Far above any real cache: a larger file is damaged and is not read into memory.
    static constexpr std::uintmax_t MaxLocalCacheBytes = 16u * 1024u * 1024u;

    // The live store of this world, null when there is none.
    static CloudSaveSystem* Instance();

    // False when the local file could not be written.
    engine::Task<bool> Synchronize();
    // Fails (IOException) when the local file could not be written; the slot stays in the
    // cache and the next synchronisation writes it.
    engine::Task<> SaveSnapshot(std::string snapshot, std::string slotName = DefaultSlotName);
    engine::Task<std::string> LoadSnapshot(std::string slotName = DefaultSlotName);
    engine::Task<bool> DeleteSnapshot(std::string slotName);
    std::vector<std::string> GetLocalSaveSlots() const;
    // Not on the main thread, whose frames run the synchronisation (InvalidOperationException).
    bool BlockingSynchronize();
    bool WaitForSynchronizeToFinish();
    void CancelSynchronize();

    // The file name of an account's cache.
    static std::string CacheFileNameFor(const std::string& userId);
    // The copy of the last good write of a cache file.
    static std::string LastGoodCopyOf(const std::string& fileName) { return fileName + ".lastgood"; }

    // The folder the cache files live in (tests give one whose writes fail); none: the
    // persistent data folder at the time of each read or write.
    void SetLocalStorage(std::shared_ptr<KestrumGames::LocalStorage::PersistentDataLocalStorage> storage) {
        localStorage_ = std::move(storage);
    }

    const std::optional<SaveCache>& LocalCache() const { return localCache; }

    std::string platform = "steam";
    std::string platformId = "0";

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Task<bool> SynchronizeImpl(engine::CancellationToken token);
    engine::Task<std::optional<Snapshot>> GetRemoteSnapshot(engine::CancellationToken token);
    engine::Task<bool> SendSnapshot(Snapshot snapshot, engine::CancellationToken token);
    engine::Task<std::optional<SaveCache>> ReadLocalCache(std::string localCacheFilename, engine::CancellationToken token);
    engine::Task<bool> WriteLocalCache(std::string localCacheFilename, SaveCache saveCache);
    // Waits for a running synchronisation; runs one when there is no cache yet.
    engine::Task<> EnsureCacheReady();
    std::shared_ptr<KestrumGames::LocalStorage::PersistentDataLocalStorage> Storage() const;
    // One file: none when there is none or it is damaged (then kept aside).
    engine::Task<std::optional<SaveCache>> ReadCacheFile(std::string fileName, engine::CancellationToken token);
    void KeepUnreadable(const std::string& fileName, const std::string& problem);

    std::optional<SaveCache> localCache;
    std::optional<Snapshot> cachedRemoteSnapshot;
    std::string currentUserId;
    std::optional<std::string> previouslyLoadedFilename;
    std::optional<engine::Task<bool>> synchronizeTask;
    std::recursive_mutex synchronizeLock;
    std::shared_ptr<engine::CancellationTokenSource> synchronizeCancellationSource;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool registered_ = false;
    std::shared_ptr<KestrumGames::LocalStorage::PersistentDataLocalStorage> localStorage_;
    // Damaged files that could not be moved aside: never written over.
    std::set<std::string> unreadableFiles_;
    // The last read found only the copy: the file itself is written again.
    bool restoredFromCopy_ = false;
    std::string lastWriteError_;
};

} // namespace Vellora::CloudSave
