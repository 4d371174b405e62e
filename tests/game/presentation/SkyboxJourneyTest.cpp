// The scenery's journey: a script's keys applied at a normalized time to the objects and
// splines the scene names with reference assets, and what taking up a script sets.
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/render/RenderSettings.h"
#include "game/presentation/SkyboxJourney.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Presentation;
using Type = SkyboxScenarioConfig::SplineEventType;

// The fixture puts a scenery controller in a small scene of two keyed objects, one straight path
// and one landing view, and wakes it once those lists are filled. Tests append keys to a shared
// script and call SetNormalizedTime, then read the result back from transforms, active flags and
// render settings. The reference assets tie the two sides together: a key names an asset, and the
// controller finds the scene object carrying the same one. A counter on OnReset shows when a
// script is taken up rather than merely applied again.
class SkyboxJourney : public testkit::WorldFixture {
protected:
    // The object starts inactive so that the listener, the scenery, the spline and the landing
    // view are in place when SetActive(true) wakes the controller. Scenery() writes through sky,
    // so sky has to be assigned before the first call. The script's materials can be set after
    // waking, because the script first reaches the controller through SetNormalizedTime.
    SkyboxJourney() {
        auto* go = engine::GameObject::Create("Skybox", false);
        sky = go->AddComponent<SkyboxController>();
        sky->OnReset.AddListener(engine::Unowned([this] { ++resets; }));
        planet = Scenery("Planet", planetRef);
        station = Scenery("Station", stationRef);
        auto* path = engine::GameObject::Create("Path");
        auto* container = path->AddComponent<engine::render::SplineContainer>();
        // A straight line from x = 0 to x = 10: the parameter is a tenth of x.
        container->Splines = {engine::render::Spline({engine::render::BezierKnot(engine::Vector3(0, 0, 0), engine::render::TangentMode::Linear),
                                                      engine::render::BezierKnot(engine::Vector3(10, 0, 0), engine::render::TangentMode::Linear)})};
        auto* spline = path->AddComponent<SkyboxSplineComponent>();
        spline->Spline = container;
        spline->SplineRef = pathRef;
        sky->SkyboxSplines.emplace_back(spline);
        auto* view = engine::GameObject::Create("LandingView")->AddComponent<engine::render::MeshRenderer>();
        sky->LandingViews.emplace_back(view);
        go->SetActive(true);
        Frame();
        config->SkyboxMaterial = std::make_shared<engine::render::Material>("Skybox/Procedural");
        config->LandingMaterial = std::make_shared<engine::render::Material>("Unlit/Texture");
    }
    // Adds to the controller's list without registering anything itself. An object added after the
    // controller has woken needs a RegisterScenery() call before keys can reach it, as the test
    // with the late object does.
    engine::GameObject* Scenery(const char* name, SkyboxObjectRef* ref) {
        auto* object = engine::GameObject::Create(name)->AddComponent<SkyboxObjectComponent>();
        object->ObjectRef = ref;
        sky->SkyboxObjects.emplace_back(object);
        return object->gameObject();
    }
    // Fills the same slots whatever the type is, so a caller passes just what its type uses and
    // leaves the rest at their defaults. The flag has two uses: on an active key it is the state
    // to set, and on a spline key it marks the start of a segment that runs to the next spline
    // key. Keys are stored in call order, not in time order.
    void Key(Type type, float time, SkyboxObjectRef* object, engine::Vector3 value = {}, bool flag = false,
             SkyboxSplineRef* spline = nullptr) {
        SkyboxScenarioConfig::SplineEvent e;
        e.Type = type;
        e.NormalizedTime = time;
        e.ObjectValue = object;
        e.SplineValue = spline;
        e.VectorValue = value;
        e.BoolValue = flag;
        config->Events.push_back(e);
    }

    // Default member initializers run before the constructor's body, which is why the constructor
    // can already hand these references to Scenery() and the spline component.
    SkyboxObjectRef* planetRef = engine::Asset::CreateInstance<SkyboxObjectRef>();
    SkyboxObjectRef* stationRef = engine::Asset::CreateInstance<SkyboxObjectRef>();
    SkyboxSplineRef* pathRef = engine::Asset::CreateInstance<SkyboxSplineRef>();
    SkyboxScenarioConfig* config = engine::Asset::CreateInstance<SkyboxScenarioConfig>();
    SkyboxController* sky = nullptr;
    engine::GameObject* planet = nullptr;
    engine::GameObject* station = nullptr;
    int resets = 0;
};

