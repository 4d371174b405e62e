#pragma once
// Places the managed listener between the third-person camera and the ape's ears, so what
// the player hears is centred near the ape rather than at the camera; after all updates.
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "framework/audio/AudioManager.h"
#include "game/utilities/Singleton.h"

namespace Orvane::Audio {

class ThirdPersonListenerPositionSetter : public Utils::Singleton<ThirdPersonListenerPositionSetter> {
    ENGINE_COMPONENT(ThirdPersonListenerPositionSetter)
public:
    void Reflect(engine::FieldVisitor& v) override;
    bool IsPersistentSingleton() const override { return false; }

    engine::Ref<engine::Transform> cameraTransform;
    engine::Ref<KestrumGames::Audio::ManagedAudioListener> listener;
    // Where between the camera (0) and the listener's target (1) the listener sits.
    float t = 0.5f;

protected:
    void LateUpdate() override;
};

} // namespace Orvane::Audio
