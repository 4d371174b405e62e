/*
 * Saving, loading and deleting a slot all lead to Synchronize, which starts one SynchronizeImpl at
 * a time and hands its task to callers that arrive meanwhile. A pass picks the file for the
 * current account, reads it if the name changed, compares versions with the remote snapshot, then
 * writes the local file before it uploads. SaveSnapshot and DeleteSnapshot change the cache
 * between two passes, so that the pass they await includes the change. These methods hold a copy
 * of alive_ and test it after a wait, because the component can be destroyed while they are
 * suspended.
 */
#include "vellora/cloudsave/CloudSaveSystem.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/io/MalformedFile.h"
#include "engine/log/Log.h"
#include "engine/text/LogText.h"
#include "engine/async/MainThreadContext.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"
#include "engine/web/Uri.h"
#include "framework/storage/PersistentDataLocalStorage.h"
#include "vellora/VLManager.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/user/VelloraUserManager.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>

namespace Vellora::CloudSave {

using engine::CancellationToken;
using engine::Task;
using engine::web::WebRequestResult;

namespace {
// Awake fills this and OnDestroy empties it; it goes through WorldStatic so that each world has
// its own store.
struct StoreStatics {
    engine::Ref<CloudSaveSystem> instance;
};
StoreStatics& StoreState() { return engine::WorldStatic<StoreStatics>(); }

// Asks the root for the account first and searches for one only when there is no root or the root
// has none. The result can be null, so callers check it.
Common::VelloraUserManager* Account() {
    if (auto* root = Common::VLManager::Instance())
        if (auto* account = root->GetVelloraUserManager()) return account;
    return Common::VelloraUserManager::Find();
}

// The body may be large and is the server's text: only its size and an escaped start.
void LogRequestFailure(const engine::web::WebRequest& r) {
    auto body = r.downloadData();
    std::string line = std::string("CloudSave - request.result failed ") + engine::web::WebRequestResultName(r.result()) +
                       " " + std::to_string(r.responseCode()) + ", " + std::to_string(body.size()) + " bytes";
    if (!body.empty())
        line += ": " + engine::EscapeForLog(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), 64);
    engine::Debug::LogWarning(line);
}
} // namespace

CloudSaveSystem* CloudSaveSystem::Instance() { return StoreState().instance.Get(); }

// A second store destroys its object before it sets registered_, so its own OnDestroy leaves the
// first store's entry in place.
void CloudSaveSystem::Awake() {
    auto& statics = StoreState();
    if (statics.instance && statics.instance.Get() != this) {
        engine::Debug::Log("Instance of " + std::string(engine::TypeName<CloudSaveSystem>()) + " already exists!");
        engine::Object::Destroy(gameObject());
        return;
    }
    statics.instance = this;
    registered_ = true;
    engine::Object::DontDestroyOnLoad(gameObject());
}

// alive_ is cleared before the cancellation, since cancelling may resume a waiting coroutine,
// which must already see that the members are going away.
void CloudSaveSystem::OnDestroy() {
    *alive_ = false;
    CancelSynchronize();
    if (registered_) StoreState().instance = nullptr;
}

// The whole id must match: "player_7" gives "player_7.json", while "a/b", an empty id or one of 65
// characters gives the digest's name.
std::string CloudSaveSystem::CacheFileNameFor(const std::string& userId) {
    static const std::regex plain("[A-Za-z0-9_-]{1,64}");
    if (std::regex_match(userId, plain)) return userId + ".json";
    return Hasher::CalculateSHA256(userId) + ".json";
}

// Only signals the token. synchronizeTask stays set until its completion handler runs, so a
// Synchronize call in between still joins the cancelled pass.
void CloudSaveSystem::CancelSynchronize() {
    std::lock_guard lock(synchronizeLock);
    if (synchronizeCancellationSource) synchronizeCancellationSource->Cancel();
    synchronizeCancellationSource.reset();
}

// The task is stored under the same lock that checked for a running one, so two callers can't
// start two passes. CancelSynchronize takes that lock again, which is why the mutex is recursive.
Task<bool> CloudSaveSystem::Synchronize() {
    Task<bool> task;
    {
        std::lock_guard lock(synchronizeLock);
        if (synchronizeTask) return *synchronizeTask;
        CancelSynchronize();
        synchronizeCancellationSource = std::make_shared<engine::CancellationTokenSource>();
        task = SynchronizeImpl(synchronizeCancellationSource->Token());
        synchronizeTask = task;
    }
    auto alive = alive_;
    task.OnCompleted([this, alive, task] {
        if (!*alive) return;
        std::lock_guard lock(synchronizeLock);
        // Clears the entry only if it still belongs to this task; a newer pass keeps its task and
        // its cancellation source.
        if (synchronizeTask && *synchronizeTask == task) {
            synchronizeTask.reset();
            CancelSynchronize();
        }
    });
    return task;
}

