/*
 * Keeps the player's progress in memory and moves it to and from a snapshot store as JSON text.
 * Setters go through Change, which edits a copy of the record, adopts it and starts the autosave
 * countdown; Update later writes it out. A load replaces the record in memory and then replays the
 * changes made while that record was not trusted. The trusted flag ties these paths together: it
 * is cleared before a load and set once the stored record, or the lack of one, is known, and saves
 * started by Update and OnDisable depend on it.
 */
#include "game/session/PlayerProgress.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"
#include "engine/math/Random.h"
#include "game/session/MissionSettings.h"
#include "game/progression/PlayerLevelCurve.h"
#include "vellora/cloudsave/CloudSaveSystem.h"
#include "vellora/user/VelloraUserManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

namespace Orvane::Session {

namespace {

// Leaves `out` as it was when the key is missing, the type is wrong or the number does not fit, so
// one bad field costs that field and not the whole record. For example, a level of 3000000000 does
// not fit 32 bits and stays at the default 1, and so does 2.0, which is not an integer in JSON
// terms here.
template <class T>
void Read(const nlohmann::json& o, const char* key, T& out) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
    } else {
        if (!it->is_number_integer()) return;
        // The parser keeps large positive numbers as unsigned. Without this test
        // 18446744073709551615 would turn into -1 in the signed read below and pass the range
        // check.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return;
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) out = static_cast<T>(value);
    }
}

} // namespace

// The ordered JSON type keeps the keys in insertion order, where the plain one would sort them.
// The dump throws on a name that is not valid UTF-8; SavePlayerProgressAsync calls this inside its
// try block, so there it ends as a logged failure.
std::string PlayerProgressData::ToJson() const {
    nlohmann::ordered_json o;
    o["playername"] = playername;
    o["level"] = level;
    o["xp"] = xp;
    o["research"] = this->research;
    o["researchEarned"] = researchEarned;
    o["longestEndlessDistance"] = longestEndlessDistance;
    o["researchProgress"] = researchProgress.ToJson();
    o["hasSeenResearchTutorial"] = hasSeenResearchTutorial;
    o["hasDismissedFirstVelloraIdModal"] = hasDismissedFirstVelloraIdModal;
    return o.dump();
}

std::optional<PlayerProgressData> PlayerProgressData::FromJson(const std::string& text, std::string& error) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead, which the next test catches together with arrays and bare values.
    auto o = nlohmann::json::parse(text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) {
        error = "the progress record is not a JSON object";
        return std::nullopt;
    }
    PlayerProgressData d;
    Read(o, "playername", d.playername);
    Read(o, "level", d.level);
    Read(o, "xp", d.xp);
    Read(o, "research", d.research);
    Read(o, "researchEarned", d.researchEarned);
    Read(o, "longestEndlessDistance", d.longestEndlessDistance);
    if (auto it = o.find("researchProgress"); it != o.end())
        d.researchProgress = Research::ResearchProgressData::FromJson(*it);
    Read(o, "hasSeenResearchTutorial", d.hasSeenResearchTutorial);
    Read(o, "hasDismissedFirstVelloraIdModal", d.hasDismissedFirstVelloraIdModal);
    return d;
}

namespace {

constexpr std::int64_t kMaxAmount = std::numeric_limits<std::int32_t>::max();

// Callers widen to 64 bits before they add or subtract, so the sum is still exact when it gets
// here: 2147483647 + 5 is held at 2147483647, and 20 - 50 at 0.
std::int32_t Clamped(std::int64_t value) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaxAmount)); }

struct Statics {
    engine::Event<> cloudProgressChanged;
};
Statics& S() { return engine::WorldStatic<Statics>(); }

// The publisher's cloud save of the current world.
class CloudSnapshotStore final : public IProgressSnapshotStore {
public:
    engine::Task<std::string> LoadSnapshot(const std::string& slot) override {
        return Vellora::CloudSave::CloudSaveSystem::Instance()->LoadSnapshot(slot);
    }
    engine::Task<> SaveSnapshot(const std::string& text, const std::string& slot) override {
        return Vellora::CloudSave::CloudSaveSystem::Instance()->SaveSnapshot(text, slot);
    }
};

} // namespace

engine::Event<>& PlayerProgressSystem::OnCloudProgressChangedEvent() { return S().cloudProgressChanged; }

