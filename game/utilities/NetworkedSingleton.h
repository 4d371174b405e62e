#pragma once
// Base of the networked managers that exist once per session: the instance is recorded
// while its networked object exists on this client. Duplicates warn and destroy their
// scene object. The record is per world.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/core/WorldLocal.h"
#include "game/utilities/NetworkLayer.h"

#include <string>

namespace Utils {

template <class T>
class NetworkedSingleton : public Orvane::Layer::NetworkBehaviour {
public:
    // The recorded instance; none outside a session.
    static T* Instance() { return Slot().instance.Get(); }

    // Restores the declared defaults of the networked state, then runs onReset. Called by
    // the state authority (for example when a mission starts).
    void Reset() {
        Orvane::Layer::NetworkBehaviour::ResetState();
        onReset();
    }

    // The engine's state reset does not apply to these classes: Reset() is the way.
    void ResetState() override {
        engine::Debug::LogWarning("ResetState() is not supported for NetworkedSingletons. Use Reset() instead.", this);
    }

protected:
    // The creation handler; a deriving class that extends it calls this first.
    void Awake() override {
        auto& slot = Slot();
        if (!slot.instance.IsAlive()) {
            slot.instance = static_cast<T*>(this);
            onAwake();
            return;
        }
        engine::Debug::LogWarning("Instance of " + std::string(engine::TypeName<T>()) + " already exists!", this);
        engine::Object::Destroy(gameObject());
    }

    virtual void onAwake() {}
    virtual void onDestroy() {}
    virtual void onReset() {}

    void OnDestroy() override {
        Orvane::Layer::NetworkBehaviour::OnDestroy();
        auto& slot = Slot();
        if (!slot.instance.IsSet() || slot.instance.UncheckedPtr() != static_cast<T*>(this)) return;
        onDestroy();
        slot.instance = nullptr;
    }

private:
    struct InstanceSlot {
        engine::Ref<T> instance;
    };
    static InstanceSlot& Slot() { return engine::WorldStatic<InstanceSlot>(); }
};

} // namespace Utils
