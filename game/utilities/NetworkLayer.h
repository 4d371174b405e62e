#pragma once
// The networking engine as the base pieces use it: network objects with their validity,
// network behaviours with their object and the reset of their networked state, networked
// properties with declared defaults, fixed-capacity networked dictionaries and the
// runner's interpolation window. Until engine/net provides these, this is their local
// form; the base pieces name them only through Orvane::Layer, so this header becomes a
// set of aliases of the layer's types when it arrives.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <functional>
#include <utility>
#include <vector>

namespace Orvane::Layer {

class NetworkRunner : public engine::Behaviour {
    ENGINE_COMPONENT(NetworkRunner)
public:
    bool IsServer() const { return isServer; }

    // Interpolation between simulation ticks: the local window on a server, the remote
    // snapshot window on a client.
    struct Interpolation {
        int previousTick = 0;
        int currentTick = 0;
        float localAlpha = 0.0f;
        int remoteFromTick = 0;
        int remoteToTick = 0;
        float remoteAlpha = 0.0f;
    };
    const Interpolation& interpolation() const { return interpolation_; }
    void SetInterpolation(const Interpolation& value) { interpolation_ = value; }

    bool isServer = false;

private:
    Interpolation interpolation_;
};

// The networked object that carries network behaviours.
class NetworkObject : public engine::Behaviour {
    ENGINE_COMPONENT(NetworkObject)
public:
    // Attached to a running simulation with a valid identity (spawned and not despawned).
    bool IsValid() const { return valid_; }
    // The runner attaches (spawn) and detaches (despawn) the object.
    void SetValid(bool value) { valid_ = value; }

private:
    bool valid_ = false;
};

class NetworkBehaviour;

namespace detail {
// Lets networked properties tell their behaviour how to restore their defaults.
void RegisterNetworkedDefault(NetworkBehaviour& owner, std::function<void()> reset);
} // namespace detail

class NetworkBehaviour : public engine::Behaviour {
public:
    // The network object this behaviour belongs to (on its object or a parent); none when
    // there is none or after the engine has cleaned the behaviour up.
    NetworkObject* Object() const;
    // The reference itself: set once bound, even when its object has gone since.
    const engine::Ref<NetworkObject>& ObjectRef() const;

    // Restores every networked property of this behaviour to its declared default.
    virtual void ResetState();

protected:
    // The engine's clean-up of a destroyed behaviour; overrides call it first.
    void OnDestroy() override;

private:
    friend void detail::RegisterNetworkedDefault(NetworkBehaviour&, std::function<void()>);
    mutable engine::Ref<NetworkObject> object_;
    bool cleanedUp_ = false;
    std::vector<std::function<void()>> defaults_;
};

// A networked property with its declared default, declared as a member:
//   Networked<int> Score{this, 5};
template <class T>
class Networked {
public:
    Networked(NetworkBehaviour* owner, T defaultValue) : value_(defaultValue), default_(std::move(defaultValue)) {
        detail::RegisterNetworkedDefault(*owner, [this] { value_ = default_; });
    }
    Networked(const Networked&) = delete;
    Networked& operator=(const Networked&) = delete;

    const T& Get() const { return value_; }
    void Set(T value) { value_ = std::move(value); }
    operator const T&() const { return value_; }
    Networked& operator=(T value) {
        value_ = std::move(value);
        return *this;
    }

private:
    T value_;
    T default_;
};

// A networked dictionary of fixed capacity: Add fails once it is full.
template <class K, class V>
class NetworkDictionary {
public:
    explicit NetworkDictionary(int capacity) : capacity_(capacity < 0 ? 0 : capacity) {}

    int Capacity() const { return capacity_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
    bool TryGet(const K& key, V& value) const {
        const V* found = Find(key);
        if (!found) return false;
        value = *found;
        return true;
    }
    // False when the key is present or the dictionary is full.
    bool Add(const K& key, const V& value) {
        if (Find(key) || Count() >= capacity_) return false;
        entries_.emplace_back(key, value);
        return true;
    }
    // Replaces or adds; false when a new key does not fit.
    bool Set(const K& key, const V& value) {
        if (V* found = Find(key)) {
            *found = value;
            return true;
        }
        return Add(key, value);
    }
    bool Remove(const K& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { entries_.clear(); }

private:
    const V* Find(const K& key) const {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    V* Find(const K& key) {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }

    int capacity_;
    std::vector<std::pair<K, V>> entries_;
};

} // namespace Orvane::Layer
