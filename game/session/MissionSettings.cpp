/*
 * Turns mission assets, option tables and the endless chain into the values a running mission
 * reads. The wrapper has two routes: fixed values come from the mission asset, or from a default
 * one when there is none, while tuned values go through a one-byte index into a manifest table.
 * Lists translate between assets and positions, with 65535 as the position of an unlisted asset.
 * Failed lookups throw nothing; they answer null, zero or a neighbouring entry, so callers have to
 * check where that matters.
 */
#include "game/session/MissionSettings.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/render/RenderAssets.h"
#include "framework/localization/LocalizationUtilities.h"

#include <algorithm>

namespace Orvane::Session {

namespace {

// Only logs and returns, so each caller must still choose its own fallback.
void MissionContentBug(const std::string& what) { engine::Debug::LogError("CONTENT BUG!!!!: " + what); }

} // namespace

// Translated anew on each call and not stored, so the text is as current as the call.
std::string MissionSettingsSO::DisplayName() const { return KestrumGames::Localization::LocalizationUtilities::Translate(Name); }
std::string MissionSettingsSO::DisplayDescription() const {
    return KestrumGames::Localization::LocalizationUtilities::Translate(Description);
}

// The visitor gets the quoted names, which are independent of the C++ members: renaming a member
// does not require a new name here.
void MissionSettingsSO::Reflect(engine::FieldVisitor& v) {
    v("MapScene", MapScene);
    v("RunOffline", RunOffline);
    v("Name", Name);
    v("Description", Description);
    v("DisplayNameColor", DisplayNameColor);
    v("DestinationImage", DestinationImage);
    v("SkyboxScenario", SkyboxScenario);
    v("XpMultiplier", XpMultiplier);
    v("IsEndlessMode", IsEndlessMode);
    v("TaskDeck", TaskDeck);
    v("UrgentTaskDeck", UrgentTaskDeck);
    v("LandingTime", LandingTime);
    v("ShipSpeedPerSecond", ShipSpeedPerSecond);
    v("RestPhaseTime", RestPhaseTime);
    v("StartingHealth", StartingHealth);
    v("PanicShipHealthThreshold", PanicShipHealthThreshold);
    v("DistanceRequired", DistanceRequired);
    v("DistanceMultiplier", DistanceMultiplier);
    // From here to UrgentTaskInterval come the seven one-byte values that MissionSettingsData
    // copies. Six pick manifest rows in the wrapper; ShipSpeed is used as a plain number in
    // SkyboxMaxDistance.
    v("ShipSpeed", ShipSpeed);
    v("TaskProgress", TaskProgress);
    v("EmergencyDamage", EmergencyDamage);
    v("TaskCount", TaskCount);
    v("TaskDuration", TaskDuration);
    v("UrgentTaskDuration", UrgentTaskDuration);
    v("UrgentTaskInterval", UrgentTaskInterval);
    v("ShowTaskPips", ShowTaskPips);
    // The asset's own numbers for this and the next three fields. The wrapper's methods of the
    // same names read manifest rows instead, so editing these does not change its answers.
    v("CompleteTaskDistanceBoost", CompleteTaskDistanceBoost);
    v("EmergencyDamageRate", EmergencyDamageRate);
    v("TasksPerPlayer", TasksPerPlayer);
    v("TaskTime", TaskTime);
}

// A snapshot of the indices: later changes to the asset do not reach a copy already made.
MissionSettingsData::MissionSettingsData(const MissionSettingsSO& s)
    : ShipSpeed(s.ShipSpeed), TaskProgress(s.TaskProgress), EmergencyDamage(s.EmergencyDamage), TaskCount(s.TaskCount),
      TaskDuration(s.TaskDuration), UrgentTaskDuration(s.UrgentTaskDuration), UrgentTaskInterval(s.UrgentTaskInterval) {}

void MissionEndlessListSO::EndlessEntry::Reflect(engine::FieldVisitor& v) {
    v("MissionSettings", MissionSettings);
    v("NumRounds", NumRounds);
}

// Walks the chain, taking each entry's length off the round number. With entries of 2 and 3
// rounds, round 4 becomes 2 after the first entry and falls in the second; round 5 becomes 3, then
// 0, and runs off the end to the last entry. The result can also be null when the chosen entry has
// no mission set.
MissionSettingsSO* MissionEndlessListSO::GetMissionSettingsForRoundNumber(int roundNumber) const {
    if (EndlessEntries.empty()) {
        MissionContentBug("the endless list " + name() + " has no entries");
        return nullptr;
    }
    if (roundNumber < 0) return EndlessEntries.front().MissionSettings.Get();
    for (const auto& entry : EndlessEntries) {
        // Here roundNumber counts from the start of this entry, so the comparison must come before
        // the subtraction. An entry of 0 rounds never matches and is passed over.
        if (roundNumber < entry.NumRounds) return entry.MissionSettings.Get();
        roundNumber -= entry.NumRounds;
    }
    return EndlessEntries.back().MissionSettings.Get();
}

// Adds up speed, rounds, distance multiplier and task time, multiplied together per entry. An
// entry with speed 2, 3 rounds, multiplier 1 and task time 80 adds 6 * 80 = 480. The task time is
// the mission asset's own, not the one from the option table.
float MissionEndlessListSO::SkyboxMaxDistance() const {
    // The index is inclusive, hence the + 1: index 1 counts two entries. The minimum keeps the
    // loop inside the list, and an index of -1 gives a sum of 0.
    int n = std::min(SkyboxLastEntryIndex + 1, static_cast<int>(EndlessEntries.size()));
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const auto& entry = EndlessEntries[static_cast<size_t>(i)];
        const MissionSettingsSO* mission = entry.MissionSettings.Get();
        // An entry without a mission adds nothing, but those after it still count.
        if (!mission) continue;
        // The whole-number factors are multiplied as 32-bit integers before the conversion to
        // float, so their product has to fit that range.
        std::int32_t product = static_cast<std::int32_t>(mission->ShipSpeed) * entry.NumRounds * mission->DistanceMultiplier;
        sum += static_cast<float>(product) * mission->TaskTime;
    }
    return sum;
}