IProgressSnapshotStore* PlayerProgressSystem::Store() const {
    // A store that was set wins even when the cloud save exists. With neither, the result is null:
    // loads then trust the record in memory and saves do nothing.
    if (store_) return store_;
    if (!Vellora::CloudSave::CloudSaveSystem::Instance()) return nullptr;
    static CloudSnapshotStore cloud; // holds nothing: it asks for the world's store each time
    return &cloud;
}

// The names cross over: the record's `research` is the balance, while the member `research` holds
// the levels that the record calls `researchProgress`. A new field has to be copied here and in
// Adopt, since Change sends the record through both; a field copied only in Adopt would fall back
// to its default at each change.
PlayerProgressData PlayerProgressSystem::Record() const {
    PlayerProgressData d;
    d.playername = savedName;
    d.level = savedLevel;
    d.xp = savedXP;
    d.research = researchBalance;
    d.researchEarned = researchEarned;
    d.longestEndlessDistance = longestEndlessDistance;
    d.researchProgress = research;
    d.hasSeenResearchTutorial = hasSeenResearchTutorial;
    d.hasDismissedFirstVelloraIdModal = hasDismissedFirstVelloraIdModal;
    return d;
}

// Replaces the whole record without marking it for saving or raising the event; callers do that
// where it is wanted.
void PlayerProgressSystem::Adopt(const PlayerProgressData& d) {
    savedName = d.playername;
    savedLevel = d.level;
    savedXP = d.xp;
    researchBalance = d.research;
    researchEarned = d.researchEarned;
    longestEndlessDistance = d.longestEndlessDistance;
    research = d.researchProgress;
    hasSeenResearchTutorial = d.hasSeenResearchTutorial;
    hasDismissedFirstVelloraIdModal = d.hasDismissedFirstVelloraIdModal;
}

// The change shows in the getters at once, trusted record or not. Because it may run a second
// time, later and on another record, it must capture its values by copy and work from the record
// it is handed, not from this object's members.
void PlayerProgressSystem::Change(std::function<void(PlayerProgressData&)> change) {
    PlayerProgressData d = Record();
    change(d);
    Adopt(d);
    if (!trustedRecord_) pendingChanges_.push_back(std::move(change));
    SetDirtyForAutoSave();
}

// An exception from a listener stops here, so it cannot make a finished load or save look failed.
void PlayerProgressSystem::RaiseCloudProgressChangedEvent() {
    auto& event = OnCloudProgressChangedEvent();
    if (event.Count() == 0) return;
    try {
        event.Invoke();
    } catch (...) {
        engine::Debug::LogError("Error while notifying cloud progress listeners: " +
                                engine::DescribeException(std::current_exception()));
    }
}

namespace {
struct RunName {
    std::string name;
};
} // namespace

void PlayerProgressSystem::SetNameForThisRun(std::string name) { engine::WorldStatic<RunName>().name = std::move(name); }

const std::string& PlayerProgressSystem::NameForThisRun() { return engine::WorldStatic<RunName>().name; }

// Not a plain getter: when neither a name for this run nor a saved one exists, it picks a name and
// stores it through Change, which also schedules a save. Later calls then return the same name
// instead of drawing again.
std::string PlayerProgressSystem::GetPlayername() {
    if (const std::string& given = NameForThisRun(); !given.empty()) return given;
    if (!savedName.empty()) return savedName;
    std::string name;
    if (engine::PlayerPrefs::HasKey("nickname")) name = engine::PlayerPrefs::GetString("nickname");
    if (name.empty()) {
        if (auto* manifest = randomMonkeyNameManifest.Get(); manifest && !manifest->monkeyNames.empty()) {
            name = manifest->monkeyNames[static_cast<size_t>(
                engine::Random::Range(0, static_cast<int>(manifest->monkeyNames.size())))];
        } else {
            if (!manifest) engine::Debug::Log("Random Monkey Name Manifest reference is not set!");
            name = "Player";
        }
    }
    // A name given meanwhile (say by a load) wins over this one.
    Change([name](PlayerProgressData& d) {
        if (d.playername.empty()) d.playername = name;
    });
    return savedName;
}

void PlayerProgressSystem::SetPlayername(const std::string& name) {
    Change([name](PlayerProgressData& d) { d.playername = name; });
}

void PlayerProgressSystem::SetPlayerXpAndLevel(int level, int xp) {
    Change([level, xp](PlayerProgressData& d) {
        d.level = level;
        d.xp = xp;
    });
    engine::Debug::Log(fmt::format("Updated player progress: Level {0}, XP {1}, Research {2}", savedLevel, savedXP,
                                   researchBalance));
}

