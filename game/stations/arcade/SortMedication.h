/*
 * Separates the cabinet into assets that hold the tuning, a task component that picks a template
 * and reports the result, a state machine that switches screens, and scene behaviours for bottle,
 * pills and spawner. The game screen sits in the middle: it ticks the spawner, receives the
 * catches and asks the task component to end the game. Its count, fail and pause values are
 * networked along with the template index and the result timers. Rail, spawn timer and pill state
 * are plain members, so a peer that takes over builds its own.
 */
#pragma once
// The sort medication cabinet: pills rain inside the cabinet and the player slides a bottle
// along a rail under them with the stick. Catching enough pills of the prescribed kind wins,
// a single wrong pill loses. A win shows the win screen, then the complete screen, during
// which the task counts as done. Pills live only on the peer that plays (the state
// authority); each reports to the game screen of the cabinet that spawned it.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/netfsm/StateBehaviour.h"
#include "engine/physics/PhysicsMessages.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/arcade/ArcadeCabinet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::physics {
class Rigidbody;
} // namespace engine::physics
namespace engine::ui {
class Text;
}

class BaseTaskSideEffectSO;

namespace Orvane::Stations::SortMedication {
// Declared ahead because the task component and the pills refer to these two before their
// definitions.
class SortMedicationStateMachine;
class SortMedicationGameStateBehaviour;
}

namespace Orvane::Stations::SortMedication {

// Tuning for one prescription. With the defaults a wanted pill comes about every 0.8 / 0.4 = 2
// seconds.
class MedicationTemplateSO : public engine::Asset {
    ENGINE_ASSET(MedicationTemplateSO)
public:
    // Compared with an 8-bit count, so keep it at 255 or below. At 0 the first tick already wins.
    std::int32_t PillsNeeded = 4;
    float TargetPillSpawnChance = 0.4f;
    // Seconds between pills, and also the wait before the first. At 0 each running tick spawns
    // one.
    float SpawnInterval = 0.8f;
    float InitialSpeed = 1.5f;
    // Replaces the engine's gravity for pills. Dropped straight down at 1.5, a pill moves at 1.5 +
    // 5 = 6.5 after one second.
    float Gravity = 5;
    void Reflect(engine::FieldVisitor& v) override;
};

// Unlike a plain template list, this also carries the effects applied on either outcome.
class SortMedicationTaskSO : public BaseTaskSO {
    ENGINE_ASSET(SortMedicationTaskSO)
public:
    std::vector<engine::Ref<MedicationTemplateSO>> templates;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> winSideEffects;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> gameOverSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

// The link between the task system and the cabinet. It decides which template is played and what a
// result triggers, and leaves the switching of screens to the state machine.
class SortMedicationTaskComponent : public Arcade::ArcadeTaskComponent {
    ENGINE_COMPONENT(SortMedicationTaskComponent)
public:
    // Counts from 1 for a picked template. It is networked so that each peer shows the same number
    // of needed pills.
    engine::net::Networked<std::uint16_t> templateIndex{this, "templateIndex", 0};
    engine::Ref<SortMedicationStateMachine> stateMachine;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    engine::Ref<Orvane::Interactable::InteractableButtonComponent> startButton;

    SortMedicationTaskSO* Config();
    // Resolved anew on each call from config and index, so there is no cached pointer to refresh
    // when either changes.
    MedicationTemplateSO* GetCurrentTemplate();
    void CompleteTask();
    void GameOver();
    void GoToTitle();
    void GoToComplete();
    // 1 while the complete screen shows, otherwise 0; the task id plays no part.
    std::int32_t GetValue(std::uint16_t taskId) override;

    Orvane::Interactable::InteractableJoystickComponent* CabinetJoystick() const override { return joystick.Get(); }
    Orvane::Interactable::InteractableButtonComponent* CabinetStartButton() const override { return startButton.Get(); }
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void onInteractStart(Orvane::Interactable::PlayerInteractController* interactor) override;
    void OnStartPressed() override;
    void SetCabinetPaused(bool paused) override;

private:
    // Shared by both outcomes, applying the effects in the order of the list.
    void ApplyAll(const std::vector<engine::Ref<BaseTaskSideEffectSO>>& effects);
};

// The bottle on its rail, moved by the stick in every physics step.
class BottleController : public engine::Behaviour {
    ENGINE_COMPONENT(BottleController)
public:
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    float baseSpeed = 4;
    // Stick values smaller than this are ignored, so a stick that rests slightly off centre
    // doesn't move the bottle.
    float inputDeadZone = 0.2f;
    // Maps deflection beyond the dead zone to a share of baseSpeed. The default is a straight
    // line.
    engine::AnimationCurve speedCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::physics::Rigidbody> rb;
    engine::Ref<engine::Transform> leftBound, rightBound;
    // Derived from the bounds in Awake. railDir has length 1, or is zero when the bounds coincide,
    // so a distance along the rail is a plain dot product.
    engine::Vector3 railOrigin, railDir;
    float railLength = 0;

