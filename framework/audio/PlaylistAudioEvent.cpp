/*
 * Plays a pool's clips in turn on source 0, with track changes timed by a clock rather than by the
 * source falling silent. PlayImplementation starts a track and UpdateImplementation starts the
 * following ones. StopImplementation only chooses between fading and playing out;
 * UpdateImplementation carries that out, so updates must go on until the fade-out time has passed.
 */
#include "framework/audio/PlaylistAudioEvent.h"

#include "engine/core/FieldCodecs.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"

namespace KestrumGames::Audio::EventTypes {

void PlaylistAudioEvent::Reflect(engine::FieldVisitor& v) {
    AudioEvent::Reflect(v);
    v("playlist", playlist);
    v("secondsBetweenClips", secondsBetweenClips);
    v("fadeOutTime", fadeOutTime);
    v("fadeOutCurve", fadeOutCurve);
}

float PlaylistAudioEvent::CurrentTrackPlaybackTime(AudioEventContext& context) {
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    // UnPauseImplementation adds a pause to the total only when it ends, so one still running is
    // subtracted here. At playback time 50, a track begun at 30 with 5 seconds of pauses is at 15.
    const float paused = context.IsPaused() ? engine::Time::time() - context.timeAtLastPause : 0.0f;
    return context.CurrentPlaybackTime() - state->playbackTimeAtLastTrackChange - state->secondsPausedOnCurrentTrack - paused;
}

void PlaylistAudioEvent::NextTrack(AudioEventContext& context, PlaylistAudioEventContext& state) {
    auto* clip = playlist.GetNextClip();
    // The track clock is left untouched, so a later update asks the pool again.
    if (!clip) return;
    engine::Debug::Log("Now playing: " + clip->name());
    // Pauses of the previous track must not count against the new one, or its end would be noticed
    // too late.
    state.secondsPausedOnCurrentTrack = 0.0f;
    state.playbackTimeAtLastTrackChange = context.CurrentPlaybackTime();
    // A playback without its voice moves its track list and clock on, but leaves the
    // sources of the voice it last held to their new owner.
    if (auto* s = context.Source(0)) {
        s->clip = clip;
        s->Play();
    }
}

void PlaylistAudioEvent::PlayImplementation(AudioEventContext& context, float) {
    if (!context.CurrentVoice.Get()) return;
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    state->shouldAllowPlayOut = false;
    NextTrack(context, *state);
}

void PlaylistAudioEvent::UpdateImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s || context.IsStopped()) return;
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    if (!s->clip) NextTrack(context, *state);
    if (context.IsStoppingOrStopped()) {
        // A zero fade-out time goes straight to the curve's end and avoids a division by zero.
        // With 2 seconds, 0.5 after the stop evaluates the curve at 0.25, by default 0.75 of the
        // base volume.
        if (!state->shouldAllowPlayOut)
            s->volume = fadeOutCurve.Evaluate(fadeOutTime <= 0.0f ? 1.0f : context.TimeSinceStopping() / fadeOutTime) *
                        BaseVolume();
        if (context.TimeSinceStopping() > fadeOutTime) s->Stop();
        return;
    }
    s->volume = BaseVolume();
    if (!s->clip) return;
    // A 60 second clip with a gap of 1 second is followed by the next at 61.
    if (CurrentTrackPlaybackTime(context) >= s->clip->length() + secondsBetweenClips) NextTrack(context, *state);
}

void PlaylistAudioEvent::PauseImplementation(AudioEventContext& context) {
    if (auto* s = context.Source(0)) s->Pause();
}

void PlaylistAudioEvent::UnPauseImplementation(AudioEventContext& context) {
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    // Added even without a source, so the clock stays right for a playback that has lost its
    // voice.
    state->secondsPausedOnCurrentTrack += engine::Time::time() - context.timeAtLastPause;
    if (auto* s = context.Source(0)) s->UnPause();
}

void PlaylistAudioEvent::StopImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s) return;
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    const float length = s->clip ? s->clip->length() : 0.0f;
    // With a fade-out time of 2, a 10 second clip stopped at 8.5 plays out, while one stopped at 7
    // fades.
    state->shouldAllowPlayOut = (length - CurrentTrackPlaybackTime(context)) < fadeOutTime;
}

void PlaylistAudioEvent::ResumeFromVirtualizedImplementation(AudioEventContext& context) {
    auto* s = context.Source(0);
    if (!s || !s->clip) return;
    auto* state = context.GetSubclassContext<PlaylistAudioEventContext>();
    if (CurrentTrackPlaybackTime(context) < s->clip->length()) {
        s->Play();
        s->SetTime(context.CurrentPlaybackTime() - state->playbackTimeAtLastTrackChange);
    }
}

} // namespace KestrumGames::Audio::EventTypes
