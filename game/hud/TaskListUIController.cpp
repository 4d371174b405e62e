/*
 * Turns the scheduler's tasks into HUD rows through an audit driven by a flag: task events, a
 * change of the stalled state and unfinished work set isTaskAuditPending, and Update runs the
 * audit at most once a frame. The audit prunes dead rows, settles the placeholders and adds rows
 * for unfinished tasks that have none. Outside station use, a task that opens a new row gets two:
 * an invisible one of zero height in its list and a twin in the panel, tied to it by
 * AnimationTargetItem. One coroutine then waits for the panel, flies the twins to their targets,
 * hands over their ids and clears the pending lists. Until it ends audits add no rows, so the
 * lists it walks do not grow under it.
 */
#include "game/hud/TaskListUIController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "game/hud/TaskItemUIController.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerSystem.h"
#include "game/uicommon/UIUtils.h"
#include "game/utilities/MathUtils.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

namespace Orvane::Hud {

namespace {

bool IsUrgentThing(const TaskProgress& task) {
    return task.IsUrgentTask() || task.IsEmergentTask() || task.IsPersonalEvent();
}

// Rows whose object is gone are skipped, so a task whose row died counts as not held and can get a
// new one.
bool Holds(const std::vector<engine::Ref<TaskItemUIController>>& rows, std::uint16_t taskId) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
        const auto* item = row.Get();
        return item && std::find(item->TaskIds.begin(), item->TaskIds.end(), taskId) != item->TaskIds.end();
    });
}

// Completed rows are passed over: a further task of the same kind opens a fresh row instead of
// joining one that has finished.
TaskItemUIController* OfKind(const std::vector<engine::Ref<TaskItemUIController>>& rows, const BaseTaskSO* config) {
    for (const auto& row : rows)
        if (auto* item = row.Get(); item && item->TaskSo.Get() == config && !item->IsTaskItemComplete()) return item;
    return nullptr;
}

// Inactive children do not count, but placeholders do, so a separator can show above a list that
// has no tasks.
bool HasActiveChild(const engine::Transform* root) {
    if (!root) return false;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->GetChild(i)->gameObject()->activeSelf()) return true;
    return false;
}

void SetYScale(engine::Transform* t, float y) {
    engine::Vector3 scale = t->localScale();
    scale.y = y;
    t->SetLocalScale(scale);
}

void MarkLayout(engine::Component* c) {
    if (auto* rect = engine::ui::RectTransform::Of(c)) engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rect);
}

// Lays the list out within the call, where MarkLayout only requests it. The flight needs this
// because it reads row positions again on the next frame.
void RebuildNow(engine::Transform* root) {
    if (auto* rect = root ? engine::ui::RectTransform::Of(root->gameObject()) : nullptr)
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get()) g->SetActive(active);
}

} // namespace

// Covers the configured fields only. Rows, placeholders and flags are runtime state, built up
// again by OnEnable and the audits.
void TaskListUIController::Reflect(engine::FieldVisitor& v) {
    v("emergencyTasksAnimatorPlayer", emergencyTasksAnimatorPlayer);
    v("MissionTaskListRoot", MissionTaskListRoot);
    v("UrgentTaskListRoot", UrgentTaskListRoot);
    v("TaskPrefab", TaskPrefab);
    v("UrgentTaskPrefab", UrgentTaskPrefab);
    v("missionTaskNonZeroSeparator", missionTaskNonZeroSeparator);
    v("urgentTaskNonZeroSeparator", urgentTaskNonZeroSeparator);
    v("MissionTasksEmptyPrefab", MissionTasksEmptyPrefab);
    v("MissionTasksCountdownPrefab", MissionTasksCountdownPrefab);
    v("MissionTasksStalledPrefab", MissionTasksStalledPrefab);
    v("UrgentEmptyTaskPrefab", UrgentEmptyTaskPrefab);
    v("timeRemainingYourTasksTextLabel", timeRemainingYourTasksTextLabel);
    v("thresholdTimerRed", thresholdTimerRed);
    v("colorTimerRegular", colorTimerRegular);
    v("colorTimerRed", colorTimerRed);
    v("newTasksListParentGameobject", newTasksListParentGameobject);
    v("newTasksListRoot", newTasksListRoot);
    v("newTasksNotificationAnimator", newTasksNotificationAnimator);
    v("finalAnimStateName", finalAnimStateName);
    v("newTaskTranslationAnimSeconds", newTaskTranslationAnimSeconds);
    v("newTaskTranslationAnimEasingCurve", newTaskTranslationAnimEasingCurve);
    v("newTaskTranslationAnimYOffsetCurveMultiplier", newTaskTranslationAnimYOffsetCurveMultiplier);
    v("newTaskTranslationAnimYOffsetCurve", newTaskTranslationAnimYOffsetCurve);
    v("preexistingStackableItemFadeCurve", preexistingStackableItemFadeCurve);
}

