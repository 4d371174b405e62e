/*
 * Holds the crew's shared session state: the master publishes the mission and the research, and
 * every peer reads them back as ship values, names and multipliers. Mission changes wait in
 * `pendingMissionSettings` until a network tick or an immediate call writes them out.
 * `IsLeavingGame` is shared by all ways out (leaving, playing again, following the master, a lost
 * connection), and the first to set it shuts out the others. At the summary the crew moves on by
 * each peer working out the next room code from the current one. A change of master is settled a
 * tick later by comparing players' levels.
 */
#include "game/session/GameManager.h"
#include "game/session/CrewResearch.h"
#include "game/utilities/EventBus.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/text/FormatNumber.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/session/RoomCode.h"
#include "engine/core/TypeName.h"
#include "engine/text/Format.h"
#include <cctype>
#include "game/session/SceneStateManager.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "game/utilities/DebugHelper.h"
#include "game/utilities/SessionLink.h"

#include <memory>

namespace Orvane::Session {

namespace {
// Marks an error in the content, not in the program: it only logs, and the callers go on with a
// fallback.
void ContentBug(const std::string& what) { engine::Debug::LogError("CONTENT BUG!!!!: " + what); }
} // namespace

void MapData::Reflect(engine::FieldVisitor& v) { v("spawnPoints", spawnPoints); }

engine::Vector3 MapData::GetSpawnPosition(int index) const {
    if (spawnPoints.empty()) {
        ContentBug("the map data " + gameObject()->name() + " has no spawn points");
        return {};
    }
    int n = static_cast<int>(spawnPoints.size());
    // Indexes past the end wrap and a negative one takes the last point: with 4 points, 5 gives
    // point 1 and -1 gives point 3.
    const engine::GameObject* point = spawnPoints[static_cast<size_t>(index < 0 ? n - 1 : index % n)].Get();
    // A point that no longer exists gives the origin.
    return point ? point->transform()->position() : engine::Vector3{};
}

engine::Quaternion MapData::GetSpawnRotation(int index) const {
    if (spawnPoints.empty()) return engine::Quaternion::identity;
    int n = static_cast<int>(spawnPoints.size());
    // Must pick by the same rule as the position, or a player would stand at one point and face as
    // another demands.
    const engine::GameObject* point = spawnPoints[static_cast<size_t>(index < 0 ? n - 1 : index % n)].Get();
    return point ? point->transform()->rotation() : engine::Quaternion::identity;
}

void GameManager::Reflect(engine::FieldVisitor& v) {
    v("StateMachine", StateMachine);
    v("researchConfig", researchConfig);
    v("missionSettingsManifest", missionSettingsManifest);
    v("preGameMapData", preGameMapData);
    v("winMapData", winMapData);
    v("loseMapData", loseMapData);
}

void GameManager::onAwake() {
    // The callback reads the flag when asked, so the link sees a leave that begins after this.
    Utilities::SessionLink::LinkGameManager(this, [this] { return IsLeavingGame; });
}

void GameManager::onDestroy() {
    // `callbacksRunner` remembers where the callbacks were added. `Despawned` clears it as well,
    // so whichever runs second finds nothing to remove.
    if (engine::net::NetworkRunner* r = callbacksRunner.Get()) r->RemoveCallbacks(this);
    callbacksRunner = nullptr;
    Utilities::SessionLink::UnlinkGameManager(this);
}

void GameManager::Spawned() {
    if (!Object()->IsMasterClientObject) throw engine::InvalidOperationException("GameManager must be a MasterClientObject");
    if (HasStateAuthority()) {
        // The mission is only queued here; the first tick's `forceUpdatePendingMissionSettings`
        // publishes it.
        if (GameSessionRunner* runner = GameSessionRunner::Instance())
            if (MissionSettingsSO* initial = runner->InitialMissionSettings.Get()) pendingMissionSettings = initial;
        if (!PlayerProgressSystem::IsInstantiated())
            throw engine::InvalidOperationException("No debug level settings found and PlayerProgressSystem not found");
        RefreshResearchProgress();
    }
    // Runs on every peer: one that joins late resolves the mission from the index already
    // published.
    OnMissionSettingsChanged();
    if (engine::net::NetworkRunner* r = Runner()) {
        r->AddCallbacks(this);
        callbacksRunner = r;
    }
}

void GameManager::Despawned(engine::net::NetworkRunner*, bool) {
    if (engine::net::NetworkRunner* r = callbacksRunner.Get()) r->RemoveCallbacks(this);
    callbacksRunner = nullptr;
}

void GameManager::FixedUpdateNetwork() {
    if (!HasStateAuthority()) return;
    // A queued master choice comes first. Mission settings are written before the play-again step,
    // which hands the current mission to the next room.
    if (masterChoicePending) ChooseMaster();
    forceUpdatePendingMissionSettings();
    PlayAgainStep();
}

std::optional<MissionSettingsWrapper> GameManager::GetMissionSettings() {
    // Compares the published index with the one last resolved, so a reader gets the new mission
    // even if it asks before any change notice has been handled.
    if (IsValid() && !IsLeavingGame && cachedOneBasedMissionSettingsIndex != OneBasedMissionSettingsIndex.Get())
        OnMissionSettingsChanged();
    // The networked settings exist only while this manager is spawned (not while a map loads or is left).
    if (!missionSettingsManifest.Get() || !IsValid()) return std::nullopt;
    return MissionSettingsWrapper(missionSettingsManifest.Get(), currentMissionSettings.Get(), NetworkedMissionSettingsData.Get());
}

void GameManager::SetNetworkedMissionSettings(MissionSettingsSO* settings) { pendingMissionSettings = settings; }

void GameManager::SetNetworkedMissionSettingsImmediately(MissionSettingsSO* settings) {
    pendingMissionSettings = settings;
    forceUpdatePendingMissionSettings();
}

void GameManager::forceUpdatePendingMissionSettings() {
    MissionSettingsSO* pending = pendingMissionSettings.Get();
    if (!pending) return;
    // The data is a copy of the asset's values, while `currentMissionSettings` keeps the asset
    // itself; both must change together.
    NetworkedMissionSettingsData = MissionSettingsData(*pending);
    currentMissionSettings = pending;
    if (HasStateAuthority()) {
        const MissionSettingsManifest* manifest = missionSettingsManifest.Get();
        // 65535 stands for "not in the manifest", with or without a manifest to look in.
        std::uint16_t index = manifest ? manifest->GetIndexOf(pending) : 65535;
        if (index == 65535) ContentBug("the mission " + pending->name() + " is not in the mission manifest");
        // Stored one higher so that 0 can mean no mission: entry 3 is published as 4. For a
        // mission not found, 65535 + 1 wraps to 0 in 16 bits, so peers resolve it to none.
        OneBasedMissionSettingsIndex = static_cast<std::uint16_t>(index + 1);
        // Marks the index as already resolved; otherwise the next `GetMissionSettings` would take
        // it for a change and look it up again.
        cachedOneBasedMissionSettingsIndex = OneBasedMissionSettingsIndex.Get();
    }
    pendingMissionSettings = nullptr;
}

void GameManager::OnMissionSettingsChanged() {
    DebugHelper::VobranPrint("MissionManifest Changed", DebugHelper::LogLevel::verbose, "OnMissionSettingsChanged",
                               "GameManager.cpp");
    std::uint16_t index = OneBasedMissionSettingsIndex.Get();
    const MissionSettingsManifest* manifest = missionSettingsManifest.Get();
    // Undoes the offset: 1 reads entry 0, and 0 means no mission.
    currentMissionSettings = (index == 0 || !manifest) ? nullptr : manifest->GetMissionSettingsForIndex(index - 1);
    cachedOneBasedMissionSettingsIndex = index;
    if (!OnMissionSettingsChangedEvent.IsEmpty()) OnMissionSettingsChangedEvent.Invoke();
}

MissionSettingsSO* GameManager::GetEndlessMissionSettingsForRound(int roundNumber) const {
    const MissionSettingsManifest* manifest = missionSettingsManifest.Get();
    const MissionEndlessListSO* list = manifest ? manifest->missionEndlessListSo.Get() : nullptr;
    return list ? list->GetMissionSettingsForRoundNumber(roundNumber) : nullptr;
}

Presentation::SkyboxScenarioConfig* GameManager::GetSkyboxScenarioConfig() {
    auto settings = GetMissionSettings();
    if (!settings) return nullptr;
    // Endless play takes its sky from the endless mission, not from the one picked for the
    // session.
    MissionSettingsSO* mission = EndlessInPlay() ? settings->EndlessMissionSettings() : settings->RawSettings();
    return mission ? mission->SkyboxScenario.Get() : nullptr;
}

void GameManager::SetSkyboxNormalizedTime(float t) {
    if (auto* sky = Presentation::SkyboxController::Instance()) sky->SetNormalizedTime(GetSkyboxScenarioConfig(), t);
}

bool GameManager::EndlessInPlay() const {
    const Core::MatchStateMachineBase* sm = StateMachine.Get();
    return sm && sm->IsEndlessPlay();
}

MissionSettingsSO* GameManager::DifficultyMission() const {
    // In endless play the name and colour shown come from the list's own mission, whatever
    // `currentMissionSettings` holds.
    if (EndlessInPlay()) {
        const MissionSettingsManifest* manifest = missionSettingsManifest.Get();
        const MissionEndlessListSO* list = manifest ? manifest->missionEndlessListSo.Get() : nullptr;
        return list ? list->EndlessMissionSettings.Get() : nullptr;
    }
    return currentMissionSettings.Get();
}

std::string GameManager::GetDifficultyNameKey() const {
    if (EndlessInPlay()) return "deep_space";
    const MissionSettingsSO* m = currentMissionSettings.Get();
    return m ? m->Name.Key : std::string();
}

std::string GameManager::GetDifficultyName() const {
    const MissionSettingsSO* m = DifficultyMission();
    return m ? m->DisplayName() : std::string();
}

engine::Color GameManager::GetDifficultyNameColor() const {
    const MissionSettingsSO* m = DifficultyMission();
    // With no mission the colour is fully transparent.
    return m ? m->DisplayNameColor : engine::Color{0, 0, 0, 0};
}

MapData* GameManager::GetCurrentMapData() const {
    const Core::MatchStateMachineBase* sm = StateMachine.Get();
    // The win and lose maps apply only while the summary is active; at all other times the
    // pre-game map supplies the spawn points.
    if (sm && sm->IsSummaryActive())
        return sm->IsCrewWin() ? winMapData.Get() : loseMapData.Get();
    return preGameMapData.Get();
}

int GameManager::ActivePlayers() const {
    const engine::net::NetworkRunner* r = Runner();
    return r ? static_cast<int>(r->ActivePlayers().size()) : 0;
}

void GameManager::RefreshResearchProgress() {
    PlayerProgressSystem* progress = PlayerProgressSystem::Instance();
    // Without a progress system the values published earlier stay as they are.
    if (!progress) return;
    // Both values are written before the event is raised, so a listener that reads them back on
    // this peer gets the new record.
    NetworkedResearchProgressData = progress->GetResearchProgress();
    NetworkedResearchBalance = progress->GetPlayerResearch();
    // The ship's research objects on every peer follow the record just published.
    EventBus::Raise(BusEvent::ResearchProgressPublished);
}

// The cockpit counts as a room, so even an empty record, or a manager not yet spawned, gives 1.
int GameManager::GetRoomsUnlocked() const { return std::max(1, CrewResearch(this).GetRoomsUnlocked()); }

// Looks up the value for a purchased research level. Levels count from 1 and 0 means not bought,
// so level 2 reads `list[1]`. No value is returned for level 0 or for a level beyond the list, and
// each caller supplies its own neutral value.
std::optional<float> GameManager::BuffEntry(std::uint8_t Research::ResearchProgressData::*field, const std::vector<float>& list,
                                            const char* name) const {
    int level = CrewResearch(this).*field;
    if (level <= 0) return std::nullopt;
    // Level 4 with a list of 3 entries is reported and then treated as not bought, which keeps the
    // read below within bounds.
    if (static_cast<size_t>(level) > list.size()) {
        ContentBug(std::string("research level ") + std::to_string(level) + " has no entry in " + name + " (" +
                   std::to_string(list.size()) + " entries)");
        return std::nullopt;
    }
    return list[static_cast<size_t>(level - 1)];
}

namespace {
const std::vector<float>& ListOf(const Progression::ResearchConfigSO* config, std::vector<float> Progression::ResearchConfigSO::*member) {
    // The function returns a reference, so the empty list must outlive the call.
    static const std::vector<float> none;
    return config ? config->*member : none;
}
} // namespace

float GameManager::GetBuffedShipHealth() {
    auto settings = GetMissionSettings();
    float base = settings ? static_cast<float>(settings->StartingHealth()) : 0.0f;
    auto entry = BuffEntry(&Research::ResearchProgressData::shipWideHealthPurchased,
                           ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::shipHealthBuffs), "shipHealthBuffs");
    // This buff is a fraction on top of the base: 100 health with an entry of 0.25 gives 125. The
    // speed and time buffs are added as they stand instead.
    return entry ? base * (1 + *entry) : base;
}

