/*
 * Implements the two JSON views as thin calls into nlohmann::json, keeping the full library header
 * out of their users. JsonIn hands out further views that point into the same document and copies
 * text or numbers only on request. JsonOut writes through its pointer, replacing whatever the
 * target held, and Append and Member turn the target into the container they need.
 */
#include "engine/core/JsonValue.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace engine {

bool JsonIn::is_null() const { return value_->is_null(); }
bool JsonIn::is_boolean() const { return value_->is_boolean(); }
bool JsonIn::is_number() const { return value_->is_number(); }
bool JsonIn::is_number_integer() const { return value_->is_number_integer(); }
bool JsonIn::is_number_unsigned() const { return value_->is_number_unsigned(); }
bool JsonIn::is_number_float() const { return value_->is_number_float(); }
bool JsonIn::is_string() const { return value_->is_string(); }
bool JsonIn::is_array() const { return value_->is_array(); }
bool JsonIn::is_object() const { return value_->is_object(); }

const char* JsonIn::kind_name() const {
    switch (value_->type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    // Covers the library's remaining kinds, binary and discarded, which have no counterpart in
    // JSON text.
    default: return "a value";
    }
}

bool JsonIn::get_bool() const { return value_->get<bool>(); }
// The library casts between number kinds without a range check, so 2.7 reads as 2; only a value
// that is no number throws. Callers that care must test is_number_integer first.
std::int64_t JsonIn::get_int() const { return value_->get<std::int64_t>(); }
std::uint64_t JsonIn::get_uint() const { return value_->get<std::uint64_t>(); }
double JsonIn::get_double() const { return value_->get<double>(); }
std::string JsonIn::get_string() const { return value_->get<std::string>(); }

// The kind test is needed because the library reports size 1 for a plain number, string or
// boolean.
size_t JsonIn::size() const { return value_->is_array() || value_->is_object() ? value_->size() : 0; }

// at() throws for an index past the end or a value that is no array, where the library's const
// operator[] would be undefined.
JsonIn JsonIn::operator[](size_t index) const { return JsonIn(&value_->at(index)); }

std::optional<JsonIn> JsonIn::find(std::string_view key) const {
    if (!value_->is_object()) return std::nullopt;
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return JsonIn(&*it);
}

std::vector<std::pair<std::string_view, JsonIn>> JsonIn::items() const {
    std::vector<std::pair<std::string_view, JsonIn>> out;
    if (!value_->is_object()) return out;
    out.reserve(value_->size());
    // key() refers to the string stored in the document, so the string_view doesn't dangle once
    // the loop moves on.
    for (auto it = value_->begin(); it != value_->end(); ++it) out.emplace_back(it.key(), JsonIn(&it.value()));
    return out;
}

std::string JsonIn::dump() const { return value_->dump(); }

void JsonOut::Null() { *target_ = nullptr; }
void JsonOut::Bool(bool value) { *target_ = value; }
void JsonOut::Int(std::int64_t value) { *target_ = value; }
void JsonOut::UInt(std::uint64_t value) { *target_ = value; }

void JsonOut::Float(double value, bool singlePrecision) {
    // JSON has no notation for NaN or infinity, so they are written as null.
    if (!std::isfinite(value)) {
        *target_ = nullptr;
        return;
    }
    if (!singlePrecision) {
        *target_ = value;
        return;
    }
    // The shortest text that reads back as the same float, so 0.1f is written as 0.1.
    std::string text = fmt::format("{}", static_cast<float>(value));
    // 0.1f arrives as about 0.100000001490116; its shortest float text is "0.1", and reading that
    // as a double gives the value stored.
    double shortest = value;
    std::from_chars(text.data(), text.data() + text.size(), shortest);
    *target_ = shortest;
}

void JsonOut::String(std::string_view value) { *target_ = std::string(value); }
void JsonOut::Array() { *target_ = nlohmann::json::array(); }
void JsonOut::Object() { *target_ = nlohmann::json::object(); }

JsonOut JsonOut::Append() {
    // A target of another kind loses its content here; push_back on a string or number would
    // throw.
    if (!target_->is_array()) *target_ = nlohmann::json::array();
    target_->push_back(nullptr);
    return JsonOut(target_->back());
}

JsonOut JsonOut::Member(std::string_view key) {
    if (!target_->is_object()) *target_ = nlohmann::json::object();
    // An existing member is returned with its present value, so writing the same key twice leaves
    // the last value.
    return JsonOut((*target_)[std::string(key)]);
}

void JsonOut::Copy(JsonIn value) { *target_ = value.json(); }

} // namespace engine
