#pragma once
// A dictionary of networked keys and values declared with capacity N: a table of N slots
// that holds at most N - 1 entries (Capacity() answers N - 1). Entries keep the order in
// which they were added; removing one keeps the order of the others. As a behaviour member
// constructed with an owner it is a networked property; otherwise it is a value.
#include "engine/base/Exceptions.h"
#include "engine/net/NetworkWords.h"
#include "engine/net/NetworkedProperty.h"

#include <concepts>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace engine::net {

template <NetworkValue K, NetworkValue V, int N>
    requires std::equality_comparable<K>
class NetworkDictionary
    : public detail::WordStorage<1 + (N - 1) * (NetworkWords<K>::Words + NetworkWords<V>::Words)> {
    static_assert(N > 1, "a networked dictionary is declared with at least 2 slots");
    static constexpr int KW = NetworkWords<K>::Words;
    static constexpr int VW = NetworkWords<V>::Words;
    static constexpr int EW = KW + VW;
    static constexpr int Max = N - 1;
    using Base = detail::WordStorage<1 + Max * EW>;

public:
    NetworkDictionary() = default;
    template <class Owner>
        requires std::derived_from<Owner, NetworkBehaviour>
    NetworkDictionary(Owner* owner, const char* name, void (Owner::*onChanged)() = nullptr) : Base(owner, name) {
        if (onChanged) this->SetHook([owner, onChanged] { (owner->*onChanged)(); });
    }
    NetworkDictionary(const NetworkDictionary&) = default;
    NetworkDictionary& operator=(const NetworkDictionary&) = default;

    // Entries it can hold.
    static constexpr int Capacity() { return Max; }
    int Count() const { return CountOf(this->Data()); }
    bool IsFull() const { return Count() >= Max; }

    bool ContainsKey(const K& key) const { return Find(this->Data(), key) >= 0; }
    bool TryGet(const K& key, V& value) const {
        const std::uint32_t* w = this->Data();
        int i = Find(w, key);
        if (i < 0) return false;
        NetworkWords<V>::Read(w + 1 + i * EW + KW, value);
        return true;
    }
    // Raises KeyNotFoundException for a missing key.
    V Get(const K& key) const {
        V value{};
        if (!TryGet(key, value)) throw KeyNotFoundException("The given key was not present in the dictionary.");
        return value;
    }
    V operator[](const K& key) const { return Get(key); }

    // Adds a new entry; false (and no change) when the key is present or the table is full.
    bool Add(const K& key, const V& value) {
        const std::uint32_t* r = this->Data();
        int count = CountOf(r);
        if (count >= Max || Find(r, key) >= 0) return false;
        std::uint32_t* w = this->Mutable();
        NetworkWords<K>::Write(w + 1 + count * EW, key);
        NetworkWords<V>::Write(w + 1 + count * EW + KW, value);
        w[0] = static_cast<std::uint32_t>(count + 1);
        return true;
    }
    // Replaces the value of a present key or adds the entry; raises
    // InvalidOperationException "NetworkDictionary is full" when it cannot be added.
    void Set(const K& key, const V& value) {
        int i = Find(this->Data(), key);
        if (i >= 0) {
            NetworkWords<V>::Write(this->Mutable() + 1 + i * EW + KW, value);
            return;
        }
        if (!Add(key, value)) throw InvalidOperationException("NetworkDictionary is full");
    }
    bool Remove(const K& key) {
        int i = Find(this->Data(), key);
        if (i < 0) return false;
        int count = Count();
        std::uint32_t* w = this->Mutable();
        std::uint32_t* slot = w + 1 + i * EW;
        std::copy(slot + EW, w + 1 + count * EW, slot);
        std::fill(w + 1 + (count - 1) * EW, w + 1 + count * EW, 0u);
        w[0] = static_cast<std::uint32_t>(count - 1);
        return true;
    }
    void Clear() {
        std::uint32_t* w = this->Mutable();
        std::fill(w, w + Base::Words, 0u);
    }

    std::pair<K, V> EntryAt(int index) const {
        const std::uint32_t* w = this->Data();
        if (index < 0 || index >= CountOf(w))
            throw ArgumentOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.",
                                              "index");
        std::pair<K, V> e{};
        NetworkWords<K>::Read(w + 1 + index * EW, e.first);
        NetworkWords<V>::Read(w + 1 + index * EW + KW, e.second);
        return e;
    }
    std::vector<std::pair<K, V>> Entries() const {
        std::vector<std::pair<K, V>> out;
        int count = Count();
        for (int i = 0; i < count; ++i) out.push_back(EntryAt(i));
        return out;
    }

    // Iterates over copies of the entries, in the order they were added.
    class Iterator {
    public:
        using value_type = std::pair<K, V>;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const NetworkDictionary* d, int index) : dict_(d), index_(index) {}
        std::pair<K, V> operator*() const { return dict_->EntryAt(index_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& o) const { return index_ == o.index_; }

    private:
        const NetworkDictionary* dict_ = nullptr;
        int index_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

private:
    static int CountOf(const std::uint32_t* w) { return w[0] > static_cast<std::uint32_t>(Max) ? Max : static_cast<int>(w[0]); }
    static int Find(const std::uint32_t* w, const K& key) {
        int count = CountOf(w);
        for (int i = 0; i < count; ++i) {
            K k{};
            NetworkWords<K>::Read(w + 1 + i * EW, k);
            if (k == key) return i;
        }
        return -1;
    }
    template <class>
    friend struct NetworkWords;
};

template <NetworkValue K, NetworkValue V, int N>
    requires std::equality_comparable<K>
struct NetworkWords<NetworkDictionary<K, V, N>> {
    static constexpr int Words = NetworkDictionary<K, V, N>::Words;
    static void Write(std::uint32_t* w, const NetworkDictionary<K, V, N>& v) {
        const std::uint32_t* src = v.Data();
        std::copy(src, src + Words, w);
    }
    static void Read(const std::uint32_t* w, NetworkDictionary<K, V, N>& v) { std::copy(w, w + Words, v.Mutable()); }
};

} // namespace engine::net