float GameManager::AddedBuff(float base, std::uint8_t Research::ResearchProgressData::*field, std::vector<float> Progression::ResearchConfigSO::*list,
                             const char* name) const {
    // Adds the entry in the base's own unit: 10 with an entry of 2.5 gives 12.5, and no entry
    // leaves 10.
    return base + BuffEntry(field, ListOf(researchConfig.Get(), list), name).value_or(0.0f);
}

float GameManager::GetBuffedEngineSpeed() {
    auto settings = GetMissionSettings();
    return AddedBuff(settings ? settings->ShipSpeedPerSecond() : 0.0f, &Research::ResearchProgressData::engineSpeedPurchased,
                     &Progression::ResearchConfigSO::engineSpeedBuffs, "engineSpeedBuffs");
}

float GameManager::GetBuffedTaskTime() {
    auto settings = GetMissionSettings();
    return AddedBuff(settings ? settings->TaskTime() : 0.0f, &Research::ResearchProgressData::shipWideTaskTimePurchased,
                     &Progression::ResearchConfigSO::taskTimeBuffs, "taskTimeBuffs");
}

float GameManager::GetBuffedUrgentTaskTime() {
    auto settings = GetMissionSettings();
    return AddedBuff(settings ? settings->UrgentTaskTime() : 0.0f, &Research::ResearchProgressData::shipWideUrgentTaskTimePurchased,
                     &Progression::ResearchConfigSO::urgentTaskTimeBuffs, "urgentTaskTimeBuffs");
}

