/*
 * Keeps a bound object active while at least one mixer input has weight, and settles its final
 * state when the playable is destroyed. ProcessFrame remembers the object and its original
 * activity before switching it, and OnPlayableDestroy relies on that memory to revert.
 */
#include "engine/render/timeline/ActivationTrack.h"

#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

namespace engine::render {

namespace {

// A binding may be an object or one of its components; anything else gives null and the frame is
// skipped.
GameObject* AsGameObject(Object* bound) {
    if (auto* go = dynamic_cast<GameObject*>(bound)) return go;
    if (auto* c = dynamic_cast<Component*>(bound)) return c->gameObject();
    return nullptr;
}

class ActivationMixer : public PlayableBehaviour {
public:
    explicit ActivationMixer(ActivationPostPlaybackState post) : post_(post) {}

    void ProcessFrame(Playable& playable, const FrameData&, Object* playerData) override {
        GameObject* go = AsGameObject(playerData);
        if (!go) return;
        if (go != target_.Get()) {
            target_ = Ref<GameObject>(go);
            // Read before the first SetActive below, or Revert would bring back the track's own
            // change.
            wasActive_ = go->activeSelf();
        }
        bool any = false;
        // Weights are all that is read here, which is why the clips can do without a behaviour.
        for (int i = 0; i < playable.GetInputCount(); ++i) any = any || playable.GetInputWeight(i) > 0.0f;
        if (go->activeSelf() != any) go->SetActive(any);
    }

    void OnPlayableDestroy(Playable&) override {
        // Null when no frame was processed with a valid binding, or when the object is gone; there
        // is then nothing to restore.
        GameObject* go = target_.Get();
        if (!go) return;
        switch (post_) {
        case ActivationPostPlaybackState::Active: go->SetActive(true); break;
        case ActivationPostPlaybackState::Inactive: go->SetActive(false); break;
        case ActivationPostPlaybackState::Revert: go->SetActive(wasActive_); break;
        case ActivationPostPlaybackState::LeaveAsIs: break;
        }
    }

private:
    ActivationPostPlaybackState post_;
    Ref<GameObject> target_;
    bool wasActive_ = false;
};

} // namespace

void ActivationTrack::Reflect(FieldVisitor& v) { v("postPlaybackState", postPlaybackState); }

std::unique_ptr<PlayableBehaviour> ActivationTrack::CreateTrackMixer(PlayableGraph&, GameObject*, int) const {
    return std::make_unique<ActivationMixer>(postPlaybackState);
}

} // namespace engine::render
