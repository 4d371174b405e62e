/*
 * Applies a keyed scenery script to the scene at a normalized time. Start fills the maps from
 * reference asset to scene component. SetNormalizedTime takes up a changed script through
 * InitializeConfig, which copies and sorts its events, and then replays the events due by that
 * time onto the mapped objects. Poses are worked out from the keys on each call and not from the
 * previous call, but an object without a due key keeps the state it already has.
 */
#include "game/presentation/SkyboxJourney.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>

namespace Orvane::Presentation {

using Type = SkyboxScenarioConfig::SplineEventType;

void SkyboxObjectComponent::Reflect(engine::FieldVisitor& v) { v("ObjectRef", ObjectRef); }

void SkyboxSplineComponent::Reflect(engine::FieldVisitor& v) {
    v("Spline", Spline);
    v("SplineRef", SplineRef);
}

void SkyboxScenarioConfig::SplineEvent::Reflect(engine::FieldVisitor& v) {
    v("Type", Type);
    v("NormalizedTime", NormalizedTime);
    v("ObjectValue", ObjectValue);
    v("SplineValue", SplineValue);
    v("VectorValue", VectorValue);
    v("IntValue", IntValue);
    v("FloatValue", FloatValue);
    v("BoolValue", BoolValue);
}

void SkyboxScenarioConfig::Reflect(engine::FieldVisitor& v) {
    v("Events", Events);
    v("LandingMaterial", LandingMaterial);
    v("SkyboxMaterial", SkyboxMaterial);
}

void SkyboxController::Reflect(engine::FieldVisitor& v) {
    v("LandingViews", LandingViews);
    v("SkyboxObjects", SkyboxObjects);
    v("SkyboxSplines", SkyboxSplines);
    v("OnReset", OnReset);
}

void SkyboxController::RegisterScenery() {
    // Emptied first, so that a second call rebuilds the maps from the current lists and does not
    // report each object as its own duplicate.
    objectRefMap.clear();
    splineRefMap.clear();
    for (const auto& object : SkyboxObjects) {
        auto* component = object.Get();
        const SkyboxObjectRef* ref = component ? component->ObjectRef.Get() : nullptr;
        if (!ref) continue;
        // A duplicate is a content fault; the rest of the scenery still registers.
        if (!objectRefMap.emplace(ref, object).second)
            engine::Debug::LogError("CONTENT BUG!!!!: scenery object reference " + ref->name() + " is used twice", this);
    }
    for (const auto& spline : SkyboxSplines) {
        auto* component = spline.Get();
        const SkyboxSplineRef* ref = component ? component->SplineRef.Get() : nullptr;
        if (!ref) continue;
        if (!splineRefMap.emplace(ref, spline).second)
            engine::Debug::LogError("CONTENT BUG!!!!: scenery spline reference " + ref->name() + " is used twice", this);
    }
}

// Gives null for a null reference or one that no registered object carries; the event that asked
// is then skipped, so a script may name objects this scene lacks.
SkyboxObjectComponent* SkyboxController::ObjectOf(const SkyboxObjectRef* ref) const {
    auto it = ref ? objectRefMap.find(ref) : objectRefMap.end();
    return it == objectRefMap.end() ? nullptr : it->second.Get();
}

SkyboxSplineComponent* SkyboxController::SplineOf(const SkyboxSplineRef* ref) const {
    auto it = ref ? splineRefMap.find(ref) : splineRefMap.end();
    return it == splineRefMap.end() ? nullptr : it->second.Get();
}

// The config must not be null here; SetNormalizedTime checks that before calling.
void SkyboxController::InitializeConfig(SkyboxScenarioConfig* config) {
    // The reset comes before any event of the new script is applied, so the keys due now override
    // the pose that listeners restore.
    OnReset.Invoke();
    // Sorting works on a copy, which leaves the asset's own order alone. Later changes to the
    // asset's events are not seen until the script is taken up again.
    sortedSplineEvents = config->Events;
    // std::sort promises no order among events with equal times, so a script cannot rely on its
    // listing order there.
    std::sort(sortedSplineEvents.begin(), sortedSplineEvents.end(),
              [](const SplineEvent& a, const SplineEvent& b) { return a.NormalizedTime < b.NormalizedTime; });
    for (const auto& view : LandingViews)
        if (auto* renderer = view.Get()) renderer->SetSharedMaterial(config->LandingMaterial);
    engine::render::RenderSettings::SetSkybox(config->SkyboxMaterial);
    currentConfig = config;
}

void SkyboxController::SetNormalizedTime(SkyboxScenarioConfig* config, float t) {
    if (!config) return;
    // Repeated calls with the same living script skip this, so OnReset is not raised and the
    // events are not sorted again each time.
    if (currentConfig.Get() != config || !currentConfig.IsAlive()) InitializeConfig(config);
    const size_t count = sortedSplineEvents.size();
    // Due events run in time order, so the latest key of a kind wins for each object. With
    // rotation keys at 0.2, 0.5 and 0.8 and t = 0.6, the 0.2 key writes first and the 0.5 key then
    // overwrites it, a third of the way toward 0.8.
    for (size_t i = 0; i < count; ++i) {
        const SplineEvent& e = sortedSplineEvents[i];
        // The list is sorted, so everything after this event is still to come as well.
        if (e.NormalizedTime > t) break;
        // The next later key of the same kind and object at or past t.
        const auto nextKey = [&](auto&& matches) -> const SplineEvent* {
            for (size_t j = i + 1; j < count; ++j) {
                const SplineEvent& n = sortedSplineEvents[j];
                if (n.Type == e.Type && n.ObjectValue.Get() == e.ObjectValue.Get() && n.NormalizedTime >= t && matches(n))
                    return &n;
            }
            return nullptr;
        };
        // The event is at or before t and the next key at or after it, which keeps the result in
        // 0..1: keys at 0.2 and 0.6 with t = 0.3 give 0.25. Two keys at the same time would divide
        // by zero, so the later one is taken in full.
        const auto blend = [&](const SplineEvent& next) {
            const float span = next.NormalizedTime - e.NormalizedTime;
            return span > 0 ? (t - e.NormalizedTime) / span : 1.0f;
        };
        SkyboxObjectComponent* object = ObjectOf(e.ObjectValue.Get());
        switch (e.Type) {
        case Type::None: break;
        case Type::ObjectSetActive:
            if (object) object->gameObject()->SetActive(e.BoolValue);
            break;
        case Type::ObjectSplineKeyFrame: {
            SkyboxSplineComponent* spline = SplineOf(e.SplineValue.Get());
            auto* container = spline ? spline->Spline.Get() : nullptr;
            if (!object || !container) break;
            // A segment start pairs with an end key on the same spline that is not yet past, and
            // the object covers the whole spline between the two. Without such a partner the
            // normalized time itself is the spline parameter.
            const SplineEvent* partner =
                e.BoolValue ? nextKey([&](const SplineEvent& n) {
                    return n.SplineValue.Get() == e.SplineValue.Get() && !n.BoolValue;
                })
                            : nullptr;
            const float u = partner ? blend(*partner) : t;
            object->transform()->SetPosition(container->EvaluatePosition(u));
            break;
        }
        case Type::ObjectRotationKeyFrame: {
            if (!object) break;
            // After the last rotation key there is no next one, and the object holds that key's
            // angles.
            const SplineEvent* next = nextKey([](const SplineEvent&) { return true; });
            const engine::Quaternion from = engine::Quaternion::Euler(e.VectorValue);
            object->transform()->SetLocalRotation(
                next ? engine::Quaternion::Slerp(from, engine::Quaternion::Euler(next->VectorValue), blend(*next)) : from);
            break;
        }
        case Type::ObjectScaleKeyFrame: {
            if (!object) break;
            const SplineEvent* next = nextKey([](const SplineEvent&) { return true; });
            object->transform()->SetLocalScale(next ? engine::Vector3::Lerp(e.VectorValue, next->VectorValue, blend(*next))
                                                    : e.VectorValue);
            break;
        }
        }
    }
}

} // namespace Orvane::Presentation