// Returns the entry itself, with no base behind it. 1 stands for no research here and in the hull,
// loose screws and bug versions, so the lists must hold complete values and not increments.
float GameManager::GetBuffedFireResistance() const {
    return BuffEntry(&Research::ResearchProgressData::shipWideFlameRetardantPurchased,
                     ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::flameResistanceBuffs), "flameResistanceBuffs")
        .value_or(1.0f);
}
float GameManager::GetBuffedHullResistance() const {
    return BuffEntry(&Research::ResearchProgressData::shipWideReinforcedHullPurchased,
                     ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::hullResistanceBuffs), "hullResistanceBuffs")
        .value_or(1.0f);
}
float GameManager::GetBuffedLooseScrewsResistance() const {
    return BuffEntry(&Research::ResearchProgressData::mechanicalReinforcedWiringPurchased,
                     ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::looseScrewsResistanceBuffs),
                     "looseScrewsResistanceBuffs")
        .value_or(1.0f);
}
float GameManager::GetBuffedBugResistance() const {
    return BuffEntry(&Research::ResearchProgressData::botanyBugSprayPurchased,
                     ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::bugResistanceBuffs), "bugResistanceBuffs")
        .value_or(1.0f);
}
float GameManager::GetBuffedFoodQualityDurationSeconds() const {
    return BuffEntry(&Research::ResearchProgressData::kitchenFoodQualityPurchased,
                     ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::kitchenFoodQualityBuffs), "kitchenFoodQualityBuffs")
        .value_or(0.0f);
}

