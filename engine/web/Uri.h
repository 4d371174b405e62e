#pragma once
// Absolute addresses taken apart, and the two escapings of query text: percent
// escaping of a single component, and the form encoding of query values (a blank as
// "+"). Decoding never fails: an escape that is not two hexadecimal digits stays as
// written.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::web {

struct Uri {
    // Lower-cased; the parts keep their escapes as written.
    std::string scheme;
    std::string userInfo;
    // Lower-cased; an IPv6 literal keeps its brackets.
    std::string host;
    // -1 when the address names none.
    int port = -1;
    std::string path;
    // Without the leading "?" and "#"; empty when absent.
    std::string query;
    std::string fragment;
    bool hasQuery = false;
    bool hasFragment = false;

    // An absolute address: a scheme (a letter, then letters, digits, "+", "-", "."),
    // ":" and the rest. "//" starts an authority (user info, host, port up to the next
    // "/", "?" or "#"). Control characters, blanks and a port that is not a number
    // up to 65535 reject it.
    static std::optional<Uri> TryParse(std::string_view text);

    // The port, or 80 / 443 for http / https when none is written (-1 otherwise).
    int EffectivePort() const;
};

// Percent escaping of one component: every byte but A-Z a-z 0-9 "-" "." "_" "~"
// becomes "%XX" with upper-case digits.
std::string EscapeDataString(std::string_view value);
// Every valid "%XX" back to its byte; nothing else changes ("+" stays).
std::string UnescapeDataString(std::string_view value);

// Form encoding of a query key or value: a blank becomes "+", A-Z a-z 0-9 "-" "." "_"
// "*" stay, every other byte becomes "%XX".
std::string FormUrlEncode(std::string_view value);
// "+" to a blank, then percent escapes decoded.
std::string FormUrlDecode(std::string_view value);

using FormFields = std::vector<std::pair<std::string, std::string>>;
// "key=value" pairs joined by "&", both sides form-encoded, in the given order.
std::string EncodeForm(const FormFields& fields);

} // namespace engine::web
