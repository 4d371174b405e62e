/*
 * One endless coroutine paces the spawning, and PopStar hands each pooled star to tweens for
 * position, colour, size and rotation, timed by one random duration. The end of the position tween
 * is what returns the star to the pool. StopShine ends only the spawning, so it leaves stars
 * already in flight to their tweens. Start has to run first, since it finds the parent rect
 * without which PopStar does nothing.
 */
#include "game/frontend/StarsVfxController.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/input/Keyboard.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/pools/ZrtObjectPool.h"
#include "game/session/AppConstants.h"
#include "game/utilities/RectTweens.h"
#include "game/utilities/RgbaTween.h"

#include <algorithm>
#include <chrono>

namespace Orvane::Frontend {

void StarsVfxController::Reflect(engine::FieldVisitor& v) {
    v("_StarsObjectPool", _StarsObjectPool);
    v("_StarsPerSecond", _StarsPerSecond);
    v("_StarsMinDistance", _StarsMinDistance);
    v("_StarsMaxDistance", _StarsMaxDistance);
    v("_StarsMoveMinTime", _StarsMoveMinTime);
    v("_StarsMoveMaxTime", _StarsMoveMaxTime);
    v("_StarsMoveInterpolation", _StarsMoveInterpolation);
    v("_StarsFadeInTime", _StarsFadeInTime);
    v("_StarsFadeOutTime", _StarsFadeOutTime);
    v("_StarsFadeInInterpolation", _StarsFadeInInterpolation);
    v("_StarsFadeOutInterpolation", _StarsFadeOutInterpolation);
    v("_StarsMinSize", _StarsMinSize);
    v("_StarsMaxSize", _StarsMaxSize);
    v("_StarsSizeInterpolation", _StarsSizeInterpolation);
    v("_StarsMinRotation", _StarsMinRotation);
    v("_StarsMaxRotation", _StarsMaxRotation);
    v("_StarsRotationInterpolation", _StarsRotationInterpolation);
}

void StarsVfxController::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("StartShine", &StarsVfxController::StartShine);
    m("StopShine", &StarsVfxController::StopShine);
}