float GameManager::GetRoomXpMultiplier() const {
    const auto& list = ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::roomXpMultipliers);
    int n = GetRoomsUnlocked();
    // The list starts at one room: 2 rooms read `list[1]`. A count beyond the list gives 1, not
    // the last entry, so the list needs an entry for every possible count.
    return (n >= 1 && static_cast<size_t>(n) <= list.size()) ? list[static_cast<size_t>(n - 1)] : 1.0f;
}

float GameManager::GetPlayerXpMultiplier() const {
    const auto& list = ListOf(researchConfig.Get(), &Progression::ResearchConfigSO::playerCountXpMultipliers);
    int n = ActivePlayers();
    // Same rule as for rooms, by player count. With no runner the count is 0, which also gives 1.
    return (n >= 1 && static_cast<size_t>(n) <= list.size()) ? list[static_cast<size_t>(n - 1)] : 1.0f;
}

float GameManager::GetDifficultyXpMultiplier() const {
    // Endless play has a fixed multiplier and ignores the mission's own.
    if (EndlessInPlay()) return 50;
    const MissionSettingsSO* m = currentMissionSettings.Get();
    return m ? m->XpMultiplier : 1.0f;
}

void GameManager::Server_StartGame() {
    if (Core::MatchStateMachineBase* sm = StateMachine.Get()) sm->Server_StartPlay();
}

