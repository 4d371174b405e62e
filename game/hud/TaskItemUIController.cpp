/*
 * Runs one row of the task list, which stands for a single task or for several tasks of the same
 * config stacked together. AddTask registers ids and fills in the header; until it has run, Update
 * does nothing. Update then reads the networked records through UpdateSingle or UpdateStacked, and
 * these leave a numerator and denominator from which UpdateTitleAndTimer writes the count. When
 * the tasks are settled, isTaskItemComplete stops that path, and the next Update starts the
 * coroutine that closes and destroys the row. For showing and hiding, a copy of the row plays the
 * animation while the row itself opens or closes its slot by its vertical scale.
 */
#include "game/hud/TaskItemUIController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/localization/TextCase.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/text/Format.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/ui/UIAnimationAsset.h"
#include "game/hud/TaskListUIController.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/session/GameSessionRunner.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerSystem.h"
#include "game/uicommon/UIUtils.h"
#include "game/uicommon/ViewUIController.h"

#include <algorithm>
#include <cmath>

namespace {

engine::net::NetworkRunner* SessionRunner() {
    auto* session = Orvane::GameSessionRunner::Instance();
    return session ? session->Runner() : nullptr;
}

// Without a task system the caller gets a default record, so no caller has to check for null.
TaskProgress RecordOf(std::uint16_t taskId) {
    auto* tasks = TaskSystem::Instance();
    return tasks ? tasks->GetTask(taskId) : TaskProgress{};
}

// The full progress of one task: 2 required at 3 progress each make 6. A missing config is worth
// 0.
int Worth(const BaseTaskSO* config) { return config ? config->Required * config->RequiredProgressPerTask : 0; }

std::string Upper(const std::string& text) { return engine::localization::ToUpper(text); }

// Plays `animation` on the copy, which goes when the animation's time is up.
void PlayThenDestroy(TaskItemUIController* copy, KestrumGames::UI::Common::UIAnimationAsset* animation) {
    // Without an animation the delay below is zero, so the copy goes at once instead of staying on
    // screen.
    if (animation) animation->Play(engine::ui::RectTransform::Of(copy));
    engine::Object::Destroy(copy->gameObject(), animation ? animation->Duration() : 0.0f);
}

} // namespace

namespace Vellora::Gameplay {

void MapTaskColorIconUIReplacementSO::Reflect(engine::FieldVisitor& v) {
    v("originalSprite", originalSprite);
    v("replacementSprite", replacementSprite);
    v("replacementColor", replacementColor);
    v("replacementBackgroundColor", replacementBackgroundColor);
}

} // namespace Vellora::Gameplay

// ListController is not among the visited fields, so code has to set it. A row without it eases
// linearly and puts its copies under its own parent.
void TaskItemUIController::Reflect(engine::FieldVisitor& v) {
    v("IsEmergent", IsEmergent);
    v("taskHeaderLabel", taskHeaderLabel);
    v("taskHeaderIconImage", taskHeaderIconImage);
    v("taskIconBackground", taskIconBackground);
    v("taskBackground", taskBackground);
    v("mapForTaskIcons", mapForTaskIcons);
    v("taskDescriptionLabel", taskDescriptionLabel);
    v("hideableCanvasGroup", hideableCanvasGroup);
    v("timeRemainingTextLabel", timeRemainingTextLabel);
    v("timeRemainingParent", timeRemainingParent);
    v("extraDetailNumberTextLabel", extraDetailNumberTextLabel);
    v("extraDetailNumberParent", extraDetailNumberParent);
    v("newTaskTooltip", newTaskTooltip);
    v("secondsBeforeHidingNewTaskToolTip", secondsBeforeHidingNewTaskToolTip);
    v("showAnimation", showAnimation);
    v("hideAnimation", hideAnimation);
    v("secondsToWaitBeforeHide", secondsToWaitBeforeHide);
    v("onTaskCompleted", onTaskCompleted);
    v("onTaskSucceeded", onTaskSucceeded);
    v("onTaskFailed", onTaskFailed);
    v("onTaskSucceededAndInTaskMode", onTaskSucceededAndInTaskMode);
    v("onTaskFailedAndInTaskMode", onTaskFailedAndInTaskMode);
    v("colorEmergencyFixable", colorEmergencyFixable);
    v("colorEmergencyYouEndure", colorEmergencyYouEndure);
}

