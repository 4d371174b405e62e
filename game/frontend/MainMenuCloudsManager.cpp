/*
 * Scatters the clouds between two spawn markers and moves each one sideways with its own
 * coroutine. InitClouds, called from Awake, draws one direction for all clouds and then a start
 * position, a possible flip and a speed for each, all from the same seeded generator. LateUpdate
 * hands every cloud to the wrap zone each frame.
 */
#include "game/frontend/MainMenuCloudsManager.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/RectTransformPacmanWrap.h"

namespace Orvane::Frontend {

void MainMenuCloudsManager::Reflect(engine::FieldVisitor& v) {
    v("_RandomFlip", _RandomFlip);
    v("_MinSpeed", _MinSpeed);
    v("_MaxSpeed", _MaxSpeed);
    v("_WrapZone", _WrapZone);
    v("_MinSpawnPosition", _MinSpawnPosition);
    v("_MaxSpawnPosition", _MaxSpawnPosition);
    v("_Clouds", _Clouds);
}

void MainMenuCloudsManager::Awake() {
    _CloudsCoroutines.assign(_Clouds.size(), {});
    InitClouds(static_cast<int>(_Random()));
}

void MainMenuCloudsManager::InitClouds(int randomSeed) {
    // The draws below follow from the seed, and their order matters: an empty cloud reference, or
    // _RandomFlip being off, uses up no number and shifts the later ones.
    _Random.seed(static_cast<std::mt19937::result_type>(randomSeed));
    _MovingRight = NextDouble() > 0.5;
    const float minX = _MinSpawnPosition.Get() ? _MinSpawnPosition.Get()->transform()->localPosition().x : 0;
    const float maxX = _MaxSpawnPosition.Get() ? _MaxSpawnPosition.Get()->transform()->localPosition().x : 0;
    _CloudsCoroutines.resize(_Clouds.size());
    for (size_t i = 0; i < _Clouds.size(); ++i) {
        auto* cloud = _Clouds[i].Get();
        if (!cloud) continue;
        engine::Vector3 at = cloud->transform()->localPosition();
        // Only x is random; y and z stay as placed. Markers at -800 and 800 with a draw of 0.25
        // give -400.
        at.x = minX + (maxX - minX) * static_cast<float>(NextDouble());
        cloud->transform()->SetLocalPosition(at);
        if (_RandomFlip && NextDouble() > 0.5) {
            engine::Vector3 scale = cloud->transform()->localScale();
            scale.x = -scale.x;
            cloud->transform()->SetLocalScale(scale);
        }
        const float speed = _MinSpeed + (_MaxSpeed - _MinSpeed) * static_cast<float>(NextDouble());
        // Without this, a second InitClouds would leave two coroutines pushing the same cloud.
        if (_CloudsCoroutines[i]) StopCoroutine(_CloudsCoroutines[i]);
        _CloudsCoroutines[i] = gameObject()->activeInHierarchy() ? StartCoroutine(Drift(_Clouds[i], speed)) : engine::Coroutine{};
    }
}

engine::Routine MainMenuCloudsManager::Drift(engine::Ref<engine::ui::RectTransform> cloud, float speed) {
    for (;;) {
        auto* c = cloud.Get();
        if (!c) co_return;
        engine::Vector3 at = c->transform()->localPosition();
        // Speed is in local units per second: 50 over a frame of 0.02 seconds moves the cloud by
        // 1. The direction is read every frame, so changing it turns the clouds already drifting.
        at.x += (_MovingRight ? 1.0f : -1.0f) * speed * engine::Time::deltaTime();
        c->transform()->SetLocalPosition(at);
        co_yield nullptr;
    }
}

void MainMenuCloudsManager::LateUpdate() {
    auto* zone = _WrapZone.Get();
    if (!zone) return;
    for (auto& cloud : _Clouds) zone->TryWrap(cloud.Get());
}

} // namespace Orvane::Frontend
