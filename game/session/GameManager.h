#pragma once
// The networked manager of one session, held by the master client: which mission is
// flown (its manifest position plus 1 over the network, 0 for none) with its seven option
// indices, the master client's research state and balance with the buffs and experience
// multipliers derived from them, the spawn set of the current match state, and the launch
// and the end of a mission. Every peer follows the mission lazily, when asked for it.
#include "engine/core/Reflect.h"
#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkRunnerCallbacks.h"
#include "engine/net/Networked.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/SimulationInterfaces.h"
#include "game/core/MatchStateMachineBase.h"
#include "game/session/MissionSettings.h"
#include "game/session/PlayerProgress.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/utilities/NetworkedSingleton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PlayerNetworkData;

namespace Orvane::Session {

// Spawn points of one match phase.
class MapData : public engine::Behaviour {
    ENGINE_COMPONENT(MapData)

public:
    std::vector<engine::Ref<engine::GameObject>> spawnPoints;
    // The point of `index` modulo the number of points (the last one for a negative index);
    // the origin without points.
    engine::Vector3 GetSpawnPosition(int index) const;
    engine::Quaternion GetSpawnRotation(int index) const;
    void Reflect(engine::FieldVisitor& v) override;
};

class GameManager : public Utils::NetworkedSingleton<GameManager>,
                    public engine::net::IStateAuthorityChanged,
                    public engine::net::INetworkRunnerCallbacks {
    ENGINE_COMPONENT(GameManager)

public:
    enum class LeaveGameSource { Tutorial = 0, GamePause = 1, GameSummary = 2, JoinFailure = 3 };

    engine::Ref<Core::MatchStateMachineBase> StateMachine;
    engine::Ref<Progression::ResearchConfigSO> researchConfig;
    engine::Ref<MissionSettingsManifest> missionSettingsManifest;
    engine::Ref<MapData> preGameMapData;
    engine::Ref<MapData> winMapData;
    engine::Ref<MapData> loseMapData;

    engine::net::Networked<std::uint16_t> OneBasedMissionSettingsIndex{this, "OneBasedMissionSettingsIndex"};
    engine::net::Networked<Research::ResearchProgressData> NetworkedResearchProgressData{this, "NetworkedResearchProgressData"};
    engine::net::Networked<std::int32_t> NetworkedResearchBalance{this, "NetworkedResearchBalance"};
    engine::net::Networked<MissionSettingsData> NetworkedMissionSettingsData{this, "NetworkedMissionSettingsData"};

    engine::Event<> OnMissionSettingsChangedEvent;
    // Set once this peer has begun to leave the session; never cleared.
    bool IsLeavingGame = false;
    // Set by PlayAgain on the master client that asked for the next room.
    bool IsPlayingAgain = false;
    // How long a peer that may not create the next room keeps trying to join it.
    static constexpr float kPlayAgainRetryTimeout = 15;

    // Mission settings.
    std::optional<MissionSettingsWrapper> GetMissionSettings();
    void SetNetworkedMissionSettings(MissionSettingsSO* settings);
    void SetNetworkedMissionSettingsImmediately(MissionSettingsSO* settings);
    void forceUpdatePendingMissionSettings();
    void OnMissionSettingsChanged();
    MissionSettingsSO* CurrentMission() const { return currentMissionSettings.Get(); }
    // The scenery script of the current mission, or of the endless settings in endless mode.
    Presentation::SkyboxScenarioConfig* GetSkyboxScenarioConfig();
    // Puts the scene's scenery (when the scene has a skybox controller) at time `t` of that script.
    void SetSkyboxNormalizedTime(float t);
    MissionSettingsSO* GetEndlessMissionSettingsForRound(int roundNumber) const;
    std::string GetDifficultyNameKey() const;
    std::string GetDifficultyName() const;
    engine::Color GetDifficultyNameColor() const;
    MapData* GetCurrentMapData() const;
    int ActivePlayers() const;

    // Research.
    void RefreshResearchProgress();
    int GetRoomsUnlocked() const;
    float GetBuffedShipHealth();
    float GetBuffedEngineSpeed();
    float GetBuffedTaskTime();
    float GetBuffedUrgentTaskTime();
    float GetBuffedFireResistance() const;
    float GetBuffedHullResistance() const;
    float GetBuffedLooseScrewsResistance() const;
    float GetBuffedBugResistance() const;
    float GetBuffedFoodQualityDurationSeconds() const;
    float GetRoomXpMultiplier() const;
    float GetPlayerXpMultiplier() const;
    float GetDifficultyXpMultiplier() const;

    // Match transitions (master client).
    void Server_StartGame();
    void MissionFailed();
    void MissionTimeReached();

    // Leaves the session for the menu (with "error_lostconnection" after a join failure).
    void LeaveGame(LeaveGameSource source);
    // Moves the crew into the next room after three more seconds of summary. Only the
    // master client may ask; elsewhere, or once leaving, nothing happens.
    void PlayAgain();
    // The master client of the finished mission has left for the next room: the manager's
    // authority is no longer the one seen when the summary began.
    bool HasRoomTransitionStarted() const;
    // The code of the room after `currentRoomCode`: its last character advanced through
    // RoomCode::ValidChars. A public matchmaking name is first filtered and encoded with the
    // region ("us" when none). Throws ArgumentException on an empty code.
    static std::string getNextRoomCode(const std::string& currentRoomCode, const std::string& region);

    // Master hand-over: the active player with the highest self-reported level, then
    // experience; ties go to the lowest player id so that every peer picks the same one.
    engine::net::PlayerRef findBestMasterCandidate() const;
    static bool isBetterCandidate(int candidateLevel, int candidateXP, int currentBestLevel, int currentBestXP);
    ::PlayerNetworkData* findPlayerDataByRef(engine::net::PlayerRef player) const;

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void FixedUpdate() override;
    void StateAuthorityChanged() override;
    void OnShutdown(engine::net::NetworkRunner* runner, engine::net::ShutdownReason reason) override;
    void OnDisconnectedFromServer(engine::net::NetworkRunner* runner, engine::net::NetDisconnectReason reason) override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // The network guards of the lower areas ask the session's game manager whether the game
    // is being left.
    void onAwake() override;
    void onDestroy() override;

private:
    // The buff entry of research level `level` in `list`: none for level 0; a level beyond
    // the list is a content fault (logged) and counts as not bought.
    std::optional<float> BuffEntry(std::uint8_t Research::ResearchProgressData::*field, const std::vector<float>& list, const char* name) const;
    // The base value plus the buff entry of its research level (none when not bought).
    float AddedBuff(float base, std::uint8_t Research::ResearchProgressData::*field, std::vector<float> Progression::ResearchConfigSO::*list,
                    const char* name) const;
    bool EndlessInPlay() const;
    void EndMission(bool won);
    MissionSettingsSO* DifficultyMission() const;
    // Sets the summary's 3-second deadline on the first call; true once it has passed.
    bool LeavingDeadlinePassed();
    void PlayAgainStep();
    void FollowMasterStep();
    void LostConnection(const std::string& reason);

    engine::Ref<engine::net::NetworkRunner> callbacksRunner;
    std::int32_t leavingSimulationDeadline = -1;
    engine::net::PlayerRef stateAuthorityUponEnteringSummaryState = engine::net::PlayerRef::None();
    bool isGoingToNextRoom = false;
    // The role came to this peer: the choice of the best master waits for the next tick.
    bool masterChoicePending = false;
    void ChooseMaster();

    std::uint16_t cachedOneBasedMissionSettingsIndex = 0;
    engine::Ref<MissionSettingsSO> currentMissionSettings;
    engine::Ref<MissionSettingsSO> pendingMissionSettings;
};

} // namespace Orvane::Session
