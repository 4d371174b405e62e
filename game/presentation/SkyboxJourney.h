#pragma once
// The scenery outside the windows along the journey. A mission's script (`SkyboxScenarioConfig`)
// lists keyed events over a normalized time 0..1: scenery objects shown or hidden, moved along
// splines, turned and scaled. The scene's `SkyboxController` applies a script at a given time to
// the scenery objects it finds through reference assets, so one script drives any scene whose
// objects carry the same references. Taking up a script sets the sky and the landing views.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/timeline/SplineContainer.h"
#include "game/utilities/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Orvane::Presentation {

// Identities of one scenery object and of one spline; no fields.
class SkyboxObjectRef : public engine::Asset {
    ENGINE_ASSET(SkyboxObjectRef)
};
class SkyboxSplineRef : public engine::Asset {
    ENGINE_ASSET(SkyboxSplineRef)
};

class SkyboxObjectComponent : public engine::Behaviour {
    ENGINE_COMPONENT(SkyboxObjectComponent)
public:
    engine::Ref<SkyboxObjectRef> ObjectRef;
    void Reflect(engine::FieldVisitor& v) override;
};

class SkyboxSplineComponent : public engine::Behaviour {
    ENGINE_COMPONENT(SkyboxSplineComponent)
public:
    // Evaluated in world space at a parameter 0..1.
    engine::Ref<engine::render::SplineContainer> Spline;
    engine::Ref<SkyboxSplineRef> SplineRef;
    void Reflect(engine::FieldVisitor& v) override;
};

class SkyboxScenarioConfig : public engine::Asset {
    ENGINE_ASSET(SkyboxScenarioConfig)
public:
    enum class SplineEventType : std::int32_t {
        None = 0,
        ObjectSetActive = 1,
        ObjectSplineKeyFrame = 2,
        ObjectRotationKeyFrame = 3,
        ObjectScaleKeyFrame = 4,
    };
    struct SplineEvent {
        SplineEventType Type = SplineEventType::None;
        float NormalizedTime = 0;
        engine::Ref<SkyboxObjectRef> ObjectValue;
        engine::Ref<SkyboxSplineRef> SplineValue;
        // Euler degrees (rotation keys) or local scale (scale keys).
        engine::Vector3 VectorValue;
        std::int32_t IntValue = 0;
        float FloatValue = 0;
        // Active state (set-active), or segment start (true) / end (false) of spline keys.
        bool BoolValue = false;
        void Reflect(engine::FieldVisitor& v);
    };

    std::vector<SplineEvent> Events;
    std::shared_ptr<engine::render::Material> LandingMaterial;
    std::shared_ptr<engine::render::Material> SkyboxMaterial;

    void Reflect(engine::FieldVisitor& v) override;
};

class SkyboxController : public Utils::Singleton<SkyboxController> {
    ENGINE_COMPONENT(SkyboxController)
public:
    using SplineEvent = SkyboxScenarioConfig::SplineEvent;

    std::vector<engine::Ref<engine::render::MeshRenderer>> LandingViews;
    std::vector<engine::Ref<SkyboxObjectComponent>> SkyboxObjects;
    std::vector<engine::Ref<SkyboxSplineComponent>> SkyboxSplines;
    // Raised whenever a different script is taken up (to put the scenery back in its start pose).
    engine::EventList<> OnReset;

    std::map<const SkyboxObjectRef*, engine::Ref<SkyboxObjectComponent>> objectRefMap;
    std::map<const SkyboxSplineRef*, engine::Ref<SkyboxSplineComponent>> splineRefMap;
    engine::Ref<SkyboxScenarioConfig> currentConfig;
    std::vector<SplineEvent> sortedSplineEvents;

    bool IsPersistentSingleton() const override { return false; }

    // Applies `config` at `t`; nothing for a null script.
    void SetNormalizedTime(SkyboxScenarioConfig* config, float t);
    void InitializeConfig(SkyboxScenarioConfig* config);
    // Builds both maps; a reference met twice is a content error, logged and skipped.
    void RegisterScenery();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override { RegisterScenery(); }

private:
    SkyboxObjectComponent* ObjectOf(const SkyboxObjectRef* ref) const;
    SkyboxSplineComponent* SplineOf(const SkyboxSplineRef* ref) const;
};

} // namespace Orvane::Presentation