    void ResetBottle();
    // One physics step of `dt` with the stick's horizontal value `x`.
    void Move(float x, float dt);

    void Awake() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    // The one place that writes the bottle's position, by way of the rigidbody when there is one.
    void MoveTo(engine::Vector3 position);
};

// A falling pill. It knows its own kind and decides in its trigger callback which of the two catch
// methods to call.
class PillBehaviour : public engine::Behaviour, public engine::physics::ITriggerReceiver {
    ENGINE_COMPONENT(PillBehaviour)
public:
    engine::Ref<engine::physics::Rigidbody> rb;
    // An engine reference that is checked before use: a pill without a game screen is still
    // destroyed in the goal, just not counted.
    engine::Ref<SortMedicationGameStateBehaviour> gs;
    // 0 until InitPhysics copies it from the template, so a pill that was never launched isn't
    // pulled down.
    float gravity = 0;
    bool correctPill = false;

    // `game` is the screen of the cabinet that spawned the pill.
    void Setup(bool isCorrectPill, SortMedicationGameStateBehaviour* game);
    void InitPhysics(const MedicationTemplateSO* tpl, engine::Vector3 initDirection);

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::physics::Collider* other) override;
    void Reflect(engine::FieldVisitor& v) override;
};

// Creates pills as its own children. It has no update of its own and advances only when the game
// screen calls Tick, so a pause there halts it too.
class MedicationPillSpawner : public engine::Behaviour {
    ENGINE_COMPONENT(MedicationPillSpawner)
public:
    engine::Ref<engine::GameObject> targetPillPrefab;
    // One entry is drawn evenly per wrong pill, so listing a prefab twice doubles its share.
    std::vector<engine::Ref<engine::GameObject>> failPillPrefabs;
    engine::Ref<engine::Transform> edgeStart, edgeEnd;
    // In the spawner's local space, and normalised before use: its length has no effect on the
    // speed.
    engine::Vector3 dropDirectionLocal{0, -1, 0};
    // Seconds left until the next pill, counted down, rather than a point in time.
    float nextSpawnTime = 0;
    engine::Ref<MedicationTemplateSO> tpl;
    // The screen the pills report to.
    engine::Ref<SortMedicationGameStateBehaviour> game;

