/*
 * Builds an event's JSON line by appending to a string. ToFlatJson writes the name and parameters
 * first and then the context members that are set, with each text quoted and escaped on the way.
 * Escaping turns line breaks inside values into two characters, so a raw newline can separate
 * events in a batch.
 */
#include "vellora/telemetry/TelemetryJsonHelper.h"

#include <cstdio>

namespace Vellora::Telemetry {

std::string TelemetryJsonHelper::EscapeJsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes above 127 would be negative and pass the test for
        // control bytes; as unsigned they are copied through.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 32) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

namespace {
void AppendText(std::string& out, std::string_view text) {
    out += '"';
    out += TelemetryJsonHelper::EscapeJsonString(text);
    out += '"';
}
// The leading comma relies on ToFlatJson having written members before it. A value that is set but
// empty is still written, as "".
void AppendMember(std::string& out, const char* name, const std::optional<std::string>& value) {
    if (!value) return;
    out += ',';
    AppendText(out, name);
    out += ':';
    AppendText(out, *value);
}
} // namespace

// Repeated keys would be written twice; BuildTelemetryEvent merges them beforehand.
std::string TelemetryJsonHelper::SerializeDictionaryToJson(const KeyProps& map) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ',';
        first = false;
        AppendText(out, key);
        out += ':';
        AppendText(out, value);
    }
    return out + "}";
}

std::string TelemetryJsonHelper::ToFlatJson(const TelemetryEvent& event) {
    std::string out = "{";
    AppendText(out, "event_name");
    out += ':';
    AppendText(out, event.event_name);
    out += ",\"key_props\":" + SerializeDictionaryToJson(event.key_props);
    const auto& c = event.context;
    AppendMember(out, "ts", c.ts);
    AppendMember(out, "game_id", c.game_id);
    AppendMember(out, "game_build", c.game_build);
    AppendMember(out, "schema_version", c.schema_version);
    AppendMember(out, "vellora_id", c.vellora_id);
    AppendMember(out, "session_id", c.session_id);
    AppendMember(out, "player_id", c.player_id);
    AppendMember(out, "platform", c.platform);
    AppendMember(out, "runtime_engine", c.runtime_engine);
    AppendMember(out, "locale", c.locale);
    AppendMember(out, "country", c.country);
    return out + "}";
}

} // namespace Vellora::Telemetry
