/*
 * Runs a cabinet game in which the player steers a collector sideways while checkpoints fall, each
 * offering a left and a right score operation. A start press picks a template and switches to the
 * game screen, whose entry sets up the run. Every unpaused tick then moves the collector, moves
 * the checkpoint and applies it once it reaches the collector's height. Reaching the goal score
 * closes the task and asks for the win screen, while a score of 0 or less applies penalties and
 * asks for the lose screen. Both result screens time themselves and go back to the title. The
 * states find the task component on their own object and read the chosen template through it.
 */
#include "game/stations/arcade/SolarCollection.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/Renderer.h"
#include "engine/render/effects/ParticleSystem.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/collections/CollectionExtensions.h"
#include "game/mission/TaskSideEffects.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>
#include <cmath>

using Orvane::Stations::Arcade::FloorToInt32;
using Orvane::Stations::Arcade::WrappingAdd;
using Orvane::Stations::Arcade::WrappingMul;
using Orvane::Stations::Arcade::WrappingSub;

// ---- configuration

namespace Orvane::Stations {

// Returns the new score and leaves storing it to the caller. None, or a type outside the enum,
// gives the score back unchanged.
std::int32_t SolarCollectionTemplateSO::Operation::AdjustScore(std::int32_t score) const {
    switch (Type) {
    case OperationType::Addition: return WrappingAdd(score, Value);
    // Subtraction stops at 0: a score of 5 with Value 8 gives 0, not -3. ApplyCheckpoint treats
    // that 0 as the end of the run.
    case OperationType::Subtraction: return std::max<std::int32_t>(0, WrappingSub(score, Value));
    case OperationType::Multiplication: return WrappingMul(score, Value);
    // The division is done in float and rounded down, so a score of 7 with Value 2 gives 3.5 and
    // then 3.
    case OperationType::Division: return FloorToInt32(static_cast<float>(score) / static_cast<float>(Value));
    case OperationType::None: break;
    }
    return score;
}

// Builds the label shown on a checkpoint side: Value 5 reads "x 5" as a multiplication, and a bare
// "5" when the type is None.
std::string SolarCollectionTemplateSO::Operation::ToString() const {
    const char* format = "{0}";
    switch (Type) {
    case OperationType::Addition: format = "+ {0}"; break;
    case OperationType::Subtraction: format = "- {0}"; break;
    case OperationType::Multiplication: format = "x {0}"; break;
    case OperationType::Division: format = "/ {0}"; break;
    case OperationType::None: break;
    }
    return engine::Format(format, Value);
}

void SolarCollectionTemplateSO::Operation::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("Value", Value);
}

void SolarCollectionTemplateSO::Checkpoint::Reflect(engine::FieldVisitor& v) {
    v("Left", Left);
    v("Right", Right);
}

// Numbers run through the initial checkpoints first and on into the additional ones. With 3
// initial and 4 additional, 0 to 2 are initial, 3 to 6 additional, and 7 gives nullptr.
// CheckpointList stores these numbers, so changing the order of the two lists changes what a
// stored number means.
const SolarCollectionTemplateSO::Checkpoint* SolarCollectionTemplateSO::GetCheckpoint(std::uint16_t number) const {
    if (number < InitialCheckpoints.size()) return &InitialCheckpoints[number];
    // The unsigned subtraction cannot wrap, because the line above has already returned for every
    // number below the initial count.
    const size_t extra = number - InitialCheckpoints.size();
    return extra < AdditionalCheckpoints.size() ? &AdditionalCheckpoints[extra] : nullptr;
}

void SolarCollectionTemplateSO::Reflect(engine::FieldVisitor& v) {
    v("StartScore", StartScore);
    v("GoalScore", GoalScore);
    v("CheckpointSpeed", CheckpointSpeed);
    v("DelayBetweenCheckpoints", DelayBetweenCheckpoints);
    v("InitialCheckpoints", InitialCheckpoints);
    v("AdditionalCheckpoints", AdditionalCheckpoints);
}

void SolarCollectionTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Templates", Templates);
    v("GameOverSideEffects", GameOverSideEffects);
}

