/*
 * Builds and configures tweens through static functions that hold no state of their own. A creator
 * returns a shared tween, setters adjust it and hand the same pointer back, and the sequence
 * builders take tweens as steps. Nothing moves until the outermost tween or sequence is played, so
 * settings belong before that. ColorUtilityBase::Play shows the usual path: make the sequence and
 * the colour tween, set ease and delay, append, link the sequence, play it.
 */
#pragma once
// Fluent setters, sequence builders and the creators of value tweens. Setters store and
// return the same tween, so calls chain:
//     auto s = TweenExtensions::SetEase(TweenExtensions::TweenAnchorPosX(rect, 0, 0.3f), Ease::OutCubic);
// Creators make a tween of the matching kind with its goal and duration, unplayed and
// with the Unset ease. To-creators read the current value when the tween first applies
// itself (its Play); by-creators read it now; blendable ones read nothing.
#include "engine/math/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/GraphicTween.h"
#include "framework/tweens/RectTransformTween.h"
#include "framework/tweens/Sequence.h"
#include "framework/tweens/TransformTween.h"
#include "framework/tweens/Tween.h"

#include <memory>
#include <type_traits>

namespace KestrumGames::Tweens {

// The static type of the target picks the kind of tween: TweenScale on an engine::Transform* gives
// a TransformTween, on an engine::ui::RectTransform* a RectTransformTween. A bare nullptr fits
// both overloads and does not compile.
class TweenExtensions {
public:
    // Return type that also guards the setters: T is deduced from the argument, and unless it is
    // Tween or derives from it the overload drops out. For a GraphicTween the result is
    // std::shared_ptr<GraphicTween>, so a chain keeps the concrete type and can still reach the
    // matching SetTransform. T must be a complete type.
    template <class T>
    using TweenPtr = std::enable_if_t<std::is_base_of_v<Tween, T>, std::shared_ptr<T>>;

    // ---- Setters ----
    // Takes effect at the next registration.
    template <class T>
    static TweenPtr<T> SetUpdate(std::shared_ptr<T> t, Tween::UpdateType value) {
        // TweenManager picks its list from the update type both on registering and on
        // unregistering, so the type must be the same at both moments, or the lookup searches
        // another list. Like the other setter templates, this dereferences t at once: t must not
        // be null.
        t->InternalSetUpdate(value);
        return t;
    }
    template <class T>
    static TweenPtr<T> SetDuration(std::shared_ptr<T> t, float value) {
        t->InternalSetDuration(value);
        return t;
    }
    // In a sequence the delay adds to the tween's place: joined at 0.5 with a delay of 0.2, it
    // begins 0.7 seconds in.
    template <class T>
    static TweenPtr<T> SetDelay(std::shared_ptr<T> t, float value) {
        t->InternalSetDelay(value);
        return t;
    }
    template <class T>
    static TweenPtr<T> SetEase(std::shared_ptr<T> t, Ease value) {
        t->InternalSetEase(value);
        return t;
    }
    // A call that leaves out isLoopDelay passes false rather than keeping the value of an earlier
    // call.
    template <class T>
    static TweenPtr<T> SetLoop(std::shared_ptr<T> t, bool isLoop, bool isLoopDelay = false) {
        t->InternalSetLoop(isLoop, isLoopDelay);
        return t;
    }
    // The value-tween factories in TweenUtils already link each tween to its target's object.
    // TweenUtils::CreateSequence links nothing, so a sequence that should end with an object needs
    // this call.
    template <class T>
    static TweenPtr<T> SetLink(std::shared_ptr<T> t, engine::GameObject* link) {
        t->InternalSetLink(link);
        return t;
    }
    // As in the other callback setters, the action is taken by value and moved on, so a caller's
    // named action stays usable. An action that captures its own tween's shared pointer makes a
    // cycle, tween to action to tween, and neither is freed while the action stays set.
    template <class T>
    static TweenPtr<T> SetOnPlay(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnPlay(std::move(action));
        return t;
    }
    template <class T>
    static TweenPtr<T> SetOnPause(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnPause(std::move(action));
        return t;
    }
    template <class T>
    static TweenPtr<T> SetOnStop(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnStop(std::move(action));
        return t;
    }
    template <class T>
    static TweenPtr<T> SetOnUpdate(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnUpdate(std::move(action));
        return t;
    }
    template <class T>
    static TweenPtr<T> SetOnComplete(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnComplete(std::move(action));
        return t;
    }
    template <class T>
    static TweenPtr<T> SetOnStepComplete(std::shared_ptr<T> t, TweenAction action) {
        t->InternalSetOnStepComplete(std::move(action));
        return t;
    }
    // Overloads rather than a template, because each tween class has its own TransformType enum. A
    // std::shared_ptr<Tween> fits none of them, so choose the kind while the pointer still has its
    // concrete type.
    static std::shared_ptr<TransformTween> SetTransform(std::shared_ptr<TransformTween> t,
                                                        TransformTween::TransformType kind);
    static std::shared_ptr<RectTransformTween> SetTransform(std::shared_ptr<RectTransformTween> t,
                                                            RectTransformTween::TransformType kind);
    static std::shared_ptr<GraphicTween> SetTransform(std::shared_ptr<GraphicTween> t,
                                                      GraphicTween::TransformType kind);

