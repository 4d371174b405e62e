#pragma once
// Base of the scene managers that exist once. The first instance is recorded when its
// component is created and cleared when it is destroyed; a later one warns and destroys
// its own scene object. The record is per world.
// Deriving classes hook in through OnAwake (the instance is recorded) and OnOnDestroy (it
// is about to be cleared); Awake and OnDestroy are final, so the record cannot be skipped.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/base/WorldLocal.h"

#include <string>

namespace Utils {

template <class T>
class Singleton : public engine::Behaviour {
public:
    // The recorded instance, or none.
    static T* Instance() { return Slot().instance.Get(); }
    // True while Instance is a live object.
    static bool IsInstantiated() { return Slot().instance.IsAlive(); }

    // Persistent singletons survive scene loads. Every deriving class states it.
    virtual bool IsPersistentSingleton() const = 0;

protected:
    void Awake() final {
        auto& slot = Slot();
        if (slot.instance.IsAlive()) {
            engine::Debug::LogWarning("Instance of " + std::string(engine::TypeName<T>()) + " already exists!", this);
            engine::Object::Destroy(gameObject());
            return;
        }
        slot.instance = static_cast<T*>(this);
        OnAwake();
        if (IsPersistentSingleton()) engine::Object::DontDestroyOnLoad(gameObject());
    }

    // Runs once the instance is recorded (not for a refused duplicate).
    virtual void OnAwake() {}
    // Runs while the recorded instance goes, before its slot clears.
    virtual void OnOnDestroy() {}

    void OnDestroy() final {
        auto& slot = Slot();
        if (slot.instance.UncheckedPtr() != static_cast<T*>(this) || !slot.instance.IsSet()) return;
        OnOnDestroy();
        slot.instance = nullptr;
    }

private:
    struct InstanceSlot {
        engine::Ref<T> instance;
    };
    static InstanceSlot& Slot() { return engine::WorldStatic<InstanceSlot>(); }
};

} // namespace Utils
