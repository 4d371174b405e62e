#pragma once
// The monkey runner cabinet: a monkey picks one of three lanes with the stick while rows of
// bananas and obstacles fall down the screen. Bananas score, obstacles cost, a special banana
// starts a faster special mode. A run lasts a fixed time and ends on the win screen; a run
// that scored above 0 completes the task once the title screen is back. The waves come from
// the networked generator state seeded at the start press, so they are the same wherever the
// run is simulated. The title screen shows the five best runs since the map was loaded.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/netfsm/StateBehaviour.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/arcade/ArcadeCabinet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::render {
class Sprite;
}
namespace engine::ui {
class Image;
class Text;
} // namespace engine::ui

namespace Orvane::Stations::MonkeyRunner {
class MonkeyRunnerStateMachine;
class MonkeyRunnerSpawner;
}

namespace Orvane::Stations::MonkeyRunner {

class MonkeyRunnerTaskSO : public BaseTaskSO {
    ENGINE_ASSET(MonkeyRunnerTaskSO)
public:
    float GameDurationSeconds = 20;
    float SpecialModeDuration = 5;
    std::int32_t BananaScoreMultiplier = 5;
    std::int32_t SpecialBananaScoreMultiplier = 15;
    std::int32_t ObstacleScorePenalty = 20;
    float RowSpawnDelay = 0.1f;
    std::int32_t WaveGapRows = 3;
    float SpecialBananaChance = 0.25f;
    float ObstacleChanceLane1 = 0.5f;
    float ObstacleChanceLane2 = 0.5f;
    std::int32_t BananaChainMin = 3;
    std::int32_t BananaChainMax = 6;
    float MoveSpeedNormal = 2;
    float SpecialMultiplier = 1.5f;

    void Reflect(engine::FieldVisitor& v) override;
};

struct HighScoreEntry {
    std::string Initials;
    std::int32_t Score = 0;
    friend bool operator==(const HighScoreEntry&, const HighScoreEntry&) = default;
};

// The best runs since the map was loaded, best first; kept in memory only, one table per
// world (every cabinet of the world shares it).
class MonkeyRunnerHighScoreManager {
public:
    static constexpr int MaxEntries = 5;
    // Every entry "---" with score 0.
    static void ResetSessionScores();
    // Placed before the first entry with a strictly lower score; a full table of higher or
    // equal scores is left as it is.
    static void SaveHighScore(const std::string& initials, std::int32_t score);
    static const std::array<HighScoreEntry, MaxEntries>& LoadHighScores();

private:
    static std::array<HighScoreEntry, MaxEntries>& sessionScores();
};

class MonkeyRunnerTaskComponent : public Arcade::ArcadeTaskComponent {
    ENGINE_COMPONENT(MonkeyRunnerTaskComponent)
public:
    engine::net::Networked<std::int32_t> Score{this, "Score", 0};
    engine::net::Networked<engine::net::NetworkRNG> NetworkRNG{this, "NetworkRNG"};

    engine::Ref<MonkeyRunnerStateMachine> stateMachine;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    engine::Ref<Orvane::Interactable::InteractableButtonComponent> startButton;
    std::vector<engine::Ref<engine::GameObject>> bananaObjects, obstacleObjects, specialBananaObjects;

    MonkeyRunnerTaskSO* Config();
    // State authority only.
    void AddBananaScore(std::int32_t amount, bool isSpecial);
    void AddObstacleScore(std::int32_t amount);
    void TriggerSpecialMode();
    void ReturnToTitleAfterDelay(float seconds);
    void GoToWin();
    std::int32_t GetValue(std::uint16_t taskId) override;

    Orvane::Interactable::InteractableJoystickComponent* CabinetJoystick() const override { return joystick.Get(); }
    Orvane::Interactable::InteractableButtonComponent* CabinetStartButton() const override { return startButton.Get(); }
    void Awake() override;
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void OnStartPressed() override;
    void SetCabinetPaused(bool paused) override;
};

// Moves the objects of a run and spawns its waves, on the peer that simulates the run.
class MonkeyRunnerSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(MonkeyRunnerSpawner)
public:
    std::vector<engine::Ref<engine::Transform>> lanePositions;
    engine::Ref<engine::Transform> parent;
    engine::Ref<engine::Transform> despawnHeightTransform;

    // Run state.
    engine::Ref<MonkeyRunnerTaskComponent> task;
    engine::Ref<MonkeyRunnerTaskSO> config;
    std::vector<engine::Ref<engine::GameObject>> activeObjects;
    engine::net::NetworkRNG networkRng;
    bool isSpecialMode = false;
    float rowSpawnTimer = 0;
    std::int32_t rowsRemainingInWave = 0;
    std::int32_t rowsUntilNextWave = 0;
    std::int32_t bananaLane = 0;
    std::optional<std::int32_t> obstacleLane1, obstacleLane2, specialLane;
    std::int32_t singleItemRow = 0;

