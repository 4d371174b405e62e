#pragma once
// The ears of the world: sources are heard from the active listener's pose, which follows
// its object every frame. Several may be enabled; the one enabled last is active (and when
// it goes, the one enabled before it). pause and volume act on every source of the world.
#include "engine/core/Behaviour.h"

namespace engine::audio {

class AudioListener : public Behaviour {
    ENGINE_COMPONENT(AudioListener)
public:
    // Holds every source that does not ignore the listener's pause (one-shots too).
    static bool pause();
    static void SetPause(bool value);
    // 0..1, scales every source that does not ignore the listener's volume.
    static float volume();
    static void SetVolume(float value);
    // The active listener of the current world (null without one).
    static AudioListener* Active();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine::audio
