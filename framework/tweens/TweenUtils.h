#pragma once
// Factories of the tween engine. Value tweens are linked to their target's object, so
// each ends when that object is destroyed. Tweens are shared objects: always made here
// (or with std::make_shared), never on the stack.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/GraphicTween.h"
#include "framework/tweens/RectTransformTween.h"
#include "framework/tweens/Sequence.h"
#include "framework/tweens/TransformTween.h"
#include "framework/tweens/Tween.h"

#include <memory>

namespace KestrumGames::Tweens {

class TweenUtils {
public:
    // A plain tween (an interval once given a duration).
    static std::shared_ptr<Tween> CreateTween();
    // A sequence whose first step is a plain tween of length 0.
    static std::shared_ptr<Sequence> CreateSequence();
    static std::shared_ptr<TransformTween> CreateTransformTween(engine::Transform* transform);
    static std::shared_ptr<RectTransformTween> CreateRectTransformTween(engine::ui::RectTransform* rectTransform);
    static std::shared_ptr<GraphicTween> CreateGraphicTween(engine::ui::Graphic* graphic);
    // TweenManager::DelayedAction on the live manager; nothing without one.
    static void DelayedAction(TweenAction action, engine::Object* callingObject, float time);
};

} // namespace KestrumGames::Tweens