namespace {
using Checkpoint = SolarCollectionTemplateSO::Checkpoint;
// Upper limit for one whole pass over a template. Playable and Template test against it, and
// RefillCheckpoints stops adding at it, so the three have to stay in step.
constexpr int kCheckpointCapacity = 64;

// A template the game can play: its passes fit the checkpoint list.
bool Playable(const SolarCollectionTemplateSO* t) {
    // A null template is refused silently; only a template with a bad checkpoint count is logged
    // as a content error.
    if (!t) return false;
    if (t->CheckpointCount() == 0 || t->CheckpointCount() > kCheckpointCapacity) {
        engine::Debug::LogError(engine::Format("CONTENT BUG!!!!: solar collection template {0} has {1} checkpoints; 1 to {2} fit",
                                               t->name(), t->CheckpointCount(), kCheckpointCapacity),
                                t);
        return false;
    }
    return true;
}
} // namespace

// ---- task component

void SolarCollectionTaskComponent::Reflect(engine::FieldVisitor& v) {
    Interactable::Reflect(v);
    v("StateMachine", StateMachine);
    v("Joystick", Joystick);
    v("StartButton", StartButton);
    v("SparklesVfx", SparklesVfx);
    v("highlightMaterial", highlightMaterial);
    v("joystickSphere", joystickSphere);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
}

// Gives null when there is no config or it is of another type, which is why the callers test the
// result.
SolarCollectionTaskSO* SolarCollectionTaskComponent::Config() { return dynamic_cast<SolarCollectionTaskSO*>(GetTaskConfig()); }

SolarCollectionTemplateSO* SolarCollectionTaskComponent::GetCurrentTemplate() {
    SolarCollectionTaskSO* config = Config();
    return config ? Arcade::TemplateAt(config->Templates, TemplateIndex.Get()) : nullptr;
}

// The task id plays no part. The value is 0 while the task is active and 1 once it is not, which
// meets the goal of 1 set in recalculateGoal.
std::int32_t SolarCollectionTaskComponent::GetValue(std::uint16_t) { return IsActive.Get() ? 0 : 1; }

void SolarCollectionTaskComponent::ReturnToTitleRule() {
    if (auto* m = StateMachine.Get()) m->TryToReturnToTitle();
}

void SolarCollectionTaskComponent::recalculateGoal() {
    IsActive = true;
    TaskGoalValue = 1;
    ReturnToTitleRule();
}

// Index 0 stands apart from the start press, which stores the drawn position plus one. The screen
// goes back to the title only if no result screen is showing or pending.
void SolarCollectionTaskComponent::onReset() {
    Interactable::onReset();
    IsActive = false;
    TemplateIndex = 0;
    ReturnToTitleRule();
}

void SolarCollectionTaskComponent::Highlight(bool on) {
    // The sparkles are told to start or stop on every call, even a repeated one; the check on
    // highlighted further down guards only the material.
    if (auto* sparkles = SparklesVfx.Get()) {
        if (on)
            sparkles->StartSparkles();
        else
            sparkles->StopSparkles();
    }
    // One highlight at a time, however often it is asked for.
    if (on == highlighted) return;
    highlighted = on;
    if (on)
        Arcade::AddHighlightMaterial(joystickSphere.Get(), highlightMaterial);
    else
        Arcade::RemoveHighlightMaterial(joystickSphere.Get());
}

// The stick is highlighted only on the title screen, where a start press can begin a run. Lifting
// the pause lets a run that was left midway carry on.
void SolarCollectionTaskComponent::onInteractStart(Orvane::Interactable::PlayerInteractController*) {
    if (SolarCollectionStateMachine* m = StateMachine.Get(); m && m->IsShowing(m->TitleState.Get())) Highlight(true);
    SetCabinetPaused(false);
}

void SolarCollectionTaskComponent::onInteractFinish() {
    Highlight(false);
    ArcadeTaskComponent::onInteractFinish();
}

void SolarCollectionTaskComponent::SetCabinetPaused(bool paused) {
    if (auto* m = StateMachine.Get()) m->SetGamePaused(paused);
}

