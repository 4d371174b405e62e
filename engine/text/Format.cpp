/*
 * Expands composite format strings: one left-to-right scan copies literal text and replaces each
 * item with a rendered argument. FormatArgs parses an item's index, width and format text, has
 * FormatArg::Render turn the chosen argument into text, then pads the result with blanks. Render
 * switches on the argument's kind, passing numbers to the detail formatting functions and objects
 * to their stored writer callback. A syntax error leaves the scan with a FormatException, so the
 * caller gets no partial text.
 */
#include "engine/text/Format.h"

#include "engine/base/Exceptions.h"

namespace engine {

namespace {

[[noreturn]] void Malformed() { throw FormatException("Input string was not in a correct format."); }

constexpr size_t kLimit = 1000000; // largest index or width accepted, exclusive

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Width in UTF-16 code units, which is what alignment counts.
size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes (10xxxxxx) add nothing, since their lead byte has been counted. A
        // lead of 0xF0 or more starts a four-byte sequence, which takes a surrogate pair in UTF-16
        // and so counts 2.
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

} // namespace

std::string FormatArg::Render(std::string_view format, const NumberFormatInfo& info) const {
    switch (kind_) {
    case Kind::Signed: return detail::FormatSigned(i_, bits_, format, info);
    case Kind::Unsigned: return detail::FormatUnsigned(u_, bits_, format, info);
    case Kind::Double: return detail::FormatDouble(d_, format, info);
    case Kind::Single: return detail::FormatSingle(f_, format, info);
    case Kind::Bool: return b_ ? "True" : "False";
    case Kind::Text: return std::string(text_);
    case Kind::Object: return writer_(object_, format, info);
    }
    return {};
}

std::string FormatArgs(const NumberFormatInfo& info, std::string_view s, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(s.size() + 16 * args.size());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        if (c == '}') {
            if (i + 1 < n && s[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            Malformed();
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }

        // A format item.
        ++i;
        if (i >= n || !IsDigit(s[i])) Malformed();
        size_t index = 0;
        while (i < n && IsDigit(s[i])) {
            index = index * 10 + size_t(s[i] - '0');
            // Checked after each digit, so the index stays below ten million before it is rejected
            // and cannot overflow however long the run of digits is.
            if (index >= kLimit) Malformed();
            ++i;
        }
        while (i < n && s[i] == ' ') ++i;

        size_t width = 0;
        bool leftAlign = false;
        if (i < n && s[i] == ',') {
            ++i;
            while (i < n && s[i] == ' ') ++i;
            if (i < n && s[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (i >= n || !IsDigit(s[i])) Malformed();
            while (i < n && IsDigit(s[i])) {
                width = width * 10 + size_t(s[i] - '0');
                if (width >= kLimit) Malformed();
                ++i;
            }
            while (i < n && s[i] == ' ') ++i;
        }

        std::string_view spec;
        if (i < n && s[i] == ':') {
            size_t start = ++i;
            while (i < n && s[i] != '}') {
                if (s[i] == '{') Malformed();
                ++i;
            }
            spec = s.substr(start, i - start);
        }
        if (i >= n || s[i] != '}') Malformed();
        ++i;

        // Tested after the whole item is parsed, so a malformed item is reported as malformed even
        // when its index is out of range too.
        if (index >= args.size())
            throw FormatException(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::string text = args[index].Render(spec, info);
        size_t length = Utf16Length(text);
        // Padding only widens: text longer than the width is not cut. With width 5, "42" gets
        // three blanks.
        if (length < width && !leftAlign) out.append(width - length, ' ');
        out += text;
        if (length < width && leftAlign) out.append(width - length, ' ');
    }
    return out;
}

} // namespace engine
