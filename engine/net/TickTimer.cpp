/*
 * Turns delays into absolute target ticks and answers queries by comparing the target with the
 * runner's current tick. Every running timer is made in CreateFromTicks, which keeps 0 free as the
 * not-running mark. Nothing counts down, so a timer needs no update between queries.
 */
#include "engine/net/TickTimer.h"

#include "engine/net/NetworkRunner.h"

#include <cmath>
#include <limits>

namespace engine::net {

namespace {
bool Ticking(const NetworkRunner* runner) { return runner && runner->IsRunning(); }
} // namespace

TickTimer TickTimer::CreateFromSeconds(const NetworkRunner* runner, float seconds) {
    if (!Ticking(runner)) return None();
    // Infinity becomes the longest delay; NaN fails the comparison and, like minus infinity, gets
    // a delay of 0 ticks.
    if (!std::isfinite(seconds)) return seconds > 0 ? CreateFromTicks(runner, std::numeric_limits<int>::max()) : CreateFromTicks(runner, 0);
    // A hair below whole ticks counts as whole: 2 s at 60 Hz is 120 ticks, not 121.
    double ticks = std::ceil(static_cast<double>(seconds) * runner->TickRate() - 1e-4);
    if (ticks < 0) ticks = 0;
    if (ticks > std::numeric_limits<int>::max()) ticks = std::numeric_limits<int>::max();
    return CreateFromTicks(runner, static_cast<int>(ticks));
}

TickTimer TickTimer::CreateFromTicks(const NetworkRunner* runner, int ticks) {
    if (!Ticking(runner)) return None();
    // Added in 64 bits, so a huge delay stops at the last representable tick instead of
    // overflowing to a negative one.
    long long target = static_cast<long long>(runner->Tick()) + (ticks > 0 ? ticks : 0);
    if (target > std::numeric_limits<std::int32_t>::max()) target = std::numeric_limits<std::int32_t>::max();
    if (target <= 0) target = 1; // 0 would read as not running
    TickTimer t;
    t.targetTick = static_cast<std::int32_t>(target);
    return t;
}

bool TickTimer::Expired(const NetworkRunner* runner) const {
    return IsRunning() && runner && runner->Tick() >= targetTick;
}

bool TickTimer::ExpiredOrNotRunning(const NetworkRunner* runner) const { return !IsRunning() || Expired(runner); }

std::optional<int> TickTimer::RemainingTicks(const NetworkRunner* runner) const {
    if (!IsRunning() || !runner) return std::nullopt;
    long long left = static_cast<long long>(targetTick) - runner->Tick();
    return static_cast<int>(left > 0 ? left : 0);
}

std::optional<float> TickTimer::RemainingTime(const NetworkRunner* runner) const {
    auto ticks = RemainingTicks(runner);
    if (!ticks) return std::nullopt;
    return static_cast<float>(*ticks) * runner->DeltaTime();
}

} // namespace engine::net
