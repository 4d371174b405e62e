/*
 * Draws a flickering line from a parent object to a random spot on the ground below it. A trigger
 * casts one ray, and on a hit builds a separate object whose own component redraws and finally
 * destroys it, so the emitter keeps no link to its arcs. The start follows the parent each frame,
 * while the hit point stays fixed in the world.
 */
#include "game/presentation/ElectricArc.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "game/presentation/ArcLines.h"

#include <climits>
#include <cmath>

namespace Orvane::Presentation {

bool IsArcInstanceName(const std::string& name) { return name.find("ArcInstance") != std::string::npos; }

void ElectricArc::Reflect(engine::FieldVisitor& v) {
    v("arcLifetime", arcLifetime);
    v("maxJitter", maxJitter);
    v("rayDistance", rayDistance);
    v("endPointRadius", endPointRadius);
    v("groundMask", groundMask);
    v("minArcPoints", minArcPoints);
    v("maxArcPoints", maxArcPoints);
    v("colorA", colorA);
    v("colorB", colorB);
}

void ElectricArc::Methods(engine::MethodList& m) { m("TriggerOnce", &ElectricArc::TriggerOnce); }

void ElectricArc::Start() {
    lineRenderer = GetComponent<engine::render::LineRenderer>();
    if (engine::Transform* p = transform()->parent()) parent = p;
    if (IsArcInstanceName(gameObject()->name())) {
        arcTimer = 0.0f;
        isArcInstance = true;
    }
}

void ElectricArc::TriggerOnce() {
    // Covers a trigger that comes before Start or after the parent has changed from none; without
    // a parent nothing strikes.
    if (!parent) {
        if (engine::Transform* p = transform()->parent()) parent = p;
    }
    if (parent) SpawnArc();
}

void ElectricArc::SpawnArc() {
    engine::Transform* origin = parent.Get();
    if (!origin) return;
    // The disc is laid flat, its y used as world z, so the ray starts level with the origin and up
    // to endPointRadius to the side.
    engine::Vector2 disc = engine::Random::insideUnitCircle() * endPointRadius;
    engine::Vector3 from = origin->position() + engine::Vector3(disc.x, 0, disc.y);
    engine::physics::RaycastHit hit;
    if (!engine::physics::Physics::Raycast(from, engine::Vector3::down, hit, rayDistance, groundMask)) return;
    // Both ends included.
    int n = engine::Random::Range(minArcPoints, maxArcPoints == INT_MAX ? INT_MAX : maxArcPoints + 1);
    // A line needs two points, and Update would destroy an arc with fewer.
    if (n < 2) return;

    auto* arc = engine::GameObject::Create("ArcInstance");
    arc->transform()->SetPosition(origin->position());
    auto* line = arc->AddComponent<engine::render::LineRenderer>();
    if (auto* source = GetComponent<engine::render::LineRenderer>()) {
        line->SetSharedMaterial(source->sharedMaterial());
        line->widthMultiplier = source->widthMultiplier;
        line->numCapVertices = source->numCapVertices;
    }
    line->SetPositionCount(n);
    line->colorGradient = ArcLines::SolidGradient(engine::Color::Lerp(colorA, colorB, engine::Random::value()));

    auto* strike = arc->AddComponent<ElectricArc>();
    strike->followTransform = origin;
    // Set directly as well as by the name check in Start, so the first Update already takes the
    // arc branch.
    strike->isArcInstance = true;
    strike->arcLifetime = arcLifetime;
    strike->maxJitter = maxJitter;
    strike->endPoint = hit.point;
    strike->arcPoints = n;
}

engine::Vector3 ElectricArc::ArcPerpendicular(engine::Vector3 start, engine::Vector3 end) {
    engine::Vector3 d = end - start;
    d = d.magnitude() < 1e-5f ? engine::Vector3::zero : d.normalized();
    // A line along x gives a sideways direction along z. A vertical line gives zero, so that arc
    // is drawn straight.
    engine::Vector3 p = engine::Vector3::Cross(d, engine::Vector3::up);
    return p.magnitude() < 1e-5f ? engine::Vector3::zero : p.normalized();
}

engine::Vector3 ElectricArc::ArcPoint(engine::Vector3 start, engine::Vector3 end, engine::Vector3 perpendicular, int i,
                                      int n, float noise, float gameTime, float jitter) {
    float g = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    // The last sine pins both ends and peaks in the middle. With n = 5 and i = 2, g is 0.5 and
    // that sine is 1, so a jitter of 0.5 moves the point by at most (1 + 0.5) * 0.5 = 0.75.
    float k = (noise + 0.5f * std::sin(20.0f * g + 40.0f * gameTime)) * jitter * std::sin(engine::Mathf::PI * g);
    return engine::Vector3::LerpUnclamped(start, end, g) + perpendicular * k;
}

void ElectricArc::Update() {
    if (!isArcInstance) return;
    arcTimer += engine::Time::deltaTime();
    engine::Transform* follow = followTransform.Get();
    // With a lifetime of 0.15 and frames of 0.02, the arc is drawn at 0.02 to 0.14 and destroyed
    // at 0.16. Losing the followed object ends it early.
    if (!follow || arcPoints < 2 || arcTimer >= arcLifetime) {
        Destroy(gameObject());
        return;
    }
    engine::render::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    engine::Vector3 s = follow->position();
    engine::Vector3 p = ArcPerpendicular(s, endPoint);
    if (line->positionCount() != arcPoints) line->SetPositionCount(arcPoints);
    float now = engine::Time::time();
    for (int i = 0; i < arcPoints; ++i)
        line->SetPosition(i, ArcPoint(s, endPoint, p, i, arcPoints, engine::Random::Range(-1.0f, 1.0f), now, maxJitter));
}

} // namespace Orvane::Presentation
