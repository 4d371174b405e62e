#pragma once
// The station of a timer task: nobody can use it, it never reports progress, and its task ends
// when its timer runs out (the scheduler asks the configuration whether that is a success).
// While a team timer task (one with no assigned players) runs, every avatar shows its timer
// effect: announced once per task binding, with the time left, and removed on success.
#include "game/interactable/Interactable.h"

class TimerTaskSO;

namespace Orvane::Interactable {

class TimerTaskComponent : public Interactable {
    ENGINE_COMPONENT(TimerTaskComponent)
public:
    bool IsExitable() const override { return true; }
    // Removes the timer effect of this station's task from every active avatar.
    void CancelFX();
    // The bound task's configuration as a timer task (none for another kind).
    TimerTaskSO* TimerConfig();
    bool IsAnnouncementPending() const { return notifyPlayers; }

    void Awake() override;
    void Render() override;
    void OnDestroy() override;

protected:
    void recalculateGoal() override { TaskGoalValue = 1; }
    bool checkCanInteract(PlayerInteractController* player) override {
        (void)player;
        return false;
    }
    void onInteractStart(PlayerInteractController* interactor) override { (void)interactor; }
    void handleTaskForPlayerEvents() override;

private:
    bool notifyPlayers = false;
};

} // namespace Orvane::Interactable
