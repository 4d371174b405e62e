#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/audio/AudioEvent.h"
#include "framework/audio/AudioEventContext.h"

#include <memory>

#include <vector>

namespace KestrumGames::UI::Common {

// Frame-by-frame animation by switching scene objects: exactly one frame is active while
// playing; frame 0 is the rest frame after Stop(). An optional sound loops while it plays;
// the component owns that sound's instance from its enabling to its disabling.
class FlipBookAnimationController : public engine::Behaviour {
    ENGINE_COMPONENT(FlipBookAnimationController)
public:
    std::vector<engine::Ref<engine::GameObject>> frames;
    float frameDuration = 0.1f;
    bool loop = true;
    bool playOnEnable = true;
    engine::Ref<KestrumGames::Audio::AudioEvent> soundLoop;
    std::shared_ptr<KestrumGames::Audio::AudioEventInstance> soundLoopInstance;
    void Reflect(engine::FieldVisitor& v) override;

    void Play();
    void Stop();
    int currentFrame() const { return currentFrame_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FrameRoutine();
    // False when the animation ended (no loop).
    bool Advance();
    void SetFrameActive(int index, bool active);
    int currentFrame_ = 0;
    engine::Coroutine animationCoroutine;
};

} // namespace KestrumGames::UI::Common
