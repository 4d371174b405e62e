#pragma once
// The menus' fades: a slideshow of two stacked images, a canvas group that fades in and
// out (a new fade picks up where a running one is), a pair of shadows that fade in each time
// they are shown, and a label that fades with its distance from the local ape.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/RandomGenerator.h"

#include <memory>
#include <vector>

namespace engine {
class Transform;
}
namespace engine::render {
class Sprite;
}
namespace engine::ui {
class CanvasGroup;
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class ImageFader : public engine::Behaviour {
    ENGINE_COMPONENT(ImageFader)

public:
    engine::Ref<engine::ui::Image> image1, image2;
    std::vector<std::shared_ptr<engine::render::Sprite>> imagesList;
    float fadeDuration = 1;
    float timeBetweenFades = 2;
    int currentImageIndex = -1;
    bool isFading = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;

private:
    engine::Routine Cycle();
    engine::Routine Fade(engine::ui::Image* image, bool in);
    engine::RandomGenerator random_;
};

class CanvasFader : public engine::Behaviour {
    ENGINE_COMPONENT(CanvasFader)

public:
    engine::Ref<engine::ui::CanvasGroup> group;
    float fadeInTime = 0;
    float fadeOutTime = 1;
    bool fading = false;

    void FadeIn();
    void FadeOut();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    engine::Routine Fade(bool in);
};

class FadeShadowOnActive : public engine::Behaviour {
    ENGINE_COMPONENT(FadeShadowOnActive)

public:
    engine::Ref<engine::ui::Image> _ShadowOne, _ShadowTwo;
    float _OpacityShadowOne = 100, _OpacityShadowTwo = 100;
    float _FadeTime = 0.3f;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine FadeIn();
    void SetAlphas(float one, float two);
    engine::Coroutine fadeCoroutine;
};

namespace Utility {

class UIDistanceFader : public engine::Behaviour {
    ENGINE_COMPONENT(UIDistanceFader)

public:
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::ui::TextComponent> text;
    float minDistance = 3, maxDistance = 5;
    engine::Ref<engine::Transform> trackingTransform;
    bool makedFullyInvisible = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;

private:
    void setFade(float alpha);
};

} // namespace Utility
} // namespace Orvane::Frontend
