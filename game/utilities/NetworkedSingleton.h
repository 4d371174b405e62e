#pragma once
// Base of the networked managers that exist once per session: the instance is recorded
// while its networked object exists on this client. Duplicates warn and destroy their
// scene object. The record is per world.
// Deriving classes hook in through onAwake, onDestroy and onReset; Awake and OnDestroy are
// final, so the record cannot be skipped.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"
#include "engine/net/NetworkBehaviour.h"

#include <string>

namespace Utils {

template <class T>
class NetworkedSingleton : public engine::net::NetworkBehaviour {
public:
    // The recorded instance; none outside a session.
    static T* Instance() { return Slot().instance.Get(); }

    // Restores the authored start values of the networked state, then runs onReset. Called
    // by the state authority (for example when a mission starts), once the object is spawned.
    void Reset() {
        ResetNetworkedProperties();
        onReset();
    }

    // Not supported on these classes: it resets nothing and warns; Reset() is the way.
    void ResetState() {
        engine::Debug::LogWarning("ResetState() is not supported for NetworkedSingletons. Use Reset() instead.", this);
    }

protected:
    void Awake() final {
        auto& slot = Slot();
        if (!slot.instance.IsAlive()) {
            slot.instance = static_cast<T*>(this);
            onAwake();
            return;
        }
        engine::Debug::LogWarning("Instance of " + std::string(engine::TypeName<T>()) + " already exists!", this);
        engine::Object::Destroy(gameObject());
    }

    // Runs once the instance is recorded (not for a refused duplicate).
    virtual void onAwake() {}
    // Runs while the recorded instance goes, before its slot clears. The engine despawns a
    // destroyed networked object (its behaviours hear Despawned) before any destroy handler.
    virtual void onDestroy() {}
    virtual void onReset() {}

    void OnDestroy() final {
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
