#pragma once
// One telemetry event as queued: its name, its text parameters in the sender's order,
// and the context stamped when it was queued. A context member left unset (nullopt) is
// left out of the wire line.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vellora::Telemetry {

// (key, value) pairs in order; a missing value is sent as "".
using KeyProps = std::vector<std::pair<std::string, std::string>>;

// Pairs built by position from a parameter list of TelemetryParametersNames; a wrong
// number of values does not compile.
template <size_t N, class... Values>
    requires(sizeof...(Values) == N)
KeyProps MakeKeyProps(const std::array<const char*, N>& names, Values&&... values) {
    std::array<std::string, N> texts{std::string(std::forward<Values>(values))...};
    KeyProps out;
    out.reserve(N);
    for (size_t i = 0; i < N; ++i) out.emplace_back(names[i], texts[i]);
    return out;
}

struct TelemetryEvent {
    struct Context {
        std::optional<std::string> ts, game_id, game_build, schema_version, vellora_id, session_id, player_id,
            platform, runtime_engine, locale, country;
    };

    std::string event_name;
    KeyProps key_props;
    Context context;
};

} // namespace Vellora::Telemetry
