/*
 * Declares the settings, the run state and the per-letter working data of the reveal. The settings
 * are public and mostly reflected; the curves are not among the reflected fields, so the keyframes
 * written here apply unless code replaces them. Play resets the run state and Update moves it
 * forward from letters to queued outro to playing outro.
 */
#pragma once
// A word that pops up letter by letter from below a mask: each letter rises, overshoots,
// settles with a plop, and an outro text fades in after the last one.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace engine::audio {
class AudioClip;
class AudioSource;
} // namespace engine::audio
namespace engine::ui {
class Graphic;
class RectTransform;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class AppearingLetters : public engine::Behaviour {
    ENGINE_COMPONENT(AppearingLetters)

public:
    // Must match `letterGraphics` in length and order; Awake disables the component otherwise.
    std::vector<engine::Ref<engine::ui::RectTransform>> letterRects;
    std::vector<engine::Ref<engine::ui::Graphic>> letterGraphics;
    engine::Ref<engine::audio::AudioSource> sharedAudioSource;
    // May be empty; otherwise one clip per letter.
    std::vector<engine::Ref<engine::audio::AudioClip>> letterPlopClips;
    float letterPlopVolume = 1;
    float initialDelay = 0.15f;
    float duration = 0.6f;
    // Seconds between the starts of neighbouring letters. Being shorter than `duration`, the
    // default makes letters overlap.
    float phaseStepSeconds = 0.23f;
    // Fraction of `duration` at which the letter is in place and its sound plays.
    float settleAt = 0.85f;
    // Added to the letter's own height when it is moved down to its start.
    float extraOcclusionPx = 20;
    engine::AnimationCurve moveCurve{engine::Keyframe(0, 0, 0, 2.5f), engine::Keyframe(1, 1)};
    float overshootPx = 80;
    // Returns to 0 at the end so that the overshoot leaves no remainder on the resting position.
    engine::AnimationCurve overshootPxCurve{engine::Keyframe(0, 0), engine::Keyframe(0.65f, 1), engine::Keyframe(1, 0, -4, 0)};
    // Holds the letter invisible for the first fifth of its motion, then brings it to full alpha
    // at 0.55.
    engine::AnimationCurve letterFadeCurve{engine::Keyframe(0, 0), engine::Keyframe(0.2f, 0), engine::Keyframe(0.55f, 1),
                                           engine::Keyframe(1, 1)};
    bool animateLetterColor = true;
    engine::Color letterStartColor = engine::Color::white;
    engine::Color letterEndColor = engine::Color::white;
    engine::AnimationCurve letterColorCurve{engine::Keyframe(0, 0), engine::Keyframe(0.4f, 0), engine::Keyframe(0.8f, 1)};
    engine::Ref<engine::ui::TextComponent> outroTextLabel;
    float outroDelayAfterLetters = 0.25f;
    float outroFadeDuration = 0.5f;
    engine::AnimationCurve outroFadeCurve{engine::Keyframe(0, 0), engine::Keyframe(1, 1)};
    engine::Ref<engine::audio::AudioSource> outroAudioSource;
    engine::Ref<engine::audio::AudioClip> outroClip;
    float outroVolume = 1;
    bool playOnStart = true;
    bool useUnscaledTime = true;

    // Starts (or restarts) the letters and rearms the outro.
    void Play();

    // Letters and outro do not run together: `outroQueued` is set when this is cleared.
    bool lettersPlaying = false;
    bool outroQueued = false;
    bool outroPlaying = false;
    bool outroSoundPlayed = false;
    // Time on the clock chosen by `useUnscaledTime`; meaningful once the outro is queued.
    float lettersFinishedTime = 0;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float Now() const;
    bool Valid() const { return valid_; }
    void RecordBasePositions();
    void HideAll();
    void SetOutroAlpha(float alpha);
    void UpdateLetters(float now);
    void UpdateOutro(float now);

    // These three arrays are indexed like `letterRects` and get their size in Awake.
    std::vector<engine::Vector2> basePos;
    std::vector<float> startOffsets;
    std::vector<bool> letterPlopPlayed;
    float startTime = 0;
    bool valid_ = false;
};

} // namespace Orvane::Frontend
