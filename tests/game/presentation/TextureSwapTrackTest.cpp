// The texture-swap track's mixer: which clip's texture shows at which blend, where it goes,
// and that the renderer gets its own materials back.
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/timeline/PlayableDirector.h"
#include "engine/render/timeline/TimelineTypes.h"
#include "game/presentation/TextureSwapTrack.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::render::Material;
using engine::render::Texture;
using Orvane::Presentation::TextureSwapClip;
using Orvane::Presentation::TextureSwapTrack;

// Runs a texture-swap track through a real director and timeline and checks which texture the
// bound renderer shows at chosen times. The fixture builds a monitor with three materials and a
// track whose clips cover a cross-fade, an empty property name, an index out of range and a
// material without the texture. The test moves the paused director from time to time and reads the
// renderer's current materials after each move. It ends by stopping the director and comparing the
// materials by identity with the originals.
std::shared_ptr<Texture> SwapTexture(const char* name) { return std::make_shared<Texture>(name, 4, 4); }

class TextureSwap : public testkit::WorldFixture {
protected:
    TextureSwap() {
        engine::render::RegisterRenderTypes();
        engine::render::RegisterTimelineTypes();
        for (auto& m : originals) {
            m = std::make_shared<Material>("Lit");
            m->SetTexture("_BaseMap", screen);
        }
        // Replaced after the loop, so slots 0 and 1 hold the screen texture while slot 2 has no
        // _BaseMap at all.
        originals[2] = std::make_shared<Material>("Unlit/Color"); // no texture to swap
        renderer = engine::GameObject::Create("Monitor")->AddComponent<engine::render::MeshRenderer>();
        renderer->SetSharedMaterials({originals[0], originals[1], originals[2]});

        // A fixed length of 10 keeps each sampled time, up to 8.5, inside the timeline, whatever
        // the clips' own ends are.
        timeline->durationMode = engine::render::DurationMode::FixedLength;
        timeline->fixedDuration = 10;
        track = timeline->CreateTrack<TextureSwapTrack>("Screen");
        // A on 0..2 fading out over its last second, B on 1..3 fading in over its first:
        // at 1.4 they blend 0.6 and 0.4, at 1.5 half and half.
        Clip(0, 2, a, "_BaseMap", 0)->easeOutDuration = 1;
        Clip(1, 2, b, "_BaseMap", 0)->easeInDuration = 1;
        Clip(4, 1, c, "", 1);
        // Index 5 lies past the renderer's three materials, so this clip has nowhere to put its
        // texture.
        Clip(6, 1, d, "_BaseMap", 5);
        Clip(8, 1, a, "_BaseMap", 2);

        auto* go = engine::GameObject::Create("Director");
        director = go->AddComponent<engine::render::PlayableDirector>();
        // Playback starts only when the test calls Play, after the binding below has been made.
        director->playOnAwake = false;
        director->playableAsset = timeline;
        // The binding is keyed by the track and names the renderer the mixer works on.
        director->SetGenericBinding(track, renderer);
    }
    engine::render::TimelineClip* Clip(double start, double duration, std::shared_ptr<Texture> texture,
                                       const char* property, int index) {
        engine::render::TimelineClip* clip = track->CreateClip(start, duration);
        // Settings go into the clip asset's template, and this has to happen before the director
        // plays the timeline.
        auto& behaviour = clip->GetAsset<TextureSwapClip>()->template_;
        behaviour.texture = std::move(texture);
        behaviour.texturePropertyName = property;
        behaviour.materialIndex = index;
        return clip;
    }
    // The materials are fetched anew on each call, because a swap puts a copy into the slot; a
    // pointer kept from earlier would go on showing the old material.
    std::shared_ptr<Texture> Shown(int slot) { return renderer->sharedMaterials()[static_cast<size_t>(slot)]->GetTexture("_BaseMap"); }

    // These initialisers run before the constructor's body, which already uses the textures for
    // the materials and clips.
    std::shared_ptr<Texture> screen = SwapTexture("Screen"), a = SwapTexture("A"), b = SwapTexture("B"),
                             c = SwapTexture("C"), d = SwapTexture("D");
    std::shared_ptr<Material> originals[3];
    engine::render::MeshRenderer* renderer = nullptr;
    std::shared_ptr<engine::render::TimelineAsset> timeline = std::make_shared<engine::render::TimelineAsset>();
    TextureSwapTrack* track = nullptr;
    engine::render::PlayableDirector* director = nullptr;
};

TEST_F(TextureSwap, TheDominantClipShowsOnItsMaterialAndTheOriginalsComeBack) {
    director->Play();
    // Paused straight after starting, so that the time is set by the SetTime calls and doesn't run
    // on by itself.
    director->Pause();
    struct Case {
        double time;
        int slot;
        std::shared_ptr<Texture> shows;
        const char* why;
    };
    // The order of the rows matters. At 1.5 both weights are 0.5 and neither clip wins, so B shows
    // only because the row before, at 1.6, left it there. Placed after the 1.4 row, the same time
    // would show A.
    const Case cases[] = {
        {0.5, 0, a, "A alone"},
        {1.4, 0, a, "A at 0.6 over B at 0.4"},
        {1.6, 0, b, "B at 0.6 over A at 0.4"},
        {1.5, 0, b, "half and half: neither qualifies, the renderer keeps what it had"},
        {3.5, 0, screen, "no clip: the originals are back"},
        {4.5, 1, c, "an empty property name swaps _BaseMap"},
        {4.5, 0, screen, "other slots untouched"},
        {6.5, 0, screen, "a material index past the materials changes nothing"},
        {8.5, 2, nullptr, "a material without the property is left alone"},
    };
    for (const Case& c : cases) {
        // No frame is run between setting the time and reading the slot, so SetTime must evaluate
        // the track at once.
        director->SetTime(c.time);
        EXPECT_EQ(Shown(c.slot), c.shows) << c.why << " (at " << c.time << ")";
    }
    for (auto& m : originals) EXPECT_EQ(m->GetTexture("_BaseMap"), m == originals[2] ? nullptr : screen) << "swaps work on copies";
    // The clip at 8.5 is still active here, and it must not have added the property to a material
    // that lacks it.
    EXPECT_FALSE(renderer->sharedMaterials()[2]->HasProperty("_BaseMap"));

    director->SetTime(4.5);
    // Makes sure a copy really is in slot 1 before the stop. Without this, the comparison below
    // could pass with no swap to undo.
    ASSERT_NE(renderer->sharedMaterials()[1], originals[1]);
    director->Stop();
    // Pointers are compared, so a copy that merely looks like the original fails.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(renderer->sharedMaterials()[i], originals[i]) << "slot " << i << " after the stop";
}

} // namespace
