/*
 * Makes the sound components, the mixer and clip assets and the clip importers known to the
 * engine.
 */
#include "engine/audio/AudioRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

#include <mutex>

namespace engine::audio {

void RegisterAudioTypes() {
    static std::once_flag once;
    // If several threads arrive together, one runs the registration and the others wait until it
    // has finished.
    std::call_once(once, [] {
        RegisterComponent<AudioSource>();
        RegisterComponent<AudioListener>();
        RegisterAsset<AudioMixer>();
        RegisterAsset<AudioClip>();
        RegisterClipImporters();
    });
}

} // namespace engine::audio