// ---- tasks

void TaskItemUIController::AddTask(std::uint16_t taskId, BaseTaskSO* taskSo) {
    const TaskProgress record = RecordOf(taskId);
    // A repeated id is ignored; counting it again would raise the denominator for a task that can
    // deliver its progress only once.
    if (std::find(TaskIds.begin(), TaskIds.end(), taskId) != TaskIds.end()) return;
    // A stack holds tasks of one config, because its title, icon and worth per task are shared.
    // The test uses the config in the task's record, and the first task always passes since no
    // config is set yet.
    if (TaskSo.Get() && TaskSo.Get() != record.TaskConfig()) {
        engine::Debug::LogWarning("Attempted to add a task with a mismatching TaskSO to a task item UI controller!", this);
        return;
    }
    TaskIds.push_back(taskId);
    TaskSo = taskSo;
    // Grows with every task added: two tasks worth 3 each give 6.
    aggregateProgressDenominator += Worth(taskSo);
    // The header was filled in by the first task, so a further one only hides the timer, which
    // could show the time of just one of them.
    if (TaskIds.size() > 1) {
        HideTimer();
        return;
    }
    // The id stays registered even without a config, but the row's labels and images are left
    // untouched.
    if (!taskSo) return;
    taskHeaderName = taskSo->DisplayLocationName();
    taskHeaderIcon = taskSo->TaskHeaderIcon;
    taskDescription = taskSo->DisplayTitle();
    bool replaced = false;
    for (const auto& entry : mapForTaskIcons) {
        const auto* replacement = entry.Get();
        if (!replacement || !taskHeaderIcon) continue;
        // Matching the replacement sprite too means that a config which already uses it still gets
        // the background colour of that entry. The first match wins.
        if (replacement->originalSprite == taskHeaderIcon || replacement->replacementSprite == taskHeaderIcon) {
            taskHeaderIcon = replacement->replacementSprite;
            taskIconBackgroundColor = replacement->replacementBackgroundColor;
            replaced = true;
            break;
        }
    }
    const bool mission = record.IsMissionTask();
    // Emergencies colour the whole row: timer tasks take the endure colour, others the fixable
    // one. An icon replacement overrides that colour behind the icon only.
    if (!mission) {
        const engine::Color background =
            dynamic_cast<TimerTaskSO*>(taskSo) ? colorEmergencyYouEndure : colorEmergencyFixable;
        if (auto* image = taskBackground.Get()) image->SetColor(background);
        if (auto* image = taskIconBackground.Get()) image->SetColor(replaced ? taskIconBackgroundColor : background);
    }
    if (auto* label = taskHeaderLabel.Get()) label->SetText(taskHeaderName);
    if (auto* image = taskHeaderIconImage.Get()) image->SetSprite(taskHeaderIcon);
    if (mission && replaced)
        if (auto* image = taskIconBackground.Get()) image->SetColor(taskIconBackgroundColor);
    ShowDescription();
    // Mission tasks show no timer, whatever their config says.
    const bool timerShown = !mission && !taskSo->DontShowTimer;
    if (auto* parent = timeRemainingParent.Get()) parent->SetActive(timerShown);
    if (auto* label = timeRemainingTextLabel.Get()) label->gameObject()->SetActive(timerShown);
}

void TaskItemUIController::ShowDescription() {
    if (auto* label = taskDescriptionLabel.Get()) label->SetText(Upper(taskDescription));
}

void TaskItemUIController::HideTimer() {
    if (auto* label = timeRemainingTextLabel.Get()) label->gameObject()->SetActive(false);
    if (auto* parent = timeRemainingParent.Get()) parent->SetActive(false);
}

// ---- each frame

