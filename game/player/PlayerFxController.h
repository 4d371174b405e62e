#pragma once
// The avatar's own effects that the crew's tasks put on it. A team timer task makes every
// avatar pulse while its timer runs: the timer station announces it once with the time left,
// and removes it when the task succeeds. An announced timer that runs out stops by itself.
// Local presentation only; each peer keeps its own.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

#include <vector>

class TimerTaskSO;

namespace Player {

class PlayerFxController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerFxController)
public:
    // Raised when the first timer starts showing and when the last one stops.
    engine::EventList<> onTimerTaskFxStarted, onTimerTaskFxStopped;

    // Shows (or restarts) the timer effect of `config` for `timeLeft` seconds of game time.
    void NotifyTimerTask(const TimerTaskSO* config, float timeLeft);
    void RemoveTimerTask(const TimerTaskSO* config);

    bool HasTimerTask(const TimerTaskSO* config) const;
    // Seconds left on the effect of `config`, 0 when it shows none.
    float TimerTaskTimeLeft(const TimerTaskSO* config) const;
    bool IsShowingTimerFx() const { return !timers.empty(); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    struct Timer {
        engine::Ref<TimerTaskSO> config;
        float endTime = 0;
    };
    void Drop(std::size_t index);
    std::vector<Timer> timers;
};

} // namespace Player