// ---- lifecycle

void TaskListUIController::OnEnable() {
    // These first placeholders appear without the show animation that MakePlaceholder starts.
    auto place = [this](TaskItemUIController* itemTemplate, engine::Transform* root) -> TaskItemUIController* {
        if (!itemTemplate || !root) return nullptr;
        auto* item = engine::Instantiate(itemTemplate, root);
        if (item) item->ListController = this;
        return item;
    };
    // Enabled again, the list keeps the placeholders it has rather than stacking new ones.
    if (!missionTasksEmptyUiItem.IsAlive())
        missionTasksEmptyUiItem = place(MissionTasksEmptyPrefab.Get(), MissionTaskListRoot.Get());
    if (!urgentTasksEmptyUiItem.IsAlive())
        urgentTasksEmptyUiItem = place(UrgentEmptyTaskPrefab.Get(), UrgentTaskListRoot.Get());
    if (auto* player = emergencyTasksAnimatorPlayer.Get()) player->gameObject()->SetActive(false);
    // Tasks may already exist when the list is enabled, and no change event would announce them,
    // so the first audit is requested here.
    isTaskAuditPending = true;
    TryRegisterCallbacks();
}

void TaskListUIController::OnDisable() {
    if (callbacksRegistered) UnregisterCallbacks();
}

// Needs both the scheduler and the player registry. While either is absent callbacksRegistered
// stays false and Update tries again on the next frame.
void TaskListUIController::TryRegisterCallbacks() {
    auto* tasks = TaskSystem::Instance();
    if (!tasks || !Managers::PlayerRegistryManager::Instance()) return;
    tasks->OnTasksChanged += {this, &TaskListUIController::OnTasksChanged};
    // The object subscribed to is remembered, so that unregistering addresses this one even if
    // Instance() returns another by then.
    taskSource = tasks;
    TryListenToHands();
    callbacksRegistered = true;
}

// Without a local player or its controller handsSource stays empty, and Update keeps calling this
// until it is alive.
void TaskListUIController::TryListenToHands() {
    auto* players = PlayerSystem::Instance();
    if (auto* hands = Interactable::PlayerInteractController::Of(players ? players->GetLocalPlayer() : nullptr)) {
        hands->OnInteractableModeEnterOrExit += {this, &TaskListUIController::OnInteractableModeEnterOrExit};
        handsSource = hands;
    }
}

void TaskListUIController::UnregisterCallbacks() {
    callbacksRegistered = false;
    // A source destroyed in the meantime gives null here, and there is nothing left to unsubscribe
    // from.
    if (auto* tasks = dynamic_cast<TaskSystem*>(taskSource.Get()))
        tasks->OnTasksChanged -= {this, &TaskListUIController::OnTasksChanged};
    if (auto* hands = dynamic_cast<Interactable::PlayerInteractController*>(handsSource.Get()))
        hands->OnInteractableModeEnterOrExit -= {this, &TaskListUIController::OnInteractableModeEnterOrExit};
    taskSource = nullptr;
    handsSource = nullptr;
}

void TaskListUIController::OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable) {
    playerIsInTaskMode = enteredInteractable != nullptr;
}

