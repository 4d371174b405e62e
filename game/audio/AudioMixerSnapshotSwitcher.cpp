/*
 * Starts a transition to the assigned snapshot in OnEnable and in OnDisable, with easeIn and
 * easeOut as the transition times; a side with no snapshot does nothing.
 */
#include "game/audio/AudioMixerSnapshotSwitcher.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Audio {

void AudioMixerSnapshotSwitcher::Reflect(engine::FieldVisitor& v) {
    v("snapshotOnEnable", snapshotOnEnable);
    v("snapshotOnDisable", snapshotOnDisable);
    v("easeIn", easeIn);
    v("easeOut", easeOut);
}

void AudioMixerSnapshotSwitcher::OnEnable() {
    if (auto* s = snapshotOnEnable.Get()) s->TransitionTo(easeIn);
}

void AudioMixerSnapshotSwitcher::OnDisable() {
    if (auto* s = snapshotOnDisable.Get()) s->TransitionTo(easeOut);
}

} // namespace Orvane::Audio
