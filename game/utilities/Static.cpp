/*
 * Creates and records the one per-world object that hosts routines. StartThis adds a component
 * only when none is recorded, and CheckSingleton, run from Awake, either records the component
 * with its host or destroys the duplicate's object.
 */
#include "game/utilities/Static.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"

namespace {

struct Kept {
    engine::Ref<engine::Behaviour> s_Host;
    engine::Ref<Static> _Instance;
};

Kept& KeptState() { return engine::WorldStatic<Kept>(); }

} // namespace

engine::Behaviour* Static::Host() { return KeptState().s_Host.Get(); }
Static* Static::Instance() { return KeptState()._Instance.Get(); }

void Static::StartThis() {
    if (auto* kept = Instance()) {
        engine::Debug::LogWarning("Static instance found on <b>" + kept->gameObject()->name() +
                                      "</b>. It is unparented and moved to the objects that survive scene loads; "
                                      "check that it carries no other components.",
                                  kept);
        return;
    }
    // Nothing is recorded here; that is left to the new component's Awake.
    engine::GameObject::Create("Static")->AddComponent<Static>();
}

void Static::Awake() { CheckSingleton(); }

void Static::CheckSingleton() {
    auto& kept = KeptState();
    // A recorded instance that has been destroyed does not count, so a new one can take its place.
    if (kept._Instance.IsAlive() && kept._Instance.Get() != this) {
        engine::Object::Destroy(gameObject());
        return;
    }
    kept._Instance = this;
    // Detached first, so the object has no parent when it is marked to survive scene loads.
    transform()->SetParent(nullptr);
    engine::Object::DontDestroyOnLoad(gameObject());
    kept.s_Host = gameObject()->GetComponent<engine::Behaviour>();
}
