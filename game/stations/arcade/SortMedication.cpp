/*
 * Runs the sort medication game from the start button to the result screens. A press picks a
 * template and opens the game screen, whose tick feeds the stick and drives the spawner, while the
 * bottle and the pills move in the physics step. A pill that enters a trigger only records its
 * result in the game screen's networked count or flag; the next tick reads them and ends the game
 * through CompleteTask or GameOver. The result screens then time themselves out: win leads to
 * complete and on to the title, lose leads straight to the title.
 */
#include "game/stations/arcade/SortMedication.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/Format.h"
#include "engine/ui/TextComponent.h"
#include "game/mission/TaskSideEffects.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Stations::SortMedication {

// The strings are the names under which the values are visited, so they are separate from the C++
// member names.
void MedicationTemplateSO::Reflect(engine::FieldVisitor& v) {
    v("PillsNeeded", PillsNeeded);
    v("TargetPillSpawnChance", TargetPillSpawnChance);
    v("SpawnInterval", SpawnInterval);
    v("InitialSpeed", InitialSpeed);
    v("Gravity", Gravity);
}

void SortMedicationTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("templates", templates);
    v("winSideEffects", winSideEffects);
    v("gameOverSideEffects", gameOverSideEffects);
}

// ---- task component

void SortMedicationTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("stateMachine", stateMachine);
    v("joystick", joystick);
    v("startButton", startButton);
}

// Registers two of the screen changes by name, next to their direct callers in the result screens.
void SortMedicationTaskComponent::Methods(engine::MethodList& m) {
    m("GoToTitle", &SortMedicationTaskComponent::GoToTitle);
    m("GoToComplete", &SortMedicationTaskComponent::GoToComplete);
}

SortMedicationTaskSO* SortMedicationTaskComponent::Config() { return dynamic_cast<SortMedicationTaskSO*>(GetTaskConfig()); }

// Null when the task has no config of this type. Callers have to check, as both ticking and
// drawing of the game do.
MedicationTemplateSO* SortMedicationTaskComponent::GetCurrentTemplate() {
    SortMedicationTaskSO* config = Config();
    return config ? Arcade::TemplateAt(config->templates, templateIndex.Get()) : nullptr;
}

// The task reaches its goal of 1 only while the complete screen shows. During the win screen
// before it, the value is still 0.
std::int32_t SortMedicationTaskComponent::GetValue(std::uint16_t) {
    SortMedicationStateMachine* m = stateMachine.Get();
    return m && m->IsShowing(m->completeState.Get()) ? 1 : 0;
}

void SortMedicationTaskComponent::ApplyAll(const std::vector<engine::Ref<BaseTaskSideEffectSO>>& effects) {
    for (const auto& effect : effects) HandleTaskPenalty(effect.Get(), {});
}

// The screen change doesn't depend on the config: with a null config the win still shows and just
// the side effects are skipped.
void SortMedicationTaskComponent::CompleteTask() {
    if (auto* m = stateMachine.Get()) m->GoToWin();
    if (SortMedicationTaskSO* config = Config()) ApplyAll(config->winSideEffects);
}

void SortMedicationTaskComponent::GameOver() {
    if (auto* m = stateMachine.Get()) m->GoToLose();
    if (SortMedicationTaskSO* config = Config()) ApplyAll(config->gameOverSideEffects);
}

void SortMedicationTaskComponent::GoToTitle() {
    if (auto* m = stateMachine.Get()) m->GoToTitle();
}

void SortMedicationTaskComponent::GoToComplete() {
    if (auto* m = stateMachine.Get()) m->GoToComplete();
}

// The goal of 1 matches the 1 that GetValue reports for a finished game.
void SortMedicationTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    if (auto* m = stateMachine.Get()) m->TryReturnToTitle();
}

void SortMedicationTaskComponent::onReset() {
    Interactable::onReset();
    if (auto* m = stateMachine.Get()) m->TryReturnToTitle();
}

// Taking hold of the cabinet lifts the pause, so a game left halfway runs on from its stored
// count.
void SortMedicationTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) { SetCabinetPaused(false); }

void SortMedicationTaskComponent::SetCabinetPaused(bool paused) {
    if (auto* m = stateMachine.Get()) m->SetGamePaused(paused);
}

