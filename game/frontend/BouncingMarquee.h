#pragma once
// A one-line label wider than its container scrolls back and forth so the whole text can
// be read; a label that fits rests.
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {
class RectTransform;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class BouncingMarquee : public engine::ui::UIBehaviour {
    ENGINE_COMPONENT(BouncingMarquee)

public:
    engine::Ref<engine::ui::RectTransform> parentContainer, textLabelRect;
    float pixelsPerSecond = 50;
    float pauseAtEnds = 0.1f;
    float loopDelay = 0.1f;
    float initialDelay = 0;
    bool alreadyDoneInitialDelay = false;

    void StartMarqueeAnimation();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    engine::Routine RoutineMove();
    engine::Routine MoveAnchoredX(float fromX, float toX);
    void SyncLabelWidthToPreferred();
    void SetX(float x);

    engine::Coroutine routineAnimate;
    engine::Ref<engine::ui::TextComponent> marqueeTextLabel;
};

} // namespace Orvane::Frontend