void TaskListUIController::Update() {
    if (!callbacksRegistered) TryRegisterCallbacks();
    // The HUD comes up before the local ape spawns: it starts hearing the ape's station use
    // once the ape is there.
    else if (!handsSource.IsAlive()) TryListenToHands();
    auto* gm = Session::GameManager::Instance();
    auto* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* play = machine ? dynamic_cast<Mission::PlayStateBehaviour*>(machine->ActiveState()) : nullptr;
    // Outside the play state, or without a game manager, the ship counts as not stalled.
    const bool stalled = play && play->IsShipStalled();
    // The scheduler's event does not cover this state, yet the choice of mission placeholder
    // depends on it, so a flip in either direction asks for an audit.
    if (stalled != isShipStalled) isTaskAuditPending = true;
    isShipStalled = stalled;
    AuditTasks();
    UpdateTimerLabel();
}

// A task with no assigned players concerns everyone. One with assignees needs a runner to tell who
// the local player is, and without it the task is left out.
bool TaskListUIController::IsRelevant(const TaskProgress& task) const {
    if (task.AssignedPlayers.IsEmpty()) return true;
    auto* tasks = TaskSystem::Instance();
    auto* runner = tasks ? tasks->Runner() : nullptr;
    return runner && task.AssignedPlayers.Contains(runner->LocalPlayer());
}

// Shows the longest time left among the player's mission tasks, not the sum or the next to expire:
// with 45 and 8 seconds left it shows 45 in the regular colour under the default threshold of 10.
// With no such task, or no running timer, it shows zero in red.
void TaskListUIController::UpdateTimerLabel() {
    auto* label = timeRemainingYourTasksTextLabel.Get();
    auto* tasks = TaskSystem::Instance();
    if (!label) return;
    float longest = 0;
    // Between rooms the scheduler is there but not spawned: nothing to count then.
    if (Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(tasks))
        for (const TaskProgress& task : tasks->Tasks)
            if (IsRelevant(task) && task.IsMissionTask())
                longest = std::max(longest, task.Timer.RemainingTime(tasks->Runner()).value_or(0.0f));
    label->SetColor(longest <= thresholdTimerRed ? colorTimerRed : colorTimerRegular);
    label->SetText(UIUtils::SpanToTaskTimerString(engine::TimeSpan::FromSeconds(longest)));
}

// ---- the audit

