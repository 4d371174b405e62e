/*
 * Forwards pause, volume and the active listener to the current AudioSystem, which holds that
 * state, and registers the listener there while it is enabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine::audio {

bool AudioListener::pause() { return AudioSystem::Current().listenerPaused(); }
void AudioListener::SetPause(bool value) { AudioSystem::Current().SetListenerPaused(value); }
float AudioListener::volume() { return AudioSystem::Current().listenerVolume(); }
void AudioListener::SetVolume(float value) { AudioSystem::Current().SetListenerVolume(value); }
AudioListener* AudioListener::Active() { return AudioSystem::Current().ActiveListener(); }

void AudioListener::OnEnable() { AudioSystem::Current().Register(this); }

void AudioListener::OnDisable() {
    // Looks the system up through pointers that may be null, so disabling with no current world or
    // no audio system does nothing.
    if (auto* w = World::Current())
        if (auto* sys = w->GetSystem<AudioSystem>()) sys->Unregister(this);
}

} // namespace engine::audio
