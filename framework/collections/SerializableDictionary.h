#pragma once
// A dictionary that designers author on components and assets. At run time it is an
// ordinary insertion-ordered map; the engine's serializer stores it as the array
// `serializedEntries` of {key, value} records, rebuilt into the map after every load
// (OnAfterDeserialize) and written from it before every save (OnBeforeSerialize).
// Stored keys and values may have another form than the run-time ones; keys found
// twice on load are repaired by the final class's ReassignDuplicateKey.
//
// Kinds: SerializableDictionary<K, V> stores K and V as they are;
// SerializableKeyDictionary<K, V, SK> converts keys, SerializableValueDictionary<K, V, SV>
// converts values, SerializableDictionary<K, V, SK, SV> both.
#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/TypeName.h"
#include "framework/collections/NullTest.h"

#include <list>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KestrumGames::Collections {

namespace detail {

// A stored key as text, for messages: an enum by its member name (or number).
template <class T>
std::string KeyText(const T& key) {
    if constexpr (std::is_enum_v<T>) return engine::EnumName(key);
    else if constexpr (std::is_same_v<T, std::string>) return key;
    else if constexpr (std::is_same_v<T, bool>) return key ? "True" : "False";
    else if constexpr (std::is_arithmetic_v<T>) return engine::ToString(key);
    else if constexpr (requires { key.ToString(); }) return std::string(key.ToString());
    else return std::string(engine::TypeName<T>());
}

template <class TKey, class TValue, class TSerializedKey, class TSerializedValue>
class SerializableDictionaryCore {
public:
    struct Entry {
        TSerializedKey key{};
        TSerializedValue value{};
        void Reflect(engine::FieldVisitor& v) {
            v("key", key);
            v("value", value);
        }
    };
    using Pair = std::pair<const TKey, TValue>;
    using iterator = typename std::list<Pair>::iterator;
    using const_iterator = typename std::list<Pair>::const_iterator;

    virtual ~SerializableDictionaryCore() = default;

    SerializableDictionaryCore(const SerializableDictionaryCore& other)
        : serializedEntries(other.serializedEntries), pairs_(other.pairs_) {
        Reindex();
    }
    SerializableDictionaryCore& operator=(const SerializableDictionaryCore& other) {
        if (this != &other) {
            serializedEntries = other.serializedEntries;
            pairs_ = other.pairs_;
            Reindex();
        }
        return *this;
    }
    SerializableDictionaryCore(SerializableDictionaryCore&&) = default;
    SerializableDictionaryCore& operator=(SerializableDictionaryCore&&) = default;

    // ---- dictionary operations

    // An absent key is a KeyNotFoundException.
    const TValue& operator[](const TKey& key) const { return At(key); }
    TValue& At(const TKey& key) {
        auto it = Find(key);
        if (it == index_.end()) ThrowNotFound(key);
        return it->second->second;
    }
    const TValue& At(const TKey& key) const { return const_cast<SerializableDictionaryCore*>(this)->At(key); }
    // Adds or replaces.
    void Set(const TKey& key, TValue value) {
        auto it = Find(key);
        if (it != index_.end()) it->second->second = std::move(value);
        else Insert(key, std::move(value));
    }

