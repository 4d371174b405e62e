#pragma once
// Scrolls a scroll view with the gamepad's scroll stick in real time (independent of the game's
// time scale and of the content's length) and, when the stick is released, moves gamepad focus
// back into the visible part of the list when the focused item has left the safe region. Does
// nothing without an input manager or while a dropdown's option list is open.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Orvane::UICommon {

class ScrollRectStickScroller : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollRectStickScroller)
public:
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    // Where a focused item counts as visible; the scroll view's viewport when not authored.
    engine::Ref<engine::ui::RectTransform> scrollRectAutoScrollSafeRegion;
    float scrollSpeedMultiplier = 1.0f;
    bool enableVertical = true;
    bool enableHorizontal = false;
    void Reflect(engine::FieldVisitor& v) override;

    bool wasUsingInput = false;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ui::RectTransform> scrollRectContent;
};

} // namespace Orvane::UICommon