void GameManager::MissionFailed() { EndMission(false); }
void GameManager::MissionTimeReached() { EndMission(true); }

void GameManager::EndMission(bool won) {
    if (Core::MatchStateMachineBase* sm = StateMachine.Get()) sm->Server_EndMission(won);
}

void GameManager::LeaveGame(LeaveGameSource source) {
    // The flag is never cleared in these methods, so a second request, or one made while a
    // connection loss is being handled, does nothing.
    if (IsLeavingGame) return;
    using Vellora::Telemetry::TelemetryManager;
    const engine::net::NetworkRunner* r = IsValid() ? Runner() : nullptr;
    // The name is read now because the session is ended further down. A manager that isn't spawned
    // has no runner to ask.
    const bool named = r && r->SessionInfo().IsValid() && !r->SessionInfo().Name().empty();
    const std::string roomCode = named ? r->SessionInfo().Name() : std::string();
    switch (source) {
    case LeaveGameSource::JoinFailure:
        TelemetryManager::AddEvent("connection.join_fail",
                                   {{"reason", "player_spawn_timeout"}, {"room_code", named ? roomCode : std::string("nullref")}});
        break;
    case LeaveGameSource::GamePause:
        TelemetryManager::AddEvent("mission.abandon",
                                   {{"reason", "quit"}, {"room_code", roomCode}, {"destination_id", GetDifficultyNameKey()}});
        TelemetryManager::AddEvent("party.leave", {{"reason", "quit"}, {"room_code", roomCode}});
        break;
    case LeaveGameSource::GameSummary:
        TelemetryManager::AddEvent("party.leave", {{"reason", "quit"}, {"room_code", roomCode}});
        break;
    // Leaving the tutorial sends no event.
    case LeaveGameSource::Tutorial:
        break;
    }
    // Set before the session ends: the shutdown this causes comes back through `OnShutdown`, which
    // would otherwise treat it as a lost connection and open the menu with an error.
    IsLeavingGame = true;
    // The menu entry and the session's end share this one completion source, so the two sides can
    // be ordered against each other although they are started separately.
    auto ended = std::make_shared<engine::TaskCompletionSource<bool>>();
    if (source == LeaveGameSource::JoinFailure)
        SceneStateManager::EnterMenuWithError("error_lostconnection", ended);
    else
        SceneStateManager::EnterMenu(ended);
    GameSessionRunner::EndSession(ended, source == LeaveGameSource::JoinFailure);
}

