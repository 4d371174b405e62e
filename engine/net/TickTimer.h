#pragma once
// A timer as a target tick; 0 means not running (the default of every networked timer).
// It expires when the runner's tick reaches the target, so a timer written by the state
// authority reads the same on every peer.
#include <cstdint>
#include <optional>
#include <tuple>

namespace engine::net {

class NetworkRunner;

struct TickTimer {
    std::int32_t targetTick = 0;

    static constexpr TickTimer None() { return {}; }
    // Expires `seconds` from the runner's current tick, rounded up to whole ticks; a delay
    // of 0 or less has expired at once. None without a running runner.
    static TickTimer CreateFromSeconds(const NetworkRunner* runner, float seconds);
    static TickTimer CreateFromTicks(const NetworkRunner* runner, int ticks);

    constexpr bool IsRunning() const { return targetTick != 0; }
    // Running, and its tick has been reached.
    bool Expired(const NetworkRunner* runner) const;
    bool ExpiredOrNotRunning(const NetworkRunner* runner) const;
    // Nothing when not running; 0 once expired.
    std::optional<int> RemainingTicks(const NetworkRunner* runner) const;
    std::optional<float> RemainingTime(const NetworkRunner* runner) const;
    std::optional<int> TargetTick() const {
        if (!IsRunning()) return std::nullopt;
        return targetTick;
    }

    friend constexpr bool operator==(TickTimer, TickTimer) = default;
    static constexpr auto NetworkFields() { return std::tuple{&TickTimer::targetTick}; }
};

} // namespace engine::net
