#pragma once
// A preset made of a list of steps: blendable moves, scales and rotations (each step's
// change accumulates over its frames) and delays. A step with WithPrevious starts with
// the sequence (joined at time 0), not with the step before it; other steps follow one
// another. When the sequence ends the element is put back (restoreTransforms, true
// unless authored otherwise). A step of another type raises ArgumentOutOfRangeException.
#include "engine/core/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/tweens/Ease.h"
#include "framework/ui/UIAnimationBaseAsset.h"

#include <cstdint>
#include <vector>

namespace KestrumGames::UI::Common {

class UIAnimationSequenceAsset : public UIAnimationBaseAsset {
    ENGINE_ASSET(UIAnimationSequenceAsset)
public:
    struct AnimationStep {
        enum class AnimType : std::int32_t { Translate = 0, Scale = 1, Rotate = 2, Delay = 3 };
        AnimType Type = AnimType::Translate;
        float Duration = 0.0f;
        Tweens::Ease Easing = Tweens::Ease::Unset;
        // Offset, scale change or Euler degrees.
        engine::Vector3 Value;
        bool WithPrevious = false;
        void Reflect(engine::FieldVisitor& v);
    };

    void Reflect(engine::FieldVisitor& v) override;

    using UIAnimationBaseAsset::Play;
    std::shared_ptr<Tweens::Sequence> Play(engine::ui::RectTransform* rectTransform, Callback onFinished = {},
                                           bool overrideSequencePlay = false) override;
    std::shared_ptr<Tweens::Sequence> Play(engine::Transform* transform, Callback onFinished = {},
                                           bool overrideSequencePlay = false) override;

    bool restoreTransforms = true;
    std::vector<AnimationStep> steps;

private:
    std::shared_ptr<Tweens::Sequence> Build(engine::Transform* element, Callback onFinished, bool overrideSequencePlay,
                                            engine::ui::RectTransform* rect);
};

} // namespace KestrumGames::UI::Common