void GameManager::PlayAgain() {
    if (IsLeavingGame) return;
    // Only the master client moves the crew on; a follower would leave the others behind.
    if (!IsValid() || !HasStateAuthority()) {
        engine::Debug::LogWarning("PlayAgain is for the master client only", this);
        return;
    }
    // Only marks the wish. `PlayAgainStep` does the work on later ticks, once the deadline has
    // passed; until then the session keeps running.
    IsLeavingGame = true;
    IsPlayingAgain = true;
}

bool GameManager::HasRoomTransitionStarted() const {
    const engine::net::NetworkObject* o = IsValid() ? Object() : nullptr;
    // True when the authority is no longer the one recorded by `FollowMasterStep`; during the
    // summary that record stands still, so a difference means the role has moved.
    return o && o->IsValid() && !IsLeavingGame && o->StateAuthority() != stateAuthorityUponEnteringSummaryState;
}

// The first call with a runner sets the deadline three seconds ahead in ticks, and later calls
// only compare. At 60 ticks a second, a first call at tick 1000 sets 1180, and the answer turns
// true at 1181. True also guarantees a running runner, which both callers rely on when they use
// `Runner()` unchecked.
bool GameManager::LeavingDeadlinePassed() {
    const engine::net::NetworkRunner* r = Runner();
    const bool running = r && r->IsRunning();
    if (leavingSimulationDeadline <= 0) leavingSimulationDeadline = (running ? r->Tick() : 0) + 3 * (r ? r->TickRate() : 0);
    return running && r->Tick() > leavingSimulationDeadline;
}

void GameManager::PlayAgainStep() {
    // `isGoingToNextRoom` makes the move happen once, though this runs every tick.
    if (!IsPlayingAgain || isGoingToNextRoom) return;
    if (!LeavingDeadlinePassed()) return;
    IsLeavingGame = true;
    isGoingToNextRoom = true;
    const engine::net::NetworkRunner* r = Runner();
    const engine::net::SessionInfo& info = r->SessionInfo();
    // Copied because `info` is a reference into the runner, and the session is ended before the
    // last use of these values.
    const std::string name = info.Name();
    const std::string region = info.Region();
    // The master of the finished mission creates the next room; one that took the role during
    // the summary only joins it.
    const bool creates = stateAuthorityUponEnteringSummaryState.IsNone() || stateAuthorityUponEnteringSummaryState == r->LocalPlayer();
    std::string next = getNextRoomCode(name, region);
    DebugHelper::VobranPrint(engine::Format("Playing again. Currently a PublicFormat Lobby={0}. NewCode={1} OldCode={2} Region={3}",
                                              name.size() > RoomCode::kMaxTypedLength ? "True" : "False", next, name, region),
                               DebugHelper::LogLevel::verbose, "PlayAgainStep", "GameManager.cpp");
    // A mission chosen during the summary is published first and then resolved from its index, so
    // `EnterGame` below receives the new one.
    forceUpdatePendingMissionSettings();
    OnMissionSettingsChanged();
    GameSessionRunner::EndSession(nullptr, false);
    DebugHelper::VobranPrint("Playing again. Trying to send same players to next room...", DebugHelper::LogLevel::verbose,
                               "PlayAgainStep", "GameManager.cpp");
    // The creator needs no retry time; a joiner may arrive before the room exists and so gets
    // `kPlayAgainRetryTimeout`.
    SceneStateManager::EnterGame(false, creates, next, creates ? 0.0f : kPlayAgainRetryTimeout, currentMissionSettings.Get(),
                                 SceneStateManager::LoadingType::Generic);
}

void GameManager::FixedUpdate() {
    if (!IsValid()) return;
    FollowMasterStep();
}