    // ---- Sequence builders ----
    static std::shared_ptr<Sequence> Prepend(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween);
    // The step comes in as the base type, so value tweens, plain tweens and whole sequences can
    // all be passed.
    static std::shared_ptr<Sequence> Append(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween);
    static std::shared_ptr<Sequence> PrependCallback(std::shared_ptr<Sequence> s, TweenAction callback);
    static std::shared_ptr<Sequence> AppendCallback(std::shared_ptr<Sequence> s, TweenAction callback);
    static std::shared_ptr<Sequence> PrependInterval(std::shared_ptr<Sequence> s, float duration);
    static std::shared_ptr<Sequence> AppendInterval(std::shared_ptr<Sequence> s, float duration);
    // Starts `tween` at `at` seconds of the sequence (after its own delay).
    static std::shared_ptr<Sequence> Join(std::shared_ptr<Sequence> s, std::shared_ptr<Tween> tween, float at);

    // ---- Transform creators ----
    using TT = std::shared_ptr<TransformTween>;
    // To-creators fix the goal, not the start: with x at 2 when TweenPosX(t, 10, 1) is called and
    // at 5 when the tween first applies itself, it runs from 5 to 10. Tweens made together for one
    // sequence can thus each start where the step before left the target.
    static TT TweenPos(engine::Transform* t, engine::Vector3 to, float duration);
    static TT TweenPosX(engine::Transform* t, float to, float duration);
    static TT TweenPosY(engine::Transform* t, float to, float duration);
    static TT TweenPosZ(engine::Transform* t, float to, float duration);
    static TT TweenLocalPos(engine::Transform* t, engine::Vector3 to, float duration);
    static TT TweenLocalPosX(engine::Transform* t, float to, float duration);
    static TT TweenLocalPosY(engine::Transform* t, float to, float duration);
    static TT TweenLocalPosZ(engine::Transform* t, float to, float duration);
    static TT TweenRot(engine::Transform* t, engine::Vector3 toEuler, float duration);
    static TT TweenRotX(engine::Transform* t, float to, float duration);
    static TT TweenRotY(engine::Transform* t, float to, float duration);
    static TT TweenRotZ(engine::Transform* t, float to, float duration);
    static TT TweenLocalRot(engine::Transform* t, engine::Vector3 toEuler, float duration);
    static TT TweenLocalRotX(engine::Transform* t, float to, float duration);
    static TT TweenLocalRotY(engine::Transform* t, float to, float duration);
    static TT TweenLocalRotZ(engine::Transform* t, float to, float duration);
    static TT TweenScale(engine::Transform* t, engine::Vector3 to, float duration);
    static TT TweenScaleX(engine::Transform* t, float to, float duration);
    static TT TweenScaleY(engine::Transform* t, float to, float duration);
    static TT TweenScaleZ(engine::Transform* t, float to, float duration);
    // By-creators fix the goal at the call: with x at 2, TweenMoveByX(t, 10, 1) aims at 12 even if
    // x is 5 by the time it plays. Two of them made before either plays share the goal 12; they do
    // not add up to 22.
    static TT TweenMoveBy(engine::Transform* t, engine::Vector3 by, float duration);
    static TT TweenMoveByX(engine::Transform* t, float by, float duration);
    static TT TweenMoveByY(engine::Transform* t, float by, float duration);
    static TT TweenMoveByZ(engine::Transform* t, float by, float duration);
    static TT TweenLocalMoveBy(engine::Transform* t, engine::Vector3 by, float duration);
    static TT TweenLocalMoveByX(engine::Transform* t, float by, float duration);
    static TT TweenLocalMoveByY(engine::Transform* t, float by, float duration);
    static TT TweenLocalMoveByZ(engine::Transform* t, float by, float duration);
    static TT TweenRotateBy(engine::Transform* t, engine::Vector3 byEuler, float duration);
    static TT TweenLocalRotateBy(engine::Transform* t, engine::Vector3 byEuler, float duration);
    static TT TweenScaleBy(engine::Transform* t, engine::Vector3 by, float duration);
    // Carries only the amount: no start is read from the target, so no absolute goal is fixed at
    // the call either.
    static TT TweenBlendableMoveBy(engine::Transform* t, engine::Vector3 by, float duration);
    static TT TweenBlendableMoveByX(engine::Transform* t, float by, float duration);
    static TT TweenBlendableMoveByY(engine::Transform* t, float by, float duration);
    static TT TweenBlendableMoveByZ(engine::Transform* t, float by, float duration);
    static TT TweenBlendableLocalMoveBy(engine::Transform* t, engine::Vector3 by, float duration);
    static TT TweenBlendableLocalMoveByX(engine::Transform* t, float by, float duration);
    static TT TweenBlendableLocalMoveByY(engine::Transform* t, float by, float duration);
    static TT TweenBlendableLocalMoveByZ(engine::Transform* t, float by, float duration);
    static TT TweenBlendableRotateBy(engine::Transform* t, engine::Vector3 byEuler, float duration);
    static TT TweenBlendableLocalRotateBy(engine::Transform* t, engine::Vector3 byEuler, float duration);
    static TT TweenBlendableScaleBy(engine::Transform* t, engine::Vector3 by, float duration);

