#include "game/audio/Registration.h"

#include "engine/assets/TypeRegistry.h"
#include "framework/audio/Audio.h"
#include "game/audio/AudioMixerManager.h"
#include "game/audio/AudioMixerSnapshotSwitcher.h"
#include "game/audio/CinematicAudioMixerBusController.h"

#include <mutex>

namespace Orvane::Audio {

void RegisterGameAudioTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        KestrumGames::Audio::RegisterAudioTypes();
        engine::RegisterComponent<AudioMixerManager>();
        engine::RegisterComponent<AudioMixerSnapshotSwitcher>();
        engine::RegisterComponent<CinematicAudioMixerBusController>();
    });
}

} // namespace Orvane::Audio