// A change made during a running pass could miss that pass's file write, and the caller's own
// Synchronize would merely join it. Waiting first means that the change is picked up by a later
// pass.
Task<> CloudSaveSystem::EnsureCacheReady() {
    std::optional<Task<bool>> running;
    {
        std::lock_guard lock(synchronizeLock);
        running = synchronizeTask;
    }
    if (running) {
        // How the earlier pass ended matters to its own callers; here it only has to be over.
        try {
            co_await *running;
        } catch (...) {
        }
    }
    if (!localCache) co_await Synchronize();
}

Task<> CloudSaveSystem::SaveSnapshot(std::string snapshot, std::string slotName) {
    auto alive = alive_;
    co_await EnsureCacheReady();
    if (!*alive) co_return;
    if (!localCache) throw engine::InvalidOperationException("CloudSave - no local cache to write to");
    localCache->SetSlot(slotName, snapshot);
    // The slot is already in the cache in memory, so a false result doesn't undo it. An empty
    // lastWriteError_ tells a cancelled pass from a failed write.
    bool saved = co_await Synchronize();
    if (!*alive || saved) co_return;
    if (lastWriteError_.empty()) throw engine::OperationCanceledException("CloudSave - the synchronisation was canceled");
    throw engine::IOException("CloudSave - the save cache could not be written: " + lastWriteError_);
}

// The result of the pass is ignored: a failed write still leaves the slot readable in memory. An
// unknown slot and a slot holding empty text both return an empty string.
Task<std::string> CloudSaveSystem::LoadSnapshot(std::string slotName) {
    auto alive = alive_;
    co_await Synchronize();
    if (!*alive || !localCache) co_return std::string();
    auto it = localCache->slots.find(slotName);
    co_return it == localCache->slots.end() ? std::string() : it->second;
}

// A failed local write is reported as false here, where SaveSnapshot throws. Removing an unknown
// slot leaves the cache unchanged but still synchronises.
Task<bool> CloudSaveSystem::DeleteSnapshot(std::string slotName) {
    auto alive = alive_;
    co_await EnsureCacheReady();
    if (!*alive) co_return false;
    if (!localCache) throw engine::InvalidOperationException("CloudSave - no local cache to remove from");
    localCache->RemoveSlot(slotName);
    co_return co_await Synchronize();
}

// Reads memory only and starts no pass, so the list is empty until a first synchronisation has
// created the cache.
std::vector<std::string> CloudSaveSystem::GetLocalSaveSlots() const {
    std::vector<std::string> out;
    if (localCache)
        for (const auto& [name, text] : localCache->slots) out.push_back(name);
    return out;
}

bool CloudSaveSystem::BlockingSynchronize() {
    auto* context = engine::MainThreadContext::Current();
    if (context && context->IsOwnerThread())
        throw engine::InvalidOperationException("CloudSave - BlockingSynchronize must not run on the main thread");
    auto task = Synchronize();
    task.Wait();
    // Result is read only after success, so a failed or cancelled task gives false instead of
    // throwing here.
    return task.IsCompletedSuccessfully() && task.Result();
}

// Returns true at once when idle. The lock is released before waiting because the completion
// handler needs it, possibly on another thread. If the pass ends in between, BlockingSynchronize
// runs a new one.
bool CloudSaveSystem::WaitForSynchronizeToFinish() {
    {
        std::lock_guard lock(synchronizeLock);
        if (!synchronizeTask) return true;
    }
    return BlockingSynchronize();
}

