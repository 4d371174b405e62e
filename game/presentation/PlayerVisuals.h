#pragma once
// The follow camera the local ape places each frame; the ape's tail is in TailController.h.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/Networked.h"
#include "game/presentation/TailController.h"

#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class CameraBrain;
class VirtualCamera;
} // namespace engine::render

namespace Orvane::Presentation {

// The follow camera of the world: the virtual camera the local ape places behind itself and
// the brain that shows it. One per world; the newest enabled one is the instance.
class PlayerCameraFollow : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerCameraFollow)
public:
    // The virtual camera on this object when unset.
    engine::Ref<engine::render::VirtualCamera> camera;
    // The brain of the main camera when unset.
    engine::Ref<engine::render::CameraBrain> brain;
    void Reflect(engine::FieldVisitor& v) override;

    static PlayerCameraFollow* Instance();
    engine::render::VirtualCamera* Camera() const;
    engine::render::CameraBrain* Brain() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Orvane::Presentation
