#pragma once
// A UI animation preset: a configuration asset that builds a tween sequence when played
// on an element. With overrideSequencePlay the sequence is built but not played, so the
// caller can add steps and play it itself. The caller keeps the returned sequence; the
// asset keeps nothing between plays, so one asset can play on many elements at once.
#include "engine/assets/Asset.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/Sequence.h"

#include <memory>

namespace KestrumGames::UI::Common {

class UIAnimationBaseAsset : public engine::Asset {
public:
    using Callback = Tweens::TweenAction;

    virtual std::shared_ptr<Tweens::Sequence> Play(engine::ui::RectTransform* rectTransform, Callback onFinished = {},
                                                   bool overrideSequencePlay = false) = 0;
    virtual std::shared_ptr<Tweens::Sequence> Play(engine::Transform* transform, Callback onFinished = {},
                                                   bool overrideSequencePlay = false) = 0;
};

} // namespace KestrumGames::UI::Common