Task<bool> CloudSaveSystem::SynchronizeImpl(CancellationToken token) {
    auto alive = alive_;
    auto* account = Account();
    bool isVerified = account && account->IsVerified();
    std::string fileName = DefaultLocalCacheFilename;
    if (isVerified) {
        currentUserId = account->CurrentUser().id;
        fileName = CacheFileNameFor(currentUserId);
    }

    bool rewrite = false;
    // The file is read only when its name changes, at the first pass or when the account changes;
    // later passes work from memory.
    if (!(previouslyLoadedFilename && *previouslyLoadedFilename == fileName)) {
        auto read = co_await ReadLocalCache(fileName, token);
        // A read cut short is no read: the file is not taken for missing.
        if (!*alive || token.IsCancellationRequested()) co_return false;
        // Set only after a read that wasn't cancelled, so that a cancelled one is repeated by the
        // next pass. A missing file counts as read.
        previouslyLoadedFilename = fileName;
        if (read) {
            localCache = std::move(read);
            rewrite = restoredFromCopy_;
        }
        // With no file for the new name, the cache in memory is still the previous one. One
        // without a user id is carried over to the account that signed in; one with another
        // account's id is replaced by an empty cache, so progress doesn't cross accounts.
        if (!localCache || !(localCache->userId.empty() || localCache->userId == currentUserId)) {
            localCache = SaveCache{};
            rewrite = false;
        }
    }

    if (isVerified) {
        // Cancelling from here on drops the remote result but not the pass: the local file is
        // still written and its outcome returned.
        auto remote = co_await GetRemoteSnapshot(token);
        if (!*alive) co_return false;
        cachedRemoteSnapshot = std::move(remote);
        if (cachedRemoteSnapshot) {
            auto& snap = *cachedRemoteSnapshot;
            if (snap.IsRemote()) {
                try {
                    auto remoteVersion = snap.GetVersion();
                    auto remoteUser = snap.GetUserId();
                    // Remote wins if it is strictly newer or belongs to another user. With local
                    // 100 and remote 200, the remote payload replaces the cache; with local 200
                    // and remote 150, the cache becomes the payload to upload. Equal versions of
                    // the same user change nothing.
                    if (localCache->version < remoteVersion || localCache->userId != remoteUser) {
                        localCache = snap.GetPayloadCopy();
                        // Marks the downloaded cache for the local file write below. Marking a
                        // clean cache also stamps a new version, which the next comparison then
                        // sees.
                        localCache->SetDirty(true);
                    }
                    if (remoteVersion < localCache->version) {
                        snap.SetPayload(*localCache);
                        snap.SetDirty(true);
                    }
                } catch (const std::exception& e) {
                    engine::Debug::LogError(std::string("CloudSave - Remote exception ") + e.what());
                }
            } else if (localCache->userId.empty() || localCache->userId == currentUserId) {
                // The id is set before the payload is built, so the uploaded text carries it. A
                // changed id also makes the cache dirty, and the local file is written with it.
                localCache->SetUserId(currentUserId);
                snap.SetPayload(*localCache);
                snap.SetDirty(true);
            }
        }
    }

    bool written = true;
    // rewrite covers a cache restored from the copy: it isn't dirty, yet its main file has to be
    // put back.
    if (localCache->IsDirty() || rewrite) {
        written = co_await WriteLocalCache(fileName, *localCache);
        if (!*alive) co_return false;
    }
    if (cachedRemoteSnapshot && cachedRemoteSnapshot->IsDirty()) {
        // The upload's result is not used: the pass reports only whether the local file was
        // written.
        if (cachedRemoteSnapshot->payload) co_await SendSnapshot(*cachedRemoteSnapshot, token);
        if (!*alive) co_return false;
    }
    // A cache that could not be written stays dirty: the next synchronisation writes it.
    if (written) localCache->SetDirty(false);
    if (cachedRemoteSnapshot) cachedRemoteSnapshot->SetDirty(false);
    co_return written;
}

Task<std::optional<Snapshot>> CloudSaveSystem::GetRemoteSnapshot(CancellationToken token) {
    auto* account = Account();
    if (!account) co_return std::nullopt;
    std::string endpoint = "/user/cloud-save?" + engine::web::EncodeForm({{"platform", platform}, {"platform_id", platformId}});
    auto request = account->CreateAuthenticatedRequest(endpoint, "GET", std::nullopt);
    try {
        co_await Common::RunRequest(*request, token);
    } catch (const engine::OperationCanceledException&) {
        co_return std::nullopt;
    }
    if (request->result() != WebRequestResult::Success) {
        LogRequestFailure(*request);
        co_return std::nullopt;
    }
    if (request->responseCode() == 204) {
        // 204 means the cloud holds no save yet. An empty snapshot is returned instead of none,
        // because none would make SynchronizeImpl skip the remote steps and never upload a first
        // save.
        Snapshot fresh;
        fresh.SetDirty(true);
        co_return fresh;
    }
    if (request->responseCode() != 200) co_return std::nullopt;
    auto snapshot = Snapshot::FromJson(request->downloadText());
    if (!snapshot || !snapshot->payload) {
        engine::Debug::LogWarning("CloudSave - the remote snapshot has no payload; ignoring it");
        co_return std::nullopt;
    }
    snapshot->UpdateChecksum();
    co_return snapshot;
}

// Takes the snapshot by value, so dropping the id and creation time, which ToJson then leaves out,
// doesn't alter the cached one. Only a 201 answer counts as stored.
Task<bool> CloudSaveSystem::SendSnapshot(Snapshot snapshot, CancellationToken token) {
    auto* account = Account();
    if (!account) co_return false;
    snapshot.id.reset();
    snapshot.created_at.reset();
    snapshot.platform = platform;
    snapshot.platform_id = platformId;
    auto request = account->CreateAuthenticatedRequest("/user/cloud-save", "PUT", std::nullopt);
    request->SetUploadData(snapshot.ToJson(), "application/json");
    request->SetRequestHeader("Content-Type", "application/json");
    try {
        co_await Common::RunRequest(*request, token);
    } catch (const engine::OperationCanceledException&) {
        co_return false;
    }
    if (request->result() != WebRequestResult::Success) {
        LogRequestFailure(*request);
        co_return false;
    }
    co_return request->responseCode() == 201;
}