void TaskListUIController::AuditTasks() {
    auto* tasks = TaskSystem::Instance();
    // The flag is left set when the scheduler is not usable, so the audit takes place once it is.
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(tasks) || !isTaskAuditPending) return;
    // Cleared before the work, because steps below set it again when they need another pass on the
    // next frame.
    isTaskAuditPending = false;
    // Rows destroy themselves and do not tell the list. Without this pruning the emptiness tests
    // below would keep seeing dead entries and a placeholder would never come.
    for (Rows* rows : {&shownMissionTaskItems, &shownUrgentTaskItems, &pendingMissionTaskItems, &pendingUrgentTaskItems})
        std::erase_if(*rows, [](const auto& row) { return !row.IsAlive(); });

    // Completed tasks count here although they get no new row below, so a placeholder waits until
    // the scheduler has dropped them from its list.
    bool metMission = false, metUrgent = false;
    for (const TaskProgress& task : tasks->Tasks) {
        if (!IsRelevant(task)) continue;
        metMission = metMission || task.IsMissionTask();
        metUrgent = metUrgent || IsUrgentThing(task);
        if (metMission && metUrgent) break;
    }
    if (metMission && metUrgent) {
        if (auto* player = emergencyTasksAnimatorPlayer.Get()) player->gameObject()->SetActive(true);
    } else {
        if (!metMission) {
            // The last rows are still playing their exit. Auditing again each frame brings the
            // placeholder in only after they are gone.
            if (!shownMissionTaskItems.empty()) {
                isTaskAuditPending = true;
            } else {
                if (!missionTasksEmptyUiItem.IsAlive()) {
                    missionTasksEmptyUiItem = MakePlaceholder(
                        isShipStalled ? MissionTasksStalledPrefab.Get() : MissionTasksCountdownPrefab.Get(),
                        MissionTaskListRoot.Get());
                    currentEmptyMissionItemIsForShipStalled = isShipStalled;
                }
                // One made just above already matches the stalled state. This catches one that was
                // standing when the state flipped, including the one from OnEnable, which counts
                // as not stalled.
                if (missionTasksEmptyUiItem.IsAlive() && currentEmptyMissionItemIsForShipStalled != isShipStalled)
                    ReplaceMissionPlaceholder();
            }
        }
        if (metUrgent) {
            if (auto* player = emergencyTasksAnimatorPlayer.Get()) player->gameObject()->SetActive(true);
        } else if (!shownUrgentTaskItems.empty()) {
            isTaskAuditPending = true;
        } else if (!urgentTasksEmptyUiItem.IsAlive()) {
            urgentTasksEmptyUiItem = MakePlaceholder(UrgentEmptyTaskPrefab.Get(), UrgentTaskListRoot.Get());
            if (auto* player = emergencyTasksAnimatorPlayer.Get()) player->gameObject()->SetActive(false);
        }
    }

    // A flight is under way: adding rows now would change the pending lists it works on. The flag
    // stays set, so tasks that arrived meanwhile are picked up after it.
    if (watchNewTaskAnimationCoroutine.IsRunning()) {
        isTaskAuditPending = true;
        return;
    }
    auto* manifest = tasks->TaskManifestSO.Get();
    for (const TaskProgress& task : tasks->Tasks) {
        if (task.IsComplete() || !IsRelevant(task)) continue;
        const bool mission = task.IsMissionTask();
        if (!mission && !IsUrgentThing(task)) continue;
        BaseTaskSO* config = manifest ? manifest->GetTask(task.TaskConfigIndex) : nullptr;
        // A task that is both a mission task and an urgent thing goes to the mission list, since
        // only the mission test decides.
        AddRowFor(task.TaskId, config, !mission);
    }
    // Started after the loop, so all twins made by this audit share one panel and one flight.
    if (!pendingMissionTaskItems.empty() || !pendingUrgentTaskItems.empty()) {
        if (auto* panel = newTasksListParentGameobject.Get()) panel->gameObject()->SetActive(true);
        watchNewTaskAnimationCoroutine = StartCoroutine(CoAwaitNewTaskAnimationCompleted());
    }
    SetActive(missionTaskNonZeroSeparator, HasActiveChild(MissionTaskListRoot.Get()));
    SetActive(urgentTaskNonZeroSeparator, HasActiveChild(UrgentTaskListRoot.Get()));
}

