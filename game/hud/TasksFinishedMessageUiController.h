#pragma once
// The centre-screen messages that tell the local player that tasks or personal events they
// had succeeded or failed: one message at a time, each an animation on its own object with a
// sound, and a short gap between two. Each outcome is counted once, when the task list first
// shows it (emergencies and repairs that succeed have their own messages); all waiting task
// failures show as one message. While the player works
// at a station no message starts, and entering one drops the waiting task messages.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/audio/AudioEvent.h"
#include "framework/ui/UIAnimationPlayer.h"

#include <cstdint>
#include <memory>
#include <set>

namespace Orvane::Core {
class IInteractable;
} // namespace Orvane::Core

namespace Orvane::Hud {

class TasksFinishedMessageUiController : public engine::Behaviour {
    ENGINE_COMPONENT(TasksFinishedMessageUiController)
public:
    using AnimationPlayer = KestrumGames::UI::Common::UIAnimationPlayer;

    // The kinds of message, in the order a finished one is looked for.
    enum class Message : int {
        MultipleEmergenciesSucceeded, SingleEmergencySucceeded, RepairSucceeded, TaskSucceeded, SingleFailure,
        MultipleFailure, PersonalEventPoopFailed, PersonalEventPoopSucceeded, PersonalEventSleepFailed,
        PersonalEventSleepSucceeded, Count
    };

    // ---- authored
    float minSecondsBetweenMessages = 0.5f;
    engine::Ref<AnimationPlayer> oneEmergencySucceededAnimation, multipleEmergenciesSucceededAnimation,
        repairSucceededAnimation, taskSucceededAnimation, personalEventPoopSucceededAnimation,
        personalEventPoopFailedAnimation, personalEventSleepSucceededAnimation, personalEventSleepFailedAnimation,
        oneTaskFailedAnimation, multipleTasksFailedAnimation;
    engine::Ref<KestrumGames::Audio::AudioEvent> successSound, failureSound;

    // ---- runtime
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> successSoundInstance, failureSoundInstance;
    bool callbacksRegistered = false;
    bool playerIsInTaskMode = false;
    std::int32_t emergencySucceededNotificationsPending = 0, repairSucceededNotificationsPending = 0,
                 taskSucceededNotificationsPending = 0, taskFailedNotificationsPending = 0,
                 personalEventPoopSucceededNotificationsPending = 0, personalEventPoopFailedNotificationsPending = 0,
                 personalEventSleepSucceededNotificationsPending = 0, personalEventSleepFailedNotificationsPending = 0;
    bool isShowingSingleEmergencySucceededNotification = false, isShowingMultipleEmergenciesSucceededNotification = false,
         isShowingRepairSucceededNotification = false, isShowingTaskSucceededNotification = false,
         isShowingPersonalEventPoopSucceededNotification = false, isShowingPersonalEventPoopFailedNotification = false,
         isShowingPersonalEventSleepSucceededNotification = false, isShowingPersonalEventSleepFailedNotification = false,
         isShowingSingleFailureNotification = false, isShowingMultipleFailureNotification = false;
    float timeAtLastNotificationHidden = -1e9f;

    void OnTasksChanged();
    void OnInteractableModeEnterOrExit(Core::IInteractable* enteredInteractable);
    // The message on screen, or Count.
    Message ShowingMessage() const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override { TryRegisterCallbacks(); }
    void OnDisable() override { UnregisterCallbacks(); }
    void Update() override;
    void OnDestroy() override;

private:
    struct Kind {
        engine::Ref<AnimationPlayer> TasksFinishedMessageUiController::*animation;
        bool TasksFinishedMessageUiController::*showing;
    };
    static const Kind& KindOf(Message message);
    void TryRegisterCallbacks();
    void UnregisterCallbacks();
    void StartMessage(Message message);
    bool IsPlaying(Message message) const;

    engine::Ref<engine::Object> taskSource, handsSource;
    // The finished tasks of the list whose outcome has been counted.
    std::set<std::uint16_t> countedTaskIds;
};

} // namespace Orvane::Hud
