/*
 * Ties the life of an audio event instance to a timeline clip. CreatePlayable makes the instance
 * when the graph is built and hands it to the behaviour, whose callbacks then start it, stop it
 * and finally release it. Those callbacks share Instance and isPlaying, and each one checks for a
 * missing instance.
 */
#include "game/audio/AudioEventTrack.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/timeline/PlayableGraph.h"

namespace Orvane::Audio {

using engine::render::FrameData;
using KestrumGames::Audio::kInfinity;

void AudioEventPlayableBehaviour::OnBehaviourPlay(engine::render::Playable&, const FrameData& frame) {
    // The isPlaying check keeps a repeated play callback from starting the sound again before a
    // pause has come in between.
    if (frame.evaluationType != FrameData::EvaluationType::Playback || isPlaying) return;
    if (!Instance) return;
    Instance->Play(kInfinity);
    isPlaying = true;
}

void AudioEventPlayableBehaviour::OnBehaviourPause(engine::render::Playable& playable, const FrameData& frame) {
    if (frame.evaluationType != FrameData::EvaluationType::Playback) return;
    // The graph stops before it pauses its clips, so a stop or pause of the whole timeline
    // lands here with it no longer playing.
    bool timelinePlaysOn = playable.IsValid() && playable.GetGraph().IsPlaying();
    // With StopOnClipEnd false, a clip that ends while the graph still plays leaves the sound
    // running; the other combinations stop it.
    if (Instance && !(timelinePlaysOn && !StopOnClipEnd)) Instance->Stop();
    // Cleared even when the sound runs on, so entering the clip again calls Play on the same
    // instance.
    isPlaying = false;
}

void AudioEventPlayableBehaviour::OnPlayableDestroy(engine::render::Playable&) {
    // The instance is shared and may already have been released through another pointer; the check
    // avoids a second Release.
    if (Instance && !Instance->IsReleased()) Instance->Release();
    Instance.reset();
}

void AudioEventClip::Reflect(engine::FieldVisitor& v) {
    v("target", target);
    v("audioEvent", audioEvent);
    v("stopOnClipEnd", stopOnClipEnd);
}

std::unique_ptr<engine::render::PlayableBehaviour> AudioEventClip::CreatePlayable(engine::render::PlayableGraph& graph,
                                                                                  engine::GameObject*) {
    auto behaviour = std::make_unique<AudioEventPlayableBehaviour>();
    behaviour->TargetTransform = target.Resolve(graph.GetResolver());
    behaviour->StopOnClipEnd = stopOnClipEnd;
    if (KestrumGames::Audio::AudioEvent* event = audioEvent.Get()) {
        // An unresolved target is allowed: the instance is then created with a null object.
        engine::GameObject* on = behaviour->TargetTransform ? behaviour->TargetTransform->gameObject() : nullptr;
        behaviour->Instance = event->CreateAudioEventInstance(on);
    } else {
        engine::Debug::LogWarning("This AudioEventClip does not have an event set! It will do nothing.",
                                  graph.owner());
    }
    return behaviour;
}

} // namespace Orvane::Audio