    // False before the first BeginSpawning on this peer and after one with null. The game tick
    // uses it to start the spawner of a peer that never ran OnEnterState for this game.
    bool HasBegun() const { return tpl.IsAlive(); }
    void BeginSpawning(MedicationTemplateSO* t);
    void StopSpawning();
    void Tick(float deltaTime);
    // May create nothing, when there is no template or no prefab for the drawn kind.
    void SpawnPill();
    void Reflect(engine::FieldVisitor& v) override;
};

class SortMedicationTitleStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SortMedicationTitleStateBehaviour)
public:
    engine::Ref<SortMedicationTaskComponent> task;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    engine::EventList<> onShowTitle, onHideTitle, onShowActive, onShowNotActive;
    // Kept between OnEnterStateRender and OnRender, which both pass it on when they update the
    // banner.
    bool showingActive = false;

    void OnFixedUpdate() override;
    void OnEnterStateRender() override;
    void OnRender() override;
    void OnExitStateRender() override { onHideTitle.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

// The round itself. Catches arrive between ticks and are only noted; OnFixedUpdate alone decides
// on win or loss, so the game ends from a single place.
class SortMedicationGameStateBehaviour : public engine::netfsm::StateBehaviour {
    ENGINE_COMPONENT(SortMedicationGameStateBehaviour)
public:
    engine::net::Networked<bool> IsPaused{this, "IsPaused", false};
    // 8 bits wide; the catch method stops it at 255 instead of letting it wrap.
    engine::net::Networked<std::uint8_t> pillCount{this, "pillCount", 0};
    // Takes precedence over a full count when both are found in the same tick.
    engine::net::Networked<bool> failFlag{this, "failFlag", false};

    engine::Ref<SortMedicationTaskComponent> task;
    engine::Ref<MedicationPillSpawner> spawner;
    engine::Ref<BottleController> bottle;
    engine::Ref<engine::ui::Text> counterText;
    engine::Ref<Orvane::Interactable::InteractableJoystickComponent> joystick;
    // onFail is raised directly in the catch callback, ahead of the lose screen. The other two
    // follow the screen being shown and hidden.
    engine::EventList<> onShowGame, onHideGame, onFail;

    void OnWrongPillCaught();
    void OnCorrectPillCaught();

    void OnEnterState() override;
    void OnFixedUpdate() override;
    void OnEnterStateRender() override { onShowGame.Invoke(); }
    void OnRender() override;
    void OnExitStateRender() override { onHideGame.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;
};

// The three result screens: each counts its own seconds and moves on after `returnDelay`.
class SortMedicationResultState : public engine::netfsm::StateBehaviour {
public:
    // Networked, so the wait continues from the same point if another peer takes over.
    engine::net::Networked<float> elapsed{this, "elapsed", 0.0f};
    // In seconds. Each result screen has its own value, so the three can last for different times.
    float returnDelay = 2;
    engine::Ref<SortMedicationTaskComponent> task;

    void OnFixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    // Called once the delay has passed, before the timer is put back to 0. It is where a screen
    // chooses its successor.
    virtual void OnDelayReached() = 0;
};

// The first of two screens after a win. The task value is still 0 here.
class SortMedicationWinStateBehaviour : public SortMedicationResultState {
    ENGINE_COMPONENT(SortMedicationWinStateBehaviour)
public:
    engine::EventList<> onShowWin, onHideWin;
    void OnEnterStateRender() override { onShowWin.Invoke(); }
    void OnExitStateRender() override { onHideWin.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDelayReached() override;
};

// Ends in the title, but the start button also works while it shows, so a new round can begin
// sooner.
class SortMedicationLoseStateBehaviour : public SortMedicationResultState {
    ENGINE_COMPONENT(SortMedicationLoseStateBehaviour)
public:
    engine::EventList<> onShowLose, onHideLose;
    void OnEnterStateRender() override { onShowLose.Invoke(); }
    void OnExitStateRender() override { onHideLose.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDelayReached() override;
};

// The time this screen shows is the time the task counts as done. A longer returnDelay gives a
// longer window.
class SortMedicationCompleteStateBehaviour : public SortMedicationResultState {
    ENGINE_COMPONENT(SortMedicationCompleteStateBehaviour)
public:
    engine::EventList<> onShow, onHide;
    void OnEnterStateRender() override { onShow.Invoke(); }
    void OnExitStateRender() override { onHide.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnDelayReached() override;
};

// Switches between the five screens. The task component goes through these methods rather than
// dealing with the underlying machine.
class SortMedicationStateMachine : public Arcade::ArcadeStateMachine {
    ENGINE_COMPONENT(SortMedicationStateMachine)
public:
    SortMedicationStateMachine() : ArcadeStateMachine("delay", "delayedStateId") {}

    engine::Ref<SortMedicationTitleStateBehaviour> titleState;
    engine::Ref<SortMedicationGameStateBehaviour> gameState;
    engine::Ref<SortMedicationWinStateBehaviour> winState;
    engine::Ref<SortMedicationLoseStateBehaviour> loseState;
    engine::Ref<SortMedicationCompleteStateBehaviour> completeState;

    // State authority only; the machine switches at once.
    template <class T>
    void serverSetState() {
        if (Machine()) RequestState(Machine()->GetState<T>(), true);
    }
    // Each GoTo looks its screen up by type; without an underlying machine the call does nothing.
    void GoToTitle() { serverSetState<SortMedicationTitleStateBehaviour>(); }
    void GoToGame() { serverSetState<SortMedicationGameStateBehaviour>(); }
    void GoToWin() { serverSetState<SortMedicationWinStateBehaviour>(); }
    void GoToLose() { serverSetState<SortMedicationLoseStateBehaviour>(); }
    void GoToComplete() { serverSetState<SortMedicationCompleteStateBehaviour>(); }
    // Back to the title unless the win or lose screen shows; only when nothing is pending.
    void TryReturnToTitle();
    // Ignored unless the game screen shows and this peer holds authority over it.
    void SetGamePaused(bool paused);
    bool IsShowing(const engine::netfsm::StateBehaviour* state) const { return IsActive(state); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    std::string MachineName() const override { return "Sort Medication"; }
    // The title comes first. A new screen must be added here as well as to the references above.
    std::vector<engine::netfsm::StateBehaviour*> MachineStates() const override {
        return {titleState.Get(), gameState.Get(), winState.Get(), loseState.Get(), completeState.Get()};
    }
};

} // namespace Orvane::Stations::SortMedication
