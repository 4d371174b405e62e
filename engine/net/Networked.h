#pragma once
// A networked property of a behaviour: its value lives in the object's state buffer, the
// state authority's writes replicate to every peer, and a change hook runs in the render
// step of every peer that sees the value change.
//
//     class Ship : public NetworkBehaviour {
//         Networked<int> Health{this, "Health", 100, &Ship::OnHealthChanged};
//         Networked<NetworkString<16>> Nickname{this, "Nickname"};
//     };
//
// The value given at construction (or SetDefault) is the authored start value: the state
// authority writes it when the object is spawned and ResetNetworkedProperties restores it.
// A struct value is read as a copy; change it and write it back.
#include "engine/net/NetworkWords.h"
#include "engine/net/NetworkedProperty.h"

#include <concepts>
#include <functional>
#include <utility>

namespace engine::net {

template <NetworkValue T>
class Networked final : public detail::NetworkedProperty {
public:
    template <class Owner>
        requires std::derived_from<Owner, NetworkBehaviour>
    Networked(Owner* owner, const char* name, T initial = T{}, void (Owner::*onChanged)() = nullptr)
        : NetworkedProperty(owner, name, NetworkWords<T>::Words), default_(std::move(initial)) {
        if (onChanged) SetChangeHook([owner, onChanged] { (owner->*onChanged)(); });
    }
    // Travels with `precision` (WirePrecision.h).
    template <class Owner>
        requires std::derived_from<Owner, NetworkBehaviour>
    Networked(Owner* owner, const char* name, T initial, const WirePrecision& precision, void (Owner::*onChanged)() = nullptr)
        : Networked(owner, name, std::move(initial), onChanged) {
        SetPrecision(precision);
    }
    Networked(NetworkBehaviour* owner, const char* name, T initial, std::function<void()> onChanged)
        : NetworkedProperty(owner, name, NetworkWords<T>::Words), default_(std::move(initial)) {
        SetChangeHook(std::move(onChanged));
    }

    T Get() const {
        T value{};
        NetworkWords<T>::Read(ReadWords(), value);
        return value;
    }
    void Set(const T& value) { NetworkWords<T>::Write(WriteWords(), value); }

    operator T() const { return Get(); }
    Networked& operator=(const T& value) {
        Set(value);
        return *this;
    }

    const T& Default() const { return default_; }
    void SetDefault(T value) { default_ = std::move(value); }
    void WriteDefault(std::uint32_t* words) const override { NetworkWords<T>::Write(words, default_); }

    template <class U>
        requires(!std::same_as<U, Networked> && std::equality_comparable_with<T, U>)
    friend bool operator==(const Networked& a, const U& b) {
        return a.Get() == b;
    }

private:
    T default_;
};

} // namespace engine::net
