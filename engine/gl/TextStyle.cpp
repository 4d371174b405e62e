/*
 * Turns marked-up UTF-8 text into one styled entry per character, then matches those entries to
 * the characters that are really displayed. StyleText decodes the text, walks it once and keeps
 * the open tags as counters and stacks, stamping their present state on each character it emits.
 * StyleCursor::Next then moves forward through that list as the caller asks for displayed
 * characters in order. The cursor holds a reference to the list, so the list must outlive it and
 * stay unchanged.
 */
#include "engine/gl/TextStyle.h"

#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine::gl {

namespace {

// Takes a hex colour or one of the names below, in quotes or not; anything else gives nullopt, and
// the callers then leave their state as it was.
std::optional<Color> ParseColour(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (!value.empty() && value[0] == '#') {
        std::string hex(value.substr(1));
        if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        // The short form doubles each digit: f80 becomes ff8800, and a fourth digit becomes the
        // alpha pair.
        if (hex.size() == 3 || hex.size() == 4) {
            std::string wide;
            for (char c : hex) wide += std::string(2, c);
            hex = wide;
        }
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        auto byte = [&](int i) { return float(std::strtol(hex.substr(size_t(i) * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
        return Color(byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.0f);
    }
    std::string name;
    for (char c : value) name += char(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* name;
        Color colour;
    };
    static const Named kNamed[] = {{"black", Color(0, 0, 0, 1)},        {"blue", Color(0, 0, 1, 1)},
                                   {"green", Color(0, 1, 0, 1)},        {"orange", Color(1, 0.5f, 0, 1)},
                                   {"purple", Color(0.63f, 0.13f, 0.94f, 1)}, {"red", Color(1, 0, 0, 1)},
                                   {"white", Color(1, 1, 1, 1)},        {"yellow", Color(1, 1, 0, 1)}};
    for (const auto& n : kNamed)
        if (name == n.name) return n.colour;
    return std::nullopt;
}

// With a base of 36, "50%" gives 18, "2em" gives 72, "+6" gives 42 and "20" gives 20. Signed sizes
// count from the base, not from the enclosing size tag; an empty or non-finite value keeps the
// current size.
float ParseSize(std::string_view value, float base, float current) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return current;
    std::string s(value);
    char* end = nullptr;
    const bool relative = s[0] == '+' || s[0] == '-';
    float n = std::strtof(s.c_str(), &end);
    std::string unit = end ? std::string(end) : "";
    if (!std::isfinite(n)) return current;
    float size = current;
    if (unit == "%") size = base * n / 100.0f;
    else if (unit == "em") size = base * n;
    else if (relative) size = base + n;
    else size = n;
    return std::clamp(size, 0.0f, 1000.0f);
}

} // namespace

// A broken sequence gives one U+FFFD and moves on a single byte, so a valid character right after
// it is still read.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char32_t(c);
            ++i;
            continue;
        }
        // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
        // stray continuation byte matches none of them.
        const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, before the loop below would read
        // past it.
        if (extra < 0 || i + size_t(extra) >= n) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, leaving
        // 2; adding six bits from each following byte gives 0x82, then 0x20AC.
        char32_t cp = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        out += ok ? cp : U'\uFFFD';
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

std::vector<StyledChar> StyleText(std::string_view text, float fontSize, bool rich) {
    std::vector<StyledChar> out;
    StyledChar style;
    style.size = fontSize;
    int bold = 0, italic = 0;
    std::vector<Color> colours;
    std::vector<float> sizes;
    bool noparse = false;
    const std::u32string points = DecodeUtf8(text);
    // Colour and size come from the innermost open tag, or from the defaults when none is open;
    // bold and italic are depths, so nested tags need as many closings.
    auto emit = [&](char32_t c) {
        StyledChar s = style;
        s.character = c;
        s.bold = bold > 0;
        s.italic = italic > 0;
        s.hasColour = !colours.empty();
        if (s.hasColour) s.colour = colours.back();
        s.size = sizes.empty() ? fontSize : sizes.back();
        out.push_back(s);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        if (rich && points[i] == U'<') {
            size_t close = points.find(U'>', i + 1);
            if (close != std::u32string::npos) {
                std::string body;
                bool ascii = true;
                for (size_t k = i + 1; k < close; ++k) {
                    // A second '<' before the '>' means the first was plain text. In "a < b <b>"
                    // the first '<' is emitted as it is, and the real tag is found when the loop
                    // reaches it.
                    if (points[k] > 0x7F || points[k] == U'<') ascii = false;
                    body += char(points[k]);
                }
                bool closing = !body.empty() && body[0] == '/';
                std::string_view b(body);
                if (closing) b.remove_prefix(1);
                std::string name;
                // A tag such as <#f00> is a colour by itself, so its whole body is the value.
                if (!b.empty() && b[0] == '#') {
                    name = "#";
                } else {
                    size_t n = 0;
                    while (n < b.size() && (std::isalpha(static_cast<unsigned char>(b[n])) || b[n] == '-')) ++n;
                    for (size_t k = 0; k < n; ++k) name += char(std::tolower(static_cast<unsigned char>(b[k])));
                    // The name must end at the body's end or a separator, so <b2> is not taken for
                    // <b>.
                    if (n < b.size() && b[n] != '=' && b[n] != ' ' && b[n] != '"') name.clear();
                }
                const bool known = ascii && !name.empty() && (name == "#" || ui::IsRichTextTag(name));
                // Inside noparse just its closing tag still counts; other tags are emitted as
                // text.
                if (known && (!noparse || (closing && name == "noparse"))) {
                    const size_t eq = b.find('=');
                    const std::string_view value = eq == std::string_view::npos ? std::string_view() : b.substr(eq + 1);
                    if (name == "noparse") noparse = !closing;
                    else if (name == "b") bold += closing ? (bold > 0 ? -1 : 0) : 1;
                    else if (name == "i") italic += closing ? (italic > 0 ? -1 : 0) : 1;
                    else if (name == "color" || name == "#") {
                        if (closing) {
                            if (!colours.empty()) colours.pop_back();
                        } else if (auto c = ParseColour(name == "#" ? b : value)) {
                            colours.push_back(*c);
                        }
                    } else if (name == "alpha") {
                        // The value loses its first character and becomes the last two digits of
                        // an eight-digit colour: "#80" gives 128/255, about 0.5. An empty value
                        // leaves six digits and so alpha 1, which is how a closing tag resets it.
                        // Alpha has no stack.
                        if (auto c = ParseColour(std::string("#000000") + std::string(value.substr(value.empty() ? 0 : 1)))) style.alpha = c->a;
                    } else if (name == "size") {
                        if (closing) {
                            if (!sizes.empty()) sizes.pop_back();
                        } else {
                            sizes.push_back(ParseSize(value, fontSize, sizes.empty() ? fontSize : sizes.back()));
                        }
                    } else if (name == "br") {
                        emit(U'\n');
                    } else if (name == "sprite" && !closing) {
                        emit(U'\uFFFC');
                    }
                    // Lands on the '>', which the loop's own step then passes.
                    i = close;
                    continue;
                }
            }
        }
        emit(points[i]);
    }
    return out;
}

// Letters match without regard to ASCII case, since the lines may have changed it. After "ab" of
// "ab cd", asking for 'c' passes over the space and matches the entry behind it.
StyledChar StyleCursor::Next(char32_t displayed, float fontSize) {
    auto same = [](char32_t a, char32_t b) {
        auto fold = [](char32_t c) { return c < 0x80 ? char32_t(std::tolower(int(c))) : c; };
        return fold(a) == fold(b);
    };
    // Look ahead a little: wraps drop a space or a line break, never a run of text.
    for (size_t k = at_; k < styled_.size() && k < at_ + 4; ++k) {
        if (same(styled_[k].character, displayed)) {
            last_ = styled_[k];
            started_ = true;
            at_ = k + 1;
            return last_;
        }
    }
    // With no match the position stays where it is, so an added character uses up no styled entry.
    // Before the first match there is no style to repeat, and the given font size is used.
    StyledChar fallback = started_ ? last_ : StyledChar{};
    if (!started_) fallback.size = fontSize;
    fallback.character = displayed;
    return fallback;
}

} // namespace engine::gl
