/*
 * Reads typed values out of JSON objects and merges entries into them. Reads pass through
 * GetObject, which checks the source and treats a stored null like an absent key; the typed
 * getters then hand the value to a LooseConvert function. Dates take their own path, since they
 * may be stored as a timestamp object or as a plain number in seconds or milliseconds.
 */
#include "framework/collections/DictionaryExtensions.h"

namespace KestrumGames::Collections::Extensions {

using nlohmann::json;

namespace {
// The last number taken as seconds. One more, 10,000,000,000, is taken as milliseconds and lands
// in April 1970; negative numbers always count as seconds.
constexpr std::int64_t kLargestSeconds = 9'999'999'999;

engine::DateTime FromSecondsOrMilliseconds(std::int64_t t) {
    return t <= kLargestSeconds ? engine::DateTime::FromUnixTimeSeconds(t)
                                : engine::DateTime::FromUnixTimeMilliseconds(t);
}

engine::DateTime FromTimestamp(std::int64_t seconds, std::int64_t nanoseconds) {
    // Dividing as double keeps parts of a millisecond: 1,500,000 ns adds 1.5 ms.
    return engine::DateTime::FromUnixTimeSeconds(seconds).AddMilliseconds(static_cast<double>(nanoseconds) / 1'000'000.0);
}
} // namespace

void DictionaryExtensions::RequireDictionary(const json& source) {
    // Null is tested first because it is not an object either, and would otherwise be reported as
    // the wrong kind of argument.
    if (source.is_null()) throw engine::ArgumentNullException("Value cannot be null.", "source");
    if (!source.is_object()) throw engine::ArgumentException("The value is not a dictionary.", "source");
}

json DictionaryExtensions::GetObject(const json& source, const std::string& key, const json& defaultValue) {
    RequireDictionary(source);
    auto it = source.find(key);
    if (it == source.end() || it->is_null()) return defaultValue;
    // Returns a copy, so changing the result leaves the source as it was.
    return *it;
}

bool DictionaryExtensions::GetBool(const json& source, const std::string& key, bool defaultValue) {
    // The default covers an absent key or a null, not a failed conversion: a stored "yes" makes
    // ToBoolean throw a FormatException that reaches the caller.
    return Get<bool>(source, key, &LooseConvert::ToBoolean, defaultValue);
}
int DictionaryExtensions::GetInt(const json& source, const std::string& key, int defaultValue) {
    return Get<int>(source, key, &LooseConvert::ToInt32, defaultValue);
}
float DictionaryExtensions::GetFloat(const json& source, const std::string& key, float defaultValue) {
    return Get<float>(source, key, &LooseConvert::ToSingle, defaultValue);
}
double DictionaryExtensions::GetDouble(const json& source, const std::string& key, double defaultValue) {
    return Get<double>(source, key, &LooseConvert::ToDouble, defaultValue);
}
std::string DictionaryExtensions::GetString(const json& source, const std::string& key,
                                            const std::string& defaultValue) {
    return Get<std::string>(source, key, &LooseConvert::ToString, defaultValue);
}
std::int64_t DictionaryExtensions::GetLong(const json& source, const std::string& key, std::int64_t defaultValue) {
    return Get<std::int64_t>(source, key, &LooseConvert::ToInt64, defaultValue);
}

json DictionaryExtensions::GetDictionary(const json& source, const std::string& key, const json& defaultValue) {
    json v = GetObject(source, key, defaultValue);
    // A value of another kind gives the default instead of an exception, unlike the scalar
    // getters; a list stored under the key is one such case.
    return v.is_object() ? v : defaultValue;
}

json DictionaryExtensions::GetList(const json& source, const std::string& key, const json& defaultValue) {
    json v = GetObject(source, key, defaultValue);
    return v.is_array() ? v : defaultValue;
}

engine::DateTime DictionaryExtensions::GetDateTime(const json& source, const std::string& key,
                                                   engine::DateTime defaultValue) {
    // Callers who omit the argument pass the zero date, so the swap makes an absent key read as
    // 1970 rather than as that date.
    if (defaultValue == engine::DateTime()) defaultValue = engine::DateTime::UnixEpoch;
    json stored = GetObject(source, key);
    // Objects must be handled before the GetLong call below, because ToInt64 throws an
    // InvalidCastException for them.
    if (stored.is_object()) {
        // An object without "_seconds" takes the default's whole seconds here, whereas
        // TryGetDateTime takes 0.
        auto s = GetLong(stored, "_seconds", defaultValue.ToUnixTimeSeconds());
        auto ns = GetLong(stored, "_nanoseconds", 0);
        return FromTimestamp(s, ns);
    }
    return FromSecondsOrMilliseconds(GetLong(source, key, defaultValue.ToUnixTimeMilliseconds()));
}

bool DictionaryExtensions::TryGetObject(const json& source, const std::string& key, json& value) {
    // The output is overwritten even on failure, when it becomes null.
    value = GetObject(source, key);
    return !value.is_null();
}

bool DictionaryExtensions::TryGetInt(const json& source, const std::string& key, int& value) {
    // False means absent or null, and the output is then reset to zero. A stored value that cannot
    // be converted, such as a list, throws instead of returning false.
    return TryGet<int>(source, key, value, &LooseConvert::ToInt32);
}
bool DictionaryExtensions::TryGetBool(const json& source, const std::string& key, bool& value) {
    return TryGet<bool>(source, key, value, &LooseConvert::ToBoolean);
}
bool DictionaryExtensions::TryGetFloat(const json& source, const std::string& key, float& value) {
    return TryGet<float>(source, key, value, &LooseConvert::ToSingle);
}
bool DictionaryExtensions::TryGetString(const json& source, const std::string& key, std::string& value) {
    return TryGet<std::string>(source, key, value, &LooseConvert::ToString);
}

bool DictionaryExtensions::TryGetDictionary(const json& source, const std::string& key, json& value) {
    json stored = GetObject(source, key);
    if (stored.is_object()) {
        // The local is already a copy, so moving from it does not touch the source.
        value = std::move(stored);
        return true;
    }
    value = nullptr;
    return false;
}

bool DictionaryExtensions::TryGetDateTime(const json& source, const std::string& key, engine::DateTime& value) {
    json d;
    if (TryGetDictionary(source, key, d)) {
        // An empty object also counts as a date: both parts default to 0, giving the epoch and
        // true.
        value = FromTimestamp(GetLong(d, "_seconds", 0), GetLong(d, "_nanoseconds", 0));
        return true;
    }
    // The default of -1 doubles as the mark for "nothing stored", which is why a stored -1 is
    // reported as a failure too.
    auto t = GetLong(source, key, -1);
    if (t == -1) {
        value = engine::DateTime();
        return false;
    }
    value = FromSecondsOrMilliseconds(t);
    return true;
}

void DictionaryExtensions::AddOrMerge(json& source, const std::string& key, const json& value) {
    RequireDictionary(source);
    auto it = source.find(key);
    if (it != source.end() && it->is_object()) {
        // New entries replace old ones whole: {"a":{"b":1}} merged with {"a":{"c":2}} leaves
        // {"a":{"c":2}}. The is_object test runs before key() is called, which is valid for
        // objects only, so a value of another kind changes nothing.
        for (auto entry = value.begin(); entry != value.end() && value.is_object(); ++entry) (*it)[entry.key()] = entry.value();
        return;
    }
    // A key holding an explicit null counts as present here and throws, although the getters treat
    // it as absent.
    if (it != source.end())
        throw engine::ArgumentException("An item with the same key has already been added. Key: " + key);
    source[key] = value;
}

} // namespace KestrumGames::Collections::Extensions
