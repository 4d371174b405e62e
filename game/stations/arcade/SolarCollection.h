/*
 * Declares a networked arcade task with four screens: title, play, win and lose. A task asset
 * lists templates, and the template in use supplies the start and goal scores and the checkpoints,
 * which the play screen queues by number in CheckpointList. The state machine finds screens by
 * type, and its GoTo methods drop a request while it has no underlying machine. Score, positions,
 * queue and result timers are Networked members, while texts, transforms and event lists are plain
 * members that each peer holds for itself.
 */
#pragma once
// The solar collection cabinet: a collector slides along the bottom of the screen while
// checkpoints of two arithmetic cards fall from the top; the card on the collector's side is
// applied to the score when the checkpoint reaches it. The goal score wins, a score of 0 or
// less loses. All of the game is networked, so a cabinet left mid-game resumes for the next
// player where it stopped.
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/netfsm/StateBehaviour.h"
#include "game/mission/TaskConfigs.h"
#include "game/presentation/SparklesVfxController.h"
#include "game/stations/arcade/ArcadeCabinet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class ParticleSystem;
}
namespace engine::ui {
class RectTransform;
class Text;
} // namespace engine::ui

class BaseTaskSideEffectSO;

namespace Orvane::Stations {

// One difficulty setup, shared as an asset. Play reads it by checkpoint number, so the order of
// both vectors matters to a game in progress.
class SolarCollectionTemplateSO : public engine::Asset {
    ENGINE_ASSET(SolarCollectionTemplateSO)
public:
    // The numbers are written out, so moving a name within the list doesn't change its value. None
    // is the default of a fresh card.
    enum class OperationType : std::int32_t { None = 0, Addition = 1, Subtraction = 2, Multiplication = 3, Division = 4 };

    // Examples of the arithmetic: subtracting 15 from 10 gives 0 rather than -5, and dividing 7 by
    // 2 gives 3. Dividing by 0 gives a large negative number, which counts as a lost score.
    struct Operation {
        OperationType Type = OperationType::None;
        std::int32_t Value = 0;
        // Addition and multiplication wrap in 32 bits; subtraction stops at 0; division floors
        // in floats, and a quotient that fits no 32-bit integer (division by 0) gives INT32_MIN.
        std::int32_t AdjustScore(std::int32_t score) const;
        std::string ToString() const;
        // A card that lowers the score.
        bool IsBad() const { return Type == OperationType::Subtraction || Type == OperationType::Division; }
        // Judged by the kind of operation alone. Adding -5 or multiplying by 0 still counts as
        // good, and a None card is neither good nor bad.
        bool IsGood() const { return Type == OperationType::Addition || Type == OperationType::Multiplication; }
        void Reflect(engine::FieldVisitor& v);
    };

    // The collector takes one of the two cards. A pair with a None card on either side is never
    // negative, because None isn't bad.
    struct Checkpoint {
        Operation Left;
        Operation Right;
        // Both cards lower the score.
        bool IsNegative() const { return Left.IsBad() && Right.IsBad(); }
        void Reflect(engine::FieldVisitor& v);
    };

    std::int32_t StartScore = 10;
    std::int32_t GoalScore = 100;
    float CheckpointSpeed = 70;
    float DelayBetweenCheckpoints = 0;
    std::vector<Checkpoint> InitialCheckpoints;
    // Numbered straight after the initial ones, so adding an initial checkpoint shifts the number
    // of each entry here.
    std::vector<Checkpoint> AdditionalCheckpoints;

    // Counts both vectors as one sequence: with 5 initial and 3 additional checkpoints it gives 8,
    // and the sixth in the sequence is the first additional one.
    int CheckpointCount() const { return static_cast<int>(InitialCheckpoints.size() + AdditionalCheckpoints.size()); }
    // Initial checkpoints first, then the additional ones; null past the end.
    const Checkpoint* GetCheckpoint(std::uint16_t number) const;

    void Reflect(engine::FieldVisitor& v) override;
};

// The assets that one task can draw on. Only a lost game has a list of side effects here; there is
// none for a win.
class SolarCollectionTaskSO : public BaseTaskSO {
    ENGINE_ASSET(SolarCollectionTaskSO)
public:
    std::vector<engine::Ref<SolarCollectionTemplateSO>> Templates;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> GameOverSideEffects;

    void Reflect(engine::FieldVisitor& v) override;
};

// Declared ahead because the task component holds a reference to the machine, while the machine is
// defined last, after the screens it names.
class SolarCollectionStateMachine;

// Connects the task system to the cabinet: the base class calls the protected overrides, and the
// screens report their outcome through CompleteTask and GameOver.
class SolarCollectionTaskComponent : public Arcade::ArcadeTaskComponent {
    ENGINE_COMPONENT(SolarCollectionTaskComponent)
public:
    // True while the cabinet holds an unfinished task.
    engine::net::Networked<bool> IsActive{this, "IsActive", false, &SolarCollectionTaskComponent::OnIsActiveChanged};
    // Networked so that each peer resolves the same template, including a player who takes up a
    // game left by another.
    engine::net::Networked<std::uint16_t> TemplateIndex{this, "TemplateIndex", 0};

