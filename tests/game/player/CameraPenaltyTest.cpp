// The main camera's screen effects from vitals at sample values: which volumes and domes show,
// their weights and the domes' dissolve; the add/remove operations, the master switch, manual
// control and the shake entry point.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderTypes.h"
#include "game/player/CameraPenaltyController.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/VisualIntensitySetter.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a main camera with a controller and the effect objects it switches. Most tests call the
// controller directly and read the objects back, with no ape in the world.
class CameraPenaltyTest : public testkit::WorldFixture {
protected:
    CameraPenaltyTest() {
        engine::render::RegisterRenderTypes();
        camera = engine::GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::render::Camera>();
        // The controller is added before its references are filled in. They are all set in this
        // constructor before the Frame at its end, so its first frame finds everything wired.
        p = camera->AddComponent<CameraPenaltyController>();
        auto* parent = engine::GameObject::Create("Effects");
        p->ParentOfAllEffectVolumes = parent;
        auto object = [&](const char* name) {
            // Authored hidden.
            auto* go = engine::GameObject::Create(name);
            go->transform()->SetParent(parent->transform());
            go->SetActive(false);
            return go;
        };
        auto volume = [&](const char* name) {
            auto* go = object(name);
            go->AddComponent<engine::render::Volume>()->weight = 0;
            return go->AddComponent<Orvane::Presentation::VisualIntensitySetter>();
        };
        auto dome = [&](const char* name) {
            auto* go = object(name);
            auto* renderer = go->AddComponent<engine::render::MeshRenderer>();
            // All the domes start from the same material, so a dissolve written to the shared one
            // instead of an instance would show up in the check on it.
            renderer->SetSharedMaterial(shared);
            // Cast to the base type so that std::tie below can assign the pair's second half
            // straight to the controller's dome reference.
            return std::pair{go, static_cast<engine::render::Renderer*>(renderer)};
        };
        p->DownedVolume = object("Downed");
        p->LowOxygenVolume = volume("LowO2");
        p->HighOxygenVolume = volume("HighO2");
        p->LowTemperatureVolume = volume("Cold");
        p->HighTemperatureVolume = volume("Heat");
        // Neither value is 1 and the two differ, so a missing or swapped scale changes the
        // expected weights.
        p->LowTemperatureVolumeIntensity = 0.5f;
        p->HighTemperatureVolumeIntensity = 2.0f;
        std::tie(lowO2Fx, p->LowOxygenDome) = dome("LowO2Fx");
        std::tie(coldFx, p->LowTemperatureFxDome) = dome("ColdFx");
        std::tie(heatFx, p->HighTemperatureFxDome) = dome("HeatFx");
        p->LowOxygenFx = lowO2Fx;
        p->LowTemperatureFx = coldFx;
        p->HighTemperatureFx = heatFx;
        p->SicknessLowOxygenVolume = object("SickLow");
        p->SicknessHighOxygenVolume = object("SickHigh");
        Frame();
    }

    // The effect objects shown, in a fixed order.
    std::string Shown() const {
        // Joins the names of the objects that are switched on with spaces, for example "LowO2
        // LowO2Fx". The add calls fix the order, and the expected strings in the tests have to
        // follow it. It reads each object's own switch, so the state of the parent does not count.
        std::string out;
        auto add = [&](engine::GameObject* go) {
            if (go->activeSelf()) out += (out.empty() ? "" : " ") + go->name();
        };
        add(p->DownedVolume.Get());
        add(p->LowOxygenVolume->gameObject());
        add(p->HighOxygenVolume->gameObject());
        add(p->LowTemperatureVolume->gameObject());
        add(p->HighTemperatureVolume->gameObject());
        add(lowO2Fx);
        add(coldFx);
        add(heatFx);
        add(p->SicknessLowOxygenVolume.Get());
        add(p->SicknessHighOxygenVolume.Get());
        return out;
    }
    static float Dissolve(const std::shared_ptr<engine::render::Material>& m) { return m->GetFloat("_Dissolve"); }

    std::shared_ptr<engine::render::Material> shared = std::make_shared<engine::render::Material>();
    engine::GameObject* camera = nullptr;
    CameraPenaltyController* p = nullptr;
    engine::GameObject* lowO2Fx = nullptr;
    engine::GameObject* coldFx = nullptr;
    engine::GameObject* heatFx = nullptr;
};

