/*
 * Drives a staged reveal of letters and a closing text from a single clock. Awake checks the
 * references and sizes the per-letter arrays; Start, Play and Update return at once unless it
 * succeeded. Play records positions, works out the starting offsets, hides everything and stamps
 * the start time, after which Update derives each letter's pose from the time elapsed. Once the
 * letters have run their course, UpdateLetters queues the outro, and UpdateOutro waits, plays its
 * sound once and fades it in.
 */
#include "game/frontend/AppearingLetters.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"

#include <algorithm>

namespace Orvane::Frontend {

void AppearingLetters::Reflect(engine::FieldVisitor& v) {
    v("letterRects", letterRects);
    v("letterGraphics", letterGraphics);
    v("sharedAudioSource", sharedAudioSource);
    v("letterPlopClips", letterPlopClips);
    v("letterPlopVolume", letterPlopVolume);
    v("initialDelay", initialDelay);
    v("duration", duration);
    v("phaseStepSeconds", phaseStepSeconds);
    v("settleAt", settleAt);
    v("extraOcclusionPx", extraOcclusionPx);
    v("overshootPx", overshootPx);
    v("animateLetterColor", animateLetterColor);
    v("letterStartColor", letterStartColor);
    v("letterEndColor", letterEndColor);
    v("outroTextLabel", outroTextLabel);
    v("outroDelayAfterLetters", outroDelayAfterLetters);
    v("outroFadeDuration", outroFadeDuration);
    v("outroAudioSource", outroAudioSource);
    v("outroClip", outroClip);
    v("outroVolume", outroVolume);
    v("playOnStart", playOnStart);
    v("useUnscaledTime", useUnscaledTime);
}

// Start time and later readings must come from the same clock, so `useUnscaledTime` should not
// change during a run.
float AppearingLetters::Now() const { return useUnscaledTime ? engine::Time::unscaledTime() : engine::Time::time(); }

namespace {
// The outro's own canvas group, added when it has none.
engine::ui::CanvasGroup* OutroGroup(engine::ui::TextComponent* label) {
    if (!label) return nullptr;
    auto* group = label->gameObject()->GetComponent<engine::ui::CanvasGroup>();
    return group ? group : label->gameObject()->AddComponent<engine::ui::CanvasGroup>();
}
} // namespace

void AppearingLetters::Awake() {
    auto fail = [this](const std::string& message) {
        engine::Debug::LogError(message, this);
        SetEnabled(false);
    };
    if (letterRects.empty() && letterGraphics.empty()) return fail("[AppearingLetters] No letters assigned.");
    // The two lists are parallel: index i names the same letter in both, and in every per-letter
    // array below.
    if (letterRects.size() != letterGraphics.size())
        return fail("[AppearingLetters] letterRects and letterGraphics must have same length.");
    for (size_t i = 0; i < letterRects.size(); ++i)
        if (!letterRects[i].Get() || !letterGraphics[i].Get())
            return fail(engine::Format("[AppearingLetters] Missing refs at index {0}.", static_cast<int>(i)));
    // Only a warning, because UpdateLetters checks the index against this list; letters beyond its
    // end land silently.
    if (!letterPlopClips.empty() && letterPlopClips.size() != letterRects.size())
        engine::Debug::LogWarning("[AppearingLetters] letterPlopClips length should match letters length (or be empty).", this);
    // Reached only when all checks passed. Play is public and can be called on a component that
    // disabled itself, so this flag, not the enabled state, keeps it off the unsized arrays.
    valid_ = true;
    RecordBasePositions();
    startOffsets.assign(letterRects.size(), 0.0f);
    letterPlopPlayed.assign(letterRects.size(), false);
    if (auto* label = outroTextLabel.Get()) {
        // Made transparent before it is activated, so the text does not show for a moment.
        OutroGroup(label)->SetAlpha(0);
        label->gameObject()->SetActive(true);
    }
}

void AppearingLetters::RecordBasePositions() {
    basePos.clear();
    for (auto& rect : letterRects) basePos.push_back(rect.Get() ? rect.Get()->anchoredPosition() : engine::Vector2{});
}

void AppearingLetters::SetOutroAlpha(float alpha) {
    if (auto* group = OutroGroup(outroTextLabel.Get())) group->SetAlpha(alpha);
}

// Reads `basePos` and `startOffsets`, so both must be filled for every letter before this runs.
void AppearingLetters::HideAll() {
    for (size_t i = 0; i < letterRects.size(); ++i) {
        auto* rect = letterRects[i].Get();
        auto* graphic = letterGraphics[i].Get();
        if (!rect || !graphic) continue;
        rect->SetAnchoredPosition({basePos[i].x, basePos[i].y + startOffsets[i]});
        // With colour animation a hidden letter already takes the start colour; without it the
        // letter keeps its own colour and loses only its alpha.
        engine::Color c = animateLetterColor ? letterStartColor : graphic->color();
        c.a = 0;
        graphic->SetColor(c);
    }
    SetOutroAlpha(0);
}

void AppearingLetters::Start() {
    if (!Valid()) return;
    if (playOnStart) {
        Play();
        return;
    }
    // Awake left the offsets at zero, so they are worked out here before HideAll uses them. The
    // minus sign puts the letter below its place: a height of 100 with 20 extra gives -120.
    for (size_t i = 0; i < letterRects.size(); ++i)
        if (auto* rect = letterRects[i].Get()) startOffsets[i] = -(rect->rect().height + extraOcclusionPx);
    HideAll();
}

void AppearingLetters::Play() {
    if (!Valid()) return;
    // Layout is brought up to date first, because the positions and heights read next depend on
    // it.
    engine::ui::Canvas::ForceUpdateCanvases();
    RecordBasePositions();
    for (size_t i = 0; i < letterRects.size(); ++i)
        if (auto* rect = letterRects[i].Get()) startOffsets[i] = -(rect->rect().height + extraOcclusionPx);
    HideAll();
    // Rearms the landing sounds, which otherwise play once per letter.
    std::fill(letterPlopPlayed.begin(), letterPlopPlayed.end(), false);
    startTime = Now();
    lettersPlaying = true;
    outroQueued = outroPlaying = outroSoundPlayed = false;
    lettersFinishedTime = 0;
}

void AppearingLetters::Update() {
    if (!Valid()) return;
    const float now = Now();
    if (lettersPlaying) UpdateLetters(now);
    UpdateOutro(now);
}

// Computes each pose afresh from the elapsed time instead of adding steps, so a long frame only
// skips ahead and does not distort the motion.
void AppearingLetters::UpdateLetters(float now) {
    bool allFinished = true;
    for (size_t i = 0; i < letterRects.size(); ++i) {
        // The letter's own age. With a delay of 0.15 and a step of 0.23, the letter at index 2
        // starts 0.61 seconds after Play.
        const float a = now - startTime - initialDelay - static_cast<float>(i) * phaseStepSeconds;
        if (a <= 0) {
            allFinished = false;
            continue;
        }
        auto* rect = letterRects[i].Get();
        auto* graphic = letterGraphics[i].Get();
        // A letter whose object has gone is passed over without clearing `allFinished`, so it
        // cannot hold the outro back.
        if (!rect || !graphic) continue;
        // Motion ends at this part of the duration: 0.6 * 0.85 = 0.51 seconds. The floor keeps the
        // division below away from zero.
        const float settle = std::max(0.0001f, duration * settleAt);
        const float u = std::clamp(a / settle, 0.0f, 1.0f);
        const float m = std::clamp(moveCurve.Evaluate(u), 0.0f, 1.0f);
        // The offset shrinks as m grows while the overshoot is added on top. With an offset of
        // -120, m at 0.9 and the overshoot curve at its peak of 1, the letter stands -12 + 80 = 68
        // above its base.
        rect->SetAnchoredPosition(
            {basePos[i].x, basePos[i].y + startOffsets[i] * (1 - m) + overshootPx * overshootPxCurve.Evaluate(u)});
        const float alpha = std::clamp(letterFadeCurve.Evaluate(u), 0.0f, 1.0f);
        engine::Color c = graphic->color();
        if (animateLetterColor) {
            const float k = std::clamp(letterColorCurve.Evaluate(u), 0.0f, 1.0f);
            c = engine::Color(letterStartColor.r + (letterEndColor.r - letterStartColor.r) * k,
                              letterStartColor.g + (letterEndColor.g - letterStartColor.g) * k,
                              letterStartColor.b + (letterEndColor.b - letterStartColor.b) * k, alpha);
        }
        // Set for both cases, since without colour animation only the alpha of the current colour
        // changes.
        c.a = alpha;
        graphic->SetColor(c);
        // The flag is set even when there is no source or clip, so the landing is handled once
        // either way.
        if (a >= settle && !letterPlopPlayed[i]) {
            letterPlopPlayed[i] = true;
            auto* source = sharedAudioSource.Get();
            auto* clip = i < letterPlopClips.size() ? letterPlopClips[i].Get() : nullptr;
            if (source && clip) source->PlayOneShot(clip, letterPlopVolume);
        }
        // Measured against the full duration, not the settle time: with the defaults a letter
        // rests 0.09 seconds before it counts as finished.
        if (a < duration) allFinished = false;
    }
    if (allFinished) {
        lettersPlaying = false;
        outroQueued = true;
        // The outro delay counts from the frame that noticed the end. UpdateOutro runs later in
        // that same frame, so a zero delay starts the outro at once.
        lettersFinishedTime = now;
    }
}

void AppearingLetters::UpdateOutro(float now) {
    auto* label = outroTextLabel.Get();
    if (!label) return;
    if (outroQueued && !outroPlaying && now >= lettersFinishedTime + outroDelayAfterLetters) {
        outroQueued = false;
        outroSoundPlayed = false;
        outroPlaying = true;
        label->gameObject()->SetActive(true);
        SetOutroAlpha(0);
    }
    if (!outroPlaying) return;
    if (!outroSoundPlayed) {
        outroSoundPlayed = true;
        // Without a source of its own, the outro uses the one the letters share.
        auto* source = outroAudioSource.Get() ? outroAudioSource.Get() : sharedAudioSource.Get();
        if (source && outroClip.Get()) source->PlayOneShot(outroClip.Get(), outroVolume);
    }
    // Progress counts from the end of the delay. Letters finished at 10.0 with a delay of 0.25 and
    // a fade of 0.5 give 0.5 at 10.5 and 1 at 10.75.
    const float u = std::clamp((now - lettersFinishedTime - outroDelayAfterLetters) / std::max(0.0001f, outroFadeDuration), 0.0f, 1.0f);
    SetOutroAlpha(std::clamp(outroFadeCurve.Evaluate(u), 0.0f, 1.0f));
    // Stops only after the final alpha has been written, so the label is left at the end of its
    // curve.
    if (u >= 1) outroPlaying = false;
}

} // namespace Orvane::Frontend