    void Init(MonkeyRunnerTaskComponent* owner);
    void Reset();
    void Tick(float dt);
    void SetSpecialMode() { isSpecialMode = true; }
    void SetNormalMode() { isSpecialMode = false; }
    // Draws the next wave from the generator.
    void StartWave();
    void SpawnRow(std::int32_t row);

    void Reflect(engine::FieldVisitor& v) override;

private:
    engine::GameObject* Take(const std::vector<engine::Ref<engine::GameObject>>& pool);
    void Place(engine::GameObject* object, std::int32_t lane, bool isSpecial);
};

class BananaObjectController : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(BananaObjectController)
public:
    engine::Ref<MonkeyRunnerTaskComponent> task;
    bool isSpecial = false;
    void OnTriggerEnter(engine::physics::Collider* other) override;
};

class ObstacleObjectController : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(ObstacleObjectController)
public:
    engine::Ref<MonkeyRunnerTaskComponent> task;
    void OnTriggerEnter(engine::physics::Collider* other) override;
};

// The monkey's frames on the screen.
class MonkeyRunnerFlipbookController : public engine::Behaviour {
    ENGINE_COMPONENT(MonkeyRunnerFlipbookController)
public:
    engine::Ref<engine::ui::Image> monkeyImage;
    std::vector<std::shared_ptr<engine::render::Sprite>> normalFrames, specialFrames;
    float frameRate = 10;
    bool isSpecial = false;
    std::int32_t currentFrame = 0;
    float timer = 0;

    void SetSpecialMode(bool active);
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class MonkeyRunnerTitleStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(MonkeyRunnerTitleStateBehaviour)
public:
    engine::Ref<MonkeyRunnerTaskComponent> task;
    std::vector<engine::Ref<engine::ui::Text>> initialsTexts, scoreTexts;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    engine::EventList<> onShowTitle, onHideTitle;

    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnExitStateRender() override { onHideTitle.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

class MonkeyRunnerGameStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(MonkeyRunnerGameStateBehaviour)
public:
    engine::Ref<engine::ui::Text> scoreText;
    engine::Ref<MonkeyRunnerTaskComponent> task;
    engine::Ref<MonkeyRunnerSpawner> spawner;
    engine::Ref<MonkeyRunnerFlipbookController> flipbook;
    engine::Ref<engine::Transform> timerBar;
    engine::Ref<engine::Transform> monkeyTransform;
    std::vector<engine::Ref<engine::Transform>> lanePositions;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    float monkeyLerpSpeed = 30;
    float joystickInvSensitivity = 0.5f;
    engine::EventList<> onShowState, onHideState, onSpecialModeActivated, onSpecialModeDeactivated;

    // Per-peer run state.
    float elapsed = 0;
    float specialModeTimer = 0;
    std::int32_t lastScore = 0;
    bool isRunning = false;
    std::int32_t currentLane = 1;
    bool IsPaused = false;

    void StartSpecialMode();
    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;
};

class MonkeyRunnerWinStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(MonkeyRunnerWinStateBehaviour)
public:
    engine::Ref<MonkeyRunnerTaskComponent> task;
    engine::Ref<engine::ui::Text> finalScoreText;
    float waitSeconds = 4;
    engine::EventList<> onShowState, onHideState;

    // The first three characters of the state authority's nickname in upper case, "AAA"
    // without a player.
    std::string Initials() const;
    void OnEnterStateRender() override;
    void OnExitStateRender() override { onHideState.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

class MonkeyRunnerStateMachine : public Arcade::ArcadeStateMachine {
    ENGINE_COMPONENT(MonkeyRunnerStateMachine)
public:
    MonkeyRunnerStateMachine() : ArcadeStateMachine("delay", "delayedStateId") {}

    engine::Ref<MonkeyRunnerTitleStateBehaviour> titleState;
    engine::Ref<MonkeyRunnerGameStateBehaviour> gameState;
    engine::Ref<MonkeyRunnerWinStateBehaviour> winState;

    template <class T>
    void serverSetState() {
        if (Machine()) RequestState(Machine()->GetState<T>(), false);
    }
    void GoToTitle() { serverSetState<MonkeyRunnerTitleStateBehaviour>(); }
    void GoToGame() { serverSetState<MonkeyRunnerGameStateBehaviour>(); }
    void GoToWin() { serverSetState<MonkeyRunnerWinStateBehaviour>(); }
    void SetReturnToTitle(float seconds) { RequestStateAfter(titleState.Get(), seconds); }
    // Back to the title unless the win screen shows or a switch is pending.
    void TryReturnToTitle();
    void SetPaused(bool paused);
    bool IsTitleActive() const { return IsActive(titleState.Get()); }
    bool IsReadyToStart() const { return IsTitleActive(); }
    bool IsShowing(const engine::netfsm::StateBehaviour* state) const { return IsActive(state); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    std::string MachineName() const override { return "MonkeyRunner"; }
    std::vector<engine::netfsm::StateBehaviour*> MachineStates() const override {
        return {titleState.Get(), gameState.Get(), winState.Get()};
    }
};

} // namespace Orvane::Stations::MonkeyRunner
