#pragma once
// The telemetry entry the session flow sends its events through. The publisher's
// telemetry manager is not part of this program yet, so every event stays in the
// early-event list (per world), in order, where tests and a later uploader read it.
#include <string>
#include <utility>
#include <vector>

namespace Vellora::Telemetry {

struct TelemetryEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
};

class TelemetryManager {
public:
    static void AddEvent(const std::string& eventName, std::vector<std::pair<std::string, std::string>> parameters);
    static const std::vector<TelemetryEvent>& EarlyEvents();
    static void ClearEarlyEvents();
};

} // namespace Vellora::Telemetry
