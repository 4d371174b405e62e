/*
 * Splits absolute addresses into parts and converts text to and from percent and form escapes.
 * TryParse takes off the scheme, fragment and query, then the authority through ParseAuthority,
 * and what is left is the path; it unescapes nothing, so callers decode the parts they need. Both
 * encoders share Escape and differ in the bytes they keep, while form decoding swaps plus signs
 * and leaves the rest to UnescapeDataString.
 */
#include "engine/web/Uri.h"

#include <cctype>

namespace engine::web {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which a byte above 0x7F can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class Keep>
std::string Escape(std::string_view value, bool blankAsPlus, Keep keep) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        // Unsigned, so the shift below yields 0 to 15: a slash, 0x2F, becomes "%2F".
        auto b = static_cast<unsigned char>(c);
        if (keep(c)) {
            out += c;
        } else if (blankAsPlus && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kUpperHex[b >> 4];
            out += kUpperHex[b & 0x0F];
        }
    }
    return out;
}

bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
// Differs from the set above in one character: "a~*" becomes "a~%2A" as data and "a%7E*" as form
// text.
bool IsFormSafe(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '*'; }

bool ParseAuthority(std::string_view authority, Uri& uri) {
    // The last "@" splits, so "a@b@host" gives user info "a@b" and host "host".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        uri.userInfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        uri.host = Lower(authority.substr(0, close + 1));
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
        }
        uri.host = Lower(authority);
        if (uri.host.find_first_of("[]") != std::string::npos) return false;
    }
    if (!portText.empty()) {
        // Five digits at most keep the sum below 100000, so it can't overflow; 70000 then fails
        // the range check. An empty port text ("host:") doesn't get here and leaves port at -1.
        if (portText.size() > 5) return false;
        int port = 0;
        for (char c : portText) {
            if (!IsDigit(c)) return false;
            port = port * 10 + (c - '0');
        }
        if (port > 65535) return false;
        uri.port = port;
    }
    return true;
}

} // namespace

std::optional<Uri> Uri::TryParse(std::string_view text) {
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) return std::nullopt;
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(text[0])) return std::nullopt;
    for (char c : text.substr(0, colon))
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    Uri uri;
    uri.scheme = Lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        uri.fragment = std::string(rest.substr(hash + 1));
        uri.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        uri.query = std::string(rest.substr(question + 1));
        uri.hasQuery = true;
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        if (!ParseAuthority(rest.substr(0, slash), uri)) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    uri.path = std::string(rest);
    return uri;
}

int Uri::EffectivePort() const {
    if (port >= 0) return port;
    // Exact compares are enough for a parsed address, whose scheme is already lower-case.
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return -1;
}

std::string EscapeDataString(std::string_view value) { return Escape(value, false, IsUnreserved); }

std::string UnescapeDataString(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Needs two more characters, so a cut-off "%4" stays; "%41" gives 4 * 16 + 1 = 65, "A".
        // Decoded output isn't scanned again: "%2541" ends as "%41".
        if (value[i] == '%' && i + 2 < value.size()) {
            int hi = HexValue(value[i + 1]), lo = HexValue(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

std::string FormUrlEncode(std::string_view value) { return Escape(value, true, IsFormSafe); }

std::string FormUrlDecode(std::string_view value) {
    std::string plain(value);
    // Plus signs go first; after unescaping, one that came from "%2B" would turn into a blank too.
    // "a+b%2Bc" becomes "a b+c".
    for (char& c : plain)
        if (c == '+') c = ' ';
    return UnescapeDataString(plain);
}

std::string EncodeForm(const FormFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // Each pair adds at least "=", so this test works even for empty keys: two empty pairs
        // give "=&=".
        if (!out.empty()) out += '&';
        out += FormUrlEncode(key);
        out += '=';
        out += FormUrlEncode(value);
    }
    return out;
}

} // namespace engine::web
