#pragma once
// An ordered list of at most N networked values: a count word, then N element slots.
// Removal keeps the order of the others. Adding to a full list raises
// InvalidOperationException "NetworkList is full" and leaves the list unchanged. As a
// behaviour member constructed with an owner it is a networked property; otherwise it is
// a value (a field of a networked struct, a copy).
#include "engine/base/Exceptions.h"
#include "engine/net/NetworkWords.h"
#include "engine/net/NetworkedProperty.h"

#include <concepts>
#include <functional>
#include <iterator>
#include <vector>

namespace engine::net {

template <NetworkValue T, int N>
class NetworkLinkedList : public detail::WordStorage<1 + N * NetworkWords<T>::Words> {
    static_assert(N > 0, "a networked list holds at least one element");
    using Base = detail::WordStorage<1 + N * NetworkWords<T>::Words>;
    static constexpr int EW = NetworkWords<T>::Words;

public:
    NetworkLinkedList() = default;
    template <class Owner>
        requires std::derived_from<Owner, NetworkBehaviour>
    NetworkLinkedList(Owner* owner, const char* name, void (Owner::*onChanged)() = nullptr) : Base(owner, name) {
        if (onChanged) this->SetHook([owner, onChanged] { (owner->*onChanged)(); });
    }
    NetworkLinkedList(const NetworkLinkedList&) = default;
    NetworkLinkedList& operator=(const NetworkLinkedList&) = default;

    static constexpr int Capacity() { return N; }
    // A count word out of range (a malformed state) reads as the capacity.
    int Count() const { return CountOf(this->Data()); }
    bool IsEmpty() const { return Count() == 0; }

    T Get(int index) const {
        const std::uint32_t* w = this->Data();
        Check(index, CountOf(w));
        T value{};
        NetworkWords<T>::Read(w + 1 + index * EW, value);
        return value;
    }
    T operator[](int index) const { return Get(index); }
    void Set(int index, const T& value) {
        Check(index, Count());
        NetworkWords<T>::Write(this->Mutable() + 1 + index * EW, value);
    }

    void Add(const T& value) {
        int count = Count();
        if (count >= N) throw InvalidOperationException("NetworkList is full");
        std::uint32_t* w = this->Mutable();
        NetworkWords<T>::Write(w + 1 + count * EW, value);
        w[0] = static_cast<std::uint32_t>(count + 1);
    }
    void RemoveAt(int index) {
        int count = Count();
        Check(index, count);
        std::uint32_t* w = this->Mutable();
        std::uint32_t* slot = w + 1 + index * EW;
        std::copy(slot + EW, w + 1 + count * EW, slot);
        std::fill(w + 1 + (count - 1) * EW, w + 1 + count * EW, 0u);
        w[0] = static_cast<std::uint32_t>(count - 1);
    }
    // Removes the first element equal to `value`; false when there is none.
    bool Remove(const T& value)
        requires std::equality_comparable<T>
    {
        int index = IndexOf(value);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }
    int IndexOf(const T& value) const
        requires std::equality_comparable<T>
    {
        const std::uint32_t* w = this->Data();
        int count = CountOf(w);
        for (int i = 0; i < count; ++i) {
            T item{};
            NetworkWords<T>::Read(w + 1 + i * EW, item);
            if (item == value) return i;
        }
        return -1;
    }
    bool Contains(const T& value) const
        requires std::equality_comparable<T>
    {
        return IndexOf(value) >= 0;
    }
    void Clear() {
        std::uint32_t* w = this->Mutable();
        std::fill(w, w + Base::Words, 0u);
    }
    std::vector<T> ToVector() const {
        const std::uint32_t* w = this->Data();
        int count = CountOf(w);
        std::vector<T> out;
        out.reserve(static_cast<size_t>(count));
        // Read through a value: std::vector<bool> has no element references.
        for (int i = 0; i < count; ++i) {
            T item{};
            NetworkWords<T>::Read(w + 1 + i * EW, item);
            out.push_back(item);
        }
        return out;
    }

    // Iterates over copies of the elements.
    class Iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const NetworkLinkedList* list, int index) : list_(list), index_(index) {}
        T operator*() const { return list_->Get(index_); }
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
        const NetworkLinkedList* list_ = nullptr;
        int index_ = 0;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

private:
    static int CountOf(const std::uint32_t* w) { return w[0] > static_cast<std::uint32_t>(N) ? N : static_cast<int>(w[0]); }
    static void Check(int index, int count) {
        if (index < 0 || index >= count)
            throw ArgumentOutOfRangeException("Index was out of range. Must be non-negative and less than the size of the collection.",
                                              "index");
    }
    template <class>
    friend struct NetworkWords;
};

template <NetworkValue T, int N>
struct NetworkWords<NetworkLinkedList<T, N>> {
    static constexpr int Words = NetworkLinkedList<T, N>::Words;
    static void Write(std::uint32_t* w, const NetworkLinkedList<T, N>& v) {
        const std::uint32_t* src = v.Data();
        std::copy(src, src + Words, w);
    }
    static void Read(const std::uint32_t* w, NetworkLinkedList<T, N>& v) { std::copy(w, w + Words, v.Mutable()); }
};

} // namespace engine::net
