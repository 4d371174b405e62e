#pragma once
// Reads of networked dictionaries with a default.
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkDictionary.h"

namespace Orvane::Extensions {

class NetworkDictionaryExtensions {
public:
    // The stored value, or `defaultValue`; the dictionary is not changed.
    template <class K, class V, int N>
    static V GetOrDefault(const engine::net::NetworkDictionary<K, V, N>& dictionary, const K& key,
                          const V& defaultValue) {
        V value{};
        return dictionary.TryGet(key, value) ? value : defaultValue;
    }

    // The stored value, or `defaultValue` after storing it under `key`. A full dictionary
    // cannot take the entry: that is logged as an error and `defaultValue` still answered,
    // so the caller goes on with it while knowing nothing was stored.
    template <class K, class V, int N>
    static V GetOrInsert(engine::net::NetworkDictionary<K, V, N>& dictionary, const K& key, const V& defaultValue) {
        V value{};
        if (dictionary.TryGet(key, value)) return value;
        if (!dictionary.Add(key, defaultValue))
            engine::Debug::LogError(engine::Format(
                "GetOrInsert could not store key <b>{0}</b>: the networked dictionary is full ({1} of {2} entries).",
                key, dictionary.Count(), dictionary.Capacity()));
        return defaultValue;
    }
};

} // namespace Orvane::Extensions
