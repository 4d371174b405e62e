#pragma once
// A timeline track bound to a renderer whose clips each show a texture on one of the
// renderer's materials while the clip dominates (weight above one half). The mixer keeps
// the renderer's materials as they were at its first frame and puts them back when no clip
// plays and when the timeline's graph goes.
//
//   {"type": "Orvane::Presentation::TextureSwapTrack", "name": "Screen",
//    "clips": [{"start": 0, "duration": 1, "fields": {"template": {
//        "texture": {"asset": "textures/Screen1.png"}, "texturePropertyName": "_BaseMap", "materialIndex": 0}}}]}
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvane::Presentation {

class TextureSwapBehaviour : public engine::render::PlayableBehaviour {
public:
    std::shared_ptr<engine::render::Texture> texture;
    std::string texturePropertyName = "_BaseMap";
    int materialIndex = 0;

    void Reflect(engine::FieldVisitor& v);
};

class TextureSwapMixerBehaviour : public engine::render::PlayableBehaviour {
public:
    engine::Ref<engine::render::Renderer> boundRenderer;
    std::vector<std::shared_ptr<engine::render::Material>> originalMaterials;
    bool firstFrameHappened = false;

    void ProcessFrame(engine::render::Playable& playable, const engine::render::FrameData& frame,
                      engine::Object* playerData) override;
    void OnPlayableDestroy(engine::render::Playable& playable) override;

private:
    void ApplyTexture(const std::shared_ptr<engine::render::Texture>& texture, const std::string& property,
                      int materialIndex);
    void RestoreOriginalMaterials();
};

class TextureSwapClip : public engine::render::PlayableAsset {
public:
    TextureSwapBehaviour template_;

    void Reflect(engine::FieldVisitor& v) override;
    engine::render::ClipCaps clipCaps() const override { return engine::render::ClipCaps::Blending; }
    std::unique_ptr<engine::render::PlayableBehaviour> CreatePlayable(engine::render::PlayableGraph& graph,
                                                                      engine::GameObject* owner) override;
};

class TextureSwapTrack : public engine::render::TrackAsset {
    ENGINE_TIMELINE_TRACK(TextureSwapTrack)
public:
    std::unique_ptr<engine::render::PlayableAsset> CreateClipAsset() const override {
        return std::make_unique<TextureSwapClip>();
    }
    std::unique_ptr<engine::render::PlayableBehaviour> CreateTrackMixer(engine::render::PlayableGraph&, engine::GameObject*,
                                                                        int inputCount) const override;
};

} // namespace Orvane::Presentation
