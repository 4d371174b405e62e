#pragma once
// The menu backdrop's small motions: a raw image's texture that scrolls a loop at a time or
// steadily, a spinner, and a pulsing image.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine::ui {
class Image;
class RawImage;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Frontend {

// Scrolls the texture by `scrollAmountPerLoop` over `scrollDuration`, then rests `pauseDuration`.
class RawImageWrapScrollLooper : public engine::Behaviour {
    ENGINE_COMPONENT(RawImageWrapScrollLooper)

public:
    engine::Ref<engine::ui::RawImage> rawImage;
    float scrollAmountPerLoop = 1;
    bool wrap01 = true;
    bool useUnscaledTime = true;
    float scrollDuration = 2;
    float pauseDuration = 1;
    engine::AnimationCurve ease = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Loop();
    engine::Rect uvRect{0, 0, 1, 1};
    engine::Coroutine loop_;
};

// Scrolls the texture at `xSpeed` and `ySpeed` UV units a second.
class ScrollingRawImage : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollingRawImage)

public:
    engine::Ref<engine::ui::RawImage> rawImage;
    float xSpeed = 0, ySpeed = 0;
    float xVal = 0, yVal = 0;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

// Turns its rect 180 degrees a second about the view axis.
class UIRotatingSpinner : public engine::Behaviour {
    ENGINE_COMPONENT(UIRotatingSpinner)

public:
    engine::Ref<engine::ui::RectTransform> rotatingPack;
    engine::Vector3 rotationAux{0, 0, 0};

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

// Scales its image between `targetScale` and `targetScale` + `length` and back.
class ScalePulse : public engine::Behaviour {
    ENGINE_COMPONENT(ScalePulse)

public:
    engine::Ref<engine::ui::Image> image;
    float scalingTime = 0;
    float scalingSpeed = 0.3f;
    float targetScale = 2.5f;
    float length = 0.3f;

    static float PingPong(float t, float length);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace Orvane::Frontend
