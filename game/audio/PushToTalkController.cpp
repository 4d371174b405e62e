/*
 * Compares the talk action's pressed state with the previous frame's and, on a change, sets the
 * recorder's transmit flag and raises the per-world event with the same value. `Awake` starts with
 * transmission off, and `Update` does nothing until `OnEnable` has found an action.
 */
#include "game/audio/PushToTalkController.h"

#include "engine/core/FieldCodecs.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/base/WorldLocal.h"
#include "engine/input/InputIcons.h"
#include "game/utilities/DebugHelper.h"

namespace Orvane::Audio {

namespace {
struct TalkingEvent {
    engine::Event<bool> event;
};
} // namespace

engine::Event<bool>& PushToTalkController::OnIsTalkingEvent() { return engine::WorldStatic<TalkingEvent>().event; }

void PushToTalkController::Reflect(engine::FieldVisitor& v) {
    v("voiceClient", voiceClient);
    v("recorder", recorder);
    v("pushToTalkActionRef", pushToTalkActionRef);
}

void PushToTalkController::Awake() {
    if (auto* r = recorder.Get()) {
        r->VoiceDetection = false;
        r->TransmitEnabled = false;
        r->UseMicrophoneTypeFallback = false;
        r->MicrophoneType = engine::voice::MicType::Engine;
    }
    DebugHelper::VobranPrint("Push-to-talk ready: transmission off until the talk action is used.");
}

void PushToTalkController::OnEnable() {
    auto* authored = pushToTalkActionRef.action();
    if (!authored) return;
    // The game's live, rebindable instance of the action.
    action = engine::input::InputIcons::Current().FindActionById(authored->id());
    if (!action) action = authored;
    action->Enable();
}

void PushToTalkController::OnDisable() {
    if (action) action->Disable();
}

void PushToTalkController::Update() {
    auto* r = recorder.Get();
    if (!action || !r) return;
    const bool pressed = action->IsPressed();
    if (pressed == wasPressed) return;
    if (engine::PlayerPrefs::GetInt(kTalkModeKey, 1) == 0) {
        r->TransmitEnabled = pressed;
        OnIsTalkingEvent().Invoke(pressed);
    } else if (pressed) {
        // Only a press flips the toggle, so press, release, press gives on, still on, off. A
        // release in this mode changes nothing but `wasPressed` below, without which the next
        // press would not count as a change.
        toggleModeKeyPushed = !toggleModeKeyPushed;
        r->TransmitEnabled = toggleModeKeyPushed;
        OnIsTalkingEvent().Invoke(toggleModeKeyPushed);
    }
    wasPressed = pressed;
}

} // namespace Orvane::Audio
