#pragma once
// A timeline track of subtitle lines shown in the bound SubtitleDisplay. Its clips may
// overlap: the mixer shows the last line whose weight is above 0.5, and tells the display
// it is transitioning while the weights add up to more than 1. Without a bound display
// the track does nothing.
#include "engine/core/Ref.h"
#include "engine/render/timeline/TimelineAsset.h"
#include "framework/localization/LocalizedString.h"
#include "game/audio/SubtitleDisplay.h"

#include <memory>
#include <string>

namespace Orvane::Audio {

// One line; -1 (or any value not above 0, and a negative delay) means the display's default.
class SubtitleBehaviour : public engine::render::PlayableBehaviour {
public:
    KestrumGames::Localization::LocalizedString localizedString;
    float revealSpeed = -1.0f;
    float revealDelay = -1.0f;
    float backgroundFadeInSpeed = -1.0f;
    float fadeOutSpeed = -1.0f;
    void Reflect(engine::FieldVisitor& v);
};

class SubtitleClip : public engine::render::PlayableAsset {
public:
    SubtitleBehaviour template_;

    void Reflect(engine::FieldVisitor& v) override;
    engine::render::ClipCaps clipCaps() const override { return engine::render::ClipCaps::Blending; }
    std::unique_ptr<engine::render::PlayableBehaviour> CreatePlayable(engine::render::PlayableGraph&,
                                                                      engine::GameObject*) override;
    // "Subtitle Clip" without a key, else the translated line (the key when it has none).
    std::string GetDisplayName() const;
};

class SubtitleMixerBehaviour : public engine::render::PlayableBehaviour {
public:
    engine::Ref<SubtitleDisplay> boundDisplay;
    SubtitleBehaviour* currentActiveSubtitle = nullptr;
    bool isTransitioning = false;

    void ProcessFrame(engine::render::Playable& playable, const engine::render::FrameData& frame,
                      engine::Object* playerData) override;
    void OnPlayableDestroy(engine::render::Playable& playable) override;
};

class SubtitleTrack : public engine::render::TrackAsset {
    ENGINE_TIMELINE_TRACK(SubtitleTrack)
public:
    std::unique_ptr<engine::render::PlayableAsset> CreateClipAsset() const override {
        return std::make_unique<SubtitleClip>();
    }
    std::unique_ptr<engine::render::PlayableBehaviour> CreateTrackMixer(engine::render::PlayableGraph&,
                                                                        engine::GameObject*, int) const override {
        return std::make_unique<SubtitleMixerBehaviour>();
    }
};

} // namespace Orvane::Audio
