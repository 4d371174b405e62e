/*
 * Feeds a priority queue from task changes and direct calls, and shows its entries one at a time.
 * A task change only sets a flag; the next Update compares the task list with taskCache, queues
 * what is new, then advances the timer and decides whether the front of the queue may be shown.
 * currentTime serves both the display and the pause after it, with isDelay marking the pause, so
 * each phase has to start it from zero.
 */
#include "game/hud/NotificationUIController.h"

#include "engine/base/Exceptions.h"
#include "engine/core/EventListFields.h"
#include "engine/core/Time.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/hud/LandingUIController.h"
#include "game/mission/TaskConfigs.h"
#include "engine/net/NetworkRunner.h"
#include "game/mission/TaskSystem.h"
#include "game/utilities/NetworkExtensions.h"

#include <algorithm>

using KestrumGames::Localization::LocalizationUtilities;

namespace Orvane::Hud {

namespace {

using Priority = NotificationUIController::NotificationPriority;

// The looks in the order their events go out.
enum Look { PlayerDownLook, EmergencyLook, WarningLook, AlertLook, LookCount };

} // namespace

void NotificationUIController::Reflect(engine::FieldVisitor& v) {
    v("LandingUIController", LandingUIController);
    v("PlayerDownText", PlayerDownText);
    v("EmergencyText", EmergencyText);
    v("WarningText", WarningText);
    v("AlertText", AlertText);
    v("Duration", Duration);
    v("NextDelay", NextDelay);
    v("OnShowPlayerDown", OnShowPlayerDown);
    v("OnHidePlayerDown", OnHidePlayerDown);
    v("OnShowEmergency", OnShowEmergency);
    v("OnHideEmergency", OnHideEmergency);
    v("OnShowWarning", OnShowWarning);
    v("OnHideWarning", OnHideWarning);
    v("OnShowAlert", OnShowAlert);
    v("OnHideAlert", OnHideAlert);
    v("OnNewTasksAvailable", OnNewTasksAvailable);
}

// Negative means that a goes first. For an Alert (1) against an Emergency (3) the result is 3 - 1
// = 2, so the Alert sorts behind.
int NotificationUIController::CompareNotificationPriority(const NotificationInfo& a, const NotificationInfo& b) {
    return static_cast<int>(b.Priority) - static_cast<int>(a.Priority);
}

void NotificationUIController::sortQueue() {
    // std::sort is not stable, so entries of equal priority have no guaranteed order among
    // themselves.
    std::sort(notificationQueue.begin(), notificationQueue.end(),
              [](const NotificationInfo& a, const NotificationInfo& b) { return CompareNotificationPriority(a, b) < 0; });
}

void NotificationUIController::QueueNotification(NotificationInfo notificationInfo) {
    auto* self = Instance();
    if (!self) return;
    self->notificationQueue.push_back(std::move(notificationInfo));
    self->sortQueue();
}

void NotificationUIController::QueuePlayerDownNotification(std::string text) {
    QueueNotification(NotificationInfo{nullptr, std::move(text), Priority::PlayerDown, true});
}

// Raises all four hide events whichever look is on screen. Only the validity of the current
// notification is cleared; the timer, the pause flag and the queue are left to the caller.
void NotificationUIController::HideAll() {
    currentNotification.IsValid = false;
    OnHidePlayerDown.Invoke();
    OnHideEmergency.Invoke();
    OnHideWarning.Invoke();
    OnHideAlert.Invoke();
}

void NotificationUIController::showLook(int look, const std::string& text) {
    currentTime = 0;
    engine::EventList<>* shows[LookCount] = {&OnShowPlayerDown, &OnShowEmergency, &OnShowWarning, &OnShowAlert};
    engine::EventList<>* hides[LookCount] = {&OnHidePlayerDown, &OnHideEmergency, &OnHideWarning, &OnHideAlert};
    // Every look gets an event: the chosen one its show, the others their hide, so a direct switch
    // leaves just one visible. The three arrays are indexed by Look and must keep its order.
    for (int i = 0; i < LookCount; ++i) (i == look ? shows[i] : hides[i])->Invoke();
    const engine::Ref<engine::ui::TextComponent>* labels[LookCount] = {&PlayerDownText, &EmergencyText, &WarningText,
                                                                        &AlertText};
    // Banner texts carry nicknames as arguments of their templates: shown as plain text.
    if (auto* label = labels[look]->Get()) label->SetPlainText(text);
}

void NotificationUIController::ShowNotification(NotificationInfo notificationInfo) {
    notificationInfo.IsValid = true;
    currentNotification = notificationInfo;
    switch (notificationInfo.Priority) {
    // None has no look: the notification becomes the current one, but no event is raised and the
    // timer is not restarted.
    case Priority::None: return;
    case Priority::Alert: showLook(AlertLook, notificationInfo.Text); return;
    case Priority::Warning: showLook(WarningLook, notificationInfo.Text); return;
    case Priority::Emergency: showLook(EmergencyLook, notificationInfo.Text); return;
    case Priority::PlayerDown: showLook(PlayerDownLook, notificationInfo.Text); return;
    }
    // Reached only by a value outside the enum. Validity is withdrawn before the throw, so the
    // rejected entry does not occupy the banner.
    currentNotification.IsValid = false;
    throw engine::ArgumentOutOfRangeException("Priority " + std::to_string(static_cast<int>(notificationInfo.Priority)));
}

// Only marks the work, so several changes before the next Update cost a single audit.
void NotificationUIController::OnTasksChanged() { isTaskAuditPending = true; }

void NotificationUIController::subscribe() {
    // Start, OnEnable and Update all call this; the flag keeps it to one subscription, and while
    // there is no task system the next call tries again.
    if (listenersInitialized) return;
    auto* tasks = TaskSystem::Instance();
    if (!tasks) return;
    tasks->OnTasksChanged += {this, &NotificationUIController::OnTasksChanged};
    listenersInitialized = true;
}

void NotificationUIController::OnDisable() {
    if (!listenersInitialized) return;
    if (auto* tasks = TaskSystem::Instance()) tasks->OnTasksChanged -= {this, &NotificationUIController::OnTasksChanged};
    // Cleared even when the task system is already gone, so that enabling again subscribes to
    // whichever one exists then.
    listenersInitialized = false;
}

void NotificationUIController::Update() {
    // Returns before the audit and the timers. A pending audit therefore keeps its flag and runs
    // once the countdown latch is released, whereas queued entries are discarded.
    if (auto* landing = LandingUIController.Get(); landing && landing->IsCountdownStarted()) {
        if (currentNotification.IsValid) HideAll();
        notificationQueue.clear();
        return;
    }
    // The scheduler can come after the banner (it spawns with the session).
    subscribe();
    if (isTaskAuditPending) auditTasks();

    bool pauseRunning = false;
    // With NextDelay 0.5 and frames of 0.25 s, two frames bring the timer to 0.5 and the third
    // ends the pause, going on to show the next entry in that same frame.
    if (isDelay && currentTime >= NextDelay) {
        isDelay = false;
    } else if (isDelay) {
        currentTime += engine::Time::deltaTime();
        pauseRunning = true;
    }
    if (currentNotification.IsValid) {
        // The display time is over: the timer restarts at zero to measure the pause, and nothing
        // new is shown in this frame.
        if (currentTime >= Duration) {
            currentTime = 0;
            isDelay = true;
            HideAll();
            return;
        }
        currentTime += engine::Time::deltaTime();
        if (pauseRunning) return;
    } else if (pauseRunning) {
        return;
    }
    if (notificationQueue.empty()) return;
    // Only a strictly higher priority gets past. An Emergency (3) replaces a Warning (2) at once,
    // without a pause, while a second Warning waits. The replaced notification is not queued
    // again.
    if (currentNotification.IsValid && currentNotification.Priority >= notificationQueue.front().Priority) return;
    HideAll();
    // The front is copied out before the last entry overwrites it. Filling the gap this way breaks
    // the order, hence the new sort before anything reads the front again.
    NotificationInfo next = notificationQueue.front();
    notificationQueue.front() = notificationQueue.back();
    notificationQueue.pop_back();
    sortQueue();
    ShowNotification(std::move(next));
}

// A null task yields a valid entry with empty text and priority None. Without a notification text
// key, the banner text is built as header, dash, description.
NotificationUIController::NotificationInfo NotificationUIController::GetNotificationInfoForTask(BaseTaskSO* taskConfig) {
    NotificationInfo info;
    info.Task = taskConfig;
    info.IsValid = true;
    if (!taskConfig) return info;
    info.Text = !taskConfig->NotificationText.Key.empty()
                    ? LocalizationUtilities::Translate(taskConfig->NotificationText)
                    : LocalizationUtilities::Translate(taskConfig->TaskHeaderText) + " - " +
                          LocalizationUtilities::Translate(taskConfig->TaskDescription);
    using C = BaseTaskSO::TaskCategory;
    // Category names and priorities do not line up by name: a major repair becomes an Alert, the
    // lowest with a look, so an emergent task, a Warning, is shown before it.
    switch (taskConfig->Category) {
    case C::Emergency: info.Priority = Priority::Emergency; break;
    case C::MajorRepair: info.Priority = Priority::Alert; break;
    case C::EmergentTask: info.Priority = Priority::Warning; break;
    default: info.Priority = Priority::None; break;
    }
    return info;
}

void NotificationUIController::QueueTaskNotification(BaseTaskSO* taskConfig) {
    if (!taskConfig) return;
    using C = BaseTaskSO::TaskCategory;
    const C category = taskConfig->Category;
    // Other categories would map to None and take up the banner without showing anything, so they
    // are kept out of the queue.
    if (category != C::Emergency && category != C::MajorRepair && category != C::EmergentTask) return;
    // A task that is on screen or already waiting is not queued a second time.
    if (currentNotification.IsValid && currentNotification.Task.Get() == taskConfig) return;
    for (const auto& queued : notificationQueue)
        if (queued.Task.Get() == taskConfig) return;
    QueueNotification(GetNotificationInfoForTask(taskConfig));
}

void NotificationUIController::auditTasks() {
    auto* tasks = TaskSystem::Instance();
    // Drops the request instead of retrying every frame; the next task change sets the flag again.
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(tasks)) {
        isTaskAuditPending = false;
        return;
    }
    const engine::net::PlayerRef local =
        tasks->Runner() ? tasks->Runner()->LocalPlayer() : engine::net::PlayerRef::None();
    std::vector<std::uint16_t> seen;
    bool newMissionTask = false;
    for (const TaskProgress& task : tasks->Tasks) {
        // A task with no assigned players concerns everyone; otherwise the local player must be
        // among those assigned.
        bool relevant = task.AssignedPlayers.Count() == 0;
        for (const auto& player : task.AssignedPlayers) relevant = relevant || player == local;
        if (relevant && std::find(taskCache.begin(), taskCache.end(), task.TaskId) == taskCache.end()) {
            QueueTaskNotification(task.TaskConfig());
            newMissionTask = newMissionTask || task.IsMissionTask();
        }
        // Ids are recorded whether or not the task was relevant. The new list replaces the cache,
        // so the id of a vanished task is forgotten and counts as new if it returns.
        seen.push_back(task.TaskId);
    }
    taskCache = std::move(seen);
    isTaskAuditPending = false;
    // Raised at most once per audit, however many mission tasks are new. The flag is already
    // cleared, so a task change caused by a listener still gets its own audit.
    if (newMissionTask) OnNewTasksAvailable.Invoke();
}

} // namespace Orvane::Hud