// Adds nothing when a shown row has the id or the configuration is missing. A stackable task first
// joins a waiting twin, then a shown row of its kind, and only then opens a row of its own.
void TaskListUIController::AddRowFor(std::uint16_t taskId, BaseTaskSO* config, bool urgent) {
    Rows& shown = urgent ? shownUrgentTaskItems : shownMissionTaskItems;
    Rows& pending = urgent ? pendingUrgentTaskItems : pendingMissionTaskItems;
    engine::Ref<TaskItemUIController>& placeholder = urgent ? urgentTasksEmptyUiItem : missionTasksEmptyUiItem;
    engine::Transform* root = urgent ? UrgentTaskListRoot.Get() : MissionTaskListRoot.Get();
    TaskItemUIController* rowTemplate = urgent ? UrgentTaskPrefab.Get() : TaskPrefab.Get();
    if (Holds(shown, taskId) || !config) return;
    // Used only for rows inserted in place. With a flight the placeholder has to stay, as it is
    // squashed while the new row grows. Clearing the reference lets a later audit make a new one.
    auto dropPlaceholder = [&] {
        if (auto* item = placeholder.Get()) HideAndDestroy(item);
        placeholder = nullptr;
    };

    if (config->IsUiStackable) {
        // Say tasks 5 and 6 of one new kind arrive together: 5 makes a list row and a twin, and 6
        // finds the twin and joins it. The list row learns of 6 when the flight lands.
        if (auto* waiting = OfKind(pending, config)) {
            waiting->AddTask(taskId, config);
            return;
        }
        if (auto* existing = OfKind(shown, config)) {
            if (playerIsInTaskMode) {
                existing->AddTask(taskId, config);
                dropPlaceholder();
            } else {
                // The twin should look like the row it will merge into, so a mission row marked
                // emergent gets a twin from the urgent template.
                TaskItemUIController* twinTemplate =
                    !urgent && existing->IsEmergent ? UrgentTaskPrefab.Get() : rowTemplate;
                if (auto* twin = InstantiateNewTaskItem(newTasksListRoot.Get(), twinTemplate, pending, taskId, config, 1, 1))
                    twin->AnimationTargetItem = existing;
                // This row already stands at full height. Without the flag the flight would scale
                // it up from zero again.
                existing->SkippingHeightAnimation = true;
                engine::Ref<TaskItemUIController> held(existing);
                // Rows due for the fade are kept once each, however many twins head for them.
                if (std::find(preexistingStackableItemsPendingUpdate.begin(), preexistingStackableItemsPendingUpdate.end(),
                        held) == preexistingStackableItemsPendingUpdate.end())
                    preexistingStackableItemsPendingUpdate.push_back(held);
            }
            return;
        }
    }
    const bool inPlace = playerIsInTaskMode;
    // Used as both alpha and height. Mission rows, and rows awaiting a flight, start unseen and
    // flat; an urgent row inserted in place starts fully visible.
    const float start = urgent && inPlace ? 1.0f : 0.0f;
    auto* corner = InstantiateNewTaskItem(root, rowTemplate, shown, taskId, config, start, start);
    if (!corner) return;
    if (inPlace) {
        // No twin will come to reveal this row, so it has to play its own show animation.
        corner->StartShowAnimation();
        dropPlaceholder();
    } else if (auto* twin = InstantiateNewTaskItem(newTasksListRoot.Get(), rowTemplate, pending, taskId, config, 1, 1)) {
        twin->AnimationTargetItem = corner;
    }
}

// Returns null and adds nothing to the list when the template or the root is missing. Otherwise
// the row is activated, whatever state its template is in, and appended to the list passed in.
TaskItemUIController* TaskListUIController::InstantiateNewTaskItem(engine::Transform* listRoot,
    TaskItemUIController* itemTemplate, Rows& list, std::uint16_t taskId, BaseTaskSO* taskSo, float textAndIconAlpha,
    float initialYScale) {
    if (!itemTemplate || !listRoot) return nullptr;
    auto* item = engine::Instantiate(itemTemplate, listRoot);
    if (!item) return nullptr;
    item->gameObject()->SetActive(true);
    item->ListController = this;
    item->AddTask(taskId, taskSo);
    item->SetTextAndIconAlphas(textAndIconAlpha);
    SetYScale(item->transform(), initialYScale);
    list.emplace_back(item);
    return item;
}

// A placeholder gets no task and joins none of the row lists, so it does not make a list count as
// filled. The caller keeps the only reference to it.
TaskItemUIController* TaskListUIController::MakePlaceholder(TaskItemUIController* itemTemplate, engine::Transform* listRoot) {
    if (!itemTemplate || !listRoot) return nullptr;
    auto* item = engine::Instantiate(itemTemplate, listRoot);
    if (!item) return nullptr;
    item->gameObject()->SetActive(true);
    item->ListController = this;
    item->SkipNewTaskTooltip = true;
    item->SetTextAndIconAlphas(1);
    item->StartShowAnimation();
    return item;
}

// The routine runs on the list rather than on the row. The test keeps a row that is already
// leaving from being hidden a second time.
void TaskListUIController::HideAndDestroy(TaskItemUIController* item) {
    if (item && !item->IsHideStarted()) StartCoroutine(item->HideAndSelfDestroy());
}

