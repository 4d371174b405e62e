#pragma once
// The JSON values that field codecs read and write, without the JSON library: a codec
// sees a read-only view (`JsonIn`) of the authored value or a place to write one
// (`JsonOut`). Both point into a document owned by the caller and are valid while it
// lives. The library itself stays in the files that parse and write documents; they
// make views of their values with the constructors below.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class JsonIn {
public:
    // From a pointer, so that a braced list meant for a document never converts to a view.
    explicit JsonIn(const nlohmann::json* value) : value_(value) {}

    bool is_null() const;
    bool is_boolean() const;
    bool is_number() const;
    bool is_number_integer() const;  // signed or unsigned integer
    bool is_number_unsigned() const; // a non-negative integer
    bool is_number_float() const;
    bool is_string() const;
    bool is_array() const;
    bool is_object() const;
    // "null", "a boolean", "a number", "a string", "an array" or "an object", for messages.
    const char* kind_name() const;

    // The value as that kind; check the kind first (a mismatch throws).
    bool get_bool() const;
    std::int64_t get_int() const;
    std::uint64_t get_uint() const;
    double get_double() const;
    std::string get_string() const;

    // Elements of an array or members of an object; 0 for other kinds.
    size_t size() const;
    JsonIn operator[](size_t index) const;
    // The member `key` of an object; none when it is missing or this is no object.
    std::optional<JsonIn> find(std::string_view key) const;
    // The members of an object in document order (keys valid while the document lives).
    std::vector<std::pair<std::string_view, JsonIn>> items() const;
    // The value as compact JSON text, for messages.
    std::string dump() const;

    const nlohmann::json& json() const { return *value_; }

private:
    const nlohmann::json* value_;
};

class JsonOut {
public:
    explicit JsonOut(nlohmann::json& target) : target_(&target) {}

    void Null();
    void Bool(bool value);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    // Written with the fewest digits that read back as the same float (or double).
    void Float(double value, bool singlePrecision);
    void String(std::string_view value);
    // Makes the value an empty array or object.
    void Array();
    void Object();
    // Appends a null element (making the value an array) and answers the place to write it,
    // valid until the next element is appended.
    JsonOut Append();
    // The member `key` (making the value an object), created as null when missing.
    JsonOut Member(std::string_view key);
    // A copy of a value read from another document.
    void Copy(JsonIn value);

    nlohmann::json& json() const { return *target_; }

private:
    nlohmann::json* target_;
};

} // namespace engine