void MissionEndlessListSO::Reflect(engine::FieldVisitor& v) {
    v("EndlessEntries", EndlessEntries);
    v("EndlessMissionSettings", EndlessMissionSettings);
    v("SkyboxLastEntryIndex", SkyboxLastEntryIndex);
}

// In this and the other five row types, a row is chosen by its position in the table and never by
// Name. Inserting or reordering rows therefore changes what existing indices mean.
void MissionSettingsManifest::TaskProgressSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("CompleteTaskDistanceBoost", CompleteTaskDistanceBoost);
}
void MissionSettingsManifest::EmergencyDamageSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("EmergencyDamageRate", EmergencyDamageRate);
}
void MissionSettingsManifest::TaskCountSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("TaskCount", TaskCount);
}
void MissionSettingsManifest::TaskDurationSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("TaskTime", TaskTime);
}
// One index selects the whole row, so the base time and its player scale belong together.
void MissionSettingsManifest::UrgentTaskDurationSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("UrgentTaskTime", UrgentTaskTime);
    v("UrgentTaskTimePlayerScale", UrgentTaskTimePlayerScale);
}
void MissionSettingsManifest::UrgentTaskIntervalSetting::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("MinUrgentTaskInterval", MinUrgentTaskInterval);
    v("MaxUrgentTaskInterval", MaxUrgentTaskInterval);
    v("UrgentTaskPlayerScale", UrgentTaskPlayerScale);
    v("UrgentTaskRepairScale", UrgentTaskRepairScale);
}

// Answers null without logging, also for a listed slot that holds no asset. The 65535 from
// GetIndexOf thus leads back to null while the list has at most 65535 entries.
MissionSettingsSO* MissionSettingsManifest::GetMissionSettingsForIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(missionSettingsSos.size())) return nullptr;
    // The range check has to come first: a negative index would turn into a huge size_t here.
    return missionSettingsSos[static_cast<size_t>(index)].Get();
}

// Compares addresses, not contents, so a separate asset with equal values is not found.
std::uint16_t MissionSettingsManifest::GetIndexOf(const MissionSettingsSO* mission) const {
    // Without this check, null would match the first empty slot and return its position.
    if (!mission) return 65535;
    // Stopping before 65535 keeps the highest answer at 65534, so the cast cannot wrap or collide
    // with the marker for an unlisted asset.
    for (size_t i = 0; i < missionSettingsSos.size() && i < 65535; ++i)
        if (missionSettingsSos[i].Get() == mission) return static_cast<std::uint16_t>(i);
    return 65535;
}

