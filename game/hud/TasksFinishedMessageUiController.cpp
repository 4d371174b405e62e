/*
 * Turns changes of the task list into counts of waiting messages and shows them one after another.
 * OnTasksChanged adds to the counts, and Update takes from them, starting a message only when none
 * is showing, the gap has passed and the player is not at a station. A table ties each kind of
 * message to its animation and its showing flag, so the code that starts, tests and hides messages
 * is shared. The callbacks need objects that may appear later than this one, so Update keeps
 * trying to register them.
 */
#include "game/hud/TasksFinishedMessageUiController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkRunner.h"
#include "framework/audio/AudioEventContext.h"
#include "framework/tweens/Sequence.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/utilities/NetworkExtensions.h"

#include <set>

namespace Orvane::Hud {

using Self = TasksFinishedMessageUiController;

// The rows stand in the order of the Message enum, whose value is the index: a new kind needs its
// row at the same place. Count has no row and must not be passed in. Member pointers let one table
// serve every instance.
const Self::Kind& Self::KindOf(Message message) {
    static const Kind kinds[int(Message::Count)] = {
        {&Self::multipleEmergenciesSucceededAnimation, &Self::isShowingMultipleEmergenciesSucceededNotification},
        {&Self::oneEmergencySucceededAnimation, &Self::isShowingSingleEmergencySucceededNotification},
        {&Self::repairSucceededAnimation, &Self::isShowingRepairSucceededNotification},
        {&Self::taskSucceededAnimation, &Self::isShowingTaskSucceededNotification},
        {&Self::oneTaskFailedAnimation, &Self::isShowingSingleFailureNotification},
        {&Self::multipleTasksFailedAnimation, &Self::isShowingMultipleFailureNotification},
        {&Self::personalEventPoopFailedAnimation, &Self::isShowingPersonalEventPoopFailedNotification},
        {&Self::personalEventPoopSucceededAnimation, &Self::isShowingPersonalEventPoopSucceededNotification},
        {&Self::personalEventSleepFailedAnimation, &Self::isShowingPersonalEventSleepFailedNotification},
        {&Self::personalEventSleepSucceededAnimation, &Self::isShowingPersonalEventSleepSucceededNotification},
    };
    return kinds[int(message)];
}

void Self::Reflect(engine::FieldVisitor& v) {
    // The authored fields alone are visited; counts, flags and sound instances start afresh.
    v("minSecondsBetweenMessages", minSecondsBetweenMessages);
    v("oneEmergencySucceededAnimation", oneEmergencySucceededAnimation);
    v("multipleEmergenciesSucceededAnimation", multipleEmergenciesSucceededAnimation);
    v("repairSucceededAnimation", repairSucceededAnimation);
    v("taskSucceededAnimation", taskSucceededAnimation);
    v("personalEventPoopSucceededAnimation", personalEventPoopSucceededAnimation);
    v("personalEventPoopFailedAnimation", personalEventPoopFailedAnimation);
    v("personalEventSleepSucceededAnimation", personalEventSleepSucceededAnimation);
    v("personalEventSleepFailedAnimation", personalEventSleepFailedAnimation);
    v("oneTaskFailedAnimation", oneTaskFailedAnimation);
    v("multipleTasksFailedAnimation", multipleTasksFailedAnimation);
    v("successSound", successSound);
    v("failureSound", failureSound);
}

// ---- lifecycle

void Self::Start() {
    // A sound that isn't set leaves its instance null, which StartMessage checks before it plays.
    if (auto* sound = successSound.Get()) successSoundInstance = sound->CreateAudioEventInstance(gameObject());
    if (auto* sound = failureSound.Get()) failureSoundInstance = sound->CreateAudioEventInstance(gameObject());
}

void Self::OnDestroy() {
    for (auto* instance : {&successSoundInstance, &failureSoundInstance}) {
        if (*instance) (*instance)->Release();
        instance->reset();
    }
}

void Self::TryRegisterCallbacks() {
    auto* tasks = TaskSystem::Instance();
    // Leaving here keeps callbacksRegistered false, so Update tries again on the next frame.
    if (!tasks || !Managers::PlayerRegistryManager::Instance()) return;
    tasks->OnTasksChanged += {this, &Self::OnTasksChanged};
    taskSource = tasks;
    auto* players = PlayerSystem::Instance();
    // The local player may not be there yet. Registration still counts as done, handsSource stays
    // empty, and Update goes on looking for the player's controller.
    if (auto* hands = Interactable::PlayerInteractController::Of(players ? players->GetLocalPlayer() : nullptr)) {
        hands->OnInteractableModeEnterOrExit += {this, &Self::OnInteractableModeEnterOrExit};
        handsSource = hands;
    }
    callbacksRegistered = true;
}

void Self::UnregisterCallbacks() {
    // The handlers come off the very objects they were added to, remembered in the two source
    // references, and not off whatever the singletons return by now.
    if (auto* tasks = dynamic_cast<TaskSystem*>(taskSource.Get())) tasks->OnTasksChanged -= {this, &Self::OnTasksChanged};
    if (auto* hands = dynamic_cast<Interactable::PlayerInteractController*>(handsSource.Get()))
        hands->OnInteractableModeEnterOrExit -= {this, &Self::OnInteractableModeEnterOrExit};
    taskSource = nullptr;
    handsSource = nullptr;
    callbacksRegistered = false;
}

// ---- counting

void Self::OnTasksChanged() {
    auto* tasks = TaskSystem::Instance();
    // Returning this early leaves the counted ids as they are, so no outcome is counted twice when
    // the list can be read again.
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(tasks)) return;
    auto* players = PlayerSystem::Instance();
    auto* local = players ? players->GetLocalPlayer() : nullptr;
    // Before the local player's object exists, its identity comes from the runner, so tasks
    // assigned to it are still recognised.
    const engine::net::PlayerRef me =
        local ? local->PlayerRef.Get() : (tasks->Runner() ? tasks->Runner()->LocalPlayer() : engine::net::PlayerRef::None());
    // A finished task stays in the list until the scheduler removes it: each outcome is
    // counted once, on the change that brought it, not again on every later change.
    std::set<std::uint16_t> stillListed;
    for (const TaskProgress& task : tasks->Tasks) {
        if (!task.IsValid() || !(task.IsComplete() || task.IsFailed())) continue;
        // A task without assigned players concerns everyone; one with assigned players counts only
        // if this player is among them.
        if (!task.AssignedPlayers.IsEmpty() && !task.AssignedPlayers.Contains(me)) continue;
        const BaseTaskSO* config = task.TaskConfig();
        if (config && config->HideCompletionMessages) continue;
        // Noted before the test for already counted ids, since an old outcome must stay in the set
        // for as long as the list holds it.
        stillListed.insert(task.TaskId);
        if (countedTaskIds.count(task.TaskId)) continue;
        const bool failed = task.IsFailed();
        if (task.IsMissionTask()) {
            ++(failed ? taskFailedNotificationsPending : taskSucceededNotificationsPending);
        } else if (task.IsEmergency()) {
            // A failed emergency or repair adds no message, though its id is still marked as
            // counted.
            if (!failed) ++emergencySucceededNotificationsPending;
        } else if (task.IsRepair()) {
            if (!failed) ++repairSucceededNotificationsPending;
        } else if (task.IsPersonalEventPoop()) {
            ++(failed ? personalEventPoopFailedNotificationsPending : personalEventPoopSucceededNotificationsPending);
        } else if (task.IsPersonalEventSleep()) {
            ++(failed ? personalEventSleepFailedNotificationsPending : personalEventSleepSucceededNotificationsPending);
        }
    }
    // Replacing the set forgets ids that have left the list, so a reused id counts afresh. With 4
    // and 7 counted and 7 and 9 now finished in the list, 9 alone adds a message and the set
    // becomes 7 and 9.
    countedTaskIds = std::move(stillListed);
}