// Presses outside the title screen are ignored, so a running game or a result screen cannot be
// restarted from the button.
void SolarCollectionTaskComponent::OnStartPressed() {
    SolarCollectionStateMachine* m = StateMachine.Get();
    if (!m || !m->IsShowing(m->TitleState.Get())) return;
    Highlight(false);
    engine::net::NetworkRNG rng(Arcade::StartPressSeed(Runner()));
    SolarCollectionTaskSO* config = Config();
    const int count = config ? static_cast<int>(config->Templates.size()) : 0;
    // The stored index counts from one: with 4 templates the draw gives 0 to 3 and 1 to 4 is
    // stored. It must be written before GoToGame, since entering the game state looks up the
    // template through it.
    TemplateIndex = static_cast<std::uint16_t>(1 + rng.RangeExclusive(0, count));
    m->GoToGame();
}

// Clearing IsActive is what raises GetValue from 0 to 1 and so finishes the task.
void SolarCollectionTaskComponent::CompleteTask() {
    if (auto* m = StateMachine.Get()) m->GoToWin();
    IsActive = false;
}

// IsActive stays set here, so the task remains open after a loss and the player can try again. The
// stick is highlighted again for that next attempt.
void SolarCollectionTaskComponent::GameOver() {
    if (auto* m = StateMachine.Get()) m->GoToLose();
    if (SolarCollectionTaskSO* config = Config())
        for (const auto& effect : config->GameOverSideEffects) HandleTaskPenalty(effect.Get(), {});
    Highlight(true);
}

void SolarCollectionTaskComponent::OnIsActiveChanged() {
    if (IsActive.Get())
        OnActive.Invoke();
    else
        OnInactive.Invoke();
}

// ---- title screen

void SolarCollectionTitleStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("OnShowTitle", OnShowTitle);
    v("OnHideTitle", OnHideTitle);
    v("OnShowActive", OnShowActive);
    v("OnShowNotActive", OnShowNotActive);
}

// The stick follows the input on the title screen too, but only while a player is interacting with
// the cabinet.
void SolarCollectionTitleStateBehaviour::OnFixedUpdate() {
    auto* task = GetComponent<SolarCollectionTaskComponent>();
    if (task && task->IsInteracting()) Arcade::FeedStick(task->Joystick.Get(), task->TaskInput());
}

void SolarCollectionTitleStateBehaviour::OnEnterStateRender() {
    OnShowTitle.Invoke();
    auto* task = GetComponent<SolarCollectionTaskComponent>();
    Arcade::SyncBanner(task && task->IsActive.Get(), isShowingActive, true, OnShowActive, OnShowNotActive);
}

void SolarCollectionTitleStateBehaviour::OnRender() {
    auto* task = GetComponent<SolarCollectionTaskComponent>();
    Arcade::SyncBanner(task && task->IsActive.Get(), isShowingActive, false, OnShowActive, OnShowNotActive);
}

void SolarCollectionTitleStateBehaviour::OnExitStateRender() { OnHideTitle.Invoke(); }

// ---- game screen

void SolarCollectionGameStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("ScoreTexts", ScoreTexts);
    v("ScoreFill", ScoreFill);
    v("ScoreFillWidth", ScoreFillWidth);
    v("MaskTransform", MaskTransform);
    v("PlayerTransform", PlayerTransform);
    v("PlayerSpeed", PlayerSpeed);
    v("PlayerPosY", PlayerPosY);
    v("PlayerScaleAtZeroScore", PlayerScaleAtZeroScore);
    v("PlayerScaleAtGoalScore", PlayerScaleAtGoalScore);
    v("PlayerSpeedModAtZeroScore", PlayerSpeedModAtZeroScore);
    v("PlayerSpeedModAtGoalScore", PlayerSpeedModAtGoalScore);
    v("CheckpointTransform", CheckpointTransform);
    v("LeftCheckpointText", LeftCheckpointText);
    v("RightCheckpointText", RightCheckpointText);
    v("CheckpointTopBuffer", CheckpointTopBuffer);
    v("CheckpointBottomBuffer", CheckpointBottomBuffer);
    v("OnShowGame", OnShowGame);
    v("OnHideGame", OnHideGame);
    v("OnPaused", OnPaused);
    v("OnUnpaused", OnUnpaused);
    v("OnLeftCheckpointGood", OnLeftCheckpointGood);
    v("OnLeftCheckpointBad", OnLeftCheckpointBad);
    v("OnRightCheckpointGood", OnRightCheckpointGood);
    v("OnRightCheckpointBad", OnRightCheckpointBad);
    v("OnLeftCheckpointPassed", OnLeftCheckpointPassed);
    v("OnRightCheckpointPassed", OnRightCheckpointPassed);
    v("OnPointGoDown", OnPointGoDown);
    v("OnPointGoUp", OnPointGoUp);
    v("OnGameWin", OnGameWin);
    v("OnGameOver", OnGameOver);
}

