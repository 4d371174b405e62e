/*
 * Reduces marked-up text to the characters to show, and splits a sprite tag's body into sheet,
 * name and index. StripRichText walks the text once and asks ReadTag at each '<' whether a known
 * tag starts there; if not, the character is copied like any other. The noparse flag and the case
 * counters carry the effect of earlier tags along the walk. The sprite bodies it collects have the
 * form that ParseSpriteTag takes.
 */
#include "engine/ui/RichText.h"

#include "engine/text/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::ui {

namespace {

// Names must be lower case, because the lookup lowers its input and then compares exactly. The
// array size must match the list: a larger one would leave empty entries that match an empty name.
constexpr std::array<std::string_view, 38> kTags = {
    "align",     "allcaps",     "alpha",        "b",           "br",      "color",  "cspace",   "font",
    "font-weight", "gradient",  "i",            "indent",      "line-height", "line-indent", "link", "lowercase",
    "margin",    "margin-left", "margin-right", "mark",        "mspace",  "nobr",   "noparse",  "page",
    "pos",       "rotate",      "s",            "size",        "smallcaps", "space", "sprite",  "style",
    "sub",       "sup",         "u",            "uppercase",   "voffset", "width"};

struct Tag {
    bool closing = false;
    std::string name; // lower case; "#" for colour shorthand
    size_t end = 0;   // index after '>'
};

// Reads a tag starting at text[i] == '<'; false when it is not well formed.
bool ReadTag(std::string_view text, size_t i, Tag& tag) {
    size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(i + 1, close - i - 1);
    // A further '<' before the '>' means this one is plain text. In "a < b <b>" the first is
    // copied and the second is read as a tag in its turn.
    if (body.empty() || body.find('<') != std::string_view::npos) return false;
    if (body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    if (!body.empty() && body[0] == '#') {
        tag.name = "#";
    } else {
        size_t n = 0;
        while (n < body.size() && (std::isalpha(static_cast<unsigned char>(body[n])) || body[n] == '-')) ++n;
        if (n == 0) return false;
        // The name must end at '=', a space, a quote or the end of the body, so "<b2>" stays plain
        // text instead of counting as "<b>".
        if (n < body.size() && body[n] != '=' && body[n] != ' ' && body[n] != '"') return false;
        tag.name = engine::AsciiLower(body.substr(0, n));
    }
    tag.end = close + 1;
    // The colour shorthand is not in kTags and is accepted whatever follows the '#'.
    return tag.name == "#" ? true : IsRichTextTag(tag.name);
}


} // namespace

bool IsRichTextTag(std::string_view name) {
    std::string lower = engine::AsciiLower(name);
    return std::find(kTags.begin(), kTags.end(), lower) != kTags.end();
}

std::string StripRichText(std::string_view text, std::vector<std::string>* spriteTags) {
    std::string out;
    // The output cannot outgrow the input: each tag is longer than what replaces it.
    out.reserve(text.size());
    bool noparse = false;
    // Counters let nested case tags unwind one at a time. They stop at zero, so a stray closing
    // tag does not cancel a later opening one.
    int upper = 0, lower = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            Tag tag;
            if (ReadTag(text, i, tag)) {
                // Within noparse only its closing tag is consumed. Other tags fall through to the
                // copy below, so "<noparse><b></noparse>" yields "<b>".
                if (noparse) {
                    if (tag.closing && tag.name == "noparse") {
                        noparse = false;
                        i = tag.end;
                        continue;
                    }
                } else {
                    if (tag.name == "noparse") noparse = !tag.closing;
                    else if (tag.name == "br") out += '\n';
                    else if (tag.name == "sprite" && !tag.closing) {
                        out += "\xEF\xBF\xBC"; // U+FFFC
                        // Leaves out the angle brackets: "<sprite=3>" at 0 has end 10, and the 8
                        // characters from 1 are "sprite=3".
                        if (spriteTags) spriteTags->emplace_back(text.substr(i + 1, tag.end - i - 2));
                    }
                    else if (tag.name == "uppercase" || tag.name == "allcaps" || tag.name == "smallcaps")
                        upper = std::max(0, upper + (tag.closing ? -1 : 1));
                    else if (tag.name == "lowercase")
                        lower = std::max(0, lower + (tag.closing ? -1 : 1));
                    i = tag.end;
                    continue;
                }
            }
        }
        char c = text[i++];
        // Upper case wins when both kinds of case tag are open.
        if (upper > 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (lower > 0) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += c;
    }
    return out;
}

SpriteTag ParseSpriteTag(std::string_view body) {
    SpriteTag out;
    // Drops the first six characters without comparing them, so the body is expected to begin with
    // the tag name.
    body.remove_prefix(std::min(body.size(), std::string_view("sprite").size()));
    // Reads one value and moves `at` past it. Quoted values may hold spaces; one without a closing
    // quote runs to the end and leaves `at` beyond the body's size, which is why the loops test
    // with '<'.
    auto value = [&](size_t& at) {
        std::string v;
        if (at < body.size() && body[at] == '"') {
            size_t end = body.find('"', at + 1);
            if (end == std::string_view::npos) end = body.size();
            v = std::string(body.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            size_t end = body.find(' ', at);
            if (end == std::string_view::npos) end = body.size();
            v = std::string(body.substr(at, end - at));
            at = end;
        }
        return v;
    };
    auto toIndex = [](const std::string& v) {
        // Six digits at most keep std::stoi within int; anything else gives -1, the same as no
        // index.
        if (v.empty() || v.size() > 6 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stoi(v);
    };
    size_t at = 0;
    if (at < body.size() && body[at] == '=') {
        ++at;
        // Checked before value() moves `at`. The quotes decide the meaning: "=3" is an index,
        // while "=\"3\"" is a sheet called 3.
        bool quoted = at < body.size() && body[at] == '"';
        std::string v = value(at);
        if (quoted)
            out.sheet = v;
        else
            out.index = toIndex(v);
    }
    while (at < body.size()) {
        while (at < body.size() && body[at] == ' ') ++at;
        size_t eq = body.find('=', at);
        if (eq == std::string_view::npos) break;
        std::string key = engine::AsciiLower(body.substr(at, eq - at));
        at = eq + 1;
        std::string v = value(at);
        // Values of other keys have been read past by now and are dropped, so the next pair is
        // still found.
        if (key == "name") out.name = v;
        else if (key == "index") out.index = toIndex(v);
    }
    return out;
}

} // namespace engine::ui