    auto Keys() const { return pairs_ | std::views::keys; }
    auto Values() const { return pairs_ | std::views::values; }
    bool ContainsKey(const TKey& key) const { return Find(key) != index_.end(); }
    // An existing key is an ArgumentException.
    void Add(const TKey& key, TValue value) {
        if (Find(key) != index_.end())
            throw engine::ArgumentException("An item with the same key has already been added. Key: " + KeyText(key));
        Insert(key, std::move(value));
    }
    bool Remove(const TKey& key) {
        auto it = Find(key);
        if (it == index_.end()) return false;
        pairs_.erase(it->second);
        index_.erase(it);
        return true;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = Find(key);
        value = it == index_.end() ? TValue{} : it->second->second;
        return it != index_.end();
    }
    int Count() const { return static_cast<int>(pairs_.size()); }
    bool IsReadOnly() const { return false; }
    void Add(const std::pair<TKey, TValue>& pair) { Add(pair.first, pair.second); }
    void Clear() {
        index_.clear();
        pairs_.clear();
    }
    // The key is there with an equal value.
    bool Contains(const std::pair<TKey, TValue>& pair) const {
        auto it = Find(pair.first);
        return it != index_.end() && it->second->second == pair.second;
    }
    template <class Out>
    void CopyTo(std::span<Out> array, int arrayIndex) const {
        if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) > array.size())
            throw engine::ArgumentOutOfRangeException("Index was out of range.", "arrayIndex");
        if (array.size() - static_cast<size_t>(arrayIndex) < pairs_.size())
            throw engine::ArgumentException(
                "Destination array is not long enough to copy all the items in the collection.");
        size_t at = static_cast<size_t>(arrayIndex);
        for (const auto& p : pairs_) array[at++] = Out(p.first, p.second);
    }
    bool Remove(const std::pair<TKey, TValue>& pair) { return Contains(pair) && Remove(pair.first); }

    iterator begin() { return pairs_.begin(); }
    iterator end() { return pairs_.end(); }
    const_iterator begin() const { return pairs_.begin(); }
    const_iterator end() const { return pairs_.end(); }

    // ---- serialization

    // The map's pairs, in order, as a new array of entries.
    void OnBeforeSerialize() {
        std::vector<Entry> entries;
        entries.reserve(pairs_.size());
        for (const auto& [key, value] : pairs_) entries.push_back(Entry{SerializeKey(key), SerializeValue(value)});
        serializedEntries = std::move(entries);
    }

    // Rebuilds the map from the array. Keys met a second time are placed after all first
    // occurrences, each with the one replacement ReassignDuplicateKey proposes; a taken
    // replacement is logged and the entry dropped.
    void OnAfterDeserialize() {
        Clear();
        std::vector<const Entry*> duplicates;
        for (const auto& entry : serializedEntries) {
            TKey key = DeserializeKey(entry.key);
            if (ContainsKey(key)) duplicates.push_back(&entry);
            else Insert(key, DeserializeValue(entry.value));
        }
        if (duplicates.empty()) return;
        std::unordered_set<TKey> nonDuplicateKeys;
        for (const auto& p : pairs_) nonDuplicateKeys.insert(p.first);
        for (const Entry* entry : duplicates) {
            TKey key = ReassignDuplicateKey(DeserializeKey(entry->key), nonDuplicateKeys);
            if (ContainsKey(key)) {
                engine::Debug::LogError("Serialized dictionary failed to reassign duplicate key " + KeyText(entry->key));
                continue;
            }
            nonDuplicateKeys.insert(key);
            Insert(key, DeserializeValue(entry->value));
        }
    }

    void Reflect(engine::FieldVisitor& v) { v("serializedEntries", serializedEntries); }

    // A replacement for a key that is taken; `nonDuplicateKeys` holds every key taken so far.
    virtual TKey ReassignDuplicateKey(const TKey& duplicatedKey, const std::unordered_set<TKey>& nonDuplicateKeys) = 0;
    virtual TSerializedKey SerializeKey(const TKey& deserializedKey) = 0;
    virtual TKey DeserializeKey(const TSerializedKey& serializedKey) = 0;
    virtual TSerializedValue SerializeValue(const TValue& deserializedValue) = 0;
    virtual TValue DeserializeValue(const TSerializedValue& serializedValue) = 0;

    std::vector<Entry> serializedEntries;

protected:
    SerializableDictionaryCore() = default;

private:
    using Index = std::unordered_map<TKey, iterator>;

    typename Index::iterator Find(const TKey& key) {
        if (IsNull(key)) throw engine::ArgumentNullException("Value cannot be null.", "key");
        return index_.find(key);
    }
    typename Index::const_iterator Find(const TKey& key) const {
        if (IsNull(key)) throw engine::ArgumentNullException("Value cannot be null.", "key");
        return index_.find(key);
    }
    void Insert(const TKey& key, TValue value) {
        if (IsNull(key)) throw engine::ArgumentNullException("Value cannot be null.", "key");
        pairs_.emplace_back(key, std::move(value));
        index_.emplace(key, std::prev(pairs_.end()));
    }
    void Reindex() {
        index_.clear();
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it) index_.emplace(it->first, it);
    }
    [[noreturn]] static void ThrowNotFound(const TKey& key) {
        throw engine::KeyNotFoundException("The given key '" + KeyText(key) + "' was not present in the dictionary.");
    }

    std::list<Pair> pairs_;
    Index index_;
};

} // namespace detail

// Keys and values stored in their own form through the four conversions.
template <class TKey, class TValue, class TSerializedKey = TKey, class TSerializedValue = TValue>
class SerializableDictionary : public detail::SerializableDictionaryCore<TKey, TValue, TSerializedKey, TSerializedValue> {
protected:
    SerializableDictionary() = default;
};

// Keys and values stored as they are.
template <class TKey, class TValue>
class SerializableDictionary<TKey, TValue, TKey, TValue> : public detail::SerializableDictionaryCore<TKey, TValue, TKey, TValue> {
public:
    TKey SerializeKey(const TKey& deserializedKey) override { return deserializedKey; }
    TKey DeserializeKey(const TKey& serializedKey) override { return serializedKey; }
    TValue SerializeValue(const TValue& deserializedValue) override { return deserializedValue; }
    TValue DeserializeValue(const TValue& serializedValue) override { return serializedValue; }

protected:
    SerializableDictionary() = default;
};

// Keys stored in another form; values as they are.
template <class TKey, class TValue, class TSerializedKey>
class SerializableKeyDictionary : public SerializableDictionary<TKey, TValue, TSerializedKey, TValue> {
public:
    TValue SerializeValue(const TValue& deserializedValue) override { return deserializedValue; }
    TValue DeserializeValue(const TValue& serializedValue) override { return serializedValue; }

protected:
    SerializableKeyDictionary() = default;
};

// Values stored in another form; keys as they are.
template <class TKey, class TValue, class TSerializedValue>
class SerializableValueDictionary : public SerializableDictionary<TKey, TValue, TKey, TSerializedValue> {
public:
    TKey SerializeKey(const TKey& deserializedKey) override { return deserializedKey; }
    TKey DeserializeKey(const TKey& serializedKey) override { return serializedKey; }

protected:
    SerializableValueDictionary() = default;
};

} // namespace KestrumGames::Collections
