#pragma once
// Lightning from an object down to the ground. TriggerOnce strikes one short-lived arc: a
// temporary "ArcInstance" object with its own line renderer and a second ElectricArc that
// runs in arc mode, following its origin and writhing anew every frame until its lifetime
// ends. A component is in arc mode when its object's name contains "ArcInstance".
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine::render {
class LineRenderer;
}

namespace Orvane::Presentation {

// Whether an object's name puts its arc components in arc mode.
bool IsArcInstanceName(const std::string& name);

class ElectricArc : public engine::Behaviour {
    ENGINE_COMPONENT(ElectricArc)
public:
    float arcLifetime = 0.15f;
    float maxJitter = 0.5f;
    float rayDistance = 10.0f;
    float endPointRadius = 2.0f;
    int groundMask = ~0;
    int minArcPoints = 3;
    int maxArcPoints = 10;
    engine::Color colorA = engine::Color(1, 1, 1, 1);
    engine::Color colorB = engine::Color(0, 1, 1, 1);

    engine::Ref<engine::Transform> parent;
    engine::Ref<engine::render::LineRenderer> lineRenderer;
    bool isArcInstance = false;
    engine::Ref<engine::Transform> followTransform;
    engine::Vector3 endPoint;
    float arcTimer = 0.0f;
    int arcPoints = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    void TriggerOnce();

    // Point i of n between start and end: the straight line at g = i / (n - 1), pushed
    // sideways by `perpendicular` times the jitter, which is zero at both ends.
    // `noise` is the frame's uniform draw in [-1, 1] for this point.
    static engine::Vector3 ArcPoint(engine::Vector3 start, engine::Vector3 end, engine::Vector3 perpendicular, int i,
                                    int n, float noise, float gameTime, float maxJitter);
    // The sideways direction of an arc from start to end: horizontal, across the line
    // (zero for a vertical or degenerate line).
    static engine::Vector3 ArcPerpendicular(engine::Vector3 start, engine::Vector3 end);

protected:
    void Start() override;
    void Update() override;

private:
    void SpawnArc();
};

} // namespace Orvane::Presentation