void MissionSettingsManifest::Reflect(engine::FieldVisitor& v) {
    // The order of this list gives mission indices their meaning; moving an entry changes which
    // mission an index stands for.
    v("missionSettingsSos", missionSettingsSos);
    v("missionEndlessListSo", missionEndlessListSo);
    v("TaskProgressSettings", TaskProgressSettings);
    v("EmergencyDamageSettings", EmergencyDamageSettings);
    v("TaskCountSettings", TaskCountSettings);
    v("TaskDurationSettings", TaskDurationSettings);
    v("UrgentTaskDurationSettings", UrgentTaskDurationSettings);
    v("UrgentTaskIntervalSettings", UrgentTaskIntervalSettings);
}

void LevelSettingsSO::Reflect(engine::FieldVisitor& v) { v("InactiveRooms", InactiveRooms); }

// Unlike the mission lookup, an index outside the list still gets an entry, without a log line.
LevelSettingsSO* LevelSettingsManifest::GetLevelSettingsForIndex(int index) const {
    if (LevelSettingsSos.empty()) {
        MissionContentBug("the level list " + name() + " has no entries");
        return nullptr;
    }
    // With three levels, -1 becomes 0 and 7 becomes 2. The empty case must be dealt with before
    // this, since clamp requires an upper bound not below the lower one.
    index = std::clamp(index, 0, static_cast<int>(LevelSettingsSos.size()) - 1);
    return LevelSettingsSos[static_cast<size_t>(index)].Get();
}

// Test the result for 65535 before passing it on: GetLevelSettingsForIndex would clamp it, so with
// three levels it would name the last one and not null.
std::uint16_t LevelSettingsManifest::GetIndexOf(const LevelSettingsSO* level) const {
    if (!level) return 65535;
    for (size_t i = 0; i < LevelSettingsSos.size() && i < 65535; ++i)
        if (LevelSettingsSos[i].Get() == level) return static_cast<std::uint16_t>(i);
    return 65535;
}

void LevelSettingsManifest::Reflect(engine::FieldVisitor& v) { v("LevelSettingsSos", LevelSettingsSos); }

// The indices come separately from the mission and may differ from the ones stored in its asset;
// the table lookups use these.
MissionSettingsWrapper::MissionSettingsWrapper(MissionSettingsManifest* manifest_, MissionSettingsSO* missionSettings_,
                                               MissionSettingsData data)
    : manifest(manifest_), missionSettings(missionSettings_), missionSettingsData(data) {}

// Gives the plain getters a reference they can read without a null check. With no mission set,
// StartingHealth is 100 and LandingTime 30. The default asset is built once, on first use, and
// shared by all wrappers.
const MissionSettingsSO& MissionSettingsWrapper::Mission() const {
    // A wrapper without a mission answers what a new mission asset holds.
    static const MissionSettingsSO defaults;
    const MissionSettingsSO* m = missionSettings.Get();
    return m ? *m : defaults;
}

// Returns a pointer into the table, valid only while the table is unchanged. Null lets the caller
// tell a missing row from a row of zeros.
template <class Row>
const Row* MissionSettingsWrapper::RowOf(const std::vector<Row>& table, std::uint8_t index, const char* tableName) const {
    // The index is unsigned, so the upper bound is the only check needed. In a table of 3 rows, 2
    // is the last valid index and 3 is logged.
    if (index < table.size()) return &table[index];
    MissionContentBug(std::string("option index ") + std::to_string(index) + " is outside " + tableName + " (" +
               std::to_string(table.size()) + " rows)");
    return nullptr;
}

std::string MissionSettingsWrapper::MapScene() const { return Mission().MapScene; }
// Can be null, so callers need a check; the same goes for UrgentTaskDeck.
Core::TaskDeckAsset* MissionSettingsWrapper::TaskDeck() const { return Mission().TaskDeck.Get(); }
Core::TaskDeckAsset* MissionSettingsWrapper::UrgentTaskDeck() const { return Mission().UrgentTaskDeck.Get(); }
float MissionSettingsWrapper::LandingTime() const { return Mission().LandingTime; }
float MissionSettingsWrapper::ShipSpeedPerSecond() const { return Mission().ShipSpeedPerSecond; }
float MissionSettingsWrapper::RestPhaseTime() const { return Mission().RestPhaseTime; }
std::int32_t MissionSettingsWrapper::StartingHealth() const { return Mission().StartingHealth; }
std::int32_t MissionSettingsWrapper::DistanceRequired() const { return Mission().DistanceRequired; }
std::int32_t MissionSettingsWrapper::DistanceMultiplier() const { return Mission().DistanceMultiplier; }
// Widens a float to double, so a stored 0.1f comes out slightly above 0.1. Compare with an
// ordering, not for equality.
double MissionSettingsWrapper::PanicShipHealthThreshold() const { return Mission().PanicShipHealthThreshold; }
bool MissionSettingsWrapper::ShowTaskPips() const { return Mission().ShowTaskPips; }