void TaskItemUIController::Update() {
    auto* runner = SessionRunner();
    if (!runner || !runner->IsRunning() || TaskIds.empty()) return;
    if (isTaskItemComplete) {
        // The coroutine sets isHideStarted itself, which keeps later frames from starting a second
        // one.
        if (!isHideStarted) hideRoutine = StartCoroutine(HideAndSelfDestroy());
        return;
    }
    if (TaskIds.size() == 1) UpdateSingle();
    else UpdateStacked();
    // On the frame that settles the row, the plain description has just been written; going on
    // would put the count back into it.
    if (isTaskItemComplete) return;
    UpdateTitleAndTimer();
}

void TaskItemUIController::UpdateSingle() {
    const TaskProgress record = RecordOf(TaskIds.front());
    const bool failed = record.IsFailed(), complete = record.IsComplete();
    // A task whose record is not valid also closes the row, but raises only the general completed
    // event, neither success nor failure.
    if (complete || failed || !record.IsValid()) {
        if (!record.IsValid()) engine::Debug::Log("Task \"" + taskDescription + "\" is completed by default", this);
        ShowDescription();
        onTaskCompleted.Invoke();
        isTaskItemComplete = true;
    }
    const BaseTaskSO* config = TaskSo.Get();
    // The extra events need a config that does not hide its messages, a record that is a task, and
    // a local player who is in task mode at this moment.
    const bool taskModeEvents = config && !config->HideCompletionMessages && record.IsTask() && playerIsInTaskMode;
    if (failed) {
        engine::Debug::Log("Task \"" + taskDescription + "\" is failed", this);
        onTaskFailed.Invoke();
        if (taskModeEvents) onTaskFailedAndInTaskMode.Invoke();
    }
    if (complete) {
        engine::Debug::Log("Task \"" + taskDescription + "\" is succeeded", this);
        HideTimer();
        onTaskSucceeded.Invoke();
        if (taskModeEvents) onTaskSucceededAndInTaskMode.Invoke();
    }
    aggregateProgressNumerator = record.Progress;
}

void TaskItemUIController::UpdateStacked() {
    // Summed afresh on each frame, since the records can change in any order.
    aggregateProgressNumerator = 0;
    for (std::uint16_t id : TaskIds) {
        const TaskProgress record = RecordOf(id);
        // One failed task closes the whole stack, whatever progress the others have made.
        if (record.IsFailed()) {
            engine::Debug::Log(engine::Format("Task {0} (\"{1}\") is failed", id, taskDescription), this);
            ShowDescription();
            isTaskItemComplete = true;
            onTaskCompleted.Invoke();
            onTaskFailed.Invoke();
        } else if (record.IsComplete() || !record.IsValid()) {
            // A finished task, or one whose record is gone, counts with its full worth, so the sum
            // can still reach the denominator. With three tasks worth 2, one finished, one at 1
            // and one at 0, the sum is 3 of 6.
            aggregateProgressNumerator += Worth(TaskSo.Get());
        } else {
            aggregateProgressNumerator += record.Progress;
        }
    }
    if (aggregateProgressNumerator >= aggregateProgressDenominator) {
        engine::Debug::Log("Task \"" + taskDescription + "\" is succeeded", this);
        ShowDescription();
        HideTimer();
        isTaskItemComplete = true;
        onTaskCompleted.Invoke();
        onTaskSucceeded.Invoke();
    }
}

