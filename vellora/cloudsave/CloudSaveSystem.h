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
// What a failure leaves: a local write that fails keeps the cache dirty, so the next
// synchronisation writes it again; a remote failure skips the remote steps and the next
// synchronisation compares versions again. A snapshot without payload is never uploaded,
// and one downloaded without payload counts as none. Every request has a time-out and
// the upload is aborted with the synchronisation.
#include "engine/core/Behaviour.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "vellora/cloudsave/SaveCache.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vellora::CloudSave {

class CloudSaveSystem : public engine::Behaviour {
    ENGINE_COMPONENT(CloudSaveSystem)
public:
    static constexpr const char* DefaultLocalCacheFilename = "localSaveCache.json";
    static constexpr const char* DefaultSlotName = "slot_1";

    // The live store of this world, null when there is none.
    static CloudSaveSystem* Instance();

    engine::Task<bool> Synchronize();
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

    std::optional<SaveCache> localCache;
    std::optional<Snapshot> cachedRemoteSnapshot;
    std::string currentUserId;
    std::optional<std::string> previouslyLoadedFilename;
    std::optional<engine::Task<bool>> synchronizeTask;
    std::recursive_mutex synchronizeLock;
    std::shared_ptr<engine::CancellationTokenSource> synchronizeCancellationSource;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool registered_ = false;
};

} // namespace Vellora::CloudSave
