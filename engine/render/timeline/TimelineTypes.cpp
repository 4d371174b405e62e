/*
 * Makes the engine's type registries aware of the timeline components, the signal asset and the
 * four built-in track types; it has to run before timelines naming those tracks are read.
 */
#include "engine/render/timeline/TimelineTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/render/animation/AnimationTypes.h"
#include "engine/render/timeline/ActivationTrack.h"
#include "engine/render/timeline/AnimationTrack.h"
#include "engine/render/timeline/AudioTrack.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/SignalTrack.h"
#include "engine/render/timeline/SplineContainer.h"

namespace engine::render {

void RegisterTimelineTypes() {
    RegisterAnimationTypes(); // the clips of animation tracks
    RegisterComponent<PlayableDirector>();
    RegisterComponent<SignalReceiver>();
    RegisterComponent<SplineContainer>();
    RegisterAsset<SignalAsset>();
    // Each track goes in under its C++ type name, the string a timeline's "type" holds. A repeated
    // call replaces the factories.
    TimelineTrackTypes::Register<ActivationTrack>();
    TimelineTrackTypes::Register<AnimationTrack>();
    TimelineTrackTypes::Register<AudioTrack>();
    TimelineTrackTypes::Register<SignalTrack>();
}

} // namespace engine::render
