#pragma once
// Typed reads from loosely typed dictionaries: JSON objects as a reader makes them,
// including timestamp objects {"_seconds": s, "_nanoseconds": ns}. A key that is
// absent reads as null, never as an error; getters never change the dictionary.
// A null `source` is an ArgumentNullException, any other non-object an ArgumentException.
#include "engine/text/DateTime.h"
#include "engine/base/Exceptions.h"
#include "framework/collections/LooseConvert.h"
#include "framework/collections/ObjectCast.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KestrumGames::Collections::Extensions {

struct DictionaryExtensions {
    using json = nlohmann::json;
    template <class T>
    using Converter = std::type_identity_t<std::function<T(const json&)>>;

    // The stored value, or `defaultValue` when it is null or the key is absent.
    static json GetObject(const json& source, const std::string& key, const json& defaultValue = nullptr);

    // `convert` of the stored value, or of the default when nothing is stored. A default
    // without a JSON form is returned as it is. `convert` empty: ArgumentNullException.
    template <class TValue>
    static TValue Get(const json& source, const std::string& key, Converter<TValue> convert, const TValue& defaultValue) {
        if (!convert) throw engine::ArgumentNullException("Value cannot be null.", "convert");
        if constexpr (std::is_constructible_v<json, const TValue&>) {
            json o = GetObject(source, key, json(defaultValue));
            if (o.is_null()) return defaultValue;
            return convert(o);
        } else {
            json o = GetObject(source, key);
            if (o.is_null()) return defaultValue;
            return convert(o);
        }
    }

    static bool GetBool(const json& source, const std::string& key, bool defaultValue);
    static int GetInt(const json& source, const std::string& key, int defaultValue);
    static float GetFloat(const json& source, const std::string& key, float defaultValue);
    static double GetDouble(const json& source, const std::string& key, double defaultValue);
    static std::string GetString(const json& source, const std::string& key, const std::string& defaultValue);
    static std::int64_t GetLong(const json& source, const std::string& key, std::int64_t defaultValue);

    // The stored value when it is a dictionary (a list for GetList), else `defaultValue`.
    static json GetDictionary(const json& source, const std::string& key, const json& defaultValue = nullptr);
    static json GetList(const json& source, const std::string& key, const json& defaultValue = nullptr);

    // The stored list's non-null elements converted to TValue (convertible kinds), or
    // those of TValue's kind (json: all; json::object_t: dictionaries; json::array_t:
    // lists). No list stored: `defaultValue`.
    template <class TValue>
    static std::vector<TValue> GetList(const json& source, const std::string& key,
                                       const std::vector<TValue>& defaultValue) {
        auto list = TypedList<TValue>(GetObject(source, key));
        return list ? std::move(*list) : defaultValue;
    }
    // Each dictionary of the stored list through `elementSelector`; other elements are skipped.
    template <class TValue>
    static std::vector<TValue> GetList(const json& source, const std::string& key, Converter<TValue> elementSelector,
                                       const std::vector<TValue>& defaultValue) {
        auto dictionaries = TypedList<json::object_t>(GetObject(source, key));
        if (!dictionaries) return defaultValue;
        std::vector<TValue> out;
        out.reserve(dictionaries->size());
        for (auto& d : *dictionaries) out.push_back(elementSelector(json(std::move(d))));
        return out;
    }

    // A timestamp dictionary, or a number read as seconds up to 9,999,999,999 and as
    // milliseconds above. The zero date as default stands for the epoch.
    static engine::DateTime GetDateTime(const json& source, const std::string& key,
                                        engine::DateTime defaultValue = {});

    static bool TryGetObject(const json& source, const std::string& key, json& value);
    template <class TValue>
    static bool TryGet(const json& source, const std::string& key, TValue& value, Converter<TValue> convert) {
        json stored;
        if (TryGetObject(source, key, stored)) {
            value = convert(stored);
            return true;
        }
        value = TValue{};
        return false;
    }
    static bool TryGetInt(const json& source, const std::string& key, int& value);
    static bool TryGetBool(const json& source, const std::string& key, bool& value);
    static bool TryGetFloat(const json& source, const std::string& key, float& value);
    static bool TryGetString(const json& source, const std::string& key, std::string& value);
    // True only for a stored dictionary; otherwise `value` is null.
    static bool TryGetDictionary(const json& source, const std::string& key, json& value);
    // False (and the zero date) when nothing is stored or the number -1 is.
    static bool TryGetDateTime(const json& source, const std::string& key, engine::DateTime& value);

    // Merges `value` into a dictionary stored under `key` (one level deep), or adds it;
    // a key holding anything else is an ArgumentException (duplicate key).
    static void AddOrMerge(json& source, const std::string& key, const json& value);

    // A new dictionary with each value cast to TValueResult (see ObjectCast): another
    // type is an InvalidCastException, a repeated key an ArgumentException.
    template <class TKey, class TValueSource, class TValueResult, class Pairs>
    static std::unordered_map<TKey, TValueResult> CastValues(const Pairs& source) {
        std::unordered_map<TKey, TValueResult> out;
        for (const auto& [key, value] : source)
            if (!out.emplace(key, ObjectCast<TValueResult, TValueSource>(value)).second)
                throw engine::ArgumentException("An item with the same key has already been added.");
        return out;
    }

    DictionaryExtensions() = delete;

private:
    static void RequireDictionary(const json& source);

    template <class TValue>
    static std::optional<std::vector<TValue>> TypedList(const json& v) {
        if (!v.is_array()) return std::nullopt;
        std::vector<TValue> out;
        for (const auto& e : v) {
            if (e.is_null()) continue;
            if constexpr (LooseConvert::IsConvertible<TValue>) {
                out.push_back(LooseConvert::ChangeType<TValue>(e));
            } else if constexpr (std::is_same_v<TValue, json>) {
                out.push_back(e);
            } else if constexpr (std::is_same_v<TValue, json::object_t>) {
                if (e.is_object()) out.push_back(e.get<json::object_t>());
            } else {
                static_assert(std::is_same_v<TValue, json::array_t>, "GetList has no conversion to this type");
                if (e.is_array()) out.push_back(e.get<json::array_t>());
            }
        }
        return out;
    }
};

} // namespace KestrumGames::Collections::Extensions