void Self::OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable) {
    // A null interactable means the player has left the station.
    playerIsInTaskMode = enteredInteractable != nullptr;
    if (!playerIsInTaskMode) return;
    // Waiting emergencies, repairs and personal events keep their counts and show after the player
    // leaves.
    taskSucceededNotificationsPending = 0;
    taskFailedNotificationsPending = 0;
}

// ---- display

bool Self::IsPlaying(Message message) const {
    // A missing animation player or sequence counts as not playing, so Update can close its
    // message instead of waiting for it.
    const auto* player = (this->*KindOf(message).animation).Get();
    // A sequence that ran to its end still counts as active: its time tells.
    const auto* sequence = player && player->isPlaying ? player->activeSequence.get() : nullptr;
    return sequence && sequence->IsActive() && sequence->Time() < sequence->TotalDuration();
}

Self::Message Self::ShowingMessage() const {
    for (int m = 0; m < int(Message::Count); ++m)
        if (this->*KindOf(Message(m)).showing) return Message(m);
    // Count stands for no message showing.
    return Message::Count;
}

void Self::StartMessage(Message message) {
    const Kind& kind = KindOf(message);
    // Set even when there is no animation player: the flag is what holds back the next message,
    // and a later Update clears it because IsPlaying is false.
    this->*kind.showing = true;
    if (auto* player = (this->*kind.animation).Get()) {
        player->gameObject()->SetActive(true);
        player->Play();
    }
    switch (message) {
    // Failed personal events show without a sound, while successful ones take the success sound in
    // the default case.
    case Message::PersonalEventPoopFailed:
    case Message::PersonalEventSleepFailed: return;
    case Message::SingleFailure:
    case Message::MultipleFailure:
        // A failure sound still running is not started again; the success sound has no such test.
        if (failureSoundInstance && !failureSoundInstance->IsPlaying()) failureSoundInstance->Play();
        return;
    default:
        if (successSoundInstance) successSoundInstance->Play();
        return;
    }
}