// Feeds sample vitals straight to the controller. Weights and dissolves are checked for hidden
// effects too, because an effect can be given a weight and still end up hidden.
TEST_F(CameraPenaltyTest, VitalsAtSampleValuesPickTheVolumesTheirWeightsAndTheDissolve) {
    // Default curves: intensities ease in and out from 0 to 1 (0.5 at 0.5); dissolves are lines.
    struct Case {
        // Negative means too little oxygen or too cold, positive too much or too hot. The size
        // drives the effect and is capped at 1, so oxygen 2 gives the same weight as 1 would.
        float oxygen, temperature;
        bool downed;
        float stamina;
        const char* shown;
        // The easing is 3t² - 2t³, then the scale. Stamina 0.75 gives a severity of 0.25 and a
        // weight of 0.1875 - 0.03125 = 0.15625, although oxygen at -1.5 alone would give 1.
        // Temperature 0.8 eases to 0.896, and the heat intensity of 2 makes it 1.792.
        float lowO2Weight, highO2Weight, coldWeight, heatWeight;
        // The dissolve falls as the effect grows: for the heat it is 0.1 at 0.8 and 0.06 at 1.
        // Zero in a row means that the dome was not written.
        float lowO2Dissolve, coldDissolve, heatDissolve;
    } cases[] = {
        {0, 0, false, 1, "", 0, 0, 0, 0, 0, 0, 0},
        // Inside the dead zone: nothing.
        {-0.05f, 0.05f, false, 1, "", 0, 0, 0, 0, 0, 0, 0},
        // Short of oxygen but rested: stamina decides the low-oxygen volume last and hides it.
        {-0.5f, 0, false, 1, "", 0.5f, 0, 0, 0, 0.3f, 0, 0},
        // Short of oxygen and tired: the exhaustion severity (1 - 0.5) sets the weight.
        {-0.5f, 0, false, 0.5f, "LowO2 LowO2Fx", 0.5f, 0, 0, 0, 0.3f, 0, 0},
        {-1.5f, 0, false, 0.75f, "LowO2 LowO2Fx", 0.15625f, 0, 0, 0, 0.425f, 0, 0},
        {0.5f, 0, false, 1, "HighO2", 0, 0.5f, 0, 0, 0, 0, 0},
        {2, 0, false, 1, "HighO2", 0, 1, 0, 0, 0, 0, 0},
        // Cold and hot scale by their configured intensities.
        {0, -0.5f, false, 1, "Cold ColdFx", 0, 0, 0.25f, 0, 0, 0.8f, 0},
        {0, 1, false, 1, "Heat HeatFx", 0, 0, 0, 2, 0, 0, 0.06f},
        // Downed: only the downed volume, plus the exhaustion volume when tired.
        {-0.5f, 0.8f, true, 1, "Downed", 0.5f, 0, 0, 1.792f, 0.3f, 0, 0.1f},
        {-0.5f, 0.8f, true, 0.5f, "Downed LowO2 LowO2Fx", 0.5f, 0, 0, 1.792f, 0.3f, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "oxygen " << c.oxygen << " temperature " << c.temperature << " downed "
                                        << c.downed << " stamina " << c.stamina);
        // Put back to zero before each row, so an expected 0 means that this row left the value
        // alone. Otherwise the weight of 1 from the oxygen 2 row could still be there in the cold
        // row.
        for (auto* v : {p->LowOxygenVolume.Get(), p->HighOxygenVolume.Get(), p->LowTemperatureVolume.Get(),
                        p->HighTemperatureVolume.Get()})
            v->SetIntensity(0);
        for (auto* m : {&p->LowOxygenMaterial, &p->LowTemperatureFxMaterial, &p->HighTemperatureFxMaterial})
            (*m)->SetFloat("_Dissolve", 0);
        p->UpdateFromVitals(c.oxygen, c.temperature, c.downed, c.stamina);
        // Nothing hides the objects between rows, so the update must also switch off what the row
        // before showed, as when "HighO2" gives way to "Cold ColdFx".
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_NEAR(p->LowOxygenVolume->Intensity(), c.lowO2Weight, 1e-4f);
        EXPECT_NEAR(p->HighOxygenVolume->Intensity(), c.highO2Weight, 1e-4f);
        EXPECT_NEAR(p->LowTemperatureVolume->Intensity(), c.coldWeight, 1e-4f);
        EXPECT_NEAR(p->HighTemperatureVolume->Intensity(), c.heatWeight, 1e-4f);
        EXPECT_NEAR(Dissolve(p->LowOxygenMaterial), c.lowO2Dissolve, 1e-4f);
        EXPECT_NEAR(Dissolve(p->LowTemperatureFxMaterial), c.coldDissolve, 1e-4f);
        EXPECT_NEAR(Dissolve(p->HighTemperatureFxMaterial), c.heatDissolve, 1e-4f);
    }
    // Each dome dissolves its own material instance, never the shared one.
    EXPECT_NE(p->LowOxygenMaterial, shared);
    // The controller has to hold the very instance its dome renders with, or its dissolve would
    // not be seen.
    EXPECT_EQ(p->LowOxygenMaterial, p->LowOxygenDome->material());
    EXPECT_EQ(shared->GetFloat("_Dissolve"), 0.0f);
}

