#include "game/player/PlayerFxController.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "game/mission/TaskConfigs.h"

#include <algorithm>

namespace Player {

void PlayerFxController::NotifyTimerTask(const TimerTaskSO* config, float timeLeft) {
    if (!config || !(timeLeft > 0)) return;
    const float end = engine::Time::time() + timeLeft;
    for (auto& t : timers)
        if (t.config.Get() == config) {
            t.endTime = end;
            return;
        }
    const bool first = timers.empty();
    timers.push_back({const_cast<TimerTaskSO*>(config), end});
    if (first) onTimerTaskFxStarted.Invoke();
}

void PlayerFxController::RemoveTimerTask(const TimerTaskSO* config) {
    for (std::size_t i = timers.size(); i-- > 0;)
        if (timers[i].config.Get() == config) Drop(i);
}

void PlayerFxController::Drop(std::size_t index) {
    timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(index));
    if (timers.empty()) onTimerTaskFxStopped.Invoke();
}

bool PlayerFxController::HasTimerTask(const TimerTaskSO* config) const {
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.config.Get() == config; });
}

float PlayerFxController::TimerTaskTimeLeft(const TimerTaskSO* config) const {
    for (const auto& t : timers)
        if (t.config.Get() == config) return std::max(t.endTime - engine::Time::time(), 0.0f);
    return 0;
}

void PlayerFxController::Update() {
    const float now = engine::Time::time();
    for (std::size_t i = timers.size(); i-- > 0;)
        if (!timers[i].config.IsAlive() || timers[i].endTime <= now) Drop(i);
}

void PlayerFxController::Reflect(engine::FieldVisitor& v) {
    v("onTimerTaskFxStarted", onTimerTaskFxStarted);
    v("onTimerTaskFxStopped", onTimerTaskFxStopped);
}

} // namespace Player
