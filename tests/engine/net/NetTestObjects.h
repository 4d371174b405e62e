#pragma once
// Behaviours and prefabs shared by the networking tests.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkArray.h"
#include "engine/net/NetworkDictionary.h"
#include "engine/net/NetworkLinkedList.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkString.h"
#include "engine/net/Networked.h"
#include "engine/net/Rpc.h"
#include "engine/net/TickTimer.h"

#include <string>
#include <vector>

namespace nettest {

using namespace engine;
using namespace engine::net;

// A networked counter with a change hook and counts of its callbacks.
class Counter : public NetworkBehaviour {
    ENGINE_COMPONENT(Counter)

public:
    Networked<int> Value{this, "Value", 5, &Counter::OnValueChanged};
    Networked<float> Speed{this, "Speed"};

    int spawned = 0;
    int despawned = 0;
    int ticks = 0;
    int renders = 0;
    int changes = 0;
    std::vector<int> seenValues;
    // Runs when despawned (the instance itself is destroyed at the end of that frame).
    std::function<void(bool hasState)> onDespawned;

    void Spawned() override { ++spawned; }
    void Despawned(NetworkRunner*, bool hasState) override {
        ++despawned;
        if (onDespawned) onDespawned(hasState);
    }
    void FixedUpdateNetwork() override { ++ticks; }
    void Render() override { ++renders; }
    void OnValueChanged() {
        ++changes;
        seenValues.push_back(Value);
    }
};

// Registers a prefab for the lifetime of a test.
class ScopedPrefab {
public:
    ScopedPrefab(std::string name, std::function<void(GameObject&)> build) : name_(std::move(name)) {
        id_ = NetworkPrefabTable::Register(name_, [name = name_, build = std::move(build)] {
            auto* go = GameObject::Create(name);
            go->AddComponent<NetworkObject>();
            build(*go);
            return go;
        });
    }
    ~ScopedPrefab() { NetworkPrefabTable::Unregister(name_); }
    NetworkPrefabId id() const { return id_; }

private:
    std::string name_;
    NetworkPrefabId id_;
};

template <class T>
T* Find(NetworkRunner* runner, NetworkId id) {
    NetworkObject* o = runner ? runner->FindObject(id) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

} // namespace nettest
