#pragma once
// A pulsing no-network indicator: hidden (object off, alphas 0) except while the device
// reports no internet, fading in over a second, pulsing, and fading out in a quarter
// second once the network is back.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"

namespace Vellora::Common {

class ReachabilityWarning : public engine::Behaviour {
    ENGINE_COMPONENT(ReachabilityWarning)
public:
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::ui::CanvasGroup> canvasSubGroupAnimated;
    engine::Coroutine routineReachability;

    void Reflect(engine::FieldVisitor& v) override;

    void Check();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine CoShow();
};

} // namespace Vellora::Common
