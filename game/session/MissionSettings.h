#pragma once
// Missions as content: the mission asset, its seven option indices as they travel over
// the network, the manifest with the mission list and the six option tables, the endless
// chain, and the wrapper through which the running mission's effective values are read.
// Lookups outside a list log "CONTENT BUG!!!!:" and answer none or the neutral value.
#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "framework/localization/LocalizedString.h"
#include "game/presentation/SkyboxJourney.h"
#include "game/core/TaskDeckAsset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine::render {
class Sprite;
}

namespace Orvane::Session {

class MissionSettingsSO : public engine::Asset {
    ENGINE_ASSET(MissionSettingsSO)

public:
    std::string MapScene;
    bool RunOffline = false;
    KestrumGames::Localization::LocalizedString Name;
    KestrumGames::Localization::LocalizedString Description;
    engine::Color DisplayNameColor{0, 0, 0, 0};
    // The destination's picture, on the mission screen and the ship's status display.
    std::shared_ptr<engine::render::Sprite> DestinationImage;
    // The scenery's script along this mission's journey; none leaves the scenery as it is.
    engine::Ref<Presentation::SkyboxScenarioConfig> SkyboxScenario;
    float XpMultiplier = 1;
    bool IsEndlessMode = false;
    engine::Ref<Core::TaskDeckAsset> TaskDeck;
    engine::Ref<Core::TaskDeckAsset> UrgentTaskDeck;
    float LandingTime = 30;
    float ShipSpeedPerSecond = 6;
    float RestPhaseTime = 30;
    std::int32_t StartingHealth = 100;
    float PanicShipHealthThreshold = 0.1f;
    std::int32_t DistanceRequired = 6000;
    std::int32_t DistanceMultiplier = 1;
    std::uint8_t ShipSpeed = 0;
    std::uint8_t TaskProgress = 0;
    std::uint8_t EmergencyDamage = 0;
    std::uint8_t TaskCount = 0;
    std::uint8_t TaskDuration = 0;
    std::uint8_t UrgentTaskDuration = 0;
    std::uint8_t UrgentTaskInterval = 0;
    bool ShowTaskPips = false;
    float CompleteTaskDistanceBoost = 10;
    float EmergencyDamageRate = 1;
    std::int32_t TasksPerPlayer = 1;
    float TaskTime = 80;

    // The name and description in the current language (the key when untranslated).
    std::string DisplayName() const;
    std::string DisplayDescription() const;

    void Reflect(engine::FieldVisitor& v) override;
};

// The seven option indices, each in its own word of networked state.
struct MissionSettingsData {
    std::uint8_t ShipSpeed = 0;
    std::uint8_t TaskProgress = 0;
    std::uint8_t EmergencyDamage = 0;
    std::uint8_t TaskCount = 0;
    std::uint8_t TaskDuration = 0;
    std::uint8_t UrgentTaskDuration = 0;
    std::uint8_t UrgentTaskInterval = 0;

    MissionSettingsData() = default;
    explicit MissionSettingsData(const MissionSettingsSO& settings);

    static constexpr auto NetworkFields() {
        return std::tuple{&MissionSettingsData::ShipSpeed,          &MissionSettingsData::TaskProgress,
                          &MissionSettingsData::EmergencyDamage,    &MissionSettingsData::TaskCount,
                          &MissionSettingsData::TaskDuration,       &MissionSettingsData::UrgentTaskDuration,
                          &MissionSettingsData::UrgentTaskInterval};
    }
    friend bool operator==(const MissionSettingsData&, const MissionSettingsData&) = default;
};

class MissionEndlessListSO : public engine::Asset {
    ENGINE_ASSET(MissionEndlessListSO)

public:
    struct EndlessEntry {
        engine::Ref<MissionSettingsSO> MissionSettings;
        std::int32_t NumRounds = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<EndlessEntry> EndlessEntries;
    engine::Ref<MissionSettingsSO> EndlessMissionSettings;
    std::int32_t SkyboxLastEntryIndex = 0;

    // The mission of a round (0 = the first task phase); the last entry's for ever after
    // the chain, the first's for a negative round; none for an empty chain.
    MissionSettingsSO* GetMissionSettingsForRoundNumber(int roundNumber) const;
    // The distance at which an endless run's sky box reaches its last scenery.
    float SkyboxMaxDistance() const;