std::shared_ptr<KestrumGames::LocalStorage::PersistentDataLocalStorage> CloudSaveSystem::Storage() const {
    if (localStorage_) return localStorage_;
    return std::make_shared<KestrumGames::LocalStorage::PersistentDataLocalStorage>();
}

// The copy is tried when the main file is missing as well as when it is damaged, but not after a
// cancellation. restoredFromCopy_ is reset first, since SynchronizeImpl reads it after each call.
Task<std::optional<SaveCache>> CloudSaveSystem::ReadLocalCache(std::string localCacheFilename, CancellationToken token) {
    restoredFromCopy_ = false;
    auto cache = co_await ReadCacheFile(localCacheFilename, token);
    if (cache || token.IsCancellationRequested()) co_return cache;
    std::string copy = LastGoodCopyOf(localCacheFilename);
    cache = co_await ReadCacheFile(copy, token);
    if (cache) {
        engine::Debug::LogWarning("CloudSave - the save cache was restored from its last good copy " + copy);
        restoredFromCopy_ = true;
    }
    co_return cache;
}

// A missing file and a cancelled read return none quietly and leave the disk alone; only a real
// read problem goes on to KeepUnreadable.
Task<std::optional<SaveCache>> CloudSaveSystem::ReadCacheFile(std::string fileName, CancellationToken token) {
    auto storage = Storage();
    std::string problem;
    try {
        if (!storage->Exists(fileName)) co_return std::nullopt;
        std::error_code ec;
        auto size = std::filesystem::file_size(std::filesystem::path(storage->rootDir()) / fileName, ec);
        // A file of exactly 16777216 bytes is still read. If the size can't be determined, the
        // read itself decides.
        if (!ec && size > MaxLocalCacheBytes) {
            problem = "the file is larger than a save cache can be (" + std::to_string(size) + " bytes)";
        } else {
            std::string text = co_await storage->ReadTextAsync(fileName, token);
            if (auto cache = SaveCache::FromJson(text)) co_return cache;
            problem = "the file is not a save cache";
        }
    } catch (const engine::OperationCanceledException& e) {
        engine::Debug::LogError(std::string("CloudSave - ReadLocalCache failed ") + e.what());
        co_return std::nullopt;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    engine::Debug::LogError("CloudSave - ReadLocalCache failed " + problem);
    KeepUnreadable(fileName, problem);
    co_return std::nullopt;
}

// What could not be read may still be the player's progress: it is moved aside, never
// replaced by a fresh cache.
void CloudSaveSystem::KeepUnreadable(const std::string& fileName, const std::string& problem) {
    auto path = std::filesystem::path(Storage()->rootDir()) / fileName;
    std::string why;
    if (engine::KeepMalformedFile(path, why)) {
        engine::Debug::LogWarning("CloudSave - the unreadable save cache was kept as " + engine::MalformedFilePath(path).string());
        unreadableFiles_.erase(fileName);
        return;
    }
    // WriteLocalCache refuses the names in this set, which protects the damaged file until a later
    // attempt manages to move it aside.
    unreadableFiles_.insert(fileName);
    engine::Debug::LogError("CloudSave - the unreadable save cache " + path.string() + " (" + problem + ") " + why +
                            "; it is not written over");
}

Task<bool> CloudSaveSystem::WriteLocalCache(std::string localCacheFilename, SaveCache saveCache) {
    if (unreadableFiles_.count(localCacheFilename)) {
        lastWriteError_ = "'" + localCacheFilename + "' could not be read nor kept aside";
        engine::Debug::LogError("CloudSave - WriteLocalCache failed " + lastWriteError_);
        co_return false;
    }
    auto storage = Storage();
    std::string text = saveCache.ToJson();
    try {
        co_await storage->WriteTextAsync(localCacheFilename, text);
    } catch (const std::exception& e) {
        lastWriteError_ = e.what();
        engine::Debug::LogError(std::string("CloudSave - WriteLocalCache failed ") + e.what());
        co_return false;
    }
    // The main file is written first, so if that fails the copy still holds the previous good
    // save. From here the save counts as done, and a failed copy is only logged.
    lastWriteError_.clear();
    try {
        co_await storage->WriteTextAsync(LastGoodCopyOf(localCacheFilename), text);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("CloudSave - the last good copy could not be written: ") + e.what());
    }
    co_return true;
}

} // namespace Vellora::CloudSave