    // ---- Rect transform creators ----
    using RT = std::shared_ptr<RectTransformTween>;
    // The rect transform creators are all to-creators, so a relative move needs a goal that the
    // caller has added up.
    static RT TweenAnchorPos(engine::ui::RectTransform* t, engine::Vector2 to, float duration);
    static RT TweenAnchorPosX(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenAnchorPosY(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenRot(engine::ui::RectTransform* t, engine::Vector3 toEuler, float duration);
    static RT TweenRotX(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenRotY(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenRotZ(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenLocalRot(engine::ui::RectTransform* t, engine::Vector3 toEuler, float duration);
    static RT TweenLocalRotX(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenLocalRotY(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenLocalRotZ(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenScale(engine::ui::RectTransform* t, engine::Vector3 to, float duration);
    static RT TweenScaleX(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenScaleY(engine::ui::RectTransform* t, float to, float duration);
    static RT TweenScaleZ(engine::ui::RectTransform* t, float to, float duration);

    // ---- Graphic creators ----
    static std::shared_ptr<GraphicTween> TweenColor(engine::ui::Graphic* g, engine::Color to, float duration);
    // Takes only the goal alpha, while TweenColor takes a whole colour. ColorUtilityBase::Play
    // fades through TweenColor instead, by putting the target's current red, green and blue into
    // the goal.
    static std::shared_ptr<GraphicTween> TweenFade(engine::ui::Graphic* g, float toAlpha, float duration);

    // ---- Composite scale effects (unplayed sequences of two Scale steps) ----
    // Grows from the current scale by `to` over half the time (InCubic), then returns to
    // the scale the object had when this was called (OutCubic).
    static std::shared_ptr<Sequence> TweenPunchScale(engine::Transform* t, engine::Vector3 to, float duration);
    // The same with a first step of `inDuration` and a second of the rest of
    // `fullDuration` (none when fullDuration is shorter).
    static std::shared_ptr<Sequence> TweenEmphasizeScale(engine::Transform* t, engine::Vector3 to, float inDuration,
                                                         float fullDuration);
};

} // namespace KestrumGames::Tweens
