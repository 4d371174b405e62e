/*
 * Starts a sound on the bound audio source when playback enters a clip and stops it when the clip
 * is paused or destroyed. OnBehaviourPlay is not given the bound object, so it only arms
 * startPending_; the next ProcessFrame of playback finds the source and starts it. Later frames
 * only refresh the volume, and playing_ remembers which source to stop.
 */
#include "engine/render/timeline/AudioTrack.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

#include <cmath>

namespace engine::render {

namespace {

// A GameObject or another component stands for the source found on it. Null or an unrelated object
// gives null, and the frame is then skipped.
audio::AudioSource* AsSource(Object* bound) {
    if (auto* s = dynamic_cast<audio::AudioSource*>(bound)) return s;
    if (auto* go = dynamic_cast<GameObject*>(bound)) return go->GetComponent<audio::AudioSource>();
    if (auto* c = dynamic_cast<Component*>(bound)) return c->GetComponent<audio::AudioSource>();
    return nullptr;
}

class AudioClipBehaviour : public PlayableBehaviour {
public:
    explicit AudioClipBehaviour(const AudioPlayableAsset& asset) : clip_(asset.clip), volume_(asset.volume), loop_(asset.loop) {}

    void OnBehaviourPlay(Playable&, const FrameData& frame) override {
        // The source is known from the first frame; start there.
        startPending_ = frame.evaluationType == FrameData::EvaluationType::Playback;
    }

    void ProcessFrame(Playable& playable, const FrameData& frame, Object* playerData) override {
        audio::AudioSource* source = AsSource(playerData);
        if (!source) return;
        // The flag stays set while no source is bound, so a source bound halfway through the clip
        // starts then, at the current local time.
        if (startPending_ && frame.evaluationType == FrameData::EvaluationType::Playback) {
            startPending_ = false;
            audio::AudioClip* clip = clip_.Get();
            if (!clip) return;
            source->clip = Ref<audio::AudioClip>(clip);
            source->loop = loop_;
            source->volume = volume_ * frame.weight;
            float at = static_cast<float>(playable.GetTime());
            // A looped 3 s sound entered at local time 7.5 starts at 1.5. The length test avoids
            // fmod by zero, which gives NaN.
            if (loop_ && clip->length() > 0.0f) at = std::fmod(at, clip->length());
            source->Play();
            source->SetTime(at);
            playing_ = Ref<audio::AudioSource>(source);
        } else if (playing_.Get() == source) {
            // Volume 0.8 at weight 0.5 gives 0.4.
            source->volume = volume_ * frame.weight;
        }
    }

    void OnBehaviourPause(Playable&, const FrameData&) override {
        startPending_ = false;
        StopOwn();
    }

    void OnPlayableDestroy(Playable&) override { StopOwn(); }

private:
    void StopOwn() {
        // playing_ is emptied before stopping, so a pause followed by destruction stops the source
        // once.
        audio::AudioSource* source = playing_.Get();
        playing_ = nullptr;
        // Only what this clip started: another clip may have taken the source over.
        if (source && source->clip.Get() == clip_.Get()) source->Stop();
    }

    Ref<audio::AudioClip> clip_;
    float volume_;
    bool loop_;
    bool startPending_ = false;
    Ref<audio::AudioSource> playing_;
};

} // namespace

void AudioPlayableAsset::Reflect(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("loop", loop);
}

std::unique_ptr<PlayableBehaviour> AudioPlayableAsset::CreatePlayable(PlayableGraph&, GameObject*) {
    return std::make_unique<AudioClipBehaviour>(*this);
}

} // namespace engine::render
