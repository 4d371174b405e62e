#pragma once
// Tells which distribution platform the build runs on.
#include "engine/core/Behaviour.h"

#include <cstdint>

namespace Vellora::Common {

enum class PlatformStore : std::int32_t { Unknown = 0, Steam = 1, EpicGamesStore = 2, Apple = 3, Android = 4 };

class PlatformManager : public engine::Behaviour {
    ENGINE_COMPONENT(PlatformManager)
public:
    // No effect on this platform.
    bool forceEpicPlatform = false;
    PlatformStore GetPlatformStore() const { return PlatformStore::Android; }
};

} // namespace Vellora::Common