void GameManager::FollowMasterStep() {
    const engine::net::NetworkObject* o = Object();
    // On the peer that pressed play again the flag is already set, so it never follows itself.
    if (!o || !o->IsValid() || IsLeavingGame) return;
    const Core::MatchStateMachineBase* sm = StateMachine.Get();
    const bool inSummary = sm && sm->IsInSummary();
    if (!inSummary) {
        // Refreshed on every step outside the summary and left alone during it. At the summary it
        // therefore holds the master of the mission just played, which `HasRoomTransitionStarted`
        // and `PlayAgainStep` compare against.
        stateAuthorityUponEnteringSummaryState = o->StateAuthority();
        return;
    }
    if (isGoingToNextRoom || !HasRoomTransitionStarted()) return;
    // The countdown starts on this peer when it first notices the change of authority, not when
    // the old master left.
    if (!LeavingDeadlinePassed()) return;
    IsLeavingGame = true;
    isGoingToNextRoom = true;
    const engine::net::SessionInfo& info = Runner()->SessionInfo();
    const std::string name = info.Name();
    const std::string region = info.Region();
    std::string next = getNextRoomCode(name, region);
    DebugHelper::VobranPrint("NextRoomCode based on " + name + " is " + next + " (Region=" + region + ")",
                               DebugHelper::LogLevel::verbose, "FollowMasterStep", "GameManager.cpp");
    // The published mission is resolved first and a locally queued one is applied after it, so the
    // queued one wins on this peer.
    OnMissionSettingsChanged();
    forceUpdatePendingMissionSettings();
    GameSessionRunner::EndSession(nullptr, false);
    // A follower never creates the room; it keeps trying to join within the retry time.
    SceneStateManager::EnterGame(false, false, next, kPlayAgainRetryTimeout, currentMissionSettings.Get(),
                                 SceneStateManager::LoadingType::Generic);
}

// Peers don't send each other the next code: each works it out from the current name and region. A
// change to these steps must therefore give the same result on every peer.
std::string GameManager::getNextRoomCode(const std::string& currentRoomCode, const std::string& region) {
    if (currentRoomCode.empty()) throw engine::ArgumentException("Room code cannot be null or empty", "currentRoomCode");
    std::string code = currentRoomCode;
    // One threshold with the session runner: a name longer than any typed code is a public
    // matchmaking name.
    if (code.size() > RoomCode::kMaxTypedLength) {
        DebugHelper::VobranPrint("Dealing with public room, getting new code from " + code);
        std::string r = region;
        if (r.empty()) {
            engine::Debug::LogWarning("getNextRoomCode: Region is required for public lobby codes but was not provided");
            // A fallback region keeps the move going when the session reports none.
            r = "us";
        }
        std::string filtered;
        for (char c : code) {
            // The cast to `unsigned char` is needed because `toupper` is undefined for negative
            // values, which a plain `char` can hold.
            char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Keeps just the characters a room code may contain, in upper case; dashes and other
            // signs drop out.
            if (RoomCode::IndexOf(u) >= 0) filtered.push_back(u);
        }
        // A name with nothing usable still needs a code the crew can meet at.
        if (filtered.empty()) filtered = RoomCode::Create(6);
        code = RoomCode::EncodeRoomCodeWithRegion(filtered, r);
        DebugHelper::VobranPrint("New modified room code with encoded region is " + code);
    }
    const auto& chars = RoomCode::ValidChars;
    const int at = RoomCode::IndexOf(code.back());
    // Moves the last character one place on in the valid set. The last valid character wraps round
    // to the first, and one outside the set becomes the first. The rest of the code stays the
    // same, so playing again several times steps through a short cycle of codes.
    code.back() = at < 0 ? chars[0] : chars[static_cast<size_t>(at + 1) % chars.size()];
    DebugHelper::VobranPrint("Final new room code is " + code);
    return code;
}

void GameManager::OnShutdown(engine::net::NetworkRunner*, engine::net::ShutdownReason reason) {
    // A leave already under way has its own route out, and this shutdown is its result.
    if (IsLeavingGame) return;
    // The session runner ending the session on purpose (a kick, a long pause) brings its own
    // way back to the menu; anything else is a lost connection, whatever the reason.
    const GameSessionRunner* runner = GameSessionRunner::Instance();
    if (runner && runner->IsEnding()) return;
    LostConnection(std::string(engine::EnumName(reason)));
}