void SortMedicationTaskComponent::OnStartPressed() {
    SortMedicationStateMachine* m = stateMachine.Get();
    // A press counts on the title or the lose screen, so a lost game can be restarted without
    // waiting for the title. During play, win or complete it is ignored.
    if (!m || !(m->IsShowing(m->titleState.Get()) || m->IsShowing(m->loseState.Get()))) return;
    SortMedicationTaskSO* config = Config();
    const int count = config ? static_cast<int>(config->templates.size()) : 0;
    if (count == 0) {
        engine::Debug::LogError("CONTENT BUG!!!!: SortMedicationTaskComponent " + gameObject()->name() + " has no pill templates",
                                this);
        return;
    }
    engine::net::NetworkRNG rng(Arcade::StartPressSeed(Runner()));
    // Stored from 1 upwards: with 3 templates the result is 1, 2 or 3, and the initial 0 stays
    // distinct from each pick. It must be set before GoToGame, because entering the game screen
    // reads the template.
    templateIndex = static_cast<std::uint16_t>(1 + rng.RangeExclusive(0, count));
    m->GoToGame();
}

// ---- bottle

void BottleController::Reflect(engine::FieldVisitor& v) {
    v("joystick", joystick);
    v("baseSpeed", baseSpeed);
    v("inputDeadZone", inputDeadZone);
    v("speedCurve", speedCurve);
    v("rb", rb);
    v("leftBound", leftBound);
    v("rightBound", rightBound);
}

// Turns the two bounds into an origin, a unit direction and a length, which Move and ResetBottle
// work with. The bounds are read once, so moving them later doesn't move the rail.
void BottleController::Awake() {
    if (!rb.IsSet()) rb = GetComponent<engine::physics::Rigidbody>();
    const engine::Vector3 left = leftBound.Get() ? leftBound->position() : transform()->position();
    // Without a right bound the rail has no length, and the bottle stays at its left end.
    const engine::Vector3 right = rightBound.Get() ? rightBound->position() : left;
    railOrigin = left;
    railLength = (right - left).magnitude();
    // Dividing by a length near 0 would give an unusable direction, so such a rail gets the zero
    // vector.
    railDir = railLength < 0.00001f ? engine::Vector3::zero : (right - left) / railLength;
}

// With a rigidbody the move goes through physics, so the body takes part in the step; the
// transform is set directly only without one.
void BottleController::MoveTo(engine::Vector3 position) {
    if (auto* body = rb.Get())
        body->MovePosition(position);
    else
        transform()->SetPosition(position);
}

// Clears leftover velocity first, then centres the bottle: on a rail of length 4 it stands 2 from
// the left bound.
void BottleController::ResetBottle() {
    if (auto* body = rb.Get()) body->SetVelocity(engine::Vector3::zero);
    MoveTo(railOrigin + railDir * (railLength / 2));
}

// Reads the stick that the game screen feeds in its own tick, so both must refer to the same
// joystick.
void BottleController::FixedUpdate() {
    const float x = joystick.Get() ? joystick->GetJoystickValues().x : 0.0f;
    Move(x, engine::Time::fixedDeltaTime());
}

// Example with the default values: x = 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, the linear curve keeps
// 0.5, and a step of 0.02 s moves the bottle 0.02 * 4 * 0.5 = 0.04 to the right.
void BottleController::Move(float x, float dt) {
    if (std::fabs(x) < inputDeadZone) return;
    // Rescales what lies beyond the dead zone to 0..1, so movement starts gently at its edge
    // instead of with a jump. A dead zone of 1 or more would make the divisor 0 or negative, hence
    // the separate case.
    float a = inputDeadZone >= 1 ? 0.0f : std::clamp((std::fabs(x) - inputDeadZone) / (1 - inputDeadZone), 0.0f, 1.0f);
    a = speedCurve.Evaluate(a);
    // The curve sees only the size of the deflection; the sign of x chooses the direction. The
    // clamp keeps a curve that overshoots from exceeding baseSpeed.
    const float step = dt * (x >= 0 ? baseSpeed : -baseSpeed) * std::clamp(a, 0.0f, 1.0f);
    const engine::Vector3 current = rb.Get() ? rb->position() : transform()->position();
    // Projects the position onto the rail and clamps it, so any sideways drift is dropped and the
    // bottle can't pass either end.
    const float s = std::clamp(engine::Vector3::Dot(current - railOrigin, railDir) + step, 0.0f, railLength);
    MoveTo(railOrigin + railDir * s);
}