Progression::PlayerLevelInfo PlayerProgressSystem::GetCurrentPlayerLevelInfo() const {
    const Progression::PlayerLevelCurve* curve = playerLevelCurve.Get();
    return curve ? curve->GetInfoForLevel(savedLevel) : Progression::PlayerLevelInfo{};
}

int PlayerProgressSystem::GetMaxPlayerLevel() const {
    const Progression::PlayerLevelCurve* curve = playerLevelCurve.Get();
    return curve ? curve->GetMaxPlayerLevel() : -1;
}

// Levels count from 1 and the manifest from 0, so level 1 asks for index 0.
LevelSettingsSO* PlayerProgressSystem::GetPlayerLevelSettings() const {
    const LevelSettingsManifest* manifest = levelSettingsManifest.Get();
    return manifest ? manifest->GetLevelSettingsForIndex(savedLevel - 1) : nullptr;
}

void PlayerProgressSystem::SetResearchProgress(const Research::ResearchProgressData& data) {
    Change([data](PlayerProgressData& d) { d.researchProgress = data; });
}

// Spending leaves the lifetime total alone, which is what lets RefundAllResearch restore the
// balance. An amount of 0 succeeds and still schedules a save.
bool PlayerProgressSystem::SpendResearch(std::int64_t amount) {
    if (amount < 0) {
        engine::Debug::LogError(fmt::format("Refused to spend a negative research amount: {0}", amount));
        return false;
    }
    if (researchBalance < amount) return false;
    // The balance test above saw the record in memory, but a replay may meet a smaller balance.
    // Spending 50 from 80 leaves 30 now; replayed on a stored balance of 20 it gives 0, not -30.
    Change([amount](PlayerProgressData& d) { d.research = Clamped(std::int64_t(d.research) - amount); });
    engine::Debug::Log(fmt::format("Spent {0} research. Remaining: {1}", amount, researchBalance));
    return true;
}

bool PlayerProgressSystem::AddResearch(std::int64_t amount) {
    if (amount < 0) {
        engine::Debug::LogError(fmt::format("Refused to add a negative research amount: {0}", amount));
        return false;
    }
    // Both totals grow by the same amount but are clamped separately. With a balance of 60 and 100
    // earned, adding 10 gives 70 and 110.
    Change([amount](PlayerProgressData& d) {
        d.research = Clamped(std::int64_t(d.research) + amount);
        d.researchEarned = Clamped(std::int64_t(d.researchEarned) + amount);
    });
    engine::Debug::Log(fmt::format("Added {0} research. Total: {1}, Earned: {2}", amount, researchBalance, researchEarned));
    return true;
}

void PlayerProgressSystem::ResetResearch() {
    Change([](PlayerProgressData& d) {
        d.research = 0;
        d.researchEarned = 0;
        d.researchProgress = {};
    });
    engine::Debug::Log(fmt::format("Reset all research research. Total: {0}, Earned: {1}", researchBalance, researchEarned));
}

// The balance is assigned, not added to, so what was left unspent is not counted twice: with 500
// earned and 120 left, the result is 500. A replay uses the lifetime total of the loaded record.
void PlayerProgressSystem::RefundAllResearch() {
    Change([](PlayerProgressData& d) {
        d.researchProgress = {};
        d.research = d.researchEarned;
    });
    engine::Debug::Log(fmt::format("Refunded all research. Current research: {0}", researchBalance));
}

void PlayerProgressSystem::UpdateEndlessDistance(std::int64_t distance) {
    if (distance < 0) distance = kMaxAmount;
    // Has to be worked out before Change, which raises the stored maximum; afterwards the
    // comparison would always be false. Change runs even for a shorter distance, because on replay
    // the loaded record may hold a smaller maximum than the one in memory.
    const bool longer = distance > longestEndlessDistance;
    Change([distance](PlayerProgressData& d) { d.longestEndlessDistance = std::max(d.longestEndlessDistance, distance); });
    if (longer)
        engine::Debug::Log(fmt::format("Updated longest endless distance to {0}", distance));
    else
        engine::Debug::Log(fmt::format("Longest endless distance remains {0}, not updated", longestEndlessDistance));
}

void PlayerProgressSystem::SetHasSeenResearchTutorial(bool value) {
    Change([value](PlayerProgressData& d) { d.hasSeenResearchTutorial = value; });
}