// The second call comes without a frame between, so the update itself has to hide the cold effects
// when the heat takes over.
TEST_F(CameraPenaltyTest, TemperatureCrossingWithinAFrameLeavesOnlyTheHeat) {
    p->UpdateFromVitals(0, -0.5f, false, 1);
    ASSERT_EQ(Shown(), "Cold ColdFx");
    p->UpdateFromVitals(0, 0.5f, false, 1);
    EXPECT_EQ(Shown(), "Heat HeatFx");
}

// The add and remove operations act without any vitals. Adding low oxygen this way shows its
// volume but not its dome, as the expected list tells.
TEST_F(CameraPenaltyTest, OperationsSwitchTheirScreensAndTheFrameUpdateNeedsALocalApe) {
    p->OnSicknessLowOxygenAdd();
    p->OnSicknessHighOxygenAdd();
    p->OnLowOxygenAdd();
    p->OnHighOxygenAdd();
    EXPECT_EQ(Shown(), "LowO2 HighO2 SickLow SickHigh");
    // The volumes were built with weight 0, so adding must raise the weight to full as well as
    // show the object.
    EXPECT_FLOAT_EQ(p->LowOxygenVolume->Intensity(), 1);
    EXPECT_FLOAT_EQ(p->HighOxygenVolume->Intensity(), 1);
    // No local ape here: frames change nothing.
    Frames(3);
    EXPECT_EQ(Shown(), "LowO2 HighO2 SickLow SickHigh");
    p->OnLowOxygenRemove();
    p->OnHighOxygenRemove();
    p->OnSicknessLowOxygenRemove();
    p->OnDownedAdd();
    // Each removal takes away its own screen: the high-oxygen sickness was not removed yet and
    // stays beside the new downed screen.
    EXPECT_EQ(Shown(), "Downed SickHigh");
    p->OnDownedRemove();
    p->OnSicknessHighOxygenRemove();
    EXPECT_EQ(Shown(), "");

    p->SetCameraEffectsEnabled(false);
    // The master switch acts on the common parent, which holds all the effect objects, so one call
    // covers them together.
    EXPECT_FALSE(p->ParentOfAllEffectVolumes->activeSelf());
    p->SetCameraEffectsEnabled(true);
    EXPECT_TRUE(p->ParentOfAllEffectVolumes->activeSelf());
    EXPECT_EQ(CameraPenaltyController::OnMainCamera(), p);
}

TEST_F(CameraPenaltyTest, AShakeGoesToTheMainCamerasShakeControllerOrWarns) {
    // Without a shake controller on the camera the request must end in a warning and leave the
    // test running.
    p->PerformCameraShake(0.5f, 1, 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "CameraShakeController not found on main camera."));
    auto* shake = camera->AddComponent<Orvane::Presentation::CameraShakeEffectController>();
    // One frame lets the added shake controller start before it is asked to shake; the frame after
    // the request lets the shake get going before it is checked.
    Frame();
    p->PerformCameraShake(0.5f, 1, 0);
    Frame();
    EXPECT_TRUE(shake->IsShaking());
}

} // namespace