// ---- pills

void PillBehaviour::Reflect(engine::FieldVisitor& v) { v("rb", rb); }

void PillBehaviour::Awake() {
    if (!rb.IsSet()) rb = GetComponent<engine::physics::Rigidbody>();
}

void PillBehaviour::Setup(bool isCorrectPill, SortMedicationGameStateBehaviour* game) {
    correctPill = isCorrectPill;
    gs = game;
}

// Without a template the pill keeps gravity 0 and gets no starting speed.
void PillBehaviour::InitPhysics(const MedicationTemplateSO* tpl, engine::Vector3 initDirection) {
    if (!tpl) return;
    if (auto* body = rb.Get()) {
        // The engine's gravity is turned off because FixedUpdate applies the template's own; with
        // both, pills would fall faster than configured.
        body->SetUseGravity(false);
        body->SetVelocity(initDirection * tpl->InitialSpeed);
    }
    gravity = tpl->Gravity;
}

// Acceleration mode ignores mass, so light and heavy pill prefabs fall alike.
void PillBehaviour::FixedUpdate() {
    if (auto* body = rb.Get()) body->AddForce(engine::Vector3(0, -gravity, 0), engine::physics::ForceMode::Acceleration);
}

// The goal trigger counts the pill and removes it. The fail trigger only removes it: letting a
// pill drop past the bottle costs nothing, whichever kind it is.
void PillBehaviour::OnTriggerEnter(engine::physics::Collider* other) {
    if (!other) return;
    if (other->CompareTag("GoalTrigger")) {
        if (SortMedicationGameStateBehaviour* game = gs.Get()) {
            if (correctPill)
                game->OnCorrectPillCaught();
            else
                game->OnWrongPillCaught();
        }
        engine::Object::Destroy(gameObject());
    } else if (other->CompareTag("FailTrigger")) {
        engine::Object::Destroy(gameObject());
    }
}

// ---- spawner

void MedicationPillSpawner::Reflect(engine::FieldVisitor& v) {
    v("targetPillPrefab", targetPillPrefab);
    v("failPillPrefabs", failPillPrefabs);
    v("edgeStart", edgeStart);
    v("edgeEnd", edgeEnd);
    v("dropDirectionLocal", dropDirectionLocal);
}

// Clears the pills of an earlier game before the new template takes over. Passing null leaves the
// spawner without a template, and Tick then does nothing.
void MedicationPillSpawner::BeginSpawning(MedicationTemplateSO* t) {
    StopSpawning();
    tpl = t;
    // Starts with a full interval, so the first pill doesn't appear the moment the game opens.
    nextSpawnTime = t ? t->SpawnInterval : 0.0f;
}

// Removes the pills below this transform and leaves other children alone. The timer isn't touched;
// new pills cease because only the game screen calls Tick.
void MedicationPillSpawner::StopSpawning() {
    for (engine::Transform* child : transform()->Children())
        if (child->GetComponent<PillBehaviour>()) engine::Object::Destroy(child->gameObject());
}

// A tick either spawns or counts down, not both. With an interval of 0.75 and ticks of 0.25, three
// ticks bring the timer to 0 and the fourth spawns.
void MedicationPillSpawner::Tick(float deltaTime) {
    MedicationTemplateSO* t = tpl.Get();
    if (!t) return;
    if (nextSpawnTime <= 0) {
        SpawnPill();
        nextSpawnTime = t->SpawnInterval;
    } else {
        nextSpawnTime -= deltaTime;
    }
}

