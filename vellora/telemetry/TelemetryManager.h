#pragma once
// Collects named events with text parameters, stamps each with its context when queued
// and posts them in small batches of JSON lines to the telemetry host. It also keeps the
// telemetry session (renewed after more than 30 s in the background), the anonymous
// player id and the launch counter.
//
// AddEvent works before the manager exists: early events wait and are queued at the
// manager's first frame, ahead of "game.start". A batch that cannot be sent (offline,
// no connection, an error status) goes back to the head of the queue and is sent with
// the next flush; the queue lives in memory only.
#include "engine/core/Behaviour.h"
#include "engine/async/Task.h"
#include "vellora/telemetry/TelemetryEvent.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Vellora::Telemetry {

struct TelemetryResponse {
    std::string message;
};

class TelemetryManager : public engine::Behaviour {
    ENGINE_COMPONENT(TelemetryManager)
public:
    static constexpr size_t MAX_QUEUED = 100;

    // Queues on the services root's manager, or buffers until it exists.
    static void AddEvent(const std::string& eventName, KeyProps keyProps = {});

    void AddEventInternal(const std::string& eventName, bool flushNow, KeyProps keyProps);
    void FlushEvents();
    engine::Task<TelemetryResponse> SendEventBatchAsync(std::vector<TelemetryEvent> batch);

    TelemetryEvent::Context BuildTelemetryContext();
    TelemetryEvent BuildTelemetryEvent(const std::string& eventName, KeyProps keyProps);

    std::string GetSessionId();
    void RegenerateSessionId();
    std::string GetContextPlayerId();
    std::string GetContextGameId() const { return "ZRT"; }
    std::string GetContextGameBuild() const;
    std::string GetContextPlatform() const { return "Android"; }

    const std::deque<TelemetryEvent>& QueuedEvents() const { return queuedEvents; }
    // The early buffer of the current world: events queued before any manager.
    struct EarlyEvent {
        std::string name;
        KeyProps parameters;
    };
    static const std::vector<EarlyEvent>& EarlyEvents();
    static size_t EarlyEventCount() { return EarlyEvents().size(); }
    static void ClearEarlyEvents();

    std::string sessionId;
    std::int64_t lastSessionIdCreationTs = 0;
    std::int64_t lastSessionToBackgroundTs = 0;
    bool sessionPaused = false;
    std::int64_t maxSessionIdleTimeSeconds = 30;
    std::string keyPrefsTimesOpened = "kTimesOpenedGame";

protected:
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    void PutBackAtHead(std::vector<TelemetryEvent>& batch);
    static std::int64_t Now();

    std::deque<TelemetryEvent> queuedEvents;
    // Cleared when the manager goes, so a batch in flight never touches a dead manager.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Vellora::Telemetry
