#pragma once
// The HUD canvas's placement of pips: it adopts every pip that is enabled (they announce
// themselves through the event manager) and, after all updates of each frame, places them for
// what the main camera sees, scaled by the local ape's distance to the point they track.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <any>
#include <vector>

namespace engine::render {
class Camera;
}
namespace engine::ui {
class RectTransform;
}
namespace Orvane::UI {
class HudPipUiElement;
}

namespace Orvane::Hud {

class HudPipUiController : public engine::Behaviour {
    ENGINE_COMPONENT(HudPipUiController)
public:
    engine::Ref<engine::render::Camera> mainCamera;
    engine::Ref<engine::ui::RectTransform> screenRectTransform, canvasRectTransform;

    void RegisterOffscreenTrackerHudUiElement(std::any data);
    void UnregisterOffscreenTrackerHudUiElement(std::any data);
    const std::vector<engine::Ref<UI::HudPipUiElement>>& HudElements() const { return hudElements; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::vector<engine::Ref<UI::HudPipUiElement>> hudElements;
    bool isRegistering = false;
    bool listening = false;
};

} // namespace Orvane::Hud