SolarCollectionTaskComponent* SolarCollectionGameStateBehaviour::Task() const {
    return GetComponent<SolarCollectionTaskComponent>();
}

// Applies the same limits as Playable but without logging, because it is called several times per
// tick and per frame. Callers get either null or a template with 1 to 64 checkpoints.
SolarCollectionTemplateSO* SolarCollectionGameStateBehaviour::Template() const {
    SolarCollectionTaskComponent* task = Task();
    SolarCollectionTemplateSO* t = task ? task->GetCurrentTemplate() : nullptr;
    return t && t->CheckpointCount() > 0 && t->CheckpointCount() <= kCheckpointCapacity ? t : nullptr;
}

// Without a mask the width is 0; the height below does the same, which leaves just the two buffers
// as the checkpoint's travel.
float SolarCollectionGameStateBehaviour::PlayAreaWidth() const {
    auto* mask = MaskTransform.Get();
    return mask ? mask->rect().width : 0.0f;
}

float SolarCollectionGameStateBehaviour::PlayAreaHeight() const {
    auto* mask = MaskTransform.Get();
    return mask ? mask->rect().height : 0.0f;
}

// The game starts out paused, so OnFixedUpdate does nothing until OnEnterState or SetGamePaused
// lifts the pause.
void SolarCollectionGameStateBehaviour::Spawned() {
    StateBehaviour::Spawned();
    if (HasStateAuthority()) IsPaused = true;
}

void SolarCollectionGameStateBehaviour::OnPausedChanged() {
    if (IsPaused.Get())
        OnPaused.Invoke();
    else
        OnUnpaused.Invoke();
}

// The front of CheckpointList is the checkpoint on screen; the rest are waiting. Null means there
// is no playable template or the list is empty.
const Checkpoint* SolarCollectionGameStateBehaviour::CurrentCheckpoint() {
    SolarCollectionTemplateSO* t = Template();
    if (!t || CheckpointList.IsEmpty()) return nullptr;
    return t->GetCheckpoint(CheckpointList.Get(0));
}

void SolarCollectionGameStateBehaviour::OnEnterState() {
    SolarCollectionTaskComponent* task = Task();
    // Playable is used here rather than Template alone so that a bad template is logged on entry.
    // On refusal the pause flag and the run's values keep what they had.
    if (!Playable(task ? task->GetCurrentTemplate() : nullptr)) return;
    SolarCollectionTemplateSO* t = Template();
    // The entry has to lift the pause itself: SetGamePaused ignores calls made while the title
    // shows, and that includes the one made when the player took hold of the cabinet.
    IsPaused = false;
    Score = t->StartScore;
    PlayerPosition = engine::Vector3(0, PlayerPosY, 0);
    CheckpointList.Clear();
    // The initial checkpoints are played once in their written order. Later passes come from
    // RefillCheckpoints, which shuffles them together with the additional ones. No capacity test
    // is needed, since Playable has already bounded the total.
    for (size_t i = 0; i < t->InitialCheckpoints.size(); ++i) CheckpointList.Add(static_cast<std::uint16_t>(i));
    // A template without initial checkpoints starts with a shuffled pass.
    if (CheckpointList.IsEmpty()) RefillCheckpoints();
    CheckpointPosition = engine::Vector3(0, CheckpointTopBuffer + PlayAreaHeight() / 2, 0);
    HasPlayerHitCheckpoint = false;
    SequentialNegativeCheckpointsPassed = 0;
}

