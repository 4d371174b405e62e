#pragma once
// Keeps the voice connection and the local recorder once the scene's voice set-up hands
// them over, gives the recorder the microphone the player chose, and changes the channels
// this peer listens to. The phone's media-volume bridge exists only on phones: on this
// platform it does nothing and records the calls made to it.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/voice/Recorder.h"
#include "engine/voice/VoiceConnection.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Audio {

class VoiceManager : public Utils::Singleton<VoiceManager> {
    ENGINE_COMPONENT(VoiceManager)
public:
    static constexpr std::uint8_t GLOBAL = 0;
    static constexpr std::uint8_t NONE = 255;
    // The value of the media stream on phones.
    static constexpr int kStreamMusic = 3;

    bool IsPersistentSingleton() const override { return false; }

    engine::Event<> OnVoiceInit;
    engine::Ref<engine::voice::VoiceConnection> VoiceConn;
    engine::Ref<engine::voice::Recorder> Rec;
    // The microphone the settings list holds (empty: the default device).
    engine::voice::DeviceInfo chosenMicrophone;

    void Init(engine::voice::VoiceConnection* voiceConn, engine::voice::Recorder* rec);
    void JoinListenChannel(std::uint8_t ch);
    void ClearListenChannel(std::uint8_t ch);
    void SetTalkChannel(std::uint8_t) {}
    int GetVolumeControl();
    void SetVolumeControl();

    // What the media-volume bridge was asked, in order ("GetVolumeControl", "SetVolumeControl 3").
    std::vector<std::string> volumeControlCalls;
};

} // namespace Orvane::Audio
