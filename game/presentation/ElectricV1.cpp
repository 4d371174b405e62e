/*
 * Runs one component in two roles, chosen by its object's name when it is enabled. An emitter
 * waits a frame, then counts two timers: one ends the burst, the other releases waves. Each wave
 * searches the scene for targets and creates one bolt object per target, with copies of the
 * emitter's settings. A bolt keeps fixed end points, redraws its curve each frame and destroys its
 * own object.
 */
#include "game/presentation/ElectricV1.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/render/LineRenderer.h"
#include "game/presentation/ArcLines.h"
#include "game/presentation/ElectricArc.h"

#include <algorithm>

namespace Orvane::Presentation {

void ElectricV1::Reflect(engine::FieldVisitor& v) {
    v("electricTargetPrefab", electricTargetPrefab);
    v("targetSearchRadius", targetSearchRadius);
    v("effectDuration", effectDuration);
    v("spawnInterval", spawnInterval);
    v("arcLifetime", arcLifetime);
    v("maxJitter", maxJitter);
    v("colorA", colorA);
    v("colorB", colorB);
    v("lineWidth", lineWidth);
    v("curveResolution", curveResolution);
    v("minArcHeight", minArcHeight);
    v("maxArcHeight", maxArcHeight);
}

int ElectricV1::BoltResolution(int r) { return r <= 2 ? 3 : r; }

engine::Vector3 ElectricV1::BoltPoint(engine::Vector3 start, engine::Vector3 end, float height, int i, int r) {
    // The curve passes halfway to its control point. From (0,0,0) to (4,0,0) with height 2, the
    // control point is (2,2,0) and the middle of the curve is (2,1,0), so the visible peak is half
    // the height.
    engine::Vector3 c = (start + end) * 0.5f + engine::Vector3::up * height;
    float u = r > 1 ? static_cast<float>(i) / static_cast<float>(r - 1) : 0.0f;
    float a = 1.0f - u;
    return start * (a * a) + c * (2.0f * u * a) + end * (u * u);
}

void ElectricV1::OnEnable() {
    // SpawnWave never sets isArcInstance on a bolt, so this name check is what keeps a new bolt
    // from acting as an emitter.
    if (IsArcInstanceName(gameObject()->name())) {
        arcTimer = 0.0f;
        isArcInstance = true;
        return;
    }
    StartCoroutine(StartZappingNextFrame());
}

engine::Routine ElectricV1::StartZappingNextFrame() {
    co_yield nullptr;
    effectTimer = 0.0f;
    // Starting from zero means the first wave comes after a full spawnInterval, not at once.
    spawnTimer = 0.0f;
    isZapping = true;
}

void ElectricV1::Start() { lineRenderer = GetComponent<engine::render::LineRenderer>(); }

void ElectricV1::Update() {
    if (isArcInstance)
        UpdateBolt();
    else
        UpdateEmitter();
}

void ElectricV1::UpdateEmitter() {
    if (!isZapping || !electricTargetPrefab) return;
    float dt = engine::Time::deltaTime();
    effectTimer += dt;
    spawnTimer += dt;
    // The end is tested first, so the update that reaches effectDuration releases no wave.
    if (effectTimer >= effectDuration) {
        isZapping = false;
    } else if (spawnTimer >= spawnInterval) {
        // Time past the interval is dropped, so waves fall on whole frames: with frames of 0.1 and
        // an interval of 0.15, one comes every second update.
        spawnTimer = 0.0f;
        SpawnWave();
    }
}

void ElectricV1::SpawnWave() {
    engine::GameObject* targetTemplate = electricTargetPrefab.Get();
    if (!targetTemplate) return;
    const std::string prefix = targetTemplate->name();
    engine::Transform* own = transform();
    engine::Vector3 origin = own->parent() ? own->parent()->position() : own->position();
    // Gathered before spawning: the bolts are scene objects too.
    std::vector<engine::Vector3> targets;
    std::vector<engine::Transform*> open;
    for (engine::GameObject* root : engine::World::Require().RootObjects()) open.push_back(root->transform());
    while (!open.empty()) {
        engine::Transform* t = open.back();
        open.pop_back();
        // Skipping before the children are pushed leaves out the whole inactive branch.
        if (!t->gameObject()->activeSelf()) continue;
        for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
        const std::string& name = t->gameObject()->name();
        // The children are already on the stack, so a name that does not match still lets its
        // descendants be tested.
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (engine::Vector3::Distance(t->position(), origin) <= targetSearchRadius) targets.push_back(t->position());
    }
    engine::render::LineRenderer* source = GetComponent<engine::render::LineRenderer>();
    for (engine::Vector3 target : targets) {
        auto* object = engine::GameObject::Create("ArcInstance");
        object->transform()->SetPosition(origin);
        auto* line = object->AddComponent<engine::render::LineRenderer>();
        // The object was named before this component was added, which the check in OnEnable relies
        // on.
        auto* bolt = object->AddComponent<ElectricV1>();
        bolt->arcLifetime = arcLifetime;
        bolt->maxJitter = maxJitter;
        bolt->curveResolution = curveResolution;
        bolt->lineWidth = lineWidth;
        bolt->arcLineSource = source;
        bolt->arcHeight = engine::Random::Range(minArcHeight, maxArcHeight);
        bolt->startPoint = origin;
        bolt->endPoint = target;
        ArcLines::CopyLineSettings(source, line, lineWidth, engine::Color::Lerp(colorA, colorB, engine::Random::value()));
    }
}

void ElectricV1::UpdateBolt() {
    arcTimer += engine::Time::deltaTime();
    if (arcTimer >= arcLifetime) {
        Destroy(gameObject());
        return;
    }
    engine::render::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    int r = BoltResolution(curveResolution);
    if (line->positionCount() != r) line->SetPositionCount(r);
    for (int i = 0; i < r; ++i) {
        engine::Vector3 p = BoltPoint(startPoint, endPoint, arcHeight, i, r);
        // The last point gets no jitter, so the bolt lands exactly on its target while the start
        // trembles.
        if (i < r - 1) p = p + engine::Random::insideUnitSphere() * maxJitter;
        line->SetPosition(i, p);
    }
}

} // namespace Orvane::Presentation
