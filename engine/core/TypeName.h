#pragma once
// Names of types and enumerators for messages, taken at compile time from the
// compiler's own text of a function signature (no RTTI, no demangling).
//
//   TypeName<T>()       "KestrumGames::Services::DynamicServiceRegistry"
//   ShortTypeName<T>()  "DynamicServiceRegistry"
//   EnumName(value)     "FadeIn", or the number as text for a value without a name
//
// Enumerator names are found by probing every value of a range (default -128..255,
// clipped to the underlying type). An enum whose values lie elsewhere, or a flags
// enum whose single bits should be named, says so with a specialization:
//
//   template <> struct engine::EnumTraits<MyFlags> {
//       static constexpr long long min = 0, max = 16;
//       static constexpr bool flags = true;   // also probe every single bit
//   };
//
// Every member is optional. Aliases (two names for one value) report one of them.
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if !defined(__GNUC__) && !defined(__clang__)
#error "TypeName.h reads gcc/clang signature text"
#endif

namespace engine {

template <class E>
struct EnumTraits {};

namespace detail {

constexpr bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text between "T = " (or "V = ") and the end of the bracketed template arguments.
constexpr std::string_view SignatureArgument(std::string_view signature, std::string_view marker) {
    size_t start = signature.find(marker);
    if (start == std::string_view::npos) return {};
    start += marker.size();
    size_t end = signature.find(';', start);
    if (end == std::string_view::npos) end = signature.rfind(']');
    if (end == std::string_view::npos || end < start) return {};
    return signature.substr(start, end - start);
}

struct NameRewrite {
    std::string_view from;
    std::string_view to;
};

// Spellings the compilers choose that read worse than the source form.
inline constexpr NameRewrite kNameRewrites[] = {
    {"std::__cxx11::basic_string<char>", "std::string"},
    {"std::__cxx11::", "std::"},
    {"std::basic_string<char>", "std::string"},
    {"std::basic_string_view<char>", "std::string_view"},
    {"{anonymous}", "(anonymous namespace)"},
    {"long long unsigned int", "unsigned long long"},
    {"long long int", "long long"},
    {"long unsigned int", "unsigned long"},
    {"short unsigned int", "unsigned short"},
    {"long int", "long"},
    {"short int", "short"},
};

// Writes the readable form of `in` to `out` (when given) and returns its length.
constexpr size_t RewriteTypeName(std::string_view in, char* out) {
    size_t n = 0;
    auto put = [&](char c) {
        if (out) out[n] = c;
        ++n;
    };
    char previous = '\0'; // last character written, tracked without reading `out`
    size_t i = 0;
    while (i < in.size()) {
        bool rewritten = false;
        bool atWordStart = i == 0 || !IsIdentifierChar(in[i - 1]);
        for (const auto& r : kNameRewrites) {
            if (in.substr(i).starts_with(r.from)) {
                size_t after = i + r.from.size();
                bool wordEnd = after >= in.size() || !IsIdentifierChar(in[after]) ||
                               !IsIdentifierChar(r.from.back());
                bool wordStart = atWordStart || !IsIdentifierChar(r.from.front());
                if (!wordEnd || !wordStart) continue;
                for (char c : r.to) put(c);
                previous = r.to.back();
                i = after;
                rewritten = true;
                break;
            }
        }
        if (rewritten) continue;
        // "> >" becomes ">>" as it is written in source.
        if (in[i] == ' ' && previous == '>' && i + 1 < in.size() && in[i + 1] == '>') {
            ++i;
            continue;
        }
        put(in[i]);
        previous = in[i];
        ++i;
    }
    return n;
}

template <class T>
constexpr auto TypeSignature() {
    return std::string_view(__PRETTY_FUNCTION__, sizeof(__PRETTY_FUNCTION__) - 1);
}

constexpr std::string_view TypeArgument(std::string_view signature) {
    auto gcc = SignatureArgument(signature, "[with T = ");
    return gcc.empty() ? SignatureArgument(signature, "[T = ") : gcc;
}

template <class T>
struct TypeNameText {
    static constexpr std::string_view raw = TypeArgument(TypeSignature<T>());
    static constexpr size_t size = RewriteTypeName(raw, nullptr);
    static constexpr std::array<char, size + 1> text = [] {
        std::array<char, size + 1> a{};
        RewriteTypeName(raw, a.data());
        return a;
    }();
};

// The part of a qualified name after its last "::" outside template arguments.
constexpr std::string_view UnqualifiedName(std::string_view name) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(' || c == '[') ++depth;
        else if (c == '>' || c == ')' || c == ']') --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

} // namespace detail

// The fully qualified C++ name of T, as written in source.
template <class T>
constexpr std::string_view TypeName() {
    using Text = detail::TypeNameText<T>;
    return std::string_view(Text::text.data(), Text::size);
}

namespace detail {
// TypeName<T>() as a C string with static storage ("Orvane::RoomSO").
template <class T>
constexpr const char* CppTypeName() {
    return TypeNameText<T>::text.data();
}
} // namespace detail

// T's own name without its namespaces and enclosing classes (template arguments kept).
template <class T>
constexpr std::string_view ShortTypeName() {
    return detail::UnqualifiedName(TypeName<T>());
}

// ---------------------------------------------------------------- enums

template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

namespace detail {

template <class E>
using EnumInt = std::underlying_type_t<E>;

template <class E>
constexpr long long EnumProbeMin() {
    long long v = -128;
    if constexpr (requires { EnumTraits<E>::min; }) v = static_cast<long long>(EnumTraits<E>::min);
    constexpr long long lowest = static_cast<long long>(std::numeric_limits<EnumInt<E>>::min());
    return v < lowest ? lowest : v;
}

template <class E>
constexpr long long EnumProbeMax() {
    long long v = 255;
    if constexpr (requires { EnumTraits<E>::max; }) v = static_cast<long long>(EnumTraits<E>::max);
    using U = EnumInt<E>;
    constexpr long long highest =
        std::numeric_limits<U>::max() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
            ? std::numeric_limits<long long>::max()
            : static_cast<long long>(std::numeric_limits<U>::max());
    return v > highest ? highest : v;
}

template <class E>
constexpr bool EnumIsFlags() {
    if constexpr (requires { EnumTraits<E>::flags; }) return static_cast<bool>(EnumTraits<E>::flags);
    else return false;
}

// Single bits above the probed range, for flags enums.
template <class E>
constexpr size_t EnumExtraBitCount() {
    if constexpr (!EnumIsFlags<E>()) {
        return 0;
    } else {
        size_t count = 0;
        for (int b = 0; b < std::numeric_limits<EnumInt<E>>::digits && b < 63; ++b)
            if ((1LL << b) > EnumProbeMax<E>()) ++count;
        return count;
    }
}

template <class E>
constexpr size_t EnumCandidateCount() {
    static_assert(EnumProbeMax<E>() >= EnumProbeMin<E>(), "EnumTraits range is empty");
    static_assert(EnumProbeMax<E>() - EnumProbeMin<E>() < 4096, "EnumTraits range is too wide to probe");
    return static_cast<size_t>(EnumProbeMax<E>() - EnumProbeMin<E>() + 1) + EnumExtraBitCount<E>();
}

// The i-th probed value, ascending.
template <class E>
constexpr long long EnumCandidate(size_t i) {
    size_t rangeCount = static_cast<size_t>(EnumProbeMax<E>() - EnumProbeMin<E>() + 1);
    if (i < rangeCount) return EnumProbeMin<E>() + static_cast<long long>(i);
    size_t k = i - rangeCount;
    for (int b = 0;; ++b) {
        if ((1LL << b) > EnumProbeMax<E>()) {
            if (k == 0) return 1LL << b;
            --k;
        }
    }
}

template <auto V>
constexpr auto ValueSignature() {
    return std::string_view(__PRETTY_FUNCTION__, sizeof(__PRETTY_FUNCTION__) - 1);
}

// The text before the value is the same for every instantiation; measured once so each
// probe only looks at its own value text (keeps compile-time work small).
inline constexpr size_t kValueOffset = ValueSignature<0>().size() - 2; // "...V = 0]"

// The enumerator's identifier, or empty when the compiler printed a cast: "(E)5",
// "((anonymous namespace)::E)-1". A named value is a qualified identifier, whose
// namespaces may hold parentheses or braces ("{anonymous}::E::Red").
constexpr std::string_view ValueName(std::string_view signature) {
    auto arg = signature.substr(kValueOffset, signature.size() - 1 - kValueOffset);
    for (size_t i = arg.size(); i > 0; --i)
        if (arg[i - 1] == ')' || (arg[i - 1] == ':' && i > 1 && arg[i - 2] == ':')) {
            arg = arg.substr(i);
            break;
        }
    if (arg.empty() || !IsIdentifierChar(arg.front()) || (arg.front() >= '0' && arg.front() <= '9')) return {};
    return arg;
}

template <class E, size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> ProbeEnumNames(std::index_sequence<I...>) {
    return {ValueName(ValueSignature<static_cast<E>(EnumCandidate<E>(I))>())...};
}

template <class E>
struct EnumTable {
    static constexpr size_t candidates = EnumCandidateCount<E>();

    struct Probe {
        std::array<std::string_view, candidates> names;
        size_t count = 0;
        size_t chars = 0;
    };
    static constexpr Probe probe = [] {
        Probe p{ProbeEnumNames<E>(std::make_index_sequence<candidates>{})};
        for (auto n : p.names)
            if (!n.empty()) {
                ++p.count;
                p.chars += n.size();
            }
        return p;
    }();

    static constexpr size_t count = probe.count;

    // Names copied into one buffer so the signature texts are not kept in the binary.
    static constexpr std::array<char, probe.chars + 1> chars = [] {
        std::array<char, probe.chars + 1> a{};
        size_t at = 0;
        for (auto n : probe.names)
            for (char c : n) a[at++] = c;
        return a;
    }();

    struct Slot {
        long long value;
        size_t offset;
        size_t length;
    };
    static constexpr std::array<Slot, count> slots = [] {
        std::array<Slot, count> a{};
        size_t k = 0, at = 0;
        for (size_t i = 0; i < candidates; ++i) {
            auto n = probe.names[i];
            if (n.empty()) continue;
            a[k++] = Slot{EnumCandidate<E>(i), at, n.size()};
            at += n.size();
        }
        return a;
    }();

    static constexpr std::string_view NameAt(size_t i) {
        return std::string_view(chars.data() + slots[i].offset, slots[i].length);
    }
};

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
std::string_view TrimWhitespace(std::string_view text);
// Whole-text signed decimal integer; false on anything else or overflow.
bool ParseInteger(std::string_view text, long long& value);
bool ParseUnsignedInteger(std::string_view text, unsigned long long& value);

template <class E>
constexpr long long EnumToInteger(E value) {
    return static_cast<long long>(static_cast<EnumInt<E>>(value));
}

template <class E>
std::optional<E> FindEnumByName(std::string_view name, bool ignoreCase) {
    using Table = EnumTable<E>;
    for (size_t i = 0; i < Table::count; ++i) {
        auto n = Table::NameAt(i);
        if (ignoreCase ? EqualsIgnoreAsciiCase(n, name) : n == name)
            return static_cast<E>(static_cast<EnumInt<E>>(Table::slots[i].value));
    }
    return std::nullopt;
}

template <class E>
std::optional<E> ParseEnumNumber(std::string_view text) {
    using U = EnumInt<E>;
    if constexpr (std::is_signed_v<U>) {
        long long v = 0;
        if (!ParseInteger(text, v)) return std::nullopt;
        if (v < static_cast<long long>(std::numeric_limits<U>::min()) ||
            v > static_cast<long long>(std::numeric_limits<U>::max()))
            return std::nullopt;
        return static_cast<E>(static_cast<U>(v));
    } else {
        unsigned long long v = 0;
        if (!ParseUnsignedInteger(text, v)) return std::nullopt;
        if (v > static_cast<unsigned long long>(std::numeric_limits<U>::max())) return std::nullopt;
        return static_cast<E>(static_cast<U>(v));
    }
}

} // namespace detail

// Every named value, ascending by value.
template <class E>
constexpr std::array<EnumEntry<E>, detail::EnumTable<E>::count> EnumEntries() {
    using Table = detail::EnumTable<E>;
    std::array<EnumEntry<E>, Table::count> out{};
    for (size_t i = 0; i < Table::count; ++i)
        out[i] = {static_cast<E>(static_cast<detail::EnumInt<E>>(Table::slots[i].value)), Table::NameAt(i)};
    return out;
}

template <class E>
constexpr std::array<E, detail::EnumTable<E>::count> EnumValues() {
    using Table = detail::EnumTable<E>;
    std::array<E, Table::count> out{};
    for (size_t i = 0; i < Table::count; ++i)
        out[i] = static_cast<E>(static_cast<detail::EnumInt<E>>(Table::slots[i].value));
    return out;
}

// The enumerator's identifier, or empty when the value has no name.
template <class E>
constexpr std::string_view TryGetEnumName(E value) {
    static_assert(std::is_enum_v<E>);
    using Table = detail::EnumTable<E>;
    long long v = detail::EnumToInteger(value);
    for (size_t i = 0; i < Table::count; ++i)
        if (Table::slots[i].value == v) return Table::NameAt(i);
    return {};
}

template <class E>
constexpr bool IsEnumDefined(E value) {
    return !TryGetEnumName(value).empty();
}

// The enumerator's identifier; a value without a name gives its number as text.
template <class E>
std::string EnumName(E value) {
    auto name = TryGetEnumName(value);
    if (!name.empty()) return std::string(name);
    using U = detail::EnumInt<E>;
    if constexpr (std::is_signed_v<U>) return std::to_string(static_cast<long long>(static_cast<U>(value)));
    else return std::to_string(static_cast<unsigned long long>(static_cast<U>(value)));
}

// Accepts an enumerator name, a decimal number, and for flags enums a comma-separated
// list of names and numbers that are combined. Surrounding blanks are ignored.
template <class E>
std::optional<E> TryParseEnum(std::string_view text, bool ignoreCase = false) {
    static_assert(std::is_enum_v<E>);
    using U = detail::EnumInt<E>;
    auto one = [&](std::string_view part) -> std::optional<E> {
        part = detail::TrimWhitespace(part);
        if (part.empty()) return std::nullopt;
        char c = part.front();
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') return detail::ParseEnumNumber<E>(part);
        return detail::FindEnumByName<E>(part, ignoreCase);
    };
    if constexpr (detail::EnumIsFlags<E>()) {
        U combined = 0;
        size_t start = 0;
        while (true) {
            size_t comma = text.find(',', start);
            auto part = one(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (!part) return std::nullopt;
            combined = static_cast<U>(combined | static_cast<U>(*part));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        return static_cast<E>(combined);
    } else {
        return one(text);
    }
}

template <class E>
bool TryParseEnum(std::string_view text, bool ignoreCase, E& result) {
    auto parsed = TryParseEnum<E>(text, ignoreCase);
    if (parsed) result = *parsed;
    return parsed.has_value();
}

// Throws ArgumentException "Requested value '<text>' was not found." when nothing matches.
template <class E>
E ParseEnum(std::string_view text, bool ignoreCase = false);

namespace detail {
[[noreturn]] void ThrowEnumValueNotFound(std::string_view text);
}

template <class E>
E ParseEnum(std::string_view text, bool ignoreCase) {
    auto parsed = TryParseEnum<E>(text, ignoreCase);
    if (!parsed) detail::ThrowEnumValueNotFound(text);
    return *parsed;
}

} // namespace engine