void PlayerProgressSystem::SetHasDismissedFirstVelloraIdModal(bool value) {
    Change([value](PlayerProgressData& d) { d.hasDismissedFirstVelloraIdModal = value; });
}

// Replaces everything, the name included. Replay keeps the order of the calls, so changes queued
// before a reset are wiped by it and those queued after it survive.
void PlayerProgressSystem::ResetPlayerProgress() {
    Change([](PlayerProgressData& d) { d = PlayerProgressData{}; });
}

// Each call moves the deadline, so a burst of changes ends in one save. With a cooldown of 1
// second, changes at 10.0 and 10.6 are saved at the first update from 11.6 on.
void PlayerProgressSystem::SetDirtyForAutoSave() {
    isSavePending = true;
    nextSaveTime = engine::Time::timeAsDouble() + saveCooldownSeconds;
}

void PlayerProgressSystem::OnEnable() {
    // Notes the account before loading, so a later status event for the same account does not
    // start a second load.
    if (auto* account = Vellora::Common::VelloraUserManager::Find(); account && account->IsVerified())
        currentUserId = account->CurrentUser().id;
    loadingTask = LoadPlayerProgressAsync();
    if (!subscribed_) {
        Vellora::Common::VelloraUserManager::OnAccountStatusChangeEvent() +=
            {this, &PlayerProgressSystem::AuthenticationChanged};
        subscribed_ = true;
    }
}

// A due save waits for a running load. After that it either writes a trusted record or, following
// a failed load, starts another load and stays pending, so the save happens once a load succeeds.
void PlayerProgressSystem::Update() {
    const bool loading = loadingTask && !loadingTask->IsCompleted();
    if (isSavePending && !loading && engine::Time::timeAsDouble() >= nextSaveTime) {
        if (trustedRecord_) {
            // Cleared before the save starts: a change made while the save is running sets it
            // again and gets a save of its own.
            isSavePending = false;
            SavePlayerProgressAsync(false);
        } else if (lastLoadFailed_) {
            // Saving now would write the stand-in over the stored record: load again first,
            // and save once a load has brought the real one.
            engine::Debug::Log("Player progress was not loaded; loading it again before saving");
            // Moves the deadline so that repeated failures retry at most once per cooldown instead
            // of on each update.
            nextSaveTime = engine::Time::timeAsDouble() + saveCooldownSeconds;
            loadingTask = LoadPlayerProgressAsync();
        }
    }
    if (pendingAuthChange && (!loadingTask || loadingTask->IsCompleted())) ProcessAuthenticationChanged();
}

// Writes a pending change without waiting for the cooldown. With an untrusted record the pending
// flag and the queued changes stay, so enabling the system again loads the record, replays them
// and then saves.
void PlayerProgressSystem::OnDisable() {
    if (subscribed_) {
        Vellora::Common::VelloraUserManager::OnAccountStatusChangeEvent() -=
            {this, &PlayerProgressSystem::AuthenticationChanged};
        subscribed_ = false;
    }
    if (!isSavePending) return;
    if (!trustedRecord_) {
        engine::Debug::LogWarning("Player progress was never loaded; its pending change is not saved");
        return;
    }
    isSavePending = false;
    SavePlayerProgressAsync(true);
}

// Keeps loads from overlapping. Several events during one load collapse into a single flag, and
// Update handles it afterwards with the account as it is by then.
void PlayerProgressSystem::AuthenticationChanged() {
    if (loadingTask && !loadingTask->IsCompleted()) {
        engine::Debug::Log("Player progress is loading; the account change waits for it");
        pendingAuthChange = true;
        return;
    }
    ProcessAuthenticationChanged();
}

// An empty id stands for no verified account. Status events that leave the id the same return
// early, so a load starts only when the account differs from the one last noted.
void PlayerProgressSystem::ProcessAuthenticationChanged() {
    pendingAuthChange = false;
    auto* account = Vellora::Common::VelloraUserManager::Find();
    if (account && account->IsVerified()) {
        if (account->CurrentUser().id == currentUserId) return;
        currentUserId = account->CurrentUser().id;
    } else {
        if (currentUserId.empty()) return;
        currentUserId.clear();
    }
    loadingTask = LoadPlayerProgressAsync(true);
}

