#pragma once
// The desktop store's components, carried by this build without being used.
#include "engine/core/Behaviour.h"

namespace Orvane::Utilities {

class SteamManager : public engine::Behaviour {
    ENGINE_COMPONENT(SteamManager)
public:
    // The store is never initialised in this build.
    static bool Initialized() { return false; }
};

class SteamAuth : public engine::Behaviour {
    ENGINE_COMPONENT(SteamAuth)
};

class SteamDebugScript : public engine::Behaviour {
    ENGINE_COMPONENT(SteamDebugScript)
protected:
    void Start() override {}
};

} // namespace Orvane::Utilities
