/*
 * Registers the rig's component and asset types with the content registry in one guarded pass, so
 * repeated calls do nothing more.
 */
#include "engine/render/rig/RigTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/rig/BodyIK.h"
#include "engine/render/rig/CameraBlend.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/CameraImpulse.h"
#include "engine/render/rig/CameraNoise.h"
#include "engine/render/rig/RagdollUtility.h"
#include "engine/render/rig/VirtualCamera.h"

#include <mutex>

namespace engine::render {

void RegisterRigTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first one finishes, so the types are registered when
    // any call returns normally. If the lambda throws, the flag stays unset and a later call tries
    // again.
    std::call_once(once, [] {
        RegisterComponent<VirtualCamera>();
        RegisterComponent<CameraBrain>();
        RegisterComponent<CameraNoise>();
        RegisterComponent<ImpulseSource>();
        RegisterComponent<ImpulseListener>();
        RegisterComponent<BodyIK>();
        RegisterComponent<RagdollUtility>();
        RegisterAsset<CameraBlendSettings>();
        RegisterAsset<NoiseProfile>();
    });
}

} // namespace engine::render
