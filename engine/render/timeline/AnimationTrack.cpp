#include "engine/render/timeline/AnimationTrack.h"

#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

namespace engine::render {

namespace {

// Keeps the clip for the mixer; the clip itself has nothing to do per frame.
class AnimationClipBehaviour : public PlayableBehaviour {
public:
    explicit AnimationClipBehaviour(Ref<AnimationClip> c) : clip(std::move(c)) {}
    Ref<AnimationClip> clip;
};

class AnimationMixer : public PlayableBehaviour {
public:
    void ProcessFrame(Playable& playable, const FrameData&, Object* playerData) override {
        GameObject* root = dynamic_cast<GameObject*>(playerData);
        if (!root)
            if (auto* c = dynamic_cast<Component*>(playerData)) root = c->gameObject();
        if (!root) return;
        int best = -1;
        float bestWeight = 0.0f;
        for (int i = 0; i < playable.GetInputCount(); ++i) {
            float w = playable.GetInputWeight(i);
            if (w > bestWeight) best = i, bestWeight = w;
        }
        if (best < 0) return;
        Playable* input = playable.GetInput(best);
        auto* behaviour = input->GetBehaviour<AnimationClipBehaviour>();
        if (!behaviour) return;
        AnimationClip* clip = behaviour->clip.Get();
        if (!clip) return;
        clip->SampleAnimation(*root, clip->WrapTime(static_cast<float>(input->GetTime())));
    }
};

} // namespace

void AnimationPlayableAsset::Reflect(FieldVisitor& v) { v("clip", clip); }

std::unique_ptr<PlayableBehaviour> AnimationPlayableAsset::CreatePlayable(PlayableGraph&, GameObject*) {
    return std::make_unique<AnimationClipBehaviour>(clip);
}

std::unique_ptr<PlayableBehaviour> AnimationTrack::CreateTrackMixer(PlayableGraph&, GameObject*, int) {
    return std::make_unique<AnimationMixer>();
}

} // namespace engine::render
