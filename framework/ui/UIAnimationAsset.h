#pragma once
// One preset of a fixed type (slides, fades, scale pops, punches). Played on a rect
// transform, the sequence is, in order: a before-callback that puts the element at its
// starting pose (slide-ins move it out by `value`, fade-ins hide it, scale-ins shrink
// it), the main tween (`duration`, `easing`, `startDelay`), and an end callback that
// restores the recorded pose when `restoreTransforms` is set and then calls onFinished.
// The sequence is linked to the element's object. Punch and Emphasize use their own
// curves and no start delay; Delay is an interval.
//
// The plain-transform form slides on absolute local positions (Bottom along +y, Top
// along −y) and builds only the slides, Scale, Punch, Delay and Emphasize; other types
// build nothing but the end callback, as do fades on an element without a UI graphic.
#include "engine/core/Reflect.h"
#include "framework/tweens/Ease.h"
#include "framework/ui/UIAnimationBaseAsset.h"

#include <cstdint>

namespace KestrumGames::UI::Common {

class UIAnimationAsset : public UIAnimationBaseAsset {
    ENGINE_ASSET(UIAnimationAsset)
public:
    enum class AnimType : std::int32_t {
        SlideInRight = 0, SlideOutRight = 1, SlideInLeft = 2, SlideOutLeft = 3,
        SlideInBottom = 4, SlideOutBottom = 5, SlideInTop = 6, SlideOutTop = 7,
        Scale = 8, Punch = 9, Delay = 10, FadeIn = 11, FadeOut = 12, ScaleIn = 13, ScaleOut = 14,
        Emphasize = 15, ScaleX = 16, ScaleY = 17, ScaleInX = 18, ScaleInY = 19, ScaleOutX = 20, ScaleOutY = 21,
    };
    // The first step of Emphasize; a shorter duration leaves the second step no length.
    static constexpr float kEmphasizeInDuration = 0.1f;

    void Reflect(engine::FieldVisitor& v) override;
    float Duration() const { return duration; }

    using UIAnimationBaseAsset::Play;
    std::shared_ptr<Tweens::Sequence> Play(engine::ui::RectTransform* rectTransform, Callback onFinished = {},
                                           bool overrideSequencePlay = false) override;
    std::shared_ptr<Tweens::Sequence> Play(engine::Transform* transform, Callback onFinished = {},
                                           bool overrideSequencePlay = false) override;

    AnimType animationType = AnimType::SlideInRight;
    Tweens::Ease easing = Tweens::Ease::Unset;
    float duration = 0.0f;
    float value = 0.0f;
    float startDelay = 0.0f;
    bool restoreTransforms = false;
};

} // namespace KestrumGames::UI::Common
