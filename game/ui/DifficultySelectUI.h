#pragma once
// The mission set-up screen: the host picks the mission preset of the next game, may
// customise its six options, switches the lobby between public and private and starts a
// hosted game. The chosen preset becomes the session runner's initial mission settings and,
// on the peer that holds the game manager's state authority, the game manager's pending
// mission; the manager then publishes it to the crew. Another peer's copy of the screen
// never writes the crew's mission: it only changes its own initial settings, and the session
// service refuses a visibility change from anyone but the master client.
//
// With NetworkMirrorMode (the summary screen) the host's preset index travels in the summary
// state's DifficultyNdx and the other peers follow it.
//
// Choices persist in the player preferences; stored indices are clamped to the lists.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {
class Sprite;
}
namespace engine::ui {
class Button;
class Image;
class TextComponent;
} // namespace engine::ui
namespace Orvane::Session {
class MissionSettingsManifest;
class MissionSettingsSO;
}

namespace Orvane {
namespace Research {
struct ResearchProgressData;
}
} // namespace Orvane

namespace Orvane::UI {

class DifficultySelectUIController : public engine::Behaviour {
    ENGINE_COMPONENT(DifficultySelectUIController)
public:
    static constexpr const char* PREF_DIFFICULTY = "DifficultyIndex";
    static constexpr const char* PREF_TASK_PROGRESS = "TaskProgressIndex";
    static constexpr const char* PREF_EMERGENCY_DAMAGE = "EmergencyDamageIndex";
    static constexpr const char* PREF_TASK_COUNT = "TaskCountIndex";
    static constexpr const char* PREF_TASK_DURATION = "TaskDurationIndex";
    static constexpr const char* PREF_URGENT_DURATION = "UrgentTaskDurationIndex";
    static constexpr const char* PREF_URGENT_INTERVAL = "UrgentTaskIntervalIndex";

    struct DifficultySetting {
        engine::Ref<Orvane::Session::MissionSettingsSO> MissionSettings;
        std::shared_ptr<engine::render::Sprite> Icon;
        std::int32_t RequiredRoomUnlocks = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    bool NetworkMirrorMode = false;
    engine::Ref<Orvane::Session::MissionSettingsManifest> missionSettingsManifest;
    std::vector<DifficultySetting> difficultyOptions;
    DifficultySetting customDifficultyOption;

    engine::EventList<> onShouldShowCustomize, onShouldHideCustomize, onCannotCustomize;
    engine::EventList<> onShouldShowRequiredResearch, onShouldHideRequiredResearch;
    engine::EventList<> onIsEndlessMode, onIsNotEndlessMode;

    engine::Ref<engine::ui::Button> buttonHostMission, button_public, button_private;
    engine::Ref<engine::GameObject> VisibilityContainer;
    engine::Ref<engine::ui::TextComponent> difficultyLabel, difficultyDescriptionLabel;
    engine::Ref<engine::ui::Image> difficultyIcon;
    engine::Ref<engine::ui::TextComponent> taskProgressLabel, emergencyDamageLabel, taskCountLabel, taskDurationLabel,
        urgentTaskDurationLabel, urgentTaskIntervalLabel;

    // ---- bound to the screen's controls
    void AdjustDifficulty(int difficultyAdjustment);
    void AdjustTaskProgress(int delta);
    void AdjustEmergencyDamage(int delta);
    void AdjustTaskCount(int delta);
    void AdjustTaskDuration(int delta);
    void AdjustUrgentTaskDuration(int delta);
    void AdjustUrgentTaskInterval(int delta);
    // current + delta, wrapping below 0 to the last entry and past the end to 0.
    static std::uint8_t WrapIndex(int current, int delta, int length);
    void ToggleCustomization() { SetCustomizationEnabled(!isCustomizing); }
    void SetCustomizationEnabled(bool enabled);
    void EnableCustomization();
    void DisableCustomization();
    void StartGameAsHost();
    // The initial mission settings become the crew's next mission (game manager's authority only).
    void ChangeMatchSettings();
    // Asks first; the confirmation makes the running session public.
    void SetSessionPublic();
    void SetSessionPublicConfirmed();
    void SetSessionPrivate();
    // The view's hide callbacks: a preset the research has not unlocked falls back to the first.
    void OnWillHide() { fallBackWhenLocked(); }
    void OnDidHide() { fallBackWhenLocked(); }
    void RefreshAllLabels(Orvane::Session::MissionSettingsSO* ms);
    static void saveInt(const std::string& key, int value);
    void LoadPreferences();

    int SelectedDifficultyIndex() const { return selectedDifficultyIndex; }
    bool IsCustomizing() const { return isCustomizing; }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void applyDifficulty(int index);
    void showPreset(const DifficultySetting& option);
    void checkAndUpdateToCustomization();
    // Steps one option of the initial mission settings and saves it.
    void adjustOption(std::uint8_t Orvane::Session::MissionSettingsSO::*option, int delta, int length, const char* key);
    void fallBackWhenLocked();
    void refreshVisibility();
    void mirror();
    Orvane::Research::ResearchProgressData getResearchProgressData() const;
    bool isMirrorFollower() const;
    Orvane::Session::MissionSettingsSO* initialMissionSettings() const;

    int selectedDifficultyIndex = 0;
    bool isCustomizing = false;
    std::uint8_t lastKnownDifficultyNdx = 0;
    std::optional<bool> cachedSessionVisibility;
};

void RegisterDifficultySelectUITypes();

} // namespace Orvane::UI
