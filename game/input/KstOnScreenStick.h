#pragma once
// A touch joystick: a ring and a handle. The finger's offset from the ring's centre, in
// handle ranges, is the value (zero inside the dead zone, a unit vector beyond the rim,
// masked by the enabled axes). Floating and dynamic rings jump under the finger when it
// goes down; a dynamic ring also follows a finger that overshoots its rim.
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "game/input/KstOnScreenControl.h"

#include <string>

namespace engine {
class GameObject;
}
namespace engine::render {
class Camera;
}
namespace engine::ui {
class Canvas;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Input {

enum class StickType { Fixed = 0, Floating = 1, Dynamic = 2 };
enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class KstOnScreenStick : public KstOnScreenControl {
    ENGINE_COMPONENT(KstOnScreenStick)
public:
    std::string internalControlPath;
    StickType stickType = StickType::Fixed;
    AxisOptions axisOptions = AxisOptions::Both;
    float normalizedHandleRange = 1.0f;
    float normalizedContainerEdgeBufferRange = 1.5f;
    float deadZone = 0.0f;
    engine::Ref<engine::ui::RectTransform> background;
    engine::Ref<engine::ui::RectTransform> handle;
    float secondsUntilInactive = 0.0f;
    bool hideWhenInactive = false;
    engine::Ref<engine::GameObject> objectWhileStickHidden;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::Canvas> canvas;

    StickType GetStickType() const { return stickType; }
    void SetStickType(StickType value) { stickType = value; }
    float MovementRange() const { return normalizedHandleRange; }
    void SetMovementRange(float value) { normalizedHandleRange = value; }
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float value) { deadZone = value; }
    engine::Vector2 EnabledAxis() const;
    engine::Vector2 ScreenPointToAnchoredPosition(engine::Vector2 screenPosition) const;
    engine::render::Camera* GetCameraFromCanvas() const;
    engine::input::Finger* CurrentFinger() const { return currentFinger; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    std::string controlPathInternal() const override { return internalControlPath; }
    void SetControlPathInternal(std::string path) override { internalControlPath = std::move(path); }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnFingerDown(engine::input::Finger* finger);
    void OnFingerMove(engine::input::Finger* finger);
    void OnFingerUp(engine::input::Finger* finger);

    engine::input::Finger* currentFinger = nullptr;
    bool needsToHide = false;
    float timeToHide = 0.0f;
    bool subscribed = false;
};

} // namespace Orvane::Input