void StarsVfxController::Start() {
    // The narrowing keeps the low bits of the tick count, the ones that change fastest, so
    // separate runs get different sequences.
    _Random = engine::RandomGenerator(static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Found before StartShine because PopStar needs it: the stars are placed within the rect of
    // the pool's own object.
    if (auto* pool = _StarsObjectPool.Get()) _StarsParentAndPivot = engine::ui::RectTransform::Of(pool->gameObject());
    StartShine();
}

// No OnEnable counterpart exists here, so a re-enabled component shines again only when StartShine
// is called.
void StarsVfxController::OnDisable() { StopShine(); }

void StarsVfxController::StartShine() {
    // A running coroutine is stopped first, so a repeated call restarts the shine instead of
    // doubling the rate.
    if (_ShineCoroutine) StopCoroutine(_ShineCoroutine);
    _ShineCoroutine = StartCoroutine(ShineCoroutine());
}

void StarsVfxController::StopShine() {
    if (_ShineCoroutine) StopCoroutine(_ShineCoroutine);
    // The emptied handle makes IsShining return false and a second StopShine do nothing.
    _ShineCoroutine = {};
}

engine::Routine StarsVfxController::ShineCoroutine() {
    // No rate (or a negative one) spawns nothing rather than waiting without end.
    if (_StarsPerSecond <= 0) co_return;
    // The default 10 stars per second give a wait of 0.1 s. The rate is read once, so a new value
    // counts from the next StartShine.
    const float wait = 1.0f / static_cast<float>(_StarsPerSecond);
    for (;;) {
        PopStar();
        co_yield engine::WaitForSeconds(wait);
    }
}

Vellora::ZRT::IPoolableObject* StarsVfxController::SpawnStar() {
    auto* pool = _StarsObjectPool.Get();
    return pool ? pool->GetObject() : nullptr;
}

void StarsVfxController::HideStar(Vellora::ZRT::IPoolableObject* star) {
    if (auto* pool = _StarsObjectPool.Get(); pool && star) pool->ReleaseObject(star);
}

// A double just under 1 can round up to 1.0f, so callers must accept both ends of the range.
float StarsVfxController::Draw() { return std::clamp(static_cast<float>(_Random.NextDouble()), 0.0f, 1.0f); }

void StarsVfxController::PopStar() {
    auto* parent = _StarsParentAndPivot.Get();
    if (!parent) return;
    const float r1 = Draw(), r2 = Draw();
    const engine::Vector2 size = parent->rect().size();
    // Measured from the rect's centre: in a 200 by 100 rect, draws of 0.75 and 0.5 give (50, 0).
    const engine::Vector2 p(size.x * r1 - size.x / 2, size.y * r2 - size.y / 2);
    // A point at the centre has no outward direction; the zero vector avoids dividing by a length
    // near zero, and such a star stays where it is.
    const engine::Vector2 d = p.magnitude() <= 1e-5f ? engine::Vector2(0, 0) : p.normalized();

    auto* star = SpawnStar();
    if (!star) return;
    ++popped_;
    auto* rect = engine::ui::RectTransform::Of(star->gameObject());
    if (!rect) return;
    rect->transform()->SetParent(parent->transform(), false);
    rect->SetAnchoredPosition(p);

    const float distance = _StarsMinDistance + (_StarsMaxDistance - _StarsMinDistance) * Draw();
    const float moveTime = _StarsMoveMinTime + (_StarsMoveMaxTime - _StarsMoveMinTime) * Draw();
    // The tween can outlive both the controller and the star. The pooled pointer is raw, so
    // starObject is what tells whether it may still be used.
    engine::Ref<StarsVfxController> self = this;
    Vellora::ZRT::IPoolableObject* pooled = star;
    engine::Ref<engine::GameObject> starObject = star->gameObject();
    Utilities::RectPositionTween::AnchoredMove(rect, p + d * distance, moveTime, _StarsMoveInterpolation,
                                               [self, pooled, starObject] {
                                                   if (self.Get() && starObject.Get()) self.Get()->HideStar(pooled);
                                               });

    if (auto* image = star->gameObject()->GetComponent<engine::ui::Image>()) {
        // The hold fills what the fades leave of the move: 0.75 s with two fades of 0.15 s leaves
        // 0.45 s. A move shorter than both fades gives 0, not a negative time.
        const float hold = std::max(0.0f, moveTime - _StarsFadeInTime - _StarsFadeOutTime);
        const float fadeOut = _StarsFadeOutTime;
        const Ease fadeOutEase = _StarsFadeOutInterpolation;
        engine::Ref<engine::ui::Image> starImage = image;
        // Fade-in, hold and fade-out are chained by completion callbacks, and each looks the image
        // up again in case it has been destroyed.
        RgbaTween::Fade(image, RgbaTween::FadeMode::In, _StarsFadeInTime, _StarsFadeInInterpolation,
                        [starImage, hold, fadeOut, fadeOutEase] {
                            auto* img = starImage.Get();
                            if (!img) return;
                            engine::Color held = img->color();
                            // The hold is itself a tween, towards alpha 0.98, and its end starts
                            // the fade-out.
                            held.a = 0.98f;
                            RgbaTween::RecolorWithAlpha(img, held, hold, Ease::Linear, [starImage, fadeOut, fadeOutEase] {
                                if (auto* i = starImage.Get()) RgbaTween::Fade(i, RgbaTween::FadeMode::Out, fadeOut, fadeOutEase);
                            });
                        });
    }

    // A reused star may still have the size of its last flight, so growth is started from zero
    // explicitly.
    rect->SetSizeDelta({0, 0});
    const float s = _StarsMinSize + (_StarsMaxSize - _StarsMinSize) * Draw();
    Utilities::RectScaleTween::RectResize(rect, {s, s}, moveTime, _StarsSizeInterpolation);

    const float amount = _StarsMinRotation + (_StarsMaxRotation - _StarsMinRotation) * Draw();
    const float startAngle = Draw() * 360;
    rect->transform()->SetRotation(engine::Quaternion::Euler(0, 0, startAngle));
    const float sign = _Random.Next(0, 2) == 0 ? -1.0f : 1.0f;
    // The target is an orientation, not a number of turns: a start of 350 plus 90 degrees ends in
    // the same pose as 80, and a turn of 270 ends where one of -90 would.
    Utilities::RotationTween::Rotate(rect, engine::Quaternion::Euler(0, 0, startAngle + sign * amount), moveTime,
                                     _StarsRotationInterpolation);
}

void StarsVfxController::Update() {
    // The shine's keys are a designer's aid: they stay out of the players' way.
    if (AppConstants::RunMode() != AppConstants::RunModeType::Debug) return;
    auto* keyboard = engine::input::Keyboard::current();
    if (!keyboard) return;
    const std::string name = gameObject()->name();
    if (keyboard->spaceKey().wasPressedThisFrame()) {
        engine::Debug::Log(name + " says SPACE key was pressed");
        StartShine();
    }
    if (keyboard->enterKey().wasPressedThisFrame()) {
        engine::Debug::Log(name + " says ENTER key was pressed");
        StopShine();
    }
    for (int digit = 1; digit <= 9; ++digit) {
        // Relies on the digit keys being consecutive in the enum: digit 3 is Digit1 + 2.
        const auto key = static_cast<engine::input::Key>(static_cast<int>(engine::input::Key::Digit1) + digit - 1);
        if ((*keyboard)[key].wasPressedThisFrame()) engine::Debug::Log(name + " says " + std::to_string(digit) + " key was pressed");
    }
}

} // namespace Orvane::Frontend
