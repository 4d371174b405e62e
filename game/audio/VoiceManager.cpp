/*
 * Init stores the connection and recorder that the other calls rely on; until a connection is
 * there, the channel calls do nothing.
 */
#include "game/audio/VoiceManager.h"

namespace Orvane::Audio {

void VoiceManager::Init(engine::voice::VoiceConnection* voiceConn, engine::voice::Recorder* rec) {
    VoiceConn = voiceConn;
    Rec = rec;
    if (rec) rec->MicrophoneDevice = chosenMicrophone;
    // Raised last, so handlers already find VoiceConn and Rec set and the recorder's microphone
    // assigned. It is raised even when either pointer is null.
    OnVoiceInit.Invoke();
}

void VoiceManager::JoinListenChannel(std::uint8_t ch) {
    if (auto* c = VoiceConn.Get()) c->Client().OpChangeGroups({}, {ch});
}

void VoiceManager::ClearListenChannel(std::uint8_t ch) {
    if (auto* c = VoiceConn.Get()) c->Client().OpChangeGroups({ch}, {});
}

// No phone volume stream here: the media volume is the system mixer's.
int VoiceManager::GetVolumeControl() {
    volumeControlCalls.push_back("GetVolumeControl");
    return kStreamMusic;
}

void VoiceManager::SetVolumeControl() {
    volumeControlCalls.push_back("SetVolumeControl " + std::to_string(kStreamMusic));
}

} // namespace Orvane::Audio
