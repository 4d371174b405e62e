#pragma once
// Components that hand the view between scripted virtual cameras and the local ape: a camera
// that follows the local ape, cameras that leave the ape looking where they looked, a look
// override while an object is enabled, a cursor hider, and an object riding along with the
// local ape. Each acts only while a local ape exists.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"

namespace engine::render {
class VirtualCamera;
}

namespace Orvane::Player {

// (pitch, yaw) of a world rotation in degrees, each 0..360.
engine::Vector2 PitchYawOf(const engine::Quaternion& rotation);

// A scripted virtual camera that follows the local ape's camera handle, and on disable leaves
// the ape's own camera looking along its yaw, level.
class CameraFollowPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(CameraFollowPlayer)
public:
    engine::Ref<engine::render::VirtualCamera> virtualCamera;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void followLocalPlayer();
};

// The hand-back of CameraFollowPlayer without the following.
class CameraSetRotationOnDisable : public engine::Behaviour {
    ENGINE_COMPONENT(CameraSetRotationOnDisable)
public:
    engine::Ref<engine::render::VirtualCamera> virtualCamera;

protected:
    void Awake() override;
    void OnDisable() override;
};

// While enabled, the local ape's look is overridden by this object's pitch and yaw.
class CameraLookRotationOverride : public engine::Behaviour {
    ENGINE_COMPONENT(CameraLookRotationOverride)
public:
    bool wasOverrideActive = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Hides and confines the mouse cursor in the game layer while enabled.
class CameraHideCursorWhenEnabled : public engine::Behaviour {
    ENGINE_COMPONENT(CameraHideCursorWhenEnabled)
protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Copies the local ape's world position and rotation onto this object every frame.
class FollowPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(FollowPlayer)
protected:
    void Update() override;
};

} // namespace Orvane::Player
