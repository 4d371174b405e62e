/*
 * Turns an animation preset into a tween sequence, for a UI rectangle through its anchored
 * position or for a plain transform through its local position. Both forms record the current
 * pose, put a callback that sets the starting state in front, append the main tween and close with
 * a callback that may restore the pose and then notifies the caller. Targets are worked out while
 * building, whereas the callbacks act on the element when the sequence reaches them, so building
 * and playing at different moments can matter.
 */
#include "framework/ui/UIAnimationAsset.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenUtils.h"

namespace KestrumGames::UI::Common {
namespace {

using Tweens::TweenExtensions;
using engine::Vector3;
using Kind = UIAnimationAsset::AnimType;

// The pose an element had when its preset was built.
struct Pose {
    Vector3 position; // anchored (rect form) or local (plain form)
    Vector3 scale;
    engine::Quaternion rotation;
};

// Puts a relative change at the front of the sequence. Callers name T explicitly, because it could
// not be deduced from a lambda passed for the function pointer. The element is checked when the
// callback runs, so one that is gone by then is skipped.
template <class T>
void Before(const std::shared_ptr<Tweens::Sequence>& s, engine::Ref<T> element, void (*change)(T&, float), float value) {
    TweenExtensions::PrependCallback(s, [element, change, value] {
        if (element) change(*element, value);
    });
}

} // namespace

void UIAnimationAsset::Reflect(engine::FieldVisitor& v) {
    v("animationType", animationType);
    v("easing", easing);
    v("duration", duration);
    v("value", value);
    v("startDelay", startDelay);
    v("restoreTransforms", restoreTransforms);
}

// A null rectangle adds no animation, but the sequence still gets its end callback and so can
// still report that it finished.
std::shared_ptr<Tweens::Sequence> UIAnimationAsset::Play(engine::ui::RectTransform* rectTransform, Callback onFinished,
                                                         bool overrideSequencePlay) {
    using X = TweenExtensions;
    auto s = Tweens::TweenUtils::CreateSequence();
    engine::Ref<engine::ui::RectTransform> element(rectTransform);
    engine::Transform* transform = rectTransform ? rectTransform->transform() : nullptr;
    Pose pose;
    if (rectTransform) pose = {rectTransform->anchoredPosition3D(), transform->localScale(), transform->localRotation()};
    const Vector3 current = pose.scale;
    const Vector3 all{value, value, value};
    // Applies the easing and start delay. Punch, Emphasize and Delay append directly instead, so
    // those two settings do not affect them. The delay belongs to the tween and not to the
    // callback in front, so an element sliding in takes its starting place first and waits there.
    auto main = [&](std::shared_ptr<Tweens::Tween> tween) {
        X::SetDelay(X::SetEase(tween, easing), startDelay);
        X::Append(s, std::move(tween));
    };
    auto moveX = [](engine::ui::RectTransform& r, float by) {
        auto p = r.anchoredPosition();
        p.x += by;
        r.SetAnchoredPosition(p);
    };
    auto moveY = [](engine::ui::RectTransform& r, float by) {
        auto p = r.anchoredPosition();
        p.y += by;
        r.SetAnchoredPosition(p);
    };
    auto* graphic = rectTransform ? rectTransform->gameObject()->GetComponent<engine::ui::Graphic>() : nullptr;
    engine::Ref<engine::ui::Graphic> graphicRef(graphic);
    // The returned callback holds its own copy of the reference and the alpha, since it can run
    // after this method has returned.
    auto setAlpha = [graphicRef](float alpha) {
        return [graphicRef, alpha] {
            if (!graphicRef) return;
            auto c = graphicRef->color();
            c.a = alpha;
            graphicRef->SetColor(c);
        };
    };
    // Takes a function of the present scale, so that the single-axis presets can zero one axis and
    // keep the other two.
    auto setScale = [element](Vector3 (*shape)(Vector3)) {
        return [element, shape] {
            if (element) element->transform()->SetLocalScale(shape(element->transform()->localScale()));
        };
    };

    if (rectTransform) {
        switch (animationType) {
        // With x = 50 and value = 300, the callback shifts the element to 350 and the tween brings
        // it back to the recorded 50. The matching slide-out goes from 50 to 350.
        case Kind::SlideInRight:
            Before<engine::ui::RectTransform>(s, element, moveX, value);
            main(X::TweenAnchorPosX(rectTransform, pose.position.x, duration));
            break;
        case Kind::SlideOutRight: main(X::TweenAnchorPosX(rectTransform, pose.position.x + value, duration)); break;
        case Kind::SlideInLeft:
            Before<engine::ui::RectTransform>(s, element, moveX, -value);
            main(X::TweenAnchorPosX(rectTransform, pose.position.x, duration));
            break;
        case Kind::SlideOutLeft: main(X::TweenAnchorPosX(rectTransform, pose.position.x - value, duration)); break;
        case Kind::SlideInBottom:
            Before<engine::ui::RectTransform>(s, element, moveY, -value);
            main(X::TweenAnchorPosY(rectTransform, pose.position.y, duration));
            break;
        case Kind::SlideOutBottom: main(X::TweenAnchorPosY(rectTransform, pose.position.y - value, duration)); break;
        case Kind::SlideInTop:
            Before<engine::ui::RectTransform>(s, element, moveY, value);
            main(X::TweenAnchorPosY(rectTransform, pose.position.y, duration));
            break;
        case Kind::SlideOutTop: main(X::TweenAnchorPosY(rectTransform, pose.position.y + value, duration)); break;
        case Kind::Scale: main(X::TweenScale(rectTransform, all, duration)); break;
        case Kind::Punch: X::Append(s, X::TweenPunchScale(transform, all, duration)); break;
        case Kind::Delay: X::AppendInterval(s, duration); break;
        case Kind::FadeIn:
        case Kind::FadeOut:
            // Either fade forces its starting alpha, whatever the graphic had before. Without a
            // graphic nothing is added. The recorded pose holds no colour, so restoring it leaves
            // the alpha at the fade's end value.
            if (graphic) {
                const bool in = animationType == Kind::FadeIn;
                X::PrependCallback(s, setAlpha(in ? 0.0f : 1.0f));
                main(X::TweenFade(graphic, in ? 1.0f : 0.0f, duration));
            }
            break;
        // Grows from zero to value on all three axes, not to the scale the element had.
        case Kind::ScaleIn:
            X::PrependCallback(s, setScale([](Vector3) { return Vector3::zero; }));
            main(X::TweenScale(rectTransform, all, duration));
            break;
        case Kind::ScaleOut: main(X::TweenScale(rectTransform, Vector3::zero, duration)); break;
        case Kind::Emphasize:
            X::Append(s, X::TweenEmphasizeScale(transform, all, kEmphasizeInDuration, duration));
            break;
        case Kind::ScaleX: main(X::TweenScale(rectTransform, {value, current.y, current.z}, duration)); break;
        case Kind::ScaleY: main(X::TweenScale(rectTransform, {current.x, value, current.z}, duration)); break;
        // With a scale of (1, 2, 1) and value = 1.5, the callback sets (0, 2, 1) and the tween
        // ends at (1.5, 2, 1).
        case Kind::ScaleInX:
            X::PrependCallback(s, setScale([](Vector3 v) { return Vector3{0, v.y, v.z}; }));
            main(X::TweenScale(rectTransform, {value, current.y, current.z}, duration));
            break;
        case Kind::ScaleInY:
            X::PrependCallback(s, setScale([](Vector3 v) { return Vector3{v.x, 0, v.z}; }));
            main(X::TweenScale(rectTransform, {current.x, value, current.z}, duration));
            break;
        case Kind::ScaleOutX: main(X::TweenScale(rectTransform, {0, current.y, current.z}, duration)); break;
        case Kind::ScaleOutY: main(X::TweenScale(rectTransform, {current.x, 0, current.z}, duration)); break;
        }
    }

    // Copied so that the end callback does not capture this asset; a later change of the field
    // does not affect a sequence already built.
    const bool restore = restoreTransforms;
    X::AppendCallback(s, [element, pose, restore, onFinished] {
        // Restoring comes before onFinished, so whatever that callback does to the pose is not
        // overwritten. After a slide-out it also means the element returns to its old place at the
        // end.
        if (restore && element) {
            element->SetAnchoredPosition3D(pose.position);
            element->transform()->SetLocalScale(pose.scale);
            element->transform()->SetLocalRotation(pose.rotation);
        }
        if (onFinished) onFinished();
    });
    X::SetLink(s, rectTransform ? rectTransform->gameObject() : nullptr);
    // With overrideSequencePlay set, starting the returned sequence is left to the caller.
    if (!overrideSequencePlay) s->Play(true);
    return s;
}

// Unlike the rectangle form, slides here work around the local origin and not around the recorded
// position. A null transform again yields only the end callback.
std::shared_ptr<Tweens::Sequence> UIAnimationAsset::Play(engine::Transform* transform, Callback onFinished,
                                                         bool overrideSequencePlay) {
    using X = TweenExtensions;
    auto s = Tweens::TweenUtils::CreateSequence();
    engine::Ref<engine::Transform> element(transform);
    Pose pose;
    if (transform) pose = {transform->localPosition(), transform->localScale(), transform->localRotation()};
    const Vector3 all{value, value, value};
    auto main = [&](std::shared_ptr<Tweens::Tween> tween) {
        X::SetDelay(X::SetEase(tween, easing), startDelay);
        X::Append(s, std::move(tween));
    };
    // Sets all three coordinates, so a slide-in also zeroes the two axes it does not animate.
    auto place = [&](Vector3 at) {
        X::PrependCallback(s, [element, at] {
            if (element) element->SetLocalPosition(at);
        });
    };

    if (transform) {
        switch (animationType) {
        // With value = 300, an element at (50, 20, 0) jumps to (300, 0, 0) and slides to the
        // origin; it gets back to (50, 20, 0) only if restoreTransforms is set.
        case Kind::SlideInRight: place({value, 0, 0}); main(X::TweenLocalPosX(transform, 0, duration)); break;
        case Kind::SlideOutRight: main(X::TweenLocalPosX(transform, value, duration)); break;
        case Kind::SlideInLeft: place({-value, 0, 0}); main(X::TweenLocalPosX(transform, 0, duration)); break;
        case Kind::SlideOutLeft: main(X::TweenLocalPosX(transform, -value, duration)); break;
        case Kind::SlideInBottom: place({0, value, 0}); main(X::TweenLocalPosY(transform, 0, duration)); break;
        case Kind::SlideOutBottom: main(X::TweenLocalPosY(transform, value, duration)); break;
        case Kind::SlideInTop: place({0, -value, 0}); main(X::TweenLocalPosY(transform, 0, duration)); break;
        case Kind::SlideOutTop: main(X::TweenLocalPosY(transform, -value, duration)); break;
        case Kind::Scale: main(X::TweenScale(transform, all, duration)); break;
        case Kind::Punch: X::Append(s, X::TweenPunchScale(transform, all, duration)); break;
        case Kind::Delay: X::AppendInterval(s, duration); break;
        case Kind::Emphasize:
            X::Append(s, X::TweenEmphasizeScale(transform, all, kEmphasizeInDuration, duration));
            break;
        // The fades, ScaleIn, ScaleOut and the single-axis scales have no plain form: they add no
        // tween, and the sequence holds just its end callback.
        default: break;
        }
    }

    const bool restore = restoreTransforms;
    X::AppendCallback(s, [element, pose, restore, onFinished] {
        if (restore && element) {
            // The pose was read in local space here, so it has to be written back as a local
            // position, not an anchored one.
            element->SetLocalPosition(pose.position);
            element->SetLocalScale(pose.scale);
            element->SetLocalRotation(pose.rotation);
        }
        if (onFinished) onFinished();
    });
    X::SetLink(s, transform ? transform->gameObject() : nullptr);
    if (!overrideSequencePlay) s->Play(true);
    return s;
}

} // namespace KestrumGames::UI::Common