// Picks a random point between the two edges, a random rotation and a kind, then starts the pill
// moving. The pill becomes a child of the spawner, which is how StopSpawning finds it again.
void MedicationPillSpawner::SpawnPill() {
    MedicationTemplateSO* t = tpl.Get();
    if (!t) return;
    const float along = std::clamp(engine::Random::value(), 0.0f, 1.0f);
    const engine::Vector3 a = edgeStart.Get() ? edgeStart->position() : transform()->position();
    // A single edge gives one fixed spawn point, and without a start edge the spawner's own
    // position takes its place.
    const engine::Vector3 b = edgeEnd.Get() ? edgeEnd->position() : a;
    const engine::Vector3 position = a + (b - a) * along;
    const float ex = static_cast<float>(engine::Random::Range(0, 360));
    const float ey = static_cast<float>(engine::Random::Range(0, 360));
    const float ez = static_cast<float>(engine::Random::Range(0, 360));
    // A chance of 0.4 makes about 4 in 10 pills the wanted kind; the rest are drawn evenly from
    // the fail prefabs.
    const bool correct = engine::Random::value() < t->TargetPillSpawnChance;
    const engine::GameObject* prefab = targetPillPrefab.Get();
    if (!correct) {
        prefab = nullptr;
        if (!failPillPrefabs.empty())
            prefab = failPillPrefabs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(failPillPrefabs.size())))].Get();
    }
    // With no prefab for the drawn kind this turn yields no pill, and the next try comes after a
    // full interval.
    if (!prefab) return;
    engine::GameObject* pill = engine::Instantiate(prefab, position, engine::Quaternion::Euler(ex, ey, ez), transform());
    pill->SetActive(true);
    auto* behaviour = pill->GetComponent<PillBehaviour>();
    if (!behaviour) return;
    behaviour->Setup(correct, game.Get());
    // The direction is set in the spawner's local space, so a tilted cabinet drops its pills along
    // its own axis.
    engine::Vector3 direction = transform()->TransformDirection(dropDirectionLocal);
    // A zero direction lets the pill start at rest and fall by gravity alone.
    direction = direction.magnitude() < 0.00001f ? engine::Vector3::zero : direction.normalized();
    behaviour->InitPhysics(t, direction);
}

// ---- screens

void SortMedicationTitleStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("task", task);
    v("joystick", joystick);
    v("onShowTitle", onShowTitle);
    v("onHideTitle", onHideTitle);
    v("onShowActive", onShowActive);
    v("onShowNotActive", onShowNotActive);
}

void SortMedicationTitleStateBehaviour::OnFixedUpdate() {
    SortMedicationTaskComponent* t = task.Get();
    if (t && t->IsInteracting()) Arcade::FeedStick(joystick.Get(), t->TaskInput());
}

void SortMedicationTitleStateBehaviour::OnEnterStateRender() {
    onShowTitle.Invoke();
    Arcade::SyncBanner(task.Get() && task->IsActiveTask(), showingActive, true, onShowActive, onShowNotActive);
}

void SortMedicationTitleStateBehaviour::OnRender() {
    Arcade::SyncBanner(task.Get() && task->IsActiveTask(), showingActive, false, onShowActive, onShowNotActive);
}

void SortMedicationGameStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("task", task);
    v("spawner", spawner);
    v("bottle", bottle);
    v("counterText", counterText);
    v("joystick", joystick);
    v("onShowGame", onShowGame);
    v("onHideGame", onHideGame);
    v("onFail", onFail);
}

// The loss isn't carried out here, inside the physics callback. The flag is picked up by the next
// tick, while onFail plays at once.
void SortMedicationGameStateBehaviour::OnWrongPillCaught() {
    if (HasStateAuthority()) failFlag = true;
    onFail.Invoke();
}

// Stops at 255, since the count is stored in 8 bits and would otherwise wrap to 0. A template
// therefore can't usefully ask for more than 255 pills.
void SortMedicationGameStateBehaviour::OnCorrectPillCaught() {
    if (HasStateAuthority()) pillCount = static_cast<std::uint8_t>(std::min(255, pillCount.Get() + 1));
}

// Resets the round completely. The spawner gets its game reference before spawning begins, so that
// each pill can be told whom to report to.
void SortMedicationGameStateBehaviour::OnEnterState() {
    pillCount = 0;
    failFlag = false;
    IsPaused = false;
    if (auto* b = bottle.Get()) b->ResetBottle();
    if (auto* s = spawner.Get()) {
        s->game = this;
        s->BeginSpawning(task.Get() ? task->GetCurrentTemplate() : nullptr);
    }
}

