/*
 * Reads and writes lists such as "Scale(factor=2),Invert" and applies the parsed values to an
 * object's fields. ParseMultiple splits the text into entries, ParseOne splits an entry into its
 * name and parameters, and ParseValue decides whether each value is a number or a boolean. Syntax
 * errors raise FormatException with the whole text, not just the failing piece. InputParameters
 * then matches the values to registered fields and checks that each fits the field's type.
 */
#include "engine/input/InputParameters.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"
#include "engine/text/Parse.h"
#include "engine/input/InputText.h"

#include <cmath>
#include <limits>

namespace engine::input {

namespace {

[[noreturn]] void Fail(std::string_view text, const std::string& reason) {
    throw FormatException("Invalid parameter list '" + std::string(text) + "': " + reason);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The value arrives trimmed. Booleans are tried first, in any letter case; whatever is left must
// be a finite number, so a value that parses to infinity or NaN is rejected.
NamedValue ParseValue(std::string_view whole, std::string_view name, std::string_view valueText) {
    NamedValue out;
    out.name = std::string(name);
    out.text = std::string(valueText);
    if (valueText.empty()) Fail(whole, "parameter '" + out.name + "' has no value");
    if (text::EqualsIgnoreCase(valueText, "true") || text::EqualsIgnoreCase(valueText, "false")) {
        out.kind = NamedValue::Kind::Boolean;
        out.boolean = text::EqualsIgnoreCase(valueText, "true");
        return out;
    }
    double number = 0;
    // Plain invariant numbers only: no group separators, so "1,5" can never read as 15.
    auto styles = NumberStyles::AllowLeadingSign | NumberStyles::AllowDecimalPoint | NumberStyles::AllowExponent;
    if (!TryParseDouble(valueText, number, styles) || !std::isfinite(number))
        Fail(whole, "value '" + out.text + "' of parameter '" + out.name + "' is not a number or boolean");
    out.kind = NamedValue::Kind::Number;
    out.number = number;
    return out;
}

NameAndParameters ParseOne(std::string_view whole, std::string_view item) {
    item = text::Trim(item);
    NameAndParameters out;
    size_t open = item.find('(');
    // Without a parenthesis open is npos, and substr then takes the whole item as the name.
    std::string_view name = text::Trim(item.substr(0, open));
    if (name.empty()) Fail(whole, "an entry has no name");
    for (char c : name)
        if (!IsNameChar(c)) Fail(whole, "unexpected character '" + std::string(1, c) + "' in '" + std::string(name) + "'");
    out.name = std::string(name);
    if (open == std::string_view::npos) return out;
    // Text after the closing parenthesis is an error too, as in "Scale(factor=2)x".
    if (item.back() != ')') Fail(whole, "missing ')' after the parameters of '" + out.name + "'");
    // For "Scale(factor=2)" open is 5 and the size is 15, so this takes 8 characters from index 6:
    // "factor=2". Empty parentheses are accepted and mean no parameters.
    std::string_view params = item.substr(open + 1, item.size() - open - 2);
    if (text::Trim(params).empty()) return out;
    for (auto part : text::Split(params, ',')) {
        part = text::Trim(part);
        size_t eq = part.find('=');
        if (eq == std::string_view::npos)
            Fail(whole, "expected 'name=value' but found '" + std::string(part) + "'");
        std::string_view pname = text::Trim(part.substr(0, eq));
        if (pname.empty()) Fail(whole, "a parameter of '" + out.name + "' has no name");
        out.parameters.push_back(ParseValue(whole, pname, text::Trim(part.substr(eq + 1))));
    }
    return out;
}

// Built from the parsed value, not from the text as written, so "TRUE" comes back as "true".
std::string ValueText(const NamedValue& v) {
    if (v.kind == NamedValue::Kind::Boolean) return v.boolean ? "true" : "false";
    return engine::ToString(v.number);
}

} // namespace

std::string NameAndParameters::ToString() const {
    std::string out = name;
    if (parameters.empty()) return out;
    out += '(';
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i) out += ',';
        out += parameters[i].name + "=" + ValueText(parameters[i]);
    }
    return out + ")";
}

// A blank text gives an empty list and so fails here, although ParseMultiple accepts it.
NameAndParameters NameAndParameters::Parse(std::string_view textIn) {
    auto list = ParseMultiple(textIn);
    if (list.size() != 1) Fail(textIn, "expected exactly one entry");
    return list.front();
}

std::vector<NameAndParameters> NameAndParameters::ParseMultiple(std::string_view textIn) {
    std::vector<NameAndParameters> out;
    if (text::Trim(textIn).empty()) return out;
    // Split at commas outside parentheses.
    int depth = 0;
    // In "A(x=1,y=2),B" the comma at index 5 is inside parentheses and is skipped; the one at 10
    // ends the first entry, and start moves to 11.
    size_t start = 0;
    for (size_t i = 0; i <= textIn.size(); ++i) {
        // One step past the end acts as a comma, so the last entry is added by the same branch. A
        // trailing comma in the text thus leaves an empty entry, which ParseOne rejects.
        char c = i < textIn.size() ? textIn[i] : ',';
        if (c == '(') {
            if (++depth > 1) Fail(textIn, "nested '('");
        } else if (c == ')') {
            if (--depth < 0) Fail(textIn, "unmatched ')'");
        } else if (c == ',' && depth == 0) {
            out.push_back(ParseOne(textIn, textIn.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (depth != 0) Fail(textIn, "missing ')'");
    return out;
}

// Only the field's address is kept, so the object must outlive these parameters and must not move.
void InputParameters::Add(std::string_view name, float& field) { entries_.push_back({std::string(name), &field}); }
void InputParameters::Add(std::string_view name, int& field) { entries_.push_back({std::string(name), &field}); }
void InputParameters::Add(std::string_view name, bool& field) { entries_.push_back({std::string(name), &field}); }

// Values are written in list order: a repeated name ends with its last value, and when one throws,
// the fields set before it stay changed.
void InputParameters::Apply(const std::vector<NamedValue>& values, std::string_view owner) const {
    for (const auto& v : values) {
        const Entry* entry = nullptr;
        for (const auto& e : entries_)
            if (text::EqualsIgnoreCase(e.name, v.name)) entry = &e;
        if (!entry) throw ArgumentException("'" + std::string(owner) + "' has no parameter '" + v.name + "'");
        auto wrongKind = [&](const char* expected) {
            return ArgumentException("Parameter '" + v.name + "' of '" + std::string(owner) + "' expects " + expected +
                                     " but was given '" + v.text + "'");
        };
        // The range is checked before narrowing: 1e39 is a valid double but too large for a float.
        if (auto* f = std::get_if<float*>(&entry->field)) {
            if (v.kind != NamedValue::Kind::Number || std::fabs(v.number) > std::numeric_limits<float>::max())
                throw wrongKind("a number");
            **f = float(v.number);
        } else if (auto* i = std::get_if<int*>(&entry->field)) {
            // 3.0 is accepted and 2.5 is not. The range check comes before the cast because
            // converting an out-of-range double to int is undefined.
            if (v.kind != NamedValue::Kind::Number || v.number != std::floor(v.number) ||
                std::fabs(v.number) > double(std::numeric_limits<int>::max()))
                throw wrongKind("a whole number");
            **i = int(v.number);
        } else if (auto* b = std::get_if<bool*>(&entry->field)) {
            if (v.kind != NamedValue::Kind::Boolean) throw wrongKind("true or false");
            **b = v.boolean;
        }
    }
}

} // namespace engine::input
