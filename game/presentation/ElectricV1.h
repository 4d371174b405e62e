#pragma once
// Bolts from an origin to every matching object nearby. Enabling an emitter starts a burst:
// one frame later, and then every `spawnInterval` until `effectDuration` has passed, it
// spawns a wave of bolts, one per active object whose name starts with the target
// template's name within `targetSearchRadius`. Each bolt is a temporary "ArcInstance"
// object with its own line renderer and an ElectricV1 in bolt mode: a jittering quadratic
// curve bulging upwards, redrawn every frame until its lifetime ends.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine::render {
class LineRenderer;
}

namespace Orvane::Presentation {

class ElectricV1 : public engine::Behaviour {
    ENGINE_COMPONENT(ElectricV1)
public:
    engine::Ref<engine::GameObject> electricTargetPrefab;
    float targetSearchRadius = 10.0f;
    float effectDuration = 2.0f;
    float spawnInterval = 0.15f;
    float arcLifetime = 0.1f;
    float maxJitter = 0.5f;
    engine::Color colorA = engine::Color(1, 1, 1, 1);
    engine::Color colorB = engine::Color(0, 1, 1, 1);
    float lineWidth = 0.3f;
    int curveResolution = 12;
    float minArcHeight = 1.0f;
    float maxArcHeight = 3.0f;

    engine::Ref<engine::render::LineRenderer> lineRenderer;
    bool isArcInstance = false;
    // A bolt's.
    engine::Vector3 startPoint;
    engine::Vector3 endPoint;
    float arcTimer = 0.0f;
    float arcHeight = 0.0f;
    engine::Ref<engine::render::LineRenderer> arcLineSource;
    // An emitter's.
    float effectTimer = 0.0f;
    float spawnTimer = 0.0f;
    bool isZapping = false;

    void Reflect(engine::FieldVisitor& v) override;

    // Points per bolt: two or fewer would be no curve, so they become three.
    static int BoltResolution(int curveResolution);
    // Point i of r on the curve from start to end through the control point raised by
    // `height` above their midpoint (before jitter).
    static engine::Vector3 BoltPoint(engine::Vector3 start, engine::Vector3 end, float height, int i, int r);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine StartZappingNextFrame();
    void SpawnWave();
    void UpdateEmitter();
    void UpdateBolt();
};

} // namespace Orvane::Presentation