    engine::Ref<SolarCollectionStateMachine> StateMachine;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> Joystick;
    engine::Ref<Orvane::Interactable::InteractableButtonComponent> StartButton;
    engine::Ref<Vellora::ZRT::SparklesVfxController> SparklesVfx;
    // Held by shared_ptr, so the material lives at least as long as this component keeps it.
    std::shared_ptr<engine::render::Material> highlightMaterial;
    engine::Ref<engine::render::Renderer> joystickSphere;
    engine::EventList<> OnActive, OnInactive;

    SolarCollectionTaskSO* Config();
    SolarCollectionTemplateSO* GetCurrentTemplate();
    void CompleteTask();
    void GameOver();
    std::int32_t GetValue(std::uint16_t taskId) override;

    // These two overrides give the base class the controls of this cabinet. Each returns null
    // while its reference is unset.
    Orvane::Interactable::InteractableJoystickComponent* CabinetJoystick() const override { return Joystick.Get(); }
    Orvane::Interactable::InteractableButtonComponent* CabinetStartButton() const override { return StartButton.Get(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void onInteractFinish() override;
    void OnStartPressed() override;
    void SetCabinetPaused(bool paused) override;

private:
    void ReturnToTitleRule();
    void Highlight(bool on);
    void OnIsActiveChanged();
    // A plain bool, not networked: each peer tracks the highlight of its own copy of the cabinet.
    bool highlighted = false;
};

// Shows the title and, on top of it, one of two banners for a cabinet with or without an active
// task.
class SolarCollectionTitleStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SolarCollectionTitleStateBehaviour)
public:
    engine::EventList<> OnShowTitle, OnHideTitle, OnShowActive, OnShowNotActive;
    // Local to the peer, like the banner events themselves, so peers don't overwrite each other's
    // display state.
    bool isShowingActive = false;

    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;
};

// Runs the play itself. OnEnterState and OnFixedUpdate belong to the simulation, and the render
// overrides to the display. What a successor needs to go on with a half-played game is in the
// Networked members, so new play state belongs there too.
class SolarCollectionGameStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SolarCollectionGameStateBehaviour)
public:
    // Bounds the reshuffling. A template made only of negative checkpoints has no order that
    // satisfies the cap, so an unbounded search would never end.
    static constexpr int MAX_SHUFFLE_CHECKS = 10;
    // A run may not reach this length, so with 2 no two negative checkpoints should follow each
    // other.
    static constexpr int SEQUENTIAL_NEGATIVE_CHECKPOINT_CAP = 2;

    // The only networked value of this screen with a change callback, which lets each peer react
    // when the pause state flips.
    engine::net::Networked<bool> IsPaused{this, "IsPaused", false, &SolarCollectionGameStateBehaviour::OnPausedChanged};
    engine::net::Networked<std::int32_t> Score{this, "Score", 0};
    engine::net::Networked<engine::Vector3> PlayerPosition{this, "PlayerPosition"};
    // Holds checkpoint numbers, not copies, with room for 64. A refill appends a whole pass behind
    // what is still queued, so both must fit together: 40 checkpoints behind 30 queued ones would
    // need 70 places.
    engine::net::NetworkLinkedList<std::uint16_t, 64> CheckpointList{this, "CheckpointList"};
    engine::net::Networked<engine::Vector3> CheckpointPosition{this, "CheckpointPosition"};
    engine::net::Networked<bool> HasPlayerHitCheckpoint{this, "HasPlayerHitCheckpoint", false};
    engine::net::Networked<float> CheckpointDelay{this, "CheckpointDelay", 0.0f};
    // Networked so that a run of negative checkpoints keeps its length when another peer takes the
    // game over.
    engine::net::Networked<std::uint8_t> SequentialNegativeCheckpointsPassed{this, "SequentialNegativeCheckpointsPassed", 0};

    std::vector<engine::Ref<engine::ui::Text>> ScoreTexts;
    engine::Ref<engine::ui::RectTransform> ScoreFill;
    float ScoreFillWidth = 0;
    engine::Ref<engine::ui::RectTransform> MaskTransform;
    engine::Ref<engine::ui::RectTransform> PlayerTransform;
    float PlayerSpeed = 80;
    float PlayerPosY = -42;
    float PlayerScaleAtZeroScore = 1;
    float PlayerScaleAtGoalScore = 1;
    float PlayerSpeedModAtZeroScore = 1;
    float PlayerSpeedModAtGoalScore = 1;
    engine::Ref<engine::Transform> CheckpointTransform;
    engine::Ref<engine::ui::Text> LeftCheckpointText;
    engine::Ref<engine::ui::Text> RightCheckpointText;
    float CheckpointTopBuffer = 0;
    float CheckpointBottomBuffer = 0;
    // Raised on the local peer for designer-bound visuals and sounds; none of these lists is
    // networked.
    engine::EventList<> OnShowGame, OnHideGame, OnPaused, OnUnpaused;
    engine::EventList<> OnLeftCheckpointGood, OnLeftCheckpointBad, OnRightCheckpointGood, OnRightCheckpointBad;
    engine::EventList<> OnLeftCheckpointPassed, OnRightCheckpointPassed, OnPointGoDown, OnPointGoUp;
    engine::EventList<> OnGameWin, OnGameOver;

    // The checkpoint on screen; null with no template or an empty list.
    const SolarCollectionTemplateSO::Checkpoint* CurrentCheckpoint();
    // Appends one new pass of every checkpoint, shuffled so that (on all but the last
    // attempt) no run of negative checkpoints reaches the cap, counting on from the last pass.
    void RefillCheckpoints();

    void Spawned() override;
    void OnEnterState() override;
    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnRender() override;
    void OnExitStateRender() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    SolarCollectionTaskComponent* Task() const;
    SolarCollectionTemplateSO* Template() const;
    float PlayAreaWidth() const;
    float PlayAreaHeight() const;
    void MoveCollector(float dt);
    void MoveCheckpoint(float dt);
    void ApplyCheckpoint();
    void Refresh();
    void OnPausedChanged();
};

