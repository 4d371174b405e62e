#pragma once
// The player's saved progress: a persistent singleton holding the name, level, experience,
// research balance and lifetime research, the research levels, the longest endless distance
// and two interface flags. It loads its record from the cloud save's slot "slot_1" when
// enabled, saves it one cooldown after each change and writes a pending change when disabled.
// When the account turns verified (or another verified account, or back to unverified) the
// record is loaded again from the cloud save, which has switched to that account.
//
// The stored record is never overwritten by defaults: while a load runs, or after one failed,
// the record in memory is a stand-in and no save is written. Changes made meanwhile are kept
// and applied again on the record a later load brings; a failed load is retried when a save
// comes due. Amounts are computed in 64 bits and held at 0..2147483647.
#include "engine/core/Reflect.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/progression/ResearchProgressData.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::Progression {
class PlayerLevelCurve;
class RandomMonkeyNameManifest;
struct PlayerLevelInfo;
} // namespace Orvane::Progression

namespace Orvane::Session {

class LevelSettingsManifest;
class LevelSettingsSO;

// Where the record is kept: the publisher's cloud save unless a test gives its own.
class IProgressSnapshotStore {
public:
    virtual ~IProgressSnapshotStore() = default;
    virtual engine::Task<std::string> LoadSnapshot(const std::string& slot) = 0;
    virtual engine::Task<> SaveSnapshot(const std::string& text, const std::string& slot) = 0;
};

// The saved record: one JSON object, fields in this order; missing fields keep their
// defaults. The research record is the object of its own fields.
struct PlayerProgressData {
    std::string playername;
    std::int32_t level = 1;
    std::int32_t xp = 0;
    std::int32_t research = 0;
    std::int32_t researchEarned = 0;
    std::int64_t longestEndlessDistance = 0;
    Research::ResearchProgressData researchProgress;
    bool hasSeenResearchTutorial = false;
    bool hasDismissedFirstVelloraIdModal = false;

    std::string ToJson() const;
    // None (with `error`) when the text is not a JSON object.
    static std::optional<PlayerProgressData> FromJson(const std::string& text, std::string& error);
    friend bool operator==(const PlayerProgressData&, const PlayerProgressData&) = default;
};

class PlayerProgressSystem : public Utils::Singleton<PlayerProgressSystem> {
    ENGINE_COMPONENT(PlayerProgressSystem)

public:
    static constexpr const char* SlotName = "slot_1";

    // ---- authored
    engine::Ref<Progression::RandomMonkeyNameManifest> randomMonkeyNameManifest;
    engine::Ref<Progression::PlayerLevelCurve> playerLevelCurve;
    engine::Ref<LevelSettingsManifest> levelSettingsManifest;

    // ---- the record in memory
    std::string savedName;
    int savedLevel = 1;
    int savedXP = 0;
    int researchBalance = 0;
    int researchEarned = 0;
    std::int64_t longestEndlessDistance = 0;
    bool hasSeenResearchTutorial = false;
    bool hasDismissedFirstVelloraIdModal = false;
    Research::ResearchProgressData research;
    // Seconds between a change and its autosave.
    float saveCooldownSeconds = 1.0f;

    bool IsPersistentSingleton() const override { return true; }

    // Raised after each load and each save (listeners' errors are logged and go no further).
    static engine::Event<>& OnCloudProgressChangedEvent();

    // The name given for this run, when there is one (never saved); else the saved name; else
    // the preference "nickname"; else a name of the manifest (kept in the record from then on);
    // else "Player".
    std::string GetPlayername();
    // A name that wins over the saved one in this world until cleared with an empty one; the
    // record keeps its own, so games sharing a data folder each keep the name they were given.
    static void SetNameForThisRun(std::string name);
    static const std::string& NameForThisRun();
    void SetPlayername(const std::string& name);
    int GetPlayerLevel() const { return savedLevel; }
    int GetPlayerXP() const { return savedXP; }
    void SetPlayerXpAndLevel(int level, int xp);
    // The curve's entry of the current level (zeros without a curve).
    Progression::PlayerLevelInfo GetCurrentPlayerLevelInfo() const;
    // -1 without a curve.
    int GetMaxPlayerLevel() const;
    LevelSettingsSO* GetPlayerLevelSettings() const;

    int GetPlayerResearch() const { return researchBalance; }
    int GetPlayerLifetimeResearch() const { return researchEarned; }
    Research::ResearchProgressData GetResearchProgress() const { return research; }
    void SetResearchProgress(const Research::ResearchProgressData& data);
    bool CanAffordResearch(std::int64_t amount) const { return researchBalance >= amount; }
    // False, changing nothing, for a negative amount or one above the balance.
    bool SpendResearch(std::int64_t amount);
    // Adds to the balance and the lifetime total, each held at 0..2147483647. A negative
    // amount is refused (nothing changes) and false returned.
    bool AddResearch(std::int64_t amount);
    void ResetResearch();
    // Every level bought comes back as balance: the balance becomes the lifetime total.
    void RefundAllResearch();
    // A negative distance counts as 2147483647; the longest is kept.
    void UpdateEndlessDistance(std::int64_t distance);
    std::int64_t GetEndlessDistanceTraveled() const { return longestEndlessDistance; }
    bool GetHasSeenResearchTutorial() const { return hasSeenResearchTutorial; }
    void SetHasSeenResearchTutorial(bool value);
    bool GetHasDismissedFirstVelloraIdModal() const { return hasDismissedFirstVelloraIdModal; }
    void SetHasDismissedFirstVelloraIdModal(bool value);
    void ResetPlayerProgress();

    void SetDirtyForAutoSave();
    bool IsSavePending() const { return isSavePending; }
    // False while a load runs or after one failed: the record in memory is a stand-in.
    bool HasTrustedRecord() const { return trustedRecord_; }
    // Null: the publisher's cloud save. The store must outlive this system.
    void SetSnapshotStore(IProgressSnapshotStore* store) { store_ = store; }
    // The last load; done at once when there is no cloud save store.
    const std::optional<engine::Task<>>& LoadingTask() const { return loadingTask; }

    PlayerProgressData Record() const;
    void Adopt(const PlayerProgressData& data);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Applies `change` to the record; while the record is a stand-in it is also kept, to be
    // applied again on the record a later load brings.
    void Change(std::function<void(PlayerProgressData&)> change);
    void RaiseCloudProgressChangedEvent();
    IProgressSnapshotStore* Store() const;
    void AuthenticationChanged();
    void ProcessAuthenticationChanged();
    // `afterAccountChange`: the loaded record (or the default one) replaces the one in memory.
    engine::Task<> LoadPlayerProgressAsync(bool afterAccountChange = false);
    engine::Task<> SavePlayerProgressAsync(bool immediately);
    std::optional<engine::Task<>> loadingTask;
    bool isSavePending = false;
    double nextSaveTime = -1;
    std::string currentUserId;
    bool pendingAuthChange = false;
    bool subscribed_ = false;
    IProgressSnapshotStore* store_ = nullptr;
    bool trustedRecord_ = false;
    bool lastLoadFailed_ = false;
    std::vector<std::function<void(PlayerProgressData&)>> pendingChanges_;
};

} // namespace Orvane::Session
