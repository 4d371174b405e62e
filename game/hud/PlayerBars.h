#pragma once
// The local player's two bars: the health bar, shown when the health value changes and
// faded out after a while (2 s after a fall, 5 s after a rise), and the throw bar, shown
// while the drop button is held to throw, with the charge sound's pitch rising with the
// charge, the tint moving towards the critical colour past 80 % and flashing when full.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <vector>

namespace Orvane::Hud {

class PlayerHealthBarController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerHealthBarController)
public:
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::GameObject> group;
    engine::Ref<engine::ui::Image> progressImage;
    float lastHealthValue = 1;
    bool healthGoingUp = false;
    engine::Coroutine routineHealthDisplay;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void RestartHide(float delay);
    engine::Routine HideAfter(float delay);
};

class PlayerThrowBarController : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerThrowBarController)
public:
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::GameObject> group;
    engine::Ref<engine::ui::Image> progressImage;
    engine::Ref<engine::audio::AudioSource> audioSource;
    engine::Color colorCritical{1, 0.25f, 0.2f, 1}, colorDefault{1, 1, 1, 1};
    std::vector<engine::Ref<engine::ui::Image>> imagesToTint;
    engine::Coroutine routineFlash;
    bool routineStarted = false;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void ResetColors();
    void Tint(float t);
    void StopFlash();
    engine::Routine Flash();
};

} // namespace Orvane::Hud
