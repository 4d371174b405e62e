#pragma once
// A touch area whose finger drag becomes a per-frame 2D delta (the touch look): the move
// since the previous frame in inches, times `sensitivity`. A button may hand its finger
// over (the passthrough finger), which the field then follows even though it is locked.
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "game/input/KstOnScreenControl.h"

#include <string>

namespace engine::ui {
class Canvas;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Input {

class KstOnScreenDragField : public KstOnScreenControl {
    ENGINE_COMPONENT(KstOnScreenDragField)
public:
    // Used when the screen reports no usable dots per inch.
    static constexpr float FallbackDpi = 160.0f;

    std::string controlPath;
    float sensitivity = 1000.0f;
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> rectTransform;

    void PassthroughOnFigerDown(engine::input::Finger* finger);
    void PassthroughOnFigerUp(engine::input::Finger* finger);
    void PassthroughOnFigerMove(engine::input::Finger* finger);

    engine::input::Finger* CurrentFinger() const { return currentFinger; }
    engine::input::Finger* PassthroughFinger() const { return passthroughFinger; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    std::string controlPathInternal() const override { return controlPath; }
    void SetControlPathInternal(std::string path) override { controlPath = std::move(path); }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class KstOnScreenButton;
    void OnFingerDown(engine::input::Finger* finger);
    void OnFingerUp(engine::input::Finger* finger);

    engine::input::Finger* currentFinger = nullptr;
    engine::input::Finger* passthroughFinger = nullptr;
    engine::Vector2 currentFingerPosition;
    engine::Vector2 previousFingerPosition;
    bool subscribed = false;
};

} // namespace Orvane::Input
