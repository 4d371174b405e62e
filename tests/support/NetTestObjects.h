#pragma once
// Networked behaviours and prefab helpers shared by the tests of networked code.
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

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A networked counter with a change hook and counts of its callbacks.
class Counter : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(Counter)

public:
    engine::net::Networked<int> Value{this, "Value", 5, &Counter::OnValueChanged};
    engine::net::Networked<float> Speed{this, "Speed"};

    int spawned = 0;
    int despawned = 0;
    int ticks = 0;
    int renders = 0;
    int changes = 0;
    std::vector<int> seenValues;
    // Runs when despawned (the instance itself is destroyed at the end of that frame).
    std::function<void(bool hasState)> onDespawned;

    void Spawned() override { ++spawned; }
    void Despawned(engine::net::NetworkRunner*, bool hasState) override {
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

// Registers a prefab for the lifetime of a test (a hierarchy with a NetworkObject on its root).
class ScopedPrefab {
public:
    ScopedPrefab(std::string name, std::function<void(engine::GameObject&)> build) : name_(std::move(name)) {
        id_ = engine::net::NetworkPrefabTable::Register(name_, [name = name_, build = std::move(build)] {
            auto* go = engine::GameObject::Create(name);
            go->AddComponent<engine::net::NetworkObject>();
            build(*go);
            return go;
        });
    }
    // A content prefab (a path in the content folder), registered under its canonical path.
    explicit ScopedPrefab(const std::string& contentPath) {
        id_ = engine::net::NetworkPrefabTable::RegisterContentPrefab(contentPath);
        name_ = engine::net::NetworkPrefabTable::NameOf(id_);
    }
    ~ScopedPrefab() { engine::net::NetworkPrefabTable::Unregister(name_); }
    ScopedPrefab(const ScopedPrefab&) = delete;
    ScopedPrefab& operator=(const ScopedPrefab&) = delete;
    engine::net::NetworkPrefabId id() const { return id_; }

private:
    std::string name_;
    engine::net::NetworkPrefabId id_;
};

// The behaviour T on the object `id` of `runner`, or null.
template <class T>
T* Find(engine::net::NetworkRunner* runner, engine::net::NetworkId id) {
    engine::net::NetworkObject* o = runner ? runner->FindObject(id) : nullptr;
    return o ? o->GetComponent<T>() : nullptr;
}

} // namespace testkit