void SolarCollectionGameStateBehaviour::RefillCheckpoints() {
    SolarCollectionTemplateSO* t = Template();
    if (!t) return;
    std::vector<std::uint16_t> order(static_cast<size_t>(t->CheckpointCount()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
    // Shuffles until an order has no run of negative checkpoints as long as the cap. After
    // MAX_SHUFFLE_CHECKS rejected orders, one more shuffle is taken unchecked, so a template made
    // up mostly of negative checkpoints cannot loop forever.
    for (int attempt = 0;; ++attempt) {
        KestrumGames::Collections::Extensions::CollectionExtensions::Shuffle(order);
        if (attempt >= MAX_SHUFFLE_CHECKS) break;
        // The count starts from the negatives already passed, so a long run cannot form across the
        // seam between two passes. With a cap of 3 and 2 just passed, an order that opens with a
        // negative one is rejected.
        int run = SequentialNegativeCheckpointsPassed.Get();
        bool rejected = false;
        for (std::uint16_t n : order) {
            const Checkpoint* c = t->GetCheckpoint(n);
            run = c && c->IsNegative() ? run + 1 : 0;
            if (run >= SEQUENTIAL_NEGATIVE_CHECKPOINT_CAP) {
                rejected = true;
                break;
            }
        }
        if (!rejected) break;
    }
    // What is left of the list and a whole pass fit, since a pass holds at most the capacity
    // and the list is refilled only when empty.
    for (std::uint16_t n : order) {
        if (CheckpointList.Count() >= kCheckpointCapacity) break;
        CheckpointList.Add(n);
    }
}

// The order matters: the checkpoint is applied last, so the side and the height are judged by this
// tick's positions. While paused nothing moves, the delay does not count down and the stick is not
// fed.
void SolarCollectionGameStateBehaviour::OnFixedUpdate() {
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this) || IsPaused.Get()) return;
    SolarCollectionTaskComponent* task = Task();
    if (task && task->IsInteracting()) Arcade::FeedStick(task->Joystick.Get(), task->TaskInput());
    const float dt = Runner()->DeltaTime();
    MoveCollector(dt);
    MoveCheckpoint(dt);
    ApplyCheckpoint();
}

void SolarCollectionGameStateBehaviour::MoveCollector(float dt) {
    SolarCollectionTemplateSO* t = Template();
    SolarCollectionTaskComponent* task = Task();
    auto* joystick = task ? task->Joystick.Get() : nullptr;
    if (!t || !joystick) return;
    const engine::Vector2 stick = joystick->GetJoystickValues();
    // A stick at rest leaves the stored position unwritten.
    if (stick.x == 0 && stick.y == 0) return;
    // Progress towards the goal, from 0 to 1, blends the two speed modifiers. With PlayerSpeed
    // 100, modifiers 1 and 0.5, and a score halfway to the goal, the speed is 75.
    const float p = std::clamp(static_cast<float>(Score.Get()) / static_cast<float>(t->GoalScore), 0.0f, 1.0f);
    const float speed = PlayerSpeed * (PlayerSpeedModAtZeroScore + (PlayerSpeedModAtGoalScore - PlayerSpeedModAtZeroScore) * p);
    const float collectorWidth = PlayerTransform.Get() ? PlayerTransform->rect().width : 0.0f;
    // The position is the collector's centre, so half its width is kept free at each edge: an area
    // of 400 and a collector of 40 allow -180 to 180.
    const float half = (PlayAreaWidth() - collectorWidth) / 2;
    // The max keeps the upper bound from falling below the lower one when the collector is wider
    // than the area; std::clamp is undefined for crossed bounds.
    const float x = std::clamp(PlayerPosition.Get().x + stick.x * speed * dt, -half, std::max(half, -half));
    PlayerPosition = engine::Vector3(x, PlayerPosY, 0);
}