void TaskListUIController::ReplaceMissionPlaceholder() {
    // The old row finishes its exit unreferenced while the new one comes in, so both can be
    // visible for a moment.
    HideAndDestroy(missionTasksEmptyUiItem.Get());
    missionTasksEmptyUiItem = MakePlaceholder(
        isShipStalled ? MissionTasksStalledPrefab.Get() : MissionTasksCountdownPrefab.Get(), MissionTaskListRoot.Get());
    currentEmptyMissionItemIsForShipStalled = isShipStalled;
}

// ---- the new-task flight

engine::Routine TaskListUIController::CoAwaitNewTaskAnimationCompleted() {
    // The panel's animator releases the flight at the end of its last state; one that is
    // missing, inactive or never gets there releases it after a short while.
    const float giveUpAt = engine::Time::time() + kNewTaskPanelTimeoutSeconds;
    // Time is tested first, so the wait ends in each case: a panel opened at 10.0 s lets go by
    // 12.5 s. An absent or disabled animator is not queried, it just leaves the release to the
    // timeout.
    auto released = [this, giveUpAt] {
        if (engine::Time::time() >= giveUpAt) return true;
        auto* animator = newTasksNotificationAnimator.Get();
        if (!animator || !animator->isActiveAndEnabled()) return false;
        const auto state = animator->GetCurrentAnimatorStateInfo(0);
        return state.IsName(finalAnimStateName) && state.normalizedTime >= 1;
    };
    co_yield engine::WaitUntil(released);

    if (auto* animator = newTasksNotificationAnimator.Get()) animator->gameObject()->SetActive(false);
    else if (auto* panel = newTasksListParentGameobject.Get()) panel->gameObject()->SetActive(false);
    // The twins move out of the panel hidden above, or they would vanish with it if their root
    // lies inside. The list's parent takes them, or the list itself if it has none.
    engine::Transform* stage = transform()->parent() ? transform()->parent() : transform();
    for (Rows* rows : {&pendingMissionTaskItems, &pendingUrgentTaskItems})
        for (const auto& row : *rows)
            if (auto* item = row.Get()) {
                // The world position is kept, so the twins do not jump. It is recorded only after
                // the move, as the start point of the flight.
                item->transform()->SetParent(stage, true);
                item->InitialAnimationPosition = item->transform()->position();
            }
    // The copy plays the visible exit while the original, now transparent, keeps its slot for the
    // flight to close gradually. A list that receives no rows keeps its placeholder untouched.
    auto fadeCopy = [&](engine::Ref<TaskItemUIController>& placeholder, const Rows& rows) {
        auto* item = placeholder.Get();
        if (!item || rows.empty()) return;
        if (auto* copy = item->MakeAnimationCopy(1)) StartCoroutine(copy->HideAndSelfDestroy());
        item->SetTextAndIconAlphas(0);
    };
    fadeCopy(missionTasksEmptyUiItem, pendingMissionTaskItems);
    fadeCopy(urgentTasksEmptyUiItem, pendingUrgentTaskItems);

    // The pending lists must stay filled until this ends, for both the flight and the handover
    // below read them.
    co_yield CoAnimateTasksToCorner();

    for (Rows* rows : {&pendingMissionTaskItems, &pendingUrgentTaskItems})
        for (const auto& row : *rows) {
            auto* item = row.Get();
            if (!item) continue;
            if (auto* target = item->AnimationTargetItem.Get()) {
                // Ids that joined the twin reach the real row here. The id that row was created
                // with is offered again and refused as a repeat. Other kinds need no handover, as
                // their row has its single id already.
                if (item->TaskSo.Get() && item->TaskSo->IsUiStackable)
                    for (std::uint16_t id : item->TaskIds) target->AddTask(id, item->TaskSo.Get());
                // The real row becomes visible in the same step that destroys its twin, so the two
                // replace each other without a gap.
                target->SetTextAndIconAlphas(1);
            }
            engine::Object::Destroy(item->gameObject());
        }
    pendingMissionTaskItems.clear();
    pendingUrgentTaskItems.clear();
    preexistingStackableItemsPendingUpdate.clear();
    // Picks up tasks that came during the flight, and those whose target row died before the
    // handover and are therefore held by no row. It also updates the separators.
    isTaskAuditPending = true;
}

