/*
 * Each frame the mixer picks a clip by weight and writes its texture to one material of the bound
 * renderer. CreatePlayable copies the clip's template into the graph, and the mixer reads texture,
 * property and index back from those copies. ProcessFrame binds the renderer and captures its
 * shared materials before any swap; both restore paths depend on that capture.
 */
#include "game/presentation/TextureSwapTrack.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"

namespace Orvane::Presentation {

void TextureSwapBehaviour::Reflect(engine::FieldVisitor& v) {
    v("texture", texture);
    v("texturePropertyName", texturePropertyName);
    v("materialIndex", materialIndex);
}

void TextureSwapClip::Reflect(engine::FieldVisitor& v) { v("template", template_); }

std::unique_ptr<engine::render::PlayableBehaviour> TextureSwapClip::CreatePlayable(engine::render::PlayableGraph&,
                                                                                   engine::GameObject*) {
    return std::make_unique<TextureSwapBehaviour>(template_);
}

std::unique_ptr<engine::render::PlayableBehaviour> TextureSwapTrack::CreateTrackMixer(engine::render::PlayableGraph&,
                                                                                      engine::GameObject*, int) const {
    return std::make_unique<TextureSwapMixerBehaviour>();
}

void TextureSwapMixerBehaviour::ProcessFrame(engine::render::Playable& playable, const engine::render::FrameData&,
                                             engine::Object* playerData) {
    // Bound again each frame; player data that is null or not a renderer leaves the frame without
    // effect.
    boundRenderer = dynamic_cast<engine::render::Renderer*>(playerData);
    engine::render::Renderer* renderer = boundRenderer.Get();
    if (!renderer) return;
    // Captured before the first swap, so the list never holds a swapped texture. OnPlayableDestroy
    // clears the flag, which makes a later run capture afresh.
    if (!firstFrameHappened) {
        originalMaterials = renderer->sharedMaterials();
        firstFrameHappened = true;
    }
    float sum = 0.0f;
    const TextureSwapBehaviour* chosen = nullptr;
    // Weights 0.3 and 0.7 choose the second clip. At 0.5 and 0.5 neither passes the strict test,
    // and as the sum is above 0 nothing is restored either: the texture already showing stays
    // through the blend.
    for (int i = 0; i < playable.GetInputCount(); ++i) {
        float w = playable.GetInputWeight(i);
        sum += w;
        engine::render::Playable* input = playable.GetInput(i);
        auto* clip = input ? input->GetBehaviour<TextureSwapBehaviour>() : nullptr;
        if (w > 0.5f && clip && clip->texture) chosen = clip;
    }
    if (sum > 0.0f && chosen) {
        ApplyTexture(chosen->texture, chosen->texturePropertyName.empty() ? "_BaseMap" : chosen->texturePropertyName,
                     chosen->materialIndex);
    } else if (sum == 0.0f || playable.GetInputCount() == 0) {
        RestoreOriginalMaterials();
    }
}

void TextureSwapMixerBehaviour::ApplyTexture(const std::shared_ptr<engine::render::Texture>& texture,
                                             const std::string& property, int materialIndex) {
    engine::render::Renderer* renderer = boundRenderer.Get();
    if (!renderer || !firstFrameHappened) return;
    std::vector<std::shared_ptr<engine::render::Material>> materials = renderer->materials();
    // A bad index or a shader without the property leaves the renderer as it is.
    if (materialIndex < 0 || materialIndex >= static_cast<int>(materials.size())) return;
    engine::render::Material* material = materials[static_cast<size_t>(materialIndex)].get();
    if (!material || !material->HasProperty(property)) return;
    material->SetTexture(property, texture);
    renderer->SetMaterials(std::move(materials));
}

void TextureSwapMixerBehaviour::RestoreOriginalMaterials() {
    engine::render::Renderer* renderer = boundRenderer.Get();
    if (!renderer || !firstFrameHappened) return;
    renderer->SetSharedMaterials(originalMaterials);
}

void TextureSwapMixerBehaviour::OnPlayableDestroy(engine::render::Playable&) {
    firstFrameHappened = false;
    // Restores directly, because RestoreOriginalMaterials returns early once the flag is cleared.
    engine::render::Renderer* renderer = boundRenderer.Get();
    if (renderer) renderer->SetSharedMaterials(originalMaterials);
}

} // namespace Orvane::Presentation