void TaskItemUIController::UpdateTitleAndTimer() {
    const BaseTaskSO* config = TaskSo.Get();
    if (!config) return;
    // What a stackable row shows as its count: 6 in total with 3 done leaves "x3".
    const int left = aggregateProgressDenominator - aggregateProgressNumerator;
    if (auto* title = taskDescriptionLabel.Get()) {
        auto* countParent = extraDetailNumberParent.Get();
        auto* countLabel = extraDetailNumberTextLabel.Get();
        // A row that does not stack shows progress in the title, as in "(1/3)", but only if more
        // than one step is needed; a single step leaves the bare description.
        if (!config->IsUiStackable) {
            title->SetText(Upper(aggregateProgressDenominator > 1
                                     ? engine::Format("{0} ({1}/{2})", taskDescription, aggregateProgressNumerator,
                                           aggregateProgressDenominator)
                                     : taskDescription));
            if (countParent) countParent->SetActive(false);
        } else if (countParent && countLabel) {
            title->SetText(Upper(taskDescription));
            countParent->SetActive(true);
            countLabel->SetText(engine::localization::ToLower(engine::Format("x{0}", left)));
            countLabel->SetColor(config->Category == BaseTaskSO::TaskCategory::Emergency ? colorEmergencyFixable
                                                                                          : colorEmergencyYouEndure);
        } else {
            // Without the separate count parts the remainder goes into the title, where the
            // capitals also turn the "x" into "X".
            title->SetText(Upper(engine::Format("{0} x{1}", taskDescription, left)));
        }
    }
    if (config->DontShowTimer || config->IsUiStackable) return;
    auto* label = timeRemainingTextLabel.Get();
    if (!label) return;
    const TaskProgress first = RecordOf(TaskIds.front());
    // A timer that yields no remaining time reads as zero, and the clamp below holds an expired
    // one there instead of showing a negative time.
    const float remaining = first.Timer.RemainingTime(SessionRunner()).value_or(0.0f);
    label->SetText(UIUtils::SpanToTaskTimerString(engine::TimeSpan::FromSeconds(std::max(0.0f, remaining))));
    if (!first.IsComplete() && !first.IsFailed()) {
        engine::Color colour = dynamic_cast<const TimerTaskSO*>(config) ? colorEmergencyYouEndure : colorEmergencyFixable;
        // Makes the text opaque, whatever alpha the authored colour has.
        colour.a = 1;
        label->SetColor(colour);
    }
}

// ---- task mode

void TaskItemUIController::OnEnable() {
    auto* players = PlayerSystem::Instance();
    // Without a player system nothing is registered, and callbacksRegistered stays false so that
    // OnDisable has nothing to undo. The next attempt comes when the row is enabled again.
    if (!players) return;
    if (auto* hands = Orvane::Interactable::PlayerInteractController::Of(players->GetLocalPlayer())) {
        hands->OnInteractableModeEnterOrExit += {this, &TaskItemUIController::OnInteractableModeEnterOrExit};
        // Remembered so that OnDisable unsubscribes from this very controller and need not look up
        // the local player again, who may be a different one by then.
        subscribedTo = hands;
    }
    callbacksRegistered = true;
}

void TaskItemUIController::OnDisable() {
    if (!callbacksRegistered) return;
    callbacksRegistered = false;
    if (auto* hands = dynamic_cast<Orvane::Interactable::PlayerInteractController*>(subscribedTo.Get()))
        hands->OnInteractableModeEnterOrExit -= {this, &TaskItemUIController::OnInteractableModeEnterOrExit};
    subscribedTo = nullptr;
}

void TaskItemUIController::OnInteractableModeEnterOrExit(Orvane::Core::IInteractable* enteredInteractable) {
    // Null means that the player has left an interactable.
    playerIsInTaskMode = enteredInteractable != nullptr;
}

// ---- animations

void TaskItemUIController::SetTextAndIconAlphas(float alpha) {
    if (auto* group = hideableCanvasGroup.Get()) group->SetAlpha(alpha);
}

void TaskItemUIController::SetYScale(float y) {
    engine::Vector3 scale = transform()->localScale();
    scale.y = y;
    transform()->SetLocalScale(scale);
}

// Rebuilds at once, so that a scale set just before shows in the layout during the same frame.
void TaskItemUIController::RebuildLayout() {
    auto* rect = engine::ui::RectTransform::Of(this);
    if (!rect) return;
    engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rect);
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

float TaskItemUIController::Ease(float t) const {
    const auto* list = ListController.Get();
    // Without a list the progress is used as it is, which gives a linear motion.
    return list ? list->NewTaskTranslationAnimEasingCurve().Evaluate(t) : t;
}

