/*
 * Records which follow camera is current in a slot kept per world, and resolves the virtual camera
 * and brain that go with it. Enabling a component writes it to the slot and disabling takes it
 * out, while the two getters prefer the assigned references and otherwise search again on each
 * call.
 */
#include "game/presentation/PlayerVisuals.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkedFields.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/VirtualCamera.h"

#include <algorithm>
#include <functional>

// ---- follow camera

namespace Orvane::Presentation {

namespace {
struct FollowSlot {
    engine::Ref<PlayerCameraFollow> instance;
};
} // namespace

void PlayerCameraFollow::Reflect(engine::FieldVisitor& v) {
    v("camera", camera);
    v("brain", brain);
}

PlayerCameraFollow* PlayerCameraFollow::Instance() { return engine::WorldStatic<FollowSlot>().instance.Get(); }

void PlayerCameraFollow::OnEnable() { engine::WorldStatic<FollowSlot>().instance = this; }

void PlayerCameraFollow::OnDisable() {
    auto& slot = engine::WorldStatic<FollowSlot>();
    // Cleared only by its holder: if A is enabled, then B, disabling A leaves B as the instance.
    if (slot.instance.Get() == this) slot.instance = nullptr;
}

engine::render::VirtualCamera* PlayerCameraFollow::Camera() const {
    if (camera.IsAlive()) return camera.Get();
    return GetComponent<engine::render::VirtualCamera>();
}

engine::render::CameraBrain* PlayerCameraFollow::Brain() const {
    if (brain.IsAlive()) return brain.Get();
    // Can end in null, with no main camera or no brain on it, so callers must check.
    engine::render::Camera* main = engine::render::Camera::main();
    return main ? main->GetComponent<engine::render::CameraBrain>() : nullptr;
}

} // namespace Orvane::Presentation
