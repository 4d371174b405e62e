#pragma once
// Development aids kept as content types: a model's locomotion played outside the game, and
// the video-capture rig's components, which hold their set-up and do nothing in this build.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class Animator;
class Camera;
class CameraBrain;
class VirtualCamera;
} // namespace engine::render

namespace Orvane::Presentation {

// Sets the animator's "MotionSpeed" and "Speed" to 1 when it wakes.
class DebugAnimationController : public engine::Behaviour {
    ENGINE_COMPONENT(DebugAnimationController)
public:
    engine::Ref<engine::render::Animator> animator;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

class RecorderBasedEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(RecorderBasedEnabler)
public:
    std::vector<engine::Ref<engine::GameObject>> enableWhileRecording;
    std::vector<engine::Ref<engine::GameObject>> enableWhileNotRecording;
    engine::EventList<> onRecordingStarted, onRecordingStopped;
    void Reflect(engine::FieldVisitor& v) override;
};

class RecorderBrainController : public engine::Behaviour {
    ENGINE_COMPONENT(RecorderBrainController)
public:
    engine::Ref<engine::render::CameraBrain> brain;
    engine::Ref<engine::render::Camera> camera;
    void Reflect(engine::FieldVisitor& v) override;
};

class RecorderCameraController : public engine::Behaviour {
    ENGINE_COMPONENT(RecorderCameraController)
public:
    engine::Ref<engine::render::VirtualCamera> virtualCamera;
    bool lookAtPlayer = false;
    bool followPlayer = false;
    void Reflect(engine::FieldVisitor& v) override;
};

class RecorderSessionController : public Utils::Singleton<RecorderSessionController> {
    ENGINE_COMPONENT(RecorderSessionController)
public:
    // A rig output channel and the tag of the cameras it shows.
    struct ChannelCameraTag {
        std::int32_t channel = 0;
        std::string cameraTag;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::Ref<engine::render::CameraBrain> brainTemplate;
    std::vector<ChannelCameraTag> channelCameraTags;

    bool IsPersistentSingleton() const override { return false; }
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Presentation
