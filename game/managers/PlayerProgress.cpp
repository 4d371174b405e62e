/*
 * Keeps the player's name, level, research and tutorial flags in memory and mirrors them to one
 * cloud save slot. OnEnable starts a load and listens for account changes; Adopt copies a loaded
 * record into the live fields. Changes set a pending flag with a deadline, Update starts the save
 * once that has passed, and OnDisable starts it at once if a change is still pending. An account
 * change loads the new account's record, but if a load is already running it waits until Update
 * sees that one finished.
 */
#include "game/managers/PlayerProgress.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "vellora/cloudsave/CloudSaveSystem.h"
#include "vellora/user/VelloraUserManager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>
#include <utility>

namespace Orvane {

namespace {

// A missing key, a wrong type or a number that does not fit leaves the field as it was: 3000000000
// for a 32-bit int is above 2147483647 and is ignored, not cut down.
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
        // An unsigned value above the int64 limit would wrap when read as int64, so it is turned
        // away before the range check.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return;
        const auto value = it->get<std::int64_t>();
        if (value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) out = static_cast<T>(value);
    }
}

} // namespace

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

// Parsing runs with exceptions off, so broken text comes back as a discarded value. That or a
// non-object fails the whole record; a missing field just keeps its default, which lets shorter
// records load.
std::optional<PlayerProgressData> PlayerProgressData::FromJson(const std::string& text, std::string& error) {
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

// Adopt is the counterpart: a new saved field must be added to both, and to ToJson and FromJson,
// or it is lost on the way to or from the store.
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

std::string PlayerProgressSystem::GetPlayername() const {
    if (!savedName.empty()) return savedName;
    std::string nickname = engine::PlayerPrefs::GetString("nickname");
    return nickname.empty() ? "Player" : nickname;
}

void PlayerProgressSystem::SetPlayername(const std::string& name) {
    savedName = name;
    SetDirtyForAutoSave();
}

void PlayerProgressSystem::AddResearch(int amount) {
    auto add = [](int a, int b) {
        // Summed in a wider type so that the limit is checked before an int can overflow:
        // 2147483640 plus 100 stops at 2147483647.
        long long sum = static_cast<long long>(a) + b;
        return sum > std::numeric_limits<int>::max() || sum < 0 ? std::numeric_limits<int>::max() : static_cast<int>(sum);
    };
    researchBalance = add(researchBalance, amount);
    researchEarned = add(researchEarned, amount);
    engine::Debug::Log(fmt::format("Added {0} research. Total: {1}, Earned: {2}", amount, researchBalance, researchEarned));
    SetDirtyForAutoSave();
}

// Each call moves the deadline back, so a burst of changes is saved once: with a cooldown of 5
// seconds, changes at 10 and 12 lead to one save at 17.
void PlayerProgressSystem::SetDirtyForAutoSave() {
    isSavePending = true;
    nextSaveTime = engine::Time::timeAsDouble() + saveCooldownSeconds;
}

void PlayerProgressSystem::OnEnable() {
    // Remembered so that a later status event for the same account does not load the record again.
    if (auto* account = Vellora::Common::VelloraUserManager::Find(); account && account->IsVerified())
        currentUserId = account->CurrentUser().id;
    loadingTask = LoadPlayerProgressAsync();
    if (!subscribed_) {
        Vellora::Common::VelloraUserManager::OnAccountStatusChangeEvent() +=
            engine::Delegate<void()>(this, &PlayerProgressSystem::AuthenticationChanged);
        subscribed_ = true;
    }
}

void PlayerProgressSystem::Update() {
    if (isSavePending && engine::Time::timeAsDouble() >= nextSaveTime) {
        // Cleared before the save starts, so a change made while it runs marks a new save.
        isSavePending = false;
        SavePlayerProgressAsync(false);
    }
    if (pendingAuthChange && (!loadingTask || loadingTask->IsCompleted())) ProcessAuthenticationChanged();
}

void PlayerProgressSystem::OnDisable() {
    if (subscribed_) {
        Vellora::Common::VelloraUserManager::OnAccountStatusChangeEvent() -=
            engine::Delegate<void()>(this, &PlayerProgressSystem::AuthenticationChanged);
        subscribed_ = false;
    }
    if (!isSavePending) return;
    isSavePending = false;
    SavePlayerProgressAsync(true);
}

void PlayerProgressSystem::AuthenticationChanged() {
    if (loadingTask && !loadingTask->IsCompleted()) {
        engine::Debug::Log("Player progress is loading; the account change waits for it");
        // Several events during one load merge into this flag, since ProcessAuthenticationChanged
        // looks only at the account of the moment.
        pendingAuthChange = true;
        return;
    }
    ProcessAuthenticationChanged();
}

void PlayerProgressSystem::ProcessAuthenticationChanged() {
    pendingAuthChange = false;
    auto* account = Vellora::Common::VelloraUserManager::Find();
    if (account && account->IsVerified()) {
        if (account->CurrentUser().id == currentUserId) return;
        currentUserId = account->CurrentUser().id;
    } else {
        // An empty id stands for no verified account; signing out counts as a change only if an
        // account was known.
        if (currentUserId.empty()) return;
        currentUserId.clear();
    }
    loadingTask = LoadPlayerProgressAsync(true);
}

engine::Task<> PlayerProgressSystem::LoadPlayerProgressAsync(bool afterAccountChange) {
    auto* store = Vellora::CloudSave::CloudSaveSystem::Instance();
    if (!store) co_return;
    engine::Ref<PlayerProgressSystem> self(this);
    auto load = store->LoadSnapshot(SlotName);
    std::string text;
    try {
        text = co_await load;
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (...) {
        if (!self) co_return;
        engine::Debug::LogError("Failed to load player progress: " + engine::DescribeException(std::current_exception()));
        // The old account's progress must not stay under the new one; a failed first load keeps
        // the present values instead.
        if (afterAccountChange) Adopt(PlayerProgressData{});
        co_return;
    }
    // The component may have been destroyed during the wait, and no member may be touched then.
    if (!self) co_return;
    // After an account change the record is that account's, also when it has none yet.
    if (afterAccountChange && text.empty()) Adopt(PlayerProgressData{});
    if (text.empty()) co_return;
    std::string why;
    auto data = PlayerProgressData::FromJson(text, why);
    if (!data) {
        engine::Debug::LogError("Failed to load player progress: " + why);
        if (afterAccountChange) Adopt(PlayerProgressData{});
        co_return;
    }
    // A change made while the first load ran is newer than the stored record.
    if (isSavePending && !afterAccountChange) co_return;
    Adopt(*data);
    engine::Debug::Log(fmt::format("Loaded player progress: Level {0}, XP {1}, Research {2}", savedLevel, savedXP,
                                   researchBalance));
}

engine::Task<> PlayerProgressSystem::SavePlayerProgressAsync(bool immediately) {
    auto* store = Vellora::CloudSave::CloudSaveSystem::Instance();
    if (!store) co_return;
    // A copy taken before the wait: the log at the end reports what was sent even if values have
    // changed since, and it reads no member, as the system may be gone by then.
    auto data = Record();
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
}

// Covers only part of the state; the cloud record is built by Record and ToJson.
void PlayerProgressSystem::Reflect(engine::FieldVisitor& v) {
    v("savedName", savedName);
    v("savedLevel", savedLevel);
    v("savedXP", savedXP);
    v("researchBalance", researchBalance);
    v("saveCooldownSeconds", saveCooldownSeconds);
}

} // namespace Orvane
