/*
 * Keeps the elements back to back as 32-bit words in the inherited storage and converts them on
 * access: reads decode from Data(), writes encode into Mutable(). Elements come out as copies, so
 * changing one takes a Get, an edit and a Set. The NetworkWords specialization at the end copies
 * the raw words, which lets an array nest in another networked value.
 */
#pragma once
// A fixed-length array of N networked values (N x element words). As a behaviour member
// constructed with an owner it is a networked property; otherwise it is a value (a field
// of a networked struct, a copy).
#include "engine/base/Exceptions.h"
#include "engine/net/NetworkWords.h"
#include "engine/net/NetworkedProperty.h"

#include <concepts>
#include <functional>
#include <vector>

namespace engine::net {

template <NetworkValue T, int N>
class NetworkArray : public detail::WordStorage<N * NetworkWords<T>::Words> {
    static_assert(N > 0, "a networked array holds at least one element");
    using Base = detail::WordStorage<N * NetworkWords<T>::Words>;
    // Words per element, the stride between elements: with 3-word elements, index 2 starts at word
    // 6.
    static constexpr int EW = NetworkWords<T>::Words;

public:
    NetworkArray() = default;
    template <class Owner>
        requires std::derived_from<Owner, NetworkBehaviour>
    NetworkArray(Owner* owner, const char* name, void (Owner::*onChanged)() = nullptr) : Base(owner, name) {
        // The hook captures the bare owner pointer, so it must not run after the owner is gone.
        if (onChanged) this->SetHook([owner, onChanged] { (owner->*onChanged)(); });
    }
    NetworkArray(const NetworkArray&) = default;
    NetworkArray& operator=(const NetworkArray&) = default;

    static constexpr int Length() { return N; }

    T Get(int index) const {
        Check(index);
        T value{};
        NetworkWords<T>::Read(this->Data() + index * EW, value);
        return value;
    }
    void Set(int index, const T& value) {
        // Checked before Mutable() is called, so a bad index throws without asking for write
        // access.
        Check(index);
        NetworkWords<T>::Write(this->Mutable() + index * EW, value);
    }
    T operator[](int index) const { return Get(index); }
    void Clear() {
        std::uint32_t* w = this->Mutable();
        // Zeroes the words rather than storing T{}, so an element then reads as whatever its type
        // decodes from zero words.
        std::fill(w, w + Base::Words, 0u);
    }
    std::vector<T> ToVector() const {
        std::vector<T> out(N);
        // The storage is looked up once for the whole loop, and i stays below N, so no per-element
        // check is needed.
        const std::uint32_t* w = this->Data();
        for (int i = 0; i < N; ++i) NetworkWords<T>::Read(w + i * EW, out[i]);
        return out;
    }

private:
    static void Check(int index) {
        if (index < 0 || index >= N) throw IndexOutOfRangeException("Index was outside the bounds of the array.");
    }
    template <class>
    friend struct NetworkWords;
};

template <NetworkValue T, int N>
struct NetworkWords<NetworkArray<T, N>> {
    static constexpr int Words = NetworkArray<T, N>::Words;
    static void Write(std::uint32_t* w, const NetworkArray<T, N>& v) {
        const std::uint32_t* src = v.Data();
        std::copy(src, src + Words, w);
    }
    static void Read(const std::uint32_t* w, NetworkArray<T, N>& v) { std::copy(w, w + Words, v.Mutable()); }
};

} // namespace engine::net
