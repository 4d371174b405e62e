#pragma once
// The menu backdrop's clouds: each starts at a random place in the spawn range, maybe
// mirrored, and drifts at its own speed one way forever; the wrap zone brings it back.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <random>
#include <vector>

namespace engine::ui {
class RectTransform;
}

namespace Orvane::Frontend {

class RectTransformPacmanWrap;

class MainMenuCloudsManager : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenuCloudsManager)

public:
    bool _RandomFlip = true;
    float _MinSpeed = 50;
    float _MaxSpeed = 100;
    engine::Ref<RectTransformPacmanWrap> _WrapZone;
    engine::Ref<engine::ui::RectTransform> _MinSpawnPosition, _MaxSpawnPosition;
    std::vector<engine::Ref<engine::ui::RectTransform>> _Clouds;
    bool _MovingRight = true;

    void InitClouds(int randomSeed);
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    double NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(_Random); }
    engine::Routine Drift(engine::Ref<engine::ui::RectTransform> cloud, float speed);

    std::vector<engine::Coroutine> _CloudsCoroutines;
    std::mt19937 _Random{std::random_device{}()};
};

} // namespace Orvane::Frontend