// Rotation is blended between the keys at 0.2 and 0.6: at 0.5 the fraction is 0.3 / 0.4 = 0.75, so
// the yaw is 0.75 * 90 = 67.5. The spline segment covers the same span, so the same fraction puts
// the station at x = 7.5. Scale and active state are steps, and a key already counts at exactly
// its own time: at 0.5 the scale is 2 and the planet is hidden.
TEST_F(SkyboxJourney, KeysBlendBetweenTheirTimesAndTheLatestApplicableOneDecides) {
    // Listed out of order: the controller sorts by time.
    Key(Type::ObjectRotationKeyFrame, 0.6f, planetRef, engine::Vector3(0, 90, 0));
    Key(Type::ObjectRotationKeyFrame, 0.2f, planetRef, engine::Vector3(0, 0, 0));
    Key(Type::ObjectScaleKeyFrame, 0.5f, planetRef, engine::Vector3(2, 2, 2));
    Key(Type::ObjectSplineKeyFrame, 0.6f, stationRef, {}, false, pathRef);
    Key(Type::ObjectSplineKeyFrame, 0.2f, stationRef, {}, true, pathRef);
    Key(Type::ObjectSetActive, 0.5f, planetRef, {}, false);
    Key(Type::ObjectSetActive, 0.3f, planetRef, {}, true);
    struct Case {
        float t;
        float yaw, scale, stationX;
        bool planetShown;
    } cases[] = {
        {0.4f, 45, 1, 5, true},  // halfway between the rotation keys and along the segment; scale not yet keyed
        {0.5f, 67.5f, 2, 7.5f, false},
        {0.8f, 90, 2, 8, false}, // past the segment's end: the spline at t itself
    };
    // The cases run in rising time on one controller, so poses carry over from one to the next.
    // The backwards check after the loop depends on the state the last case leaves, with scale 2
    // and yaw 90.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        sky->SetNormalizedTime(config, c.t);
        EXPECT_NEAR(planet->transform()->localEulerAngles().y, c.yaw, 0.01f);
        EXPECT_NEAR(planet->transform()->localScale().x, c.scale, 1e-5f);
        EXPECT_NEAR(station->transform()->position().x, c.stationX, 0.05f);
        EXPECT_EQ(planet->activeSelf(), c.planetShown);
    }
    EXPECT_EQ(resets, 1) << "the same script is taken up once";

    // Backwards: re-applied up to the new time; what lies after it keeps its pose.
    sky->SetNormalizedTime(config, 0.1f);
    // Time 0.1 lies before the earliest key, so nothing applies and the planet keeps the pose from
    // 0.8. Going back does not restore the starting scale of 1.
    EXPECT_NEAR(planet->transform()->localScale().x, 2, 1e-5f);
    EXPECT_NEAR(planet->transform()->localEulerAngles().y, 90, 0.01f);
}

// The null call comes first, while the count is still zero, so it also shows that waking raised no
// reset. A script is recognised by its identity: the second one has no keys, and still being a
// different asset is enough for another reset.
TEST_F(SkyboxJourney, TakingUpAScriptSetsTheSkyAndTheLandingViewsAndANullScriptDoesNothing) {
    sky->SetNormalizedTime(nullptr, 0.5f);
    EXPECT_EQ(resets, 0);
    sky->SetNormalizedTime(config, 0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(engine::render::RenderSettings::skybox(), config->SkyboxMaterial);
    EXPECT_EQ(sky->LandingViews[0]->sharedMaterials().at(0), config->LandingMaterial);
    auto* other = engine::Asset::CreateInstance<SkyboxScenarioConfig>();
    sky->SetNormalizedTime(other, 0);
    EXPECT_EQ(resets, 2) << "another script resets the scenery";
}

TEST_F(SkyboxJourney, AReferenceUsedTwiceIsAContentErrorAndTheRestStillRegisters) {
    // The capture has to exist before RegisterScenery() runs, since the duplicate is reported
    // during that call.
    engine::LogCapture log;
    Scenery("Twin", planetRef);
    auto* late = engine::Asset::CreateInstance<SkyboxObjectRef>();
    engine::GameObject* lateObject = Scenery("Late", late);
    sky->RegisterScenery();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "used twice"));
    // Both keys sit at time 0 and have no later key to blend towards, so their values hold at 0.5.
    // The late object scaling to 3 shows that registration carried on past the duplicate, and the
    // planet scaling to 4 shows that the twin did not replace it.
    Key(Type::ObjectScaleKeyFrame, 0, late, engine::Vector3(3, 3, 3));
    Key(Type::ObjectScaleKeyFrame, 0, planetRef, engine::Vector3(4, 4, 4));
    sky->SetNormalizedTime(config, 0.5f);
    EXPECT_NEAR(lateObject->transform()->localScale().x, 3, 1e-5f);
    EXPECT_NEAR(planet->transform()->localScale().x, 4, 1e-5f) << "the first registration stays";
}

} // namespace