void GameManager::OnDisconnectedFromServer(engine::net::NetworkRunner*, engine::net::NetDisconnectReason reason) {
    if (IsLeavingGame) return;
    LostConnection(std::string(engine::EnumName(reason)));
}

void GameManager::LostConnection(const std::string& reason) {
    engine::Debug::Log(engine::Format("Disconnected from server: {0}", reason), this);
    // Set before `EndSession` so that a shutdown or disconnect callback that follows finds the
    // flag and doesn't open the menu a second time.
    IsLeavingGame = true;
    GameSessionRunner::EndSession(nullptr, false);
    SceneStateManager::EnterMenuWithError("error_lostconnection", nullptr);
}

void GameManager::StateAuthorityChanged() {
    // Peers that didn't receive the role have nothing to choose, and a peer on its way out must
    // not start handing it over.
    if (!IsValid() || !HasStateAuthority() || IsLeavingGame) return;
    engine::Debug::Log(engine::Format("GameManager state authority changed to {0}.", Object()->StateAuthority().ToString()), this);
    // Choose at the next tick, once the messages that came with the role (the other objects'
    // authority, the players' data) have been read.
    masterChoicePending = true;
}

void GameManager::ChooseMaster() {
    masterChoicePending = false;
    // Checked again because a leave may have begun between the change of authority and this tick.
    if (!IsValid() || !HasStateAuthority() || IsLeavingGame) return;
    engine::net::NetworkRunner* r = Runner();
    engine::net::PlayerRef best = findBestMasterCandidate();
    // `None` means no player's data could be found; the role then stays where it is.
    if (!best.IsNone() && best != Object()->StateAuthority()) {
        engine::Debug::Log(engine::Format("Transferring state authority to player {0} (highest level/XP)", best.ToString()), this);
        if (r) r->SetMasterClient(best);
    } else {
        engine::Debug::Log("Current client is the best candidate for state authority", this);
    }
}

bool GameManager::isBetterCandidate(int candidateLevel, int candidateXP, int currentBestLevel, int currentBestXP) {
    // Level decides first and XP only breaks a tie: level 5 with 10 XP beats level 4 with 900.
    return candidateLevel > currentBestLevel || (candidateLevel == currentBestLevel && candidateXP > currentBestXP);
}

engine::net::PlayerRef GameManager::findBestMasterCandidate() const {
    engine::net::PlayerRef best = engine::net::PlayerRef::None();
    // Starting below zero lets a new player with level 0 and 0 XP still be chosen.
    int bestLevel = -1, bestXP = -1;
    const engine::net::NetworkRunner* r = IsValid() ? Runner() : nullptr;
    if (!r) return best;
    for (engine::net::PlayerRef player : r->ActivePlayers()) {
        const ::PlayerNetworkData* data = findPlayerDataByRef(player);
        // A player whose data hasn't arrived can't be ranked and is passed over.
        if (!data) continue;
        const int level = data->PlayerLevel.Get(), xp = data->PlayerXP.Get();
        // With level and XP equal the lower id wins, so the result doesn't depend on the order in
        // which the runner lists the players.
        const bool tieWithLowerId = !best.IsNone() && level == bestLevel && xp == bestXP && player.raw < best.raw;
        if (isBetterCandidate(level, xp, bestLevel, bestXP) || tieWithLowerId) {
            best = player;
            bestLevel = level;
            bestXP = xp;
        }
    }
    return best;
}

::PlayerNetworkData* GameManager::findPlayerDataByRef(engine::net::PlayerRef player) const {
    const Managers::PlayerRegistryManager* registry = Managers::PlayerRegistryManager::Instance();
    if (!registry) return nullptr;
    for (const auto& entry : registry->Players) {
        ::PlayerNetworkData* data = entry.Get();
        // Validity is tested before the network object is touched, since entries may be gone or
        // not spawned.
        if (data && data->IsValid() && data->Object()->InputAuthority() == player) return data;
    }
    return nullptr;
}

} // namespace Orvane::Session
