#pragma once
// Twinkling stars over a UI rect: at a fixed rate a star from a pool pops up at a random
// point, drifts away from the rect's centre while it fades in, holds and fades out, grows
// from nothing and turns; when its drift ends it goes back to the pool.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/RandomGenerator.h"
#include "game/utilities/Interpolation.h"

namespace engine::ui {
class RectTransform;
}
namespace Vellora::ZRT {
class IPoolableObject;
class ObjectPool;
} // namespace Vellora::ZRT

namespace Orvane::Frontend {

class StarsVfxController : public engine::Behaviour {
    ENGINE_COMPONENT(StarsVfxController)

public:
    using Ease = Vellora::ZRT::Ease;

    engine::Ref<Vellora::ZRT::ObjectPool> _StarsObjectPool;
    int _StarsPerSecond = 10;
    float _StarsMinDistance = 25, _StarsMaxDistance = 75;
    float _StarsMoveMinTime = 0.5f, _StarsMoveMaxTime = 1;
    Ease _StarsMoveInterpolation = Ease::InOutSine;
    float _StarsFadeInTime = 0.15f, _StarsFadeOutTime = 0.15f;
    Ease _StarsFadeInInterpolation = Ease::InOutSine, _StarsFadeOutInterpolation = Ease::InOutSine;
    float _StarsMinSize = 16, _StarsMaxSize = 32;
    Ease _StarsSizeInterpolation = Ease::InOutSine;
    float _StarsMinRotation = 90, _StarsMaxRotation = 180;
    Ease _StarsRotationInterpolation = Ease::InOutSine;

    void StartShine();
    void StopShine();
    Vellora::ZRT::IPoolableObject* SpawnStar();
    void HideStar(Vellora::ZRT::IPoolableObject* star);
    void PopStar();
    // Stars popped since the component started.
    int StarsPopped() const { return popped_; }
    bool IsShining() const { return static_cast<bool>(_ShineCoroutine); }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Routine ShineCoroutine();
    float Draw();

    engine::RandomGenerator _Random;
    engine::Ref<engine::ui::RectTransform> _StarsParentAndPivot;
    engine::Coroutine _ShineCoroutine;
    int popped_ = 0;
};

} // namespace Orvane::Frontend
