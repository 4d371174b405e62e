#pragma once
// When the displayed input device becomes a gamepad, focuses the top-left visible item of a
// scroll view's list if the focused one is not visible, so the gamepad never starts from an
// item scrolled out of sight.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/input/InputManager.h"

namespace Orvane::UICommon {

class ReselectScrollViewOnSwitchToGamepad : public engine::Behaviour {
    ENGINE_COMPONENT(ReselectScrollViewOnSwitchToGamepad)
public:
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    void Reflect(engine::FieldVisitor& v) override;

    void OnDeviceTypeChanged(Input::InputManager::InputDeviceType newDeviceType);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ui::RectTransform> viewportRect;
    engine::Ref<engine::ui::RectTransform> contentRect;
    bool subscribed = false;
};

} // namespace Orvane::UICommon