void SolarCollectionGameStateBehaviour::MoveCheckpoint(float dt) {
    SolarCollectionTemplateSO* t = Template();
    if (!t) return;
    engine::Vector3 pos = CheckpointPosition.Get();
    // While the delay runs, the next checkpoint waits at the top. The delay may end slightly below
    // 0, which the test treats as finished.
    if (CheckpointDelay.Get() > 0) {
        CheckpointDelay = CheckpointDelay.Get() - dt;
    } else {
        pos = engine::Vector3(0, pos.y - t->CheckpointSpeed * dt, 0);
        CheckpointPosition = pos;
    }
    // The checkpoint has to leave the area and the bottom buffer before it is replaced. With a
    // height of 200, a top buffer of 20 and a bottom buffer of 30 it falls from 120 to -130.
    if (pos.y > -(PlayAreaHeight() / 2) - CheckpointBottomBuffer) return;
    CheckpointPosition = engine::Vector3(0, PlayAreaHeight() / 2 + CheckpointTopBuffer, 0);
    // Dropping the front makes the next number current. The refill must come after the removal, as
    // it runs only on an empty list and would otherwise leave a tick with no checkpoint.
    if (!CheckpointList.IsEmpty()) CheckpointList.RemoveAt(0);
    if (CheckpointList.IsEmpty()) RefillCheckpoints();
    // Rearms ApplyCheckpoint for the new checkpoint; without this it would fall past the collector
    // with no effect.
    HasPlayerHitCheckpoint = false;
    if (t->DelayBetweenCheckpoints > 0) CheckpointDelay = t->DelayBetweenCheckpoints;
}

// Applies each checkpoint once. HasPlayerHitCheckpoint stays set until MoveCheckpoint brings the
// next one, otherwise the operation would repeat every tick on the way down.
void SolarCollectionGameStateBehaviour::ApplyCheckpoint() {
    SolarCollectionTemplateSO* t = Template();
    if (!t || HasPlayerHitCheckpoint.Get()) return;
    const Checkpoint* checkpoint = CurrentCheckpoint();
    if (!checkpoint) return;
    // Comparing by order rather than equality catches a step that jumps over the collector's
    // height: with the collector at -80, a move from -78 to -82 still counts.
    if (CheckpointPosition.Get().y > PlayerPosition.Get().y) return;
    HasPlayerHitCheckpoint = true;
    // The exact centre counts as left, so a player who never moves the stick takes the left side
    // every time.
    const bool left = PlayerPosition.Get().x <= 0;
    Score = (left ? checkpoint->Left : checkpoint->Right).AdjustScore(Score.Get());
    if (left)
        OnLeftCheckpointPassed.Invoke();
    else
        OnRightCheckpointPassed.Invoke();
    // The whole checkpoint is judged here, not the side that was taken. The count feeds the
    // shuffle check in RefillCheckpoints, and one checkpoint that is not negative sets it back to
    // 0.
    if (checkpoint->IsNegative()) {
        SequentialNegativeCheckpointsPassed = static_cast<std::uint8_t>(SequentialNegativeCheckpointsPassed.Get() + 1);
        OnPointGoDown.Invoke();
    } else {
        SequentialNegativeCheckpointsPassed = 0;
        OnPointGoUp.Invoke();
    }
    // Draws the new score at once, before a win or a loss asks for another screen.
    Refresh();
    SolarCollectionTaskComponent* task = Task();
    if (Score.Get() >= t->GoalScore) {
        if (task) task->CompleteTask();
        OnGameWin.Invoke();
    }
    if (Score.Get() <= 0) {
        if (task) task->GameOver();
        OnGameOver.Invoke();
    }
}

// Copies the networked run values onto the screen objects. It runs every rendered frame as well as
// after each applied checkpoint, so it should only read run state.
void SolarCollectionGameStateBehaviour::Refresh() {
    SolarCollectionTemplateSO* t = Template();
    if (!t) return;
    const std::string score = engine::Format("{0}", Score.Get());
    for (const auto& text : ScoreTexts)
        if (auto* x = text.Get()) x->SetText(score);
    // The clamp keeps the bar and the collector at their goal size when the score overshoots. With
    // scales of 0.5 at zero and 1.5 at the goal, a quarter of the way gives 0.75.
    const float p = std::clamp(static_cast<float>(Score.Get()) / static_cast<float>(t->GoalScore), 0.0f, 1.0f);
    if (auto* fill = ScoreFill.Get()) fill->SetSizeDelta({p * ScoreFillWidth, fill->sizeDelta().y});
    if (auto* player = PlayerTransform.Get()) {
        player->transform()->SetLocalPosition(PlayerPosition.Get());
        const float s = PlayerScaleAtZeroScore + p * (PlayerScaleAtGoalScore - PlayerScaleAtZeroScore);
        player->transform()->SetLocalScale({s, s, 1});
    }
    if (auto* cp = CheckpointTransform.Get()) cp->SetLocalPosition(CheckpointPosition.Get());
    const Checkpoint* checkpoint = CurrentCheckpoint();
    if (!checkpoint) return;
    if (auto* l = LeftCheckpointText.Get()) l->SetText(checkpoint->Left.ToString());
    if (auto* r = RightCheckpointText.Get()) r->SetText(checkpoint->Right.ToString());
    // These events fire on every refresh, not just when the checkpoint changes, so their listeners
    // have to cope with repeats.
    if (checkpoint->Left.IsGood()) OnLeftCheckpointGood.Invoke();
    if (checkpoint->Left.IsBad()) OnLeftCheckpointBad.Invoke();
    if (checkpoint->Right.IsGood()) OnRightCheckpointGood.Invoke();
    if (checkpoint->Right.IsBad()) OnRightCheckpointBad.Invoke();
}

