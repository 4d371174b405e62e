#pragma once
// The wire line of one telemetry event: a flat JSON object on one line, members in a
// fixed order, built by hand so that order and escaping are exactly what the telemetry
// host reads.
#include "vellora/telemetry/TelemetryEvent.h"

#include <string>
#include <string_view>

namespace Vellora::Telemetry {

class TelemetryJsonHelper {
public:
    // {"event_name":..,"key_props":{..},"ts":..,...,"country":..} with no blanks.
    static std::string ToFlatJson(const TelemetryEvent& event);
    // The parameters as an object of texts, in their order ("{}" when none).
    static std::string SerializeDictionaryToJson(const KeyProps& map);
    // \b \t \n \f \r, \" and \\, other bytes below 32 as \u00xx; nothing else changes.
    static std::string EscapeJsonString(std::string_view text);
};

} // namespace Vellora::Telemetry