void SortMedicationGameStateBehaviour::OnFixedUpdate() {
    // A paused game returns before the spawner and the result checks, so the countdown to the next
    // pill stands still.
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this) || IsPaused.Get()) return;
    SortMedicationTaskComponent* t = task.Get();
    MedicationTemplateSO* tpl = t ? t->GetCurrentTemplate() : nullptr;
    if (!t || !tpl) return;
    if (t->IsInteracting()) Arcade::FeedStick(joystick.Get(), t->TaskInput());
    MedicationPillSpawner* s = spawner.Get();
    // A player who took the game over from another peer starts this peer's spawner.
    if (s && !s->HasBegun()) {
        s->game = this;
        s->BeginSpawning(tpl);
    }
    if (s) s->Tick(Runner()->DeltaTime());
    // The wrong pill is checked first: if it is caught before the same tick as the last needed
    // pill, the game is lost.
    if (failFlag.Get()) {
        if (s) s->StopSpawning();
        t->GameOver();
    } else if (pillCount.Get() >= tpl->PillsNeeded) {
        if (s) s->StopSpawning();
        t->CompleteTask();
    }
}

void SortMedicationGameStateBehaviour::OnRender() {
    SortMedicationTaskComponent* t = task.Get();
    MedicationTemplateSO* tpl = t ? t->GetCurrentTemplate() : nullptr;
    // Shows progress as caught/needed, for example 2/4. Without a template the text stays as it
    // was.
    if (auto* text = counterText.Get(); text && tpl) text->SetText(engine::Format("{0}/{1}", pillCount.Get(), tpl->PillsNeeded));
}

void SortMedicationResultState::Reflect(engine::FieldVisitor& v) {
    v("returnDelay", returnDelay);
    v("task", task);
}

// Adds up tick time and acts on the tick that reaches the delay: with a delay of 2 and ticks of
// 0.25 that is the eighth. A delay of 0 moves on in the first tick.
void SortMedicationResultState::OnFixedUpdate() {
    elapsed = elapsed.Get() + Runner()->DeltaTime();
    if (elapsed.Get() < returnDelay) return;
    OnDelayReached();
    // Put back to 0 after a full count, so the next showing of this screen doesn't time out at
    // once.
    elapsed = 0.0f;
}

void SortMedicationWinStateBehaviour::Reflect(engine::FieldVisitor& v) {
    SortMedicationResultState::Reflect(v);
    v("onShowWin", onShowWin);
    v("onHideWin", onHideWin);
}

// Goes to the complete screen rather than the title, because only there does GetValue report the
// task as done.
void SortMedicationWinStateBehaviour::OnDelayReached() {
    if (auto* t = task.Get()) t->GoToComplete();
}

void SortMedicationLoseStateBehaviour::Reflect(engine::FieldVisitor& v) {
    SortMedicationResultState::Reflect(v);
    v("onShowLose", onShowLose);
    v("onHideLose", onHideLose);
}

// Returns to the title and releases a player who is still at the cabinet. The win and complete
// screens don't end the interaction.
void SortMedicationLoseStateBehaviour::OnDelayReached() {
    if (auto* t = task.Get()) {
        t->GoToTitle();
        if (t->IsInteracting()) t->EndInteract();
    }
}

void SortMedicationCompleteStateBehaviour::Reflect(engine::FieldVisitor& v) {
    SortMedicationResultState::Reflect(v);
    v("onShow", onShow);
    v("onHide", onHide);
}

void SortMedicationCompleteStateBehaviour::OnDelayReached() {
    if (auto* t = task.Get()) t->GoToTitle();
}

// ---- state machine

void SortMedicationStateMachine::Reflect(engine::FieldVisitor& v) {
    v("titleState", titleState);
    v("gameState", gameState);
    v("winState", winState);
    v("loseState", loseState);
    v("completeState", completeState);
}

void SortMedicationStateMachine::TryReturnToTitle() {
    if (IsShowing(winState.Get()) || IsShowing(loseState.Get())) return;
    // A negative id means that no delayed switch is waiting; a waiting one is left to run its
    // course.
    if (PendingStateId() < 0) GoToTitle();
}

// Pausing applies only to a running game and only on the peer with authority, since IsPaused is
// networked. On another screen the call has no effect.
void SortMedicationStateMachine::SetGamePaused(bool paused) {
    SortMedicationGameStateBehaviour* game = gameState.Get();
    if (!game || !IsShowing(game) || !game->HasStateAuthority()) return;
    game->IsPaused = paused;
}

} // namespace Orvane::Stations::SortMedication
