/*
 * Keeps telemetry events in one list held by engine::WorldStatic, shared by adding, reading and
 * clearing; EarlyEvents hands out a reference to that list, so a later add or clear shows through
 * it.
 */
#include "game/managers/Telemetry.h"

#include "engine/core/WorldLocal.h"

namespace Vellora::Telemetry {

namespace {
struct Early {
    std::vector<TelemetryEvent> events;
};
} // namespace

void TelemetryManager::AddEvent(const std::string& eventName, std::vector<std::pair<std::string, std::string>> parameters) {
    engine::WorldStatic<Early>().events.push_back({eventName, std::move(parameters)});
}

const std::vector<TelemetryEvent>& TelemetryManager::EarlyEvents() { return engine::WorldStatic<Early>().events; }

void TelemetryManager::ClearEarlyEvents() { engine::WorldStatic<Early>().events.clear(); }

} // namespace Vellora::Telemetry