engine::Routine TaskListUIController::CoAnimateTasksToCorner() {
    const float start = engine::Time::time();
    // With a duration of zero the loop is skipped and the closing steps below set the end state
    // directly.
    const float end = start + newTaskTranslationAnimSeconds;
    while (engine::Time::time() < end) {
        const float t = Utilities::MathUtils::MapToRange(engine::Time::time(), start, end, 0, 1);
        // With the default curve and 0.5 s, at 0.25 s both t and e are 0.5: the placeholder is at
        // half height, a new row too, and the twin is halfway to it.
        const float e = newTaskTranslationAnimEasingCurve.Evaluate(t);
        auto squash = [&](const engine::Ref<TaskItemUIController>& placeholder, const Rows& rows) {
            if (auto* item = placeholder.Get(); item && !rows.empty()) {
                SetYScale(item->transform(), 1 - e);
                MarkLayout(item);
            }
        };
        squash(missionTasksEmptyUiItem, pendingMissionTaskItems);
        squash(urgentTasksEmptyUiItem, pendingUrgentTaskItems);
        for (const auto& row : preexistingStackableItemsPendingUpdate)
            if (auto* item = row.Get()) item->SetTextAndIconAlphas(preexistingStackableItemFadeCurve.Evaluate(e));
        // An easing curve may overshoot. Heights follow it unclamped, while the straight path is
        // clamped so that a twin does not go past its target.
        const float a = std::clamp(e, 0.0f, 1.0f);
        for (Rows* rows : {&pendingMissionTaskItems, &pendingUrgentTaskItems})
            for (const auto& row : *rows) {
                auto* item = row.Get();
                auto* target = item ? item->AnimationTargetItem.Get() : nullptr;
                // A twin whose target has gone stays where it is until the caller destroys it.
                if (!target) continue;
                if (!target->SkippingHeightAnimation) SetYScale(target->transform(), e);
                MarkLayout(target);
                const engine::Vector3 from = item->InitialAnimationPosition;
                // The target moves as the lists change height, so its position is read anew each
                // frame, as the last rebuild left it. The vertical offset comes on top of the
                // straight path; its default multiplier of 0 gives no arc.
                item->transform()->SetPosition(from + (target->transform()->position() - from) * a +
                                               engine::Vector3::up * (newTaskTranslationAnimYOffsetCurveMultiplier *
                                                                         newTaskTranslationAnimYOffsetCurve.Evaluate(e)));
            }
        RebuildNow(MissionTaskListRoot.Get());
        RebuildNow(UrgentTaskListRoot.Get());
        co_yield nullptr;
    }
    // The fade curve need not end at 1, so the rows that were already there are made fully visible
    // again.
    for (const auto& row : preexistingStackableItemsPendingUpdate)
        if (auto* item = row.Get()) item->SetTextAndIconAlphas(1);
    // The last frame fell short of the end: the rows take their full height.
    for (Rows* rows : {&pendingMissionTaskItems, &pendingUrgentTaskItems})
        for (const auto& row : *rows)
            if (auto* target = row.Get() ? row->AnimationTargetItem.Get() : nullptr; target && !target->SkippingHeightAnimation)
                SetYScale(target->transform(), newTaskTranslationAnimEasingCurve.Evaluate(1));
    RebuildNow(MissionTaskListRoot.Get());
    RebuildNow(UrgentTaskListRoot.Get());
    // No exit animation is needed: the copy has played it, and this one is transparent with its
    // slot given up. The cleared reference allows a new placeholder once the list is empty again.
    auto drop = [](engine::Ref<TaskItemUIController>& placeholder, const Rows& rows) {
        if (rows.empty()) return;
        if (auto* item = placeholder.Get()) engine::Object::Destroy(item->gameObject());
        placeholder = nullptr;
    };
    drop(missionTasksEmptyUiItem, pendingMissionTaskItems);
    drop(urgentTasksEmptyUiItem, pendingUrgentTaskItems);
}

} // namespace Orvane::Hud