// One call does at most one thing to the display: it hides a finished message or starts a waiting
// one. Starting right after hiding would skip the gap.
void Self::Update() {
    if (!callbacksRegistered) TryRegisterCallbacks();
    // The HUD comes up before the local ape: hear its station use once it is there.
    else if (!handsSource.IsAlive())
        if (auto* hands = Interactable::PlayerInteractController::Of(PlayerSystem::Instance() ? PlayerSystem::Instance()->GetLocalPlayer() : nullptr)) {
            hands->OnInteractableModeEnterOrExit += {this, &Self::OnInteractableModeEnterOrExit};
            handsSource = hands;
        }
    const float now = engine::Time::unscaledTime();
    // With a message hidden at 12.0 s and a gap of 0.5 s, nothing is started before 12.5 s. The
    // very low initial time lets the first message through at once. Unscaled time keeps the gap
    // independent of the time scale.
    if (now < timeAtLastNotificationHidden + minSecondsBetweenMessages) return;

    for (int m = 0; m < int(Message::Count); ++m) {
        const Kind& kind = KindOf(Message(m));
        // Passed over are kinds that aren't showing and the one whose animation still runs.
        if (!(this->*kind.showing) || IsPlaying(Message(m))) continue;
        this->*kind.showing = false;
        if (auto* player = (this->*kind.animation).Get()) player->gameObject()->SetActive(false);
        timeAtLastNotificationHidden = now;
        return;
    }
    // The station test comes after the hiding loop, so a message already on screen still ends
    // normally while the player works.
    if (ShowingMessage() != Message::Count || playerIsInTaskMode) return;

    // The order of these branches is the priority: a lower kind waits until all counts above it
    // are zero. Failed tasks come last.
    if (emergencySucceededNotificationsPending > 0) {
        StartMessage(emergencySucceededNotificationsPending > 1 ? Message::MultipleEmergenciesSucceeded
                                                                : Message::SingleEmergencySucceeded);
        --emergencySucceededNotificationsPending;
    } else if (repairSucceededNotificationsPending > 0) {
        StartMessage(Message::RepairSucceeded);
        --repairSucceededNotificationsPending;
    } else if (taskSucceededNotificationsPending > 0) {
        StartMessage(Message::TaskSucceeded);
        --taskSucceededNotificationsPending;
    } else if (personalEventPoopSucceededNotificationsPending > 0) {
        StartMessage(Message::PersonalEventPoopSucceeded);
        --personalEventPoopSucceededNotificationsPending;
    } else if (personalEventPoopFailedNotificationsPending > 0) {
        StartMessage(Message::PersonalEventPoopFailed);
        --personalEventPoopFailedNotificationsPending;
    } else if (personalEventSleepSucceededNotificationsPending > 0) {
        StartMessage(Message::PersonalEventSleepSucceeded);
        --personalEventSleepSucceededNotificationsPending;
    } else if (personalEventSleepFailedNotificationsPending > 0) {
        StartMessage(Message::PersonalEventSleepFailed);
        --personalEventSleepFailedNotificationsPending;
    } else if (taskFailedNotificationsPending > 0) {
        // All waiting failures are told by one message.
        StartMessage(taskFailedNotificationsPending > 1 ? Message::MultipleFailure : Message::SingleFailure);
        // Three waiting failures give one MultipleFailure message and leave nothing to show
        // afterwards.
        taskFailedNotificationsPending = 0;
    }
}

} // namespace Orvane::Hud
