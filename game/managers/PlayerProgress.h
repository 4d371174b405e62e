#pragma once
// The player's saved progress as far as the session flow and the cloud save need it: a
// persistent singleton holding the name, level, experience, research balance and research
// levels. It loads its record from the cloud save's slot
// "slot_1" when enabled, saves it one cooldown after each change and writes a pending
// change when disabled. A load that fails or finds nothing leaves the default record.
// When the account turns verified (or another verified account, or back to unverified)
// the record is loaded again from the cloud save, which has switched to that account.
#include "engine/core/Reflect.h"
#include "engine/async/Task.h"
#include "game/progression/ResearchProgressData.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Orvane {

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

    // The saved name; else the preference "nickname"; else "Player".
    std::string GetPlayername() const;
    int GetPlayerLevel() const { return savedLevel; }
    int GetPlayerXP() const { return savedXP; }
    int GetPlayerResearch() const { return researchBalance; }
    Research::ResearchProgressData GetResearchProgress() const { return research; }
    int GetPlayerLifetimeResearch() const { return researchEarned; }

    void SetPlayername(const std::string& name);
    // Adds to the balance and the lifetime total; a sum past the largest int stays there.
    void AddResearch(int amount);
    void SetDirtyForAutoSave();
    bool IsSavePending() const { return isSavePending; }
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
};

} // namespace Orvane