// Shows the win for a time. The enter and exit events come as a pair, so whatever OnShowWin turns
// on can be turned off by OnHideWin.
class SolarCollectionWinStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SolarCollectionWinStateBehaviour)
public:
    // Networked so that the count goes on from the same point if the authority changes while the
    // screen shows.
    engine::net::Networked<float> Time{this, "Time", 0.0f};
    float Delay = 0;
    engine::EventList<> OnShowWin, OnHideWin;

    void OnFixedUpdate() override;
    void OnEnterStateRender() override { OnShowWin.Invoke(); }
    void OnExitStateRender() override { OnHideWin.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

// The counterpart of the win screen for a lost game, with its own timer and delay.
class SolarCollectionLoseStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SolarCollectionLoseStateBehaviour)
public:
    engine::net::Networked<float> Time{this, "Time", 0.0f};
    float Delay = 0;
    engine::EventList<> OnShowLose, OnHideLose;

    void OnFixedUpdate() override;
    void OnEnterStateRender() override { OnShowLose.Invoke(); }
    void OnExitStateRender() override { OnHideLose.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

class SolarCollectionStateMachine : public Arcade::ArcadeStateMachine {
    ENGINE_COMPONENT(SolarCollectionStateMachine)
public:
    // The base class takes these two names from the derived machine. The sort medication machine
    // passes them in lower case, so the spelling belongs to the cabinet.
    SolarCollectionStateMachine() : ArcadeStateMachine("Delay", "DelayedStateId") {}

    engine::Ref<SolarCollectionTitleStateBehaviour> TitleState;
    engine::Ref<SolarCollectionGameStateBehaviour> GameState;
    engine::Ref<SolarCollectionWinStateBehaviour> WinState;
    engine::Ref<SolarCollectionLoseStateBehaviour> LoseState;

    // Looks the screen up by its type, so a machine can hold only one screen of each type for this
    // to be unambiguous.
    template <class T>
    void Server_SetState() {
        if (Machine()) RequestState(Machine()->GetState<T>(), false);
    }
    // No caller in this cabinet; kept for designer-bound events.
    template <class T>
    void Server_DelaySetState(float delay) {
        // Logged before the check for a machine, so the message appears even when no switch can be
        // requested.
        LogDelayedSwitch(delay);
        if (Machine()) RequestStateAfter(Machine()->GetState<T>(), delay);
    }

    void GoToTitle() { Server_SetState<SolarCollectionTitleStateBehaviour>(); }
    void GoToGame() { Server_SetState<SolarCollectionGameStateBehaviour>(); }
    void GoToWin() { Server_SetState<SolarCollectionWinStateBehaviour>(); }
    void GoToLose() { Server_SetState<SolarCollectionLoseStateBehaviour>(); }
    // Back to the title unless a result shows or is pending.
    void TryToReturnToTitle();
    // Takes the wanted state rather than toggling, so repeated calls with the same value agree.
    void SetGamePaused(bool paused);
    bool IsGoingToWinOrLose() const;
    bool IsShowing(const engine::netfsm::StateBehaviour* state) const { return IsActive(state); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void LogDelayedSwitch(float delay);
    std::string MachineName() const override { return "Solar Collection Task State"; }
    // A new screen needs an entry here as well as its own reference above. An unset reference puts
    // a null in the list.
    std::vector<engine::netfsm::StateBehaviour*> MachineStates() const override {
        return {TitleState.Get(), GameState.Get(), WinState.Get(), LoseState.Get()};
    }
};

} // namespace Orvane::Stations
