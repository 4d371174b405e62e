#pragma once
// Switches the local recorder's transmission from the push-to-talk action, in the talk mode
// the player chose ("kMicrophoneDropdownTalkMode": 0 hold to talk, 1 press to toggle, the
// default), read again at every press and release.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionReference.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/VoiceConnection.h"

namespace Orvane::Audio {

class PushToTalkController : public engine::Behaviour {
    ENGINE_COMPONENT(PushToTalkController)
public:
    static constexpr const char* kTalkModeKey = "kMicrophoneDropdownTalkMode";

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::voice::VoiceConnection> voiceClient;
    engine::Ref<engine::voice::Recorder> recorder;
    engine::input::InputActionReference pushToTalkActionRef;
    engine::input::InputAction* action = nullptr;
    // Raised with true when transmission starts, false when it stops. Per world.
    static engine::Event<bool>& OnIsTalkingEvent();
    bool toggleModeKeyPushed = false;
    bool wasPressed = false;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

} // namespace Orvane::Audio