    void Reflect(engine::FieldVisitor& v) override;
};

class MissionSettingsManifest : public engine::Asset {
    ENGINE_ASSET(MissionSettingsManifest)

public:
    struct TaskProgressSetting {
        KestrumGames::Localization::LocalizedString Name;
        float CompleteTaskDistanceBoost = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    struct EmergencyDamageSetting {
        KestrumGames::Localization::LocalizedString Name;
        float EmergencyDamageRate = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    struct TaskCountSetting {
        KestrumGames::Localization::LocalizedString Name;
        std::int32_t TaskCount = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    struct TaskDurationSetting {
        KestrumGames::Localization::LocalizedString Name;
        float TaskTime = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    struct UrgentTaskDurationSetting {
        KestrumGames::Localization::LocalizedString Name;
        float UrgentTaskTime = 0;
        float UrgentTaskTimePlayerScale = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    struct UrgentTaskIntervalSetting {
        KestrumGames::Localization::LocalizedString Name;
        float MinUrgentTaskInterval = 0;
        float MaxUrgentTaskInterval = 0;
        float UrgentTaskPlayerScale = 0;
        float UrgentTaskRepairScale = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    std::vector<engine::Ref<MissionSettingsSO>> missionSettingsSos;
    engine::Ref<MissionEndlessListSO> missionEndlessListSo;
    std::vector<TaskProgressSetting> TaskProgressSettings;
    std::vector<EmergencyDamageSetting> EmergencyDamageSettings;
    std::vector<TaskCountSetting> TaskCountSettings;
    std::vector<TaskDurationSetting> TaskDurationSettings;
    std::vector<UrgentTaskDurationSetting> UrgentTaskDurationSettings;
    std::vector<UrgentTaskIntervalSetting> UrgentTaskIntervalSettings;

    // None outside the list.
    MissionSettingsSO* GetMissionSettingsForIndex(int index) const;
    // The first position holding the asset; 65535 when it is not listed.
    std::uint16_t GetIndexOf(const MissionSettingsSO* missionSettingsSo) const;

    void Reflect(engine::FieldVisitor& v) override;
};

class LevelSettingsSO : public engine::Asset {
    ENGINE_ASSET(LevelSettingsSO)

public:
    std::vector<engine::Ref<engine::Asset>> InactiveRooms;
    void Reflect(engine::FieldVisitor& v) override;
};

class LevelSettingsManifest : public engine::Asset {
    ENGINE_ASSET(LevelSettingsManifest)

public:
    std::vector<engine::Ref<LevelSettingsSO>> LevelSettingsSos;
    // Clamped into the list; none for an empty list.
    LevelSettingsSO* GetLevelSettingsForIndex(int index) const;
    std::uint16_t GetIndexOf(const LevelSettingsSO* levelSettings) const;
    void Reflect(engine::FieldVisitor& v) override;
};

// The effective values of one mission with the option indices the master client published.
class MissionSettingsWrapper {
public:
    MissionSettingsWrapper(MissionSettingsManifest* manifest, MissionSettingsSO* missionSettings,
                           MissionSettingsData missionSettingsData);

    MissionSettingsSO* RawSettings() const { return missionSettings.Get(); }
    // The mission's own values; a wrapper without a mission answers the asset defaults.
    std::string MapScene() const;
    Core::TaskDeckAsset* TaskDeck() const;
    Core::TaskDeckAsset* UrgentTaskDeck() const;
    float LandingTime() const;
    float ShipSpeedPerSecond() const;
    float RestPhaseTime() const;
    std::int32_t StartingHealth() const;
    std::int32_t DistanceRequired() const;
    std::int32_t DistanceMultiplier() const;
    double PanicShipHealthThreshold() const;
    bool ShowTaskPips() const;
    // From the option tables by the networked indices; 0 for a row that does not exist.
    float CompleteTaskDistanceBoost() const;
    float EmergencyDamageRate() const;
    std::int32_t TasksPerPlayer() const;
    float TaskTime() const;
    float UrgentTaskTime() const;
    float UrgentTaskTimePlayerScale() const;
    float MinUrgentTaskInterval() const;
    float MaxUrgentTaskInterval() const;
    float UrgentTaskPlayerScale() const;
    float UrgentTaskRepairScale() const;
    MissionSettingsSO* EndlessMissionSettings() const;
    float EndlessSkyboxMaxDistance() const;

    engine::Ref<MissionSettingsManifest> manifest;
    engine::Ref<MissionSettingsSO> missionSettings;
    MissionSettingsData missionSettingsData;

private:
    const MissionSettingsSO& Mission() const;
    template <class Row>
    const Row* RowOf(const std::vector<Row>& table, std::uint8_t index, const char* tableName) const;
};

} // namespace Orvane::Session