void SolarCollectionGameStateBehaviour::OnEnterStateRender() { OnShowGame.Invoke(); }
void SolarCollectionGameStateBehaviour::OnRender() { Refresh(); }
void SolarCollectionGameStateBehaviour::OnExitStateRender() { OnHideGame.Invoke(); }

// ---- result screens

void SolarCollectionWinStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("Delay", Delay);
    v("OnShowWin", OnShowWin);
    v("OnHideWin", OnHideWin);
}

// The time is tested before it is advanced: with a Delay of 1 and steps of 0.25, four ticks add up
// and the fifth asks for the title. A win also ends the interaction, letting go of the player.
void SolarCollectionWinStateBehaviour::OnFixedUpdate() {
    if (Time.Get() >= Delay) {
        auto* task = GetComponent<SolarCollectionTaskComponent>();
        if (task && task->StateMachine.Get()) task->StateMachine->GoToTitle();
        if (task && task->IsInteracting()) task->EndInteract();
        // Starts the wait from 0 again, so the next win shows for its full delay.
        Time = 0.0f;
        return;
    }
    Time = Time.Get() + Runner()->DeltaTime();
}

void SolarCollectionLoseStateBehaviour::Reflect(engine::FieldVisitor& v) {
    v("Delay", Delay);
    v("OnShowLose", OnShowLose);
    v("OnHideLose", OnHideLose);
}

// Same timer as the win screen, but the player keeps hold of the cabinet and can press start again
// from the title.
void SolarCollectionLoseStateBehaviour::OnFixedUpdate() {
    if (Time.Get() >= Delay) {
        auto* task = GetComponent<SolarCollectionTaskComponent>();
        if (task && task->StateMachine.Get()) task->StateMachine->GoToTitle();
        Time = 0.0f;
        return;
    }
    Time = Time.Get() + Runner()->DeltaTime();
}

// ---- state machine

void SolarCollectionStateMachine::Reflect(engine::FieldVisitor& v) {
    v("TitleState", TitleState);
    v("GameState", GameState);
    v("WinState", WinState);
    v("LoseState", LoseState);
}

void SolarCollectionStateMachine::LogDelayedSwitch(float delay) {
    engine::Debug::Log(engine::Format("Delay state change to {0} for {1}s", "T", delay), this);
}

bool SolarCollectionStateMachine::IsGoingToWinOrLose() const { return IsPending(WinState.Get()) || IsPending(LoseState.Get()); }

// Called when the goal is recalculated and on reset. A result screen that is showing or pending is
// left alone, because it returns to the title by its own timer; a running game is sent back.
void SolarCollectionStateMachine::TryToReturnToTitle() {
    if (IsShowing(WinState.Get()) || IsShowing(LoseState.Get()) || IsGoingToWinOrLose()) return;
    GoToTitle();
}

void SolarCollectionStateMachine::SetGamePaused(bool paused) {
    SolarCollectionGameStateBehaviour* game = GameState.Get();
    // Only the state authority writes the flag, and only while the game screen shows, so pausing
    // from the title or a result screen has no effect.
    if (!game || !IsShowing(game) || !game->HasStateAuthority()) return;
    game->IsPaused = paused;
}

} // namespace Orvane::Stations
