#include "vellora/cloudsave/CloudSaveSystem.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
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

#include <regex>

namespace Vellora::CloudSave {

using engine::CancellationToken;
using engine::Task;
using engine::web::WebRequestResult;

namespace {
struct StoreStatics {
    engine::Ref<CloudSaveSystem> instance;
};
StoreStatics& Statics() { return engine::WorldStatic<StoreStatics>(); }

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

CloudSaveSystem* CloudSaveSystem::Instance() { return Statics().instance.Get(); }

void CloudSaveSystem::Awake() {
    auto& statics = Statics();
    if (statics.instance && statics.instance.Get() != this) {
        engine::Debug::Log("Instance of " + std::string(engine::TypeName<CloudSaveSystem>()) + " already exists!");
        engine::Object::Destroy(gameObject());
        return;
    }
    statics.instance = this;
    registered_ = true;
    engine::Object::DontDestroyOnLoad(gameObject());
}

void CloudSaveSystem::OnDestroy() {
    *alive_ = false;
    CancelSynchronize();
    if (registered_) Statics().instance = nullptr;
}

std::string CloudSaveSystem::CacheFileNameFor(const std::string& userId) {
    static const std::regex plain("[A-Za-z0-9_-]{1,64}");
    if (std::regex_match(userId, plain)) return userId + ".json";
    return Hasher::CalculateSHA256(userId) + ".json";
}

void CloudSaveSystem::CancelSynchronize() {
    std::lock_guard lock(synchronizeLock);
    if (synchronizeCancellationSource) synchronizeCancellationSource->Cancel();
    synchronizeCancellationSource.reset();
}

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
        if (synchronizeTask && *synchronizeTask == task) {
            synchronizeTask.reset();
            CancelSynchronize();
        }
    });
    return task;
}

Task<> CloudSaveSystem::EnsureCacheReady() {
    std::optional<Task<bool>> running;
    {
        std::lock_guard lock(synchronizeLock);
        running = synchronizeTask;
    }
    if (running) {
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
    co_await Synchronize();
}

Task<std::string> CloudSaveSystem::LoadSnapshot(std::string slotName) {
    auto alive = alive_;
    co_await Synchronize();
    if (!*alive || !localCache) co_return std::string();
    auto it = localCache->slots.find(slotName);
    co_return it == localCache->slots.end() ? std::string() : it->second;
}

Task<bool> CloudSaveSystem::DeleteSnapshot(std::string slotName) {
    auto alive = alive_;
    co_await EnsureCacheReady();
    if (!*alive) co_return false;
    if (!localCache) throw engine::InvalidOperationException("CloudSave - no local cache to remove from");
    localCache->RemoveSlot(slotName);
    co_return co_await Synchronize();
}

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
    return task.IsCompletedSuccessfully() && task.Result();
}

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

    if (!(previouslyLoadedFilename && *previouslyLoadedFilename == fileName)) {
        auto read = co_await ReadLocalCache(fileName, token);
        if (!*alive) co_return false;
        previouslyLoadedFilename = fileName;
        if (read) localCache = std::move(read);
        if (!localCache || !(localCache->userId.empty() || localCache->userId == currentUserId)) localCache = SaveCache{};
    }

    if (isVerified) {
        auto remote = co_await GetRemoteSnapshot(token);
        if (!*alive) co_return false;
        cachedRemoteSnapshot = std::move(remote);
        if (cachedRemoteSnapshot) {
            auto& snap = *cachedRemoteSnapshot;
            if (snap.IsRemote()) {
                try {
                    auto remoteVersion = snap.GetVersion();
                    auto remoteUser = snap.GetUserId();
                    if (localCache->version < remoteVersion || localCache->userId != remoteUser) {
                        localCache = snap.GetPayloadCopy();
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
                localCache->SetUserId(currentUserId);
                snap.SetPayload(*localCache);
                snap.SetDirty(true);
            }
        }
    }

    bool written = true;
    if (localCache->IsDirty()) {
        written = co_await WriteLocalCache(fileName, *localCache);
        if (!*alive) co_return false;
    }
    if (cachedRemoteSnapshot && cachedRemoteSnapshot->IsDirty()) {
        if (cachedRemoteSnapshot->payload) co_await SendSnapshot(*cachedRemoteSnapshot, token);
        if (!*alive) co_return false;
    }
    // A cache that could not be written stays dirty: the next synchronisation writes it.
    if (written) localCache->SetDirty(false);
    if (cachedRemoteSnapshot) cachedRemoteSnapshot->SetDirty(false);
    co_return true;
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

Task<std::optional<SaveCache>> CloudSaveSystem::ReadLocalCache(std::string localCacheFilename, CancellationToken token) {
    try {
        KestrumGames::LocalStorage::PersistentDataLocalStorage storage;
        if (!storage.Exists(localCacheFilename)) co_return std::nullopt;
        std::string text = co_await storage.ReadTextAsync(localCacheFilename, token);
        auto cache = SaveCache::FromJson(text);
        if (!cache) engine::Debug::LogError("CloudSave - ReadLocalCache failed the file is not a save cache");
        co_return cache;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("CloudSave - ReadLocalCache failed ") + e.what());
        co_return std::nullopt;
    }
}

Task<bool> CloudSaveSystem::WriteLocalCache(std::string localCacheFilename, SaveCache saveCache) {
    try {
        KestrumGames::LocalStorage::PersistentDataLocalStorage storage;
        co_await storage.WriteTextAsync(localCacheFilename, saveCache.ToJson());
        co_return true;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("CloudSave - WriteLocalCache failed ") + e.what());
        co_return false;
    }
}

} // namespace Vellora::CloudSave