// The pattern for the table getters below: no manifest gives 0 silently, a bad index logs on each
// call and gives 0, and otherwise the row's value is returned. With index 1 and rows holding 10
// and 20, the result is 20.
float MissionSettingsWrapper::CompleteTaskDistanceBoost() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->TaskProgressSettings, missionSettingsData.TaskProgress, "TaskProgressSettings") : nullptr;
    return row ? row->CompleteTaskDistanceBoost : float{};
}
// A missing row gives 0, not the asset's own EmergencyDamageRate, which defaults to 1.
float MissionSettingsWrapper::EmergencyDamageRate() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->EmergencyDamageSettings, missionSettingsData.EmergencyDamage, "EmergencyDamageSettings") : nullptr;
    return row ? row->EmergencyDamageRate : float{};
}
// TaskCount has two meanings here: in the settings data it is a row index, in the row it is the
// number returned. Index 2 with a third row holding 4 gives 4.
std::int32_t MissionSettingsWrapper::TasksPerPlayer() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->TaskCountSettings, missionSettingsData.TaskCount, "TaskCountSettings") : nullptr;
    return row ? row->TaskCount : std::int32_t{};
}
// Can be 0 when the manifest or row is missing, so check it before dividing by it.
float MissionSettingsWrapper::TaskTime() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->TaskDurationSettings, missionSettingsData.TaskDuration, "TaskDurationSettings") : nullptr;
    return row ? row->TaskTime : float{};
}
// The base time without the player scale applied; combining the two is left to the caller.
float MissionSettingsWrapper::UrgentTaskTime() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskDurationSettings, missionSettingsData.UrgentTaskDuration, "UrgentTaskDurationSettings") : nullptr;
    return row ? row->UrgentTaskTime : float{};
}
float MissionSettingsWrapper::UrgentTaskTimePlayerScale() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskDurationSettings, missionSettingsData.UrgentTaskDuration, "UrgentTaskDurationSettings") : nullptr;
    return row ? row->UrgentTaskTimePlayerScale : float{};
}
// Uses the same index as MaxUrgentTaskInterval, so both ends come from one row; if that row is
// missing, both are 0.
float MissionSettingsWrapper::MinUrgentTaskInterval() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskIntervalSettings, missionSettingsData.UrgentTaskInterval, "UrgentTaskIntervalSettings") : nullptr;
    return row ? row->MinUrgentTaskInterval : float{};
}
float MissionSettingsWrapper::MaxUrgentTaskInterval() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskIntervalSettings, missionSettingsData.UrgentTaskInterval, "UrgentTaskIntervalSettings") : nullptr;
    return row ? row->MaxUrgentTaskInterval : float{};
}
// The fallback is 0 and not a neutral 1, so a product with a missing scale becomes 0.
float MissionSettingsWrapper::UrgentTaskPlayerScale() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskIntervalSettings, missionSettingsData.UrgentTaskInterval, "UrgentTaskIntervalSettings") : nullptr;
    return row ? row->UrgentTaskPlayerScale : float{};
}
float MissionSettingsWrapper::UrgentTaskRepairScale() const {
    const MissionSettingsManifest* m = manifest.Get();
    const auto* row = m ? RowOf(m->UrgentTaskIntervalSettings, missionSettingsData.UrgentTaskInterval, "UrgentTaskIntervalSettings") : nullptr;
    return row ? row->UrgentTaskRepairScale : float{};
}

// Comes from the manifest's endless list, not from this wrapper's own mission. Null, with no log
// line, if the manifest, the list or its mission is not set.
MissionSettingsSO* MissionSettingsWrapper::EndlessMissionSettings() const {
    const MissionSettingsManifest* m = manifest.Get();
    const MissionEndlessListSO* list = m ? m->missionEndlessListSo.Get() : nullptr;
    return list ? list->EndlessMissionSettings.Get() : nullptr;
}

// Sums the chain again on each call, so keep the result when it is needed often. A missing list
// and an empty chain both give 0.
float MissionSettingsWrapper::EndlessSkyboxMaxDistance() const {
    const MissionSettingsManifest* m = manifest.Get();
    const MissionEndlessListSO* list = m ? m->missionEndlessListSo.Get() : nullptr;
    return list ? list->SkyboxMaxDistance() : 0.0f;
}

} // namespace Orvane::Session
