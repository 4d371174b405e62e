/*
 * Drives the mission picker: it steps through a list of mission presets, lets the player alter
 * single options on a separate custom mission, and switches the session between public and
 * private. A preset choice runs through applyDifficulty, which stores the mission on the session
 * runner, passes it to the game manager if this peer has authority, and then updates labels and
 * fires events. Option steps change only the session runner's mission until ChangeMatchSettings
 * hands it to the manager. In mirror mode the authority publishes its preset index through the
 * summary state, and other peers apply what they read there on each LateUpdate.
 */
#include "game/ui/DifficultySelectUI.h"
#include "game/session/CrewResearch.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/RenderAssets.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/session/GameManager.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/MissionSettings.h"
#include "game/session/PlayerProgress.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/session/SceneStateManager.h"
#include "game/session/SessionPopups.h"
#include "game/mission/SummaryStates.h"
#include "game/progression/ResearchProgressData.h"
#include "game/utilities/DebugHelper.h"

#include <algorithm>
#include <mutex>

using Orvane::Session::GameManager;
using Orvane::GameSessionRunner;
using Orvane::Session::MissionSettingsSO;
using KestrumGames::Localization::LocalizationUtilities;

namespace Orvane::UI {

namespace {

// The crew's mission is the game manager's: only its state authority may set it.
GameManager* ManagerWithAuthority() {
    // Null covers both no manager at all and a manager whose authority is another peer. Callers
    // can't tell the two apart, and isMirrorFollower treats both as following.
    GameManager* gm = GameManager::Instance();
    return gm && gm->HasStateAuthority() ? gm : nullptr;
}

engine::net::NetworkRunner* SessionRunner() {
    auto* session = GameSessionRunner::Instance();
    return session ? session->Runner() : nullptr;
}

// Any link in the chain from manager to machine to summary state may be absent, and a summary
// state that is not valid counts as absent too, so callers need a single null test.
Orvane::Mission::SummaryStateBehaviour* SummaryStateOf(GameManager* gm) {
    Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    Orvane::Mission::SummaryStateBehaviour* summary = machine ? machine->SummaryState.Get() : nullptr;
    return summary && summary->IsValid() ? summary : nullptr;
}

// A missing manager or machine leaves the runner null, and the && chain then stops before the
// machine is dereferenced for its active state.
bool InPregameOnRunningRunner() {
    GameManager* gm = GameManager::Instance();
    Orvane::Mission::GameStateMachine* machine = gm ? Orvane::Mission::MatchMachine(gm) : nullptr;
    engine::net::NetworkRunner* runner = machine ? machine->Runner() : nullptr;
    return runner && runner->IsRunning() && dynamic_cast<Orvane::Mission::PregameStateBehaviour*>(machine->ActiveState());
}

} // namespace

void DifficultySelectUIController::DifficultySetting::Reflect(engine::FieldVisitor& v) {
    v("MissionSettings", MissionSettings);
    v("Icon", Icon);
    v("RequiredRoomUnlocks", RequiredRoomUnlocks);
}

// Overshooting does not carry the remainder: whatever the size of the step, going below zero lands
// on the last entry and going past the end lands on entry 0. With 5 entries, 3 + 4 gives 0, not 2.
std::uint8_t DifficultySelectUIController::WrapIndex(int current, int delta, int length) {
    const int v = current + delta;
    // This equals length - 1 for lengths 1 to 256: with 5 entries, 260 % 256 = 4. A length of 0
    // would give 255, which is why adjustOption turns empty tables away first.
    if (v < 0) return static_cast<std::uint8_t>((length + 255) % 256);
    if (v >= length) return 0;
    return static_cast<std::uint8_t>(v);
}

// Flushes at once, so a choice is stored without waiting for OnDisable.
void DifficultySelectUIController::saveInt(const std::string& key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    engine::PlayerPrefs::Save();
}

MissionSettingsSO* DifficultySelectUIController::initialMissionSettings() const {
    auto* session = GameSessionRunner::Instance();
    return session ? session->InitialMissionSettings.Get() : nullptr;
}

// A follower takes its preset from the summary state through mirror, so LoadPreferences leaves it
// alone. Outside mirror mode no peer is a follower, whoever holds authority.
bool DifficultySelectUIController::isMirrorFollower() const {
    if (!NetworkMirrorMode) return false;
    return !ManagerWithAuthority();
}

Orvane::Research::ResearchProgressData DifficultySelectUIController::getResearchProgressData() const {
    // A follower measures locks against the crew's research rather than its own. If there is no
    // game manager, it falls through to the local player's progress.
    if (isMirrorFollower())
        if (GameManager* gm = GameManager::Instance()) return Orvane::Session::CrewResearch(gm);
    if (auto* progress = Orvane::Session::PlayerProgressSystem::Instance()) return progress->GetResearchProgress();
    return {};
}

// ---- presets

void DifficultySelectUIController::showPreset(const DifficultySetting& option) {
    // An option without a mission keeps the previous name and description on screen, but its icon
    // is still put up.
    MissionSettingsSO* mission = option.MissionSettings.Get();
    if (auto* label = difficultyLabel.Get(); label && mission) {
        label->SetText(mission->DisplayName());
        label->SetColor(mission->DisplayNameColor);
    }
    if (auto* label = difficultyDescriptionLabel.Get(); label && mission) label->SetText(" " + mission->DisplayDescription());
    if (auto* icon = difficultyIcon.Get()) icon->SetSprite(option.Icon);
}

// Shared by stepping, loading, falling back and mirroring. It neither changes
// selectedDifficultyIndex nor saves the preference; callers do that where they want it, which lets
// a mirrored or fallback preset be applied without being saved.
void DifficultySelectUIController::applyDifficulty(int index) {
    if (index < 0 || index >= static_cast<int>(difficultyOptions.size())) {
        engine::Debug::LogError("No mission preset at index " + std::to_string(index), this);
        return;
    }
    const DifficultySetting& option = difficultyOptions[static_cast<size_t>(index)];
    MissionSettingsSO* mission = option.MissionSettings.Get();
    // Each peer sets its own session's mission, followers included; only the authority goes on to
    // set the networked one in the next step.
    if (auto* session = GameSessionRunner::Instance()) session->InitialMissionSettings = mission;
    if (GameManager* gm = ManagerWithAuthority()) gm->SetNetworkedMissionSettings(mission);
    showPreset(option);
    // The requirement is met at equality: a preset needing 3 unlocks is locked at 2 and open at 3.
    // The result only picks which event fires, as the mission has already been set above;
    // fallBackWhenLocked is what moves off a locked preset.
    const bool locked = option.RequiredRoomUnlocks > static_cast<int>(getResearchProgressData().difficultyUnlockedCount);
    (locked ? onShouldShowRequiredResearch : onShouldHideRequiredResearch).Invoke();
    if (auto* events = engine::ui::EventSystem::current(); events && buttonHostMission.Get())
        events->SetSelectedGameObject(buttonHostMission->gameObject());
    ((mission && mission->IsEndlessMode) ? onIsEndlessMode : onIsNotEndlessMode).Invoke();
    // Must come after the session's mission is set, because EnableCustomization reads it back to
    // fill the labels and copy its options into the custom mission.
    if (isCustomizing) EnableCustomization();
}

void DifficultySelectUIController::AdjustDifficulty(int difficultyAdjustment) {
    const int count = static_cast<int>(difficultyOptions.size());
    if (count == 0) return;
    // With 5 presets, -1 from 0 gives 4 and +1 from 4 gives 0. The wrap applies only when starting
    // from an end: +2 from 3 makes 5, which the clamp turns into 4.
    int next = selectedDifficultyIndex + difficultyAdjustment;
    if (selectedDifficultyIndex == 0 && difficultyAdjustment < 0) next = count - 1;
    else if (selectedDifficultyIndex == count - 1 && difficultyAdjustment > 0) next = 0;
    // A step of more than one past an end stays inside the list.
    selectedDifficultyIndex = std::clamp(next, 0, count - 1);
    applyDifficulty(selectedDifficultyIndex);
    saveInt(PREF_DIFFICULTY, selectedDifficultyIndex);
}

// Settles on a preset the player may use. Moving to preset 0 is not saved, so the stored
// preference still names the locked preset and can be picked up again by a later LoadPreferences.
void DifficultySelectUIController::fallBackWhenLocked() {
    if (difficultyOptions.empty()) return;
    selectedDifficultyIndex = std::clamp(selectedDifficultyIndex, 0, static_cast<int>(difficultyOptions.size()) - 1);
    const DifficultySetting& option = difficultyOptions[static_cast<size_t>(selectedDifficultyIndex)];
    if (option.RequiredRoomUnlocks > static_cast<int>(getResearchProgressData().difficultyUnlockedCount)) {
        // Logged before the index is overwritten, so the message names the preset that was locked.
        DebugHelper::VobranPrint(engine::Format("-- Difficulty {0} locked due to research, fallback --", selectedDifficultyIndex));
        selectedDifficultyIndex = 0;
    } else if (MissionSettingsSO* custom = customDifficultyOption.MissionSettings.Get();
               custom && initialMissionSettings() == custom) {
        // A customised mission stays: applying its preset again would drop the chosen options.
        return;
    }
    // Reached either with index 0 after a lock, or with the unchanged index when the session is
    // not on the custom mission.
    applyDifficulty(selectedDifficultyIndex);
}

// ---- options

void DifficultySelectUIController::RefreshAllLabels(MissionSettingsSO* ms) {
    // Each option in the mission is an index into the manifest table of the same kind, and the
    // table entry's Name is the key that gets translated.
    const Orvane::Session::MissionSettingsManifest* manifest = missionSettingsManifest.Get();
    if (!ms || !manifest) return;
    // An index past the end of its table leaves that label's old text standing instead of reading
    // out of range.
    auto show = [](const engine::Ref<engine::ui::TextComponent>& label, const auto& table, std::uint8_t index) {
        if (auto* text = label.Get(); text && index < table.size()) text->SetText(LocalizationUtilities::Translate(table[index].Name));
    };
    show(taskProgressLabel, manifest->TaskProgressSettings, ms->TaskProgress);
    show(emergencyDamageLabel, manifest->EmergencyDamageSettings, ms->EmergencyDamage);
    show(taskCountLabel, manifest->TaskCountSettings, ms->TaskCount);
    show(taskDurationLabel, manifest->TaskDurationSettings, ms->TaskDuration);
    show(urgentTaskDurationLabel, manifest->UrgentTaskDurationSettings, ms->UrgentTaskDuration);
    show(urgentTaskIntervalLabel, manifest->UrgentTaskIntervalSettings, ms->UrgentTaskInterval);
}

// Puts the custom mission in the session's place at the first option step, and does nothing on
// later steps. It copies no options, so EnableCustomization must have run beforehand for the
// custom mission to start from the preset's values. It also sends nothing to the game manager.
void DifficultySelectUIController::checkAndUpdateToCustomization() {
    MissionSettingsSO* custom = customDifficultyOption.MissionSettings.Get();
    auto* session = GameSessionRunner::Instance();
    if (!custom || !session || session->InitialMissionSettings.Get() == custom) return;
    session->InitialMissionSettings = custom;
    showPreset(customDifficultyOption);
}

// The pointer to member picks which option to step, so one body serves all six controls. The
// length must be that of the option's own table, since it bounds the stored index.
void DifficultySelectUIController::adjustOption(std::uint8_t MissionSettingsSO::*option, int delta, int length,
                                                const char* key) {
    // Has to precede reading the session's mission, because it may replace that mission; a pointer
    // fetched earlier would still lead to the preset.
    checkAndUpdateToCustomization();
    MissionSettingsSO* ms = initialMissionSettings();
    // An empty table has no entry to step to.
    if (!ms || length <= 0) return;
    // With a table of 4 entries, +1 from 3 stores 0 and -1 from 0 stores 3.
    ms->*option = WrapIndex(ms->*option, delta, length);
    RefreshAllLabels(ms);
    saveInt(key, ms->*option);
}

// Generates one public stepping method per option. A missing manifest is passed on as length 0,
// which makes adjustOption return before it changes or saves the option.
#define ORVANE_OPTION(Method, Member, Table, Key)                                                                  \
    void DifficultySelectUIController::Method(int delta) {                                                         \
        const Orvane::Session::MissionSettingsManifest* manifest = missionSettingsManifest.Get();                          \
        adjustOption(&MissionSettingsSO::Member, delta, manifest ? static_cast<int>(manifest->Table.size()) : 0, Key); \
    }
// Member, table and key on a line belong together: the table's size limits the member's index, and
// LoadPreferences reads the same key back into the same member.
ORVANE_OPTION(AdjustTaskProgress, TaskProgress, TaskProgressSettings, PREF_TASK_PROGRESS)
ORVANE_OPTION(AdjustEmergencyDamage, EmergencyDamage, EmergencyDamageSettings, PREF_EMERGENCY_DAMAGE)
ORVANE_OPTION(AdjustTaskCount, TaskCount, TaskCountSettings, PREF_TASK_COUNT)
ORVANE_OPTION(AdjustTaskDuration, TaskDuration, TaskDurationSettings, PREF_TASK_DURATION)
ORVANE_OPTION(AdjustUrgentTaskDuration, UrgentTaskDuration, UrgentTaskDurationSettings, PREF_URGENT_DURATION)
ORVANE_OPTION(AdjustUrgentTaskInterval, UrgentTaskInterval, UrgentTaskIntervalSettings, PREF_URGENT_INTERVAL)
#undef ORVANE_OPTION

void DifficultySelectUIController::SetCustomizationEnabled(bool enabled) {
    if (enabled) EnableCustomization();
    else DisableCustomization();
}

// Opens the option controls and prepares the custom mission as a copy of the current one. The
// session stays on its present mission until an option is actually stepped.
void DifficultySelectUIController::EnableCustomization() {
    isCustomizing = true;
    onShouldShowCustomize.Invoke();
    MissionSettingsSO* initial = initialMissionSettings();
    RefreshAllLabels(initial);
    MissionSettingsSO* custom = customDifficultyOption.MissionSettings.Get();
    // When the session is already on the custom mission there is nothing to copy, and the options
    // chosen so far are kept.
    if (!initial || !custom || initial == custom) return;
    // Ship speed has no stepping control here, so this copy is how the preset's speed carries over
    // to a customised mission.
    custom->ShipSpeed = initial->ShipSpeed;
    custom->TaskProgress = initial->TaskProgress;
    custom->EmergencyDamage = initial->EmergencyDamage;
    custom->TaskCount = initial->TaskCount;
    custom->TaskDuration = initial->TaskDuration;
    custom->UrgentTaskDuration = initial->UrgentTaskDuration;
    custom->UrgentTaskInterval = initial->UrgentTaskInterval;
}

// Applying the selected preset again takes the session off the custom mission. The flag must be
// cleared first, or applyDifficulty would see it set and turn customization straight back on.
void DifficultySelectUIController::DisableCustomization() {
    isCustomizing = false;
    onShouldHideCustomize.Invoke();
    applyDifficulty(selectedDifficultyIndex);
}

// ---- loading

void DifficultySelectUIController::LoadPreferences() {
    if (isMirrorFollower() || difficultyOptions.empty()) return;
    // A saved index may no longer fit the list: 7 with 5 presets becomes 4. With nothing saved,
    // preset 0 is used.
    selectedDifficultyIndex =
        std::clamp(engine::PlayerPrefs::GetInt(PREF_DIFFICULTY, 0), 0, static_cast<int>(difficultyOptions.size()) - 1);
    applyDifficulty(selectedDifficultyIndex);
    onCannotCustomize.Invoke();
    // Saved option values are restored only while customizing; otherwise the preset keeps its own.
    if (!isCustomizing) return;
    MissionSettingsSO* ms = initialMissionSettings();
    const Orvane::Session::MissionSettingsManifest* manifest = missionSettingsManifest.Get();
    if (!ms || !manifest) return;
    // The current value is the default, so an option never saved stays as it is. An empty table is
    // skipped because its upper bound would be -1, below the lower bound, which std::clamp does
    // not allow. A saved 9 with 4 entries loads as 3.
    auto load = [](const char* key, std::uint8_t& value, size_t length) {
        if (length == 0) return;
        value = static_cast<std::uint8_t>(std::clamp(engine::PlayerPrefs::GetInt(key, value), 0, static_cast<int>(length) - 1));
    };
    load(PREF_TASK_PROGRESS, ms->TaskProgress, manifest->TaskProgressSettings.size());
    load(PREF_EMERGENCY_DAMAGE, ms->EmergencyDamage, manifest->EmergencyDamageSettings.size());
    load(PREF_TASK_COUNT, ms->TaskCount, manifest->TaskCountSettings.size());
    load(PREF_TASK_DURATION, ms->TaskDuration, manifest->TaskDurationSettings.size());
    load(PREF_URGENT_DURATION, ms->UrgentTaskDuration, manifest->UrgentTaskDurationSettings.size());
    load(PREF_URGENT_INTERVAL, ms->UrgentTaskInterval, manifest->UrgentTaskIntervalSettings.size());
    RefreshAllLabels(ms);
}

// ---- the game and the session

void DifficultySelectUIController::StartGameAsHost() {
    ::SceneStateManager::EnterGame(true, true, std::string(), 0, nullptr,
                                   ::SceneStateManager::LoadingType::Launch);
}

// Option steps alter only the session runner's mission, so this call is what passes the customised
// mission to the crew.
void DifficultySelectUIController::ChangeMatchSettings() {
    GameManager* gm = ManagerWithAuthority();
    if (!gm) {
        engine::Debug::LogWarning("Only the game manager's authority changes the crew's mission", this);
        return;
    }
    gm->SetNetworkedMissionSettings(initialMissionSettings());
}

void DifficultySelectUIController::SetSessionPublic() {
    // The popup can still be open when this component is gone, so the callback holds a Ref and
    // tests it instead of capturing this. Visibility changes only once that callback runs.
    engine::Ref<DifficultySelectUIController> self(this);
    Orvane::Session::SessionPopups::ShowInfoPopup(LocalizationUtilities::Translate("multiplayer_popup_turnpublic_title"),
                                                   LocalizationUtilities::Translate("multiplayer_popup_turnpublic_body_softer"),
                                                   [self] {
                                                       if (auto* me = self.Get()) me->SetSessionPublicConfirmed();
                                                   });
}

void DifficultySelectUIController::SetSessionPublicConfirmed() {
    if (GameSessionRunner::Instance()) GameSessionRunner::SetSessionVisibility(true);
    if (auto* events = engine::ui::EventSystem::current(); events && buttonHostMission.Get())
        events->SetSelectedGameObject(buttonHostMission->gameObject());
}

// Takes effect at once, without the popup that going public passes through.
void DifficultySelectUIController::SetSessionPrivate() {
    GameSessionRunner::SetSessionVisibility(false);
    if (auto* events = engine::ui::EventSystem::current(); events && buttonHostMission.Get())
        events->SetSelectedGameObject(buttonHostMission->gameObject());
}

// Called on every LateUpdate, so it compares with the cached value and touches the controls only
// on a change.
void DifficultySelectUIController::refreshVisibility() {
    if (!VisibilityContainer.Get()) return;
    // Three outcomes are kept apart: public, private, and empty when there is no manager, runner
    // or valid session info. Empty differs from private, so session info arriving for a private
    // session still counts as a change.
    std::optional<bool> visible;
    engine::net::NetworkRunner* runner = SessionRunner();
    if (GameManager::Instance() && runner && runner->SessionInfo().IsValid()) visible = runner->SessionInfo().IsVisible();
    if (visible == cachedSessionVisibility) return;
    cachedSessionVisibility = visible;
    const bool pregame = InPregameOnRunningRunner();
    const std::string name = runner && runner->SessionInfo().IsValid() ? runner->SessionInfo().Name() : std::string("X");
    VisibilityContainer->SetActive(pregame && name.size() == 6);
    // An unknown visibility is treated as private here. At most one of the two buttons is then
    // enabled, the one leading to the other state, and neither outside pregame.
    const bool isVisible = visible.value_or(false);
    if (auto* b = button_public.Get()) b->SetInteractable(!isVisible && pregame);
    if (auto* b = button_private.Get()) b->SetInteractable(isVisible && pregame);
}

// ---- the summary screen's copy

void DifficultySelectUIController::mirror() {
    // The non-empty check also protects the size() - 1 below, which would otherwise wrap around to
    // 255.
    if (!NetworkMirrorMode || difficultyOptions.empty()) return;
    Orvane::Mission::SummaryStateBehaviour* summary = SummaryStateOf(GameManager::Instance());
    if (!summary || !summary->Object()) return;
    // The authority only writes and never reads back. lastKnownDifficultyNdx keeps it from writing
    // the same index again every frame.
    if (ManagerWithAuthority()) {
        const auto index = static_cast<std::uint8_t>(selectedDifficultyIndex);
        if (index == lastKnownDifficultyNdx) return;
        summary->DifficultyNdx = index;
        lastKnownDifficultyNdx = index;
        return;
    }
    const auto last = static_cast<std::uint8_t>(difficultyOptions.size() - 1);
    // A peer with a shorter list shows its last preset: a mirrored 6 with 5 presets becomes 4. The
    // clamped value is what gets compared and remembered, so an index that is too high is applied
    // once and not on every frame.
    const std::uint8_t index = std::min(summary->DifficultyNdx.Get(), last);
    if (index == lastKnownDifficultyNdx) return;
    // Unlike AdjustDifficulty this skips saveInt, so following the host does not overwrite the
    // player's own saved preset.
    selectedDifficultyIndex = index;
    applyDifficulty(index);
    lastKnownDifficultyNdx = index;
}

// ---- lifecycle

void DifficultySelectUIController::OnEnable() {
    LoadPreferences();
    // Forgetting the cached value forces the buttons and container to be set again if the
    // session's visibility is known, even if it has not changed since the component was last
    // enabled.
    cachedSessionVisibility.reset();
    refreshVisibility();
}

void DifficultySelectUIController::OnDisable() { engine::PlayerPrefs::Save(); }

void DifficultySelectUIController::LateUpdate() {
    mirror();
    refreshVisibility();
}

// Each string is the name a field is visited under and is independent of the C++ identifier, so
// renaming a member does not rename the entry here.
void DifficultySelectUIController::Reflect(engine::FieldVisitor& v) {
    v("NetworkMirrorMode", NetworkMirrorMode);
    v("missionSettingsManifest", missionSettingsManifest);
    v("difficultyOptions", difficultyOptions);
    v("customDifficultyOption", customDifficultyOption);
    v("onShouldShowCustomize", onShouldShowCustomize);
    v("onShouldHideCustomize", onShouldHideCustomize);
    v("onCannotCustomize", onCannotCustomize);
    v("onShouldShowRequiredResearch", onShouldShowRequiredResearch);
    v("onShouldHideRequiredResearch", onShouldHideRequiredResearch);
    v("onIsEndlessMode", onIsEndlessMode);
    v("onIsNotEndlessMode", onIsNotEndlessMode);
    v("buttonHostMission", buttonHostMission);
    v("button_public", button_public);
    v("button_private", button_private);
    v("VisibilityContainer", VisibilityContainer);
    v("difficultyLabel", difficultyLabel);
    v("difficultyDescriptionLabel", difficultyDescriptionLabel);
    v("difficultyIcon", difficultyIcon);
    v("taskProgressLabel", taskProgressLabel);
    v("emergencyDamageLabel", emergencyDamageLabel);
    v("taskCountLabel", taskCountLabel);
    v("taskDurationLabel", taskDurationLabel);
    v("urgentTaskDurationLabel", urgentTaskDurationLabel);
    v("urgentTaskIntervalLabel", urgentTaskIntervalLabel);
}

// Lists what can be called by name, after the base class's own entries. SetSessionPublicConfirmed
// is left out, so a call by name goes through SetSessionPublic and its popup.
void DifficultySelectUIController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("AdjustDifficulty", &DifficultySelectUIController::AdjustDifficulty);
    m("AdjustTaskProgress", &DifficultySelectUIController::AdjustTaskProgress);
    m("AdjustEmergencyDamage", &DifficultySelectUIController::AdjustEmergencyDamage);
    m("AdjustTaskCount", &DifficultySelectUIController::AdjustTaskCount);
    m("AdjustTaskDuration", &DifficultySelectUIController::AdjustTaskDuration);
    m("AdjustUrgentTaskDuration", &DifficultySelectUIController::AdjustUrgentTaskDuration);
    m("AdjustUrgentTaskInterval", &DifficultySelectUIController::AdjustUrgentTaskInterval);
    m("ToggleCustomization", &DifficultySelectUIController::ToggleCustomization);
    m("SetCustomizationEnabled", &DifficultySelectUIController::SetCustomizationEnabled);
    m("StartGameAsHost", &DifficultySelectUIController::StartGameAsHost);
    m("ChangeMatchSettings", &DifficultySelectUIController::ChangeMatchSettings);
    m("SetSessionPublic", &DifficultySelectUIController::SetSessionPublic);
    m("SetSessionPrivate", &DifficultySelectUIController::SetSessionPrivate);
    m("OnWillHide", &DifficultySelectUIController::OnWillHide);
    m("OnDidHide", &DifficultySelectUIController::OnDidHide);
}

void RegisterDifficultySelectUITypes() {
    // Makes repeated or concurrent calls harmless: the component is registered on the first call
    // only.
    static std::once_flag once;
    std::call_once(once, [] { engine::RegisterComponent<DifficultySelectUIController>("DifficultySelectUIController"); });
}

} // namespace Orvane::UI
