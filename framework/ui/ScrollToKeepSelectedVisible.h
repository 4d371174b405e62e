#pragma once
// Scrolls a scroll view at once so that an item of its content that has just been
// selected lies inside the visibility region. Only the frame in which the selection
// changes scrolls; a content exactly as long as the region has nothing to scroll.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace KestrumGames::UI::Common {

class ScrollToKeepSelectedVisible : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollToKeepSelectedVisible)
public:
    engine::Ref<engine::ui::RectTransform> autoScrollVisibilityRegion;
    engine::Ref<engine::ui::ScrollRect> scrollRect;
    float autoScrollSpeed = 10;
    float postScrollWheelCooldownSeconds = 0.5f;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::ui::RectTransform> contentRect;
    engine::Ref<engine::ui::RectTransform> viewportRect;
    engine::Ref<engine::GameObject> previousSelected;
};

} // namespace KestrumGames::UI::Common
