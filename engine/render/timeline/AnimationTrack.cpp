/*
 * Blends animation clips into the properties of a bound object. A clip's playable merely carries
 * the clip, and the mixer does the work. Bind resolves each curve to a channel, shared by curves
 * that drive the same value; ProcessFrame then samples the weighted clips, adds them up per
 * channel and writes the results in one call. Channels last until the root or the number of inputs
 * changes, and keep the rest values that fill in for missing weight.
 */
#include "engine/render/timeline/AnimationTrack.h"

#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/animation/AnimationBindings.h"

#include <string>
#include <utility>
#include <vector>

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
        // Must come before the sums are sized, since it rebuilds the channels. Rebinding also
        // reads the rest values afresh from the properties as they are then.
        if (root != root_.Get() || static_cast<int>(inputs_.size()) != playable.GetInputCount()) Bind(playable, *root);

        // Weight is totalled per channel, not per frame, because clips need not animate the same
        // properties.
        std::vector<float> sum(channels_.size(), 0.0f), weight(channels_.size(), 0.0f);
        for (int i = 0; i < playable.GetInputCount(); ++i) {
            float w = playable.GetInputWeight(i);
            if (w <= 0.0f) continue;
            Playable* input = playable.GetInput(i);
            auto* behaviour = input->GetBehaviour<AnimationClipBehaviour>();
            AnimationClip* clip = behaviour ? behaviour->clip.Get() : nullptr;
            if (!clip) continue;
            float t = clip->WrapTime(static_cast<float>(input->GetTime()));
            for (auto [channel, binding] : inputs_[static_cast<size_t>(i)]) {
                if (binding >= clip->curves.size()) continue; // the clip was edited since
                sum[channel] += w * clip->curves[binding].curve.Evaluate(t);
                weight[channel] += w;
            }
        }
        std::vector<const BoundProperty*> properties;
        std::vector<float> values;
        for (size_t c = 0; c < channels_.size(); ++c) {
            // A channel that no weighted clip drives this frame is not written, so its property
            // keeps its current value instead of returning to rest.
            if (weight[c] <= 0.0f || !channels_[c].property.valid()) continue;
            // These pointers stay valid because the channel list does not change before they are
            // used.
            properties.push_back(&channels_[c].property);
            // A clip value of 8 at weight 0.25 over a rest of 4 gives 2 + 0.75 * 4 = 5. Above full
            // weight the sum is normalised: values 2 and 6, both at weight 1, give 8 / 2 = 4.
            values.push_back(weight[c] >= 1.0f ? sum[c] / weight[c] : sum[c] + (1.0f - weight[c]) * channels_[c].rest);
        }
        if (!properties.empty()) ApplyValues(properties, values);
    }

private:
    struct Channel {
        BoundProperty property;
        float rest = 0.0f;
    };

    // Resolves every clip's bindings on the root once; clips animating one float share its channel.
    void Bind(Playable& playable, GameObject& root) {
        root_ = Ref<GameObject>(&root);
        channels_.clear();
        // Each input gets a list, even one without a clip, so list indices match input indices and
        // the size test in ProcessFrame does not rebind every frame.
        inputs_.assign(static_cast<size_t>(playable.GetInputCount()), {});
        for (int i = 0; i < playable.GetInputCount(); ++i) {
            auto* behaviour = playable.GetInput(i)->GetBehaviour<AnimationClipBehaviour>();
            AnimationClip* clip = behaviour ? behaviour->clip.Get() : nullptr;
            if (!clip) continue;
            for (size_t b = 0; b < clip->curves.size(); ++b) {
                const auto& binding = clip->curves[b];
                BoundProperty property;
                std::string error;
                // A curve that cannot be resolved is reported and left out; the clip's other
                // curves still play. The warning comes once per bind, not once per frame.
                if (!property.Resolve(root, binding, error)) {
                    Debug::LogWarning("Animation track: clip '" + clip->name() + "' on '" + root.name() + "': " + error);
                    continue;
                }
                // The list size stands for "not found", and is also the index a new channel will
                // get when pushed.
                size_t index = channels_.size();
                for (size_t c = 0; c < channels_.size(); ++c)
                    if (channels_[c].property.SameTarget(property)) index = c;
                // The rest value is read here, before this frame's values are applied, so on the
                // first bind it is the value from before the track touched the property.
                if (index == channels_.size()) channels_.push_back({property, property.Get()});
                inputs_[static_cast<size_t>(i)].push_back({index, b});
            }
        }
    }

    Ref<GameObject> root_;
    std::vector<Channel> channels_;
    // Per input: (channel, binding index in its clip).
    std::vector<std::vector<std::pair<size_t, size_t>>> inputs_;
};

} // namespace

void AnimationPlayableAsset::Reflect(FieldVisitor& v) { v("clip", clip); }

std::unique_ptr<PlayableBehaviour> AnimationPlayableAsset::CreatePlayable(PlayableGraph&, GameObject*) {
    return std::make_unique<AnimationClipBehaviour>(clip);
}

std::unique_ptr<PlayableBehaviour> AnimationTrack::CreateTrackMixer(PlayableGraph&, GameObject*, int) const {
    return std::make_unique<AnimationMixer>();
}

} // namespace engine::render