TaskItemUIController* TaskItemUIController::MakeAnimationCopy(float alpha) {
    auto* list = ListController.Get();
    // The copy goes beside the list rather than into it, so it takes up no slot there and does not
    // shrink along with the row.
    engine::Transform* parent = list && list->transform()->parent() ? list->transform()->parent() : transform()->parent();
    auto* copy = engine::Instantiate(this, parent, true);
    if (!copy) return nullptr;
    const engine::Vector3 seen = transform()->lossyScale(), under = parent ? parent->lossyScale() : engine::Vector3::one;
    auto ratio = [](float a, float b) { return b != 0 ? a / b : a; };
    // Converts the scale seen on screen into the new parent's space: a row seen at 0.5 under a
    // parent at 2 gets 0.25. An axis where the parent's scale is zero keeps the seen value, which
    // avoids a division by zero.
    copy->transform()->SetLocalScale({ratio(seen.x, under.x), ratio(seen.y, under.y), ratio(seen.z, under.z)});
    copy->ListController = ListController;
    copy->SetTextAndIconAlphas(alpha);
    return copy;
}

void TaskItemUIController::StartShowAnimation() {
    // Without a show animation the row simply stays visible, and the new-task tooltip is not shown
    // either, as it belongs to the coroutine.
    if (showAnimation.Get()) showRoutine = StartCoroutine(CoStartShowAnimation());
}

engine::Routine TaskItemUIController::CoStartShowAnimation() {
    // The contents stay hidden while the slot opens; they appear first on the copy and return on
    // the row at the end.
    SetTextAndIconAlphas(0);
    // The slot opens in the hide animation's time; a row without one uses the show animation's.
    const auto* timing = hideAnimation.Get() ? hideAnimation.Get() : showAnimation.Get();
    const float start = engine::Time::time();
    const float end = start + (timing ? timing->Duration() : 0.0f);
    // A duration of zero skips the loop, so the division by the duration is never reached with
    // zero.
    while (engine::Time::time() < end) {
        SetYScale(Ease((engine::Time::time() - start) / (end - start)));
        RebuildLayout();
        co_yield nullptr;
    }
    // The last pass of the loop may stop short of full size, and the copy made next takes its
    // scale from the row, so the row has to be at full scale first.
    transform()->SetLocalScale(engine::Vector3::one);
    RebuildLayout();
    if (auto* copy = MakeAnimationCopy(1)) {
        engine::Ref<engine::GameObject> shown(copy->gameObject());
        PlayThenDestroy(copy, showAnimation.Get());
        auto gone = [shown] { return !shown.IsAlive(); };
        // Waits for the copy to be destroyed before the row shows its own contents; otherwise both
        // would be seen on top of each other.
        co_yield engine::WaitUntil(gone);
    }
    SetTextAndIconAlphas(1);
    auto* tooltip = newTaskTooltip.Get();
    if (SkipNewTaskTooltip || !tooltip || secondsBeforeHidingNewTaskToolTip <= 0) co_return;
    tooltip->Show();
    // Held through a reference because the tooltip may be destroyed during the wait.
    engine::Ref<KestrumGames::UI::Common::ViewUIController> held(tooltip);
    co_yield engine::WaitForSeconds(secondsBeforeHidingNewTaskToolTip);
    if (auto* still = held.Get()) still->Hide();
}

engine::Routine TaskItemUIController::HideAndSelfDestroy() {
    isHideStarted = true;
    // Leaves the finished or failed row readable for a while before it closes.
    if (secondsToWaitBeforeHide > 0) co_yield engine::WaitForSeconds(secondsToWaitBeforeHide);
    auto* animation = hideAnimation.Get();
    if (!animation) {
        engine::Object::Destroy(gameObject());
        co_return;
    }
    // The copy has to be made before the row is squeezed, since it takes over the row's scale. It
    // plays the animation while the emptied row closes the gap beneath it.
    if (auto* copy = MakeAnimationCopy(1)) PlayThenDestroy(copy, animation);
    SetTextAndIconAlphas(0);
    const float start = engine::Time::time();
    const float end = start + animation->Duration();
    while (engine::Time::time() < end) {
        // Runs the easing backwards: where the curve gives 0.25, the row stands at 0.75 of its
        // height.
        SetYScale(1 - Ease((engine::Time::time() - start) / (end - start)));
        RebuildLayout();
        co_yield nullptr;
    }
    // The loop ends without a step at exactly the end time, so the closed state is set here before
    // the row goes.
    SetYScale(0);
    RebuildLayout();
    engine::Object::Destroy(gameObject());
}