engine::Task<> PlayerProgressSystem::LoadPlayerProgressAsync(bool afterAccountChange) {
    IProgressSnapshotStore* store = Store();
    if (!store) {
        // Nothing is stored anywhere: the record in memory is the only one.
        trustedRecord_ = true;
        // The queued changes are already part of the record in memory; replaying them later would
        // count an added amount twice.
        pendingChanges_.clear();
        co_return;
    }
    // The system may be destroyed while the load is awaited. This reference then tests false, and
    // members must not be touched after the await until it has been checked.
    engine::Ref<PlayerProgressSystem> self(this);
    // Until this load has brought the stored record, the one in memory must not be saved.
    trustedRecord_ = false;
    lastLoadFailed_ = false;
    auto load = store->LoadSnapshot(SlotName);
    std::string text;
    std::optional<PlayerProgressData> data;
    std::string why;
    try {
        text = co_await load;
    } catch (const engine::OperationCanceledException&) {
        // A canceled load counts as failed, so Update tries again when a save comes due. The
        // exception goes on to whoever awaits the task, and no progress event is raised.
        if (self) lastLoadFailed_ = true;
        throw;
    } catch (...) {
        why = engine::DescribeException(std::current_exception());
        if (!self) co_return;
    }
    if (!self) co_return;
    // Empty text means that nothing is stored, which is not an error: `data` stays unset and
    // defaults are adopted below. A parse failure fills `why` and joins the path of a failed load.
    if (why.empty() && !text.empty()) data = PlayerProgressData::FromJson(text, why);
    if (!why.empty()) {
        engine::Debug::LogError("Failed to load player progress: " + why);
        lastLoadFailed_ = true;
        // After an account change the values in memory belong to the previous account, so they
        // give way to defaults. On other failed loads they stay visible, though still untrusted.
        if (afterAccountChange) Adopt(PlayerProgressData{});
        RaiseCloudProgressChangedEvent();
        co_return;
    }
    // Nothing stored yet is a record of defaults.
    Adopt(data ? *data : PlayerProgressData{});
    trustedRecord_ = true;
    if (!pendingChanges_.empty()) {
        engine::Debug::Log(fmt::format("Applying {0} progress change(s) made while loading", pendingChanges_.size()));
        // Runs the queued changes on the loaded record in their original order, directly rather
        // than through Change. If the store held 300 research and 50 was added during the load,
        // the result is 350, whatever the balance in memory showed. The merged record differs from
        // the stored one, hence the new save.
        PlayerProgressData d = Record();
        for (auto& change : pendingChanges_) change(d);
        pendingChanges_.clear();
        Adopt(d);
        SetDirtyForAutoSave();
    }
    if (data)
        engine::Debug::Log(fmt::format("Loaded player progress: Level {0}, XP {1}, Research {2}", savedLevel, savedXP,
                                       researchBalance));
    RaiseCloudProgressChangedEvent();
}

engine::Task<> PlayerProgressSystem::SavePlayerProgressAsync(bool immediately) {
    IProgressSnapshotStore* store = Store();
    if (!store) co_return;
    // A copy taken before the await, so the text written and the figures logged afterwards agree
    // even if the record changes or the system goes away meanwhile.
    auto data = Record();
    engine::Ref<PlayerProgressSystem> self(this);
    try {
        // The save goes on if the system goes first (a quit); only its outcome is logged here.
        co_await engine::OutlivesOwner(store->SaveSnapshot(data.ToJson(), SlotName));
    } catch (const engine::OperationCanceledException&) {
        engine::Debug::Log("Player progress save was canceled");
        co_return;
    } catch (...) {
        engine::Debug::LogError(std::string(immediately ? "Failed to immediately save player progress: "
                                                        : "Failed to save player progress: ") +
                                engine::DescribeException(std::current_exception()));
        co_return;
    }
    engine::Debug::Log(fmt::format("{0} player progress: Level {1}, XP {2}, Research {3}",
                                   immediately ? "Immediately saved" : "Saved", data.level, data.xp, data.research));
    if (self) RaiseCloudProgressChangedEvent();
}

// Visits only part of the record, along with the cooldown and the three authored references.
// Lifetime research, the longest distance, the research levels and the two flags are left out.
void PlayerProgressSystem::Reflect(engine::FieldVisitor& v) {
    v("savedName", savedName);
    v("savedLevel", savedLevel);
    v("savedXP", savedXP);
    v("researchBalance", researchBalance);
    v("saveCooldownSeconds", saveCooldownSeconds);
    v("randomMonkeyNameManifest", randomMonkeyNameManifest);
    v("playerLevelCurve", playerLevelCurve);
    v("levelSettingsManifest", levelSettingsManifest);
}

} // namespace Orvane::Session
