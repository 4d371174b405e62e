#pragma once
// The scene-wide look: fog, the sky material and ambient light, per world. A scene
// authors them with a SceneRenderSettings component, which applies them when it wakes.
#include "engine/math/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>

namespace engine::render {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettingsValues {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    std::shared_ptr<Material> skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    void Reflect(FieldVisitor& v);
};

class RenderSettings {
public:
    static bool fog() { return Values().fog; }
    static void SetFog(bool value) { Values().fog = value; }
    static Color fogColor() { return Values().fogColor; }
    static void SetFogColor(Color value) { Values().fogColor = value; }
    static float fogDensity() { return Values().fogDensity; }
    // Negative densities become 0.
    static void SetFogDensity(float value) { Values().fogDensity = value < 0 ? 0 : value; }
    static FogMode fogMode() { return Values().fogMode; }
    static void SetFogMode(FogMode value) { Values().fogMode = value; }
    static std::shared_ptr<Material> skybox() { return Values().skybox; }
    static void SetSkybox(std::shared_ptr<Material> value) { Values().skybox = std::move(value); }
    static Color ambientLight() { return Values().ambientLight; }
    static void SetAmbientLight(Color value) { Values().ambientLight = value; }
    // How much fog covers a point at `distance` (0 none, 1 all), by the current mode.
    static float FogFactor(float distance);

    static RenderSettingsValues& Values();
};

class SceneRenderSettings : public Component {
    ENGINE_COMPONENT(SceneRenderSettings)
public:
    void Reflect(FieldVisitor& v) override { settings.Reflect(v); }
    RenderSettingsValues settings;

protected:
    void Awake() override;
};

} // namespace engine::render
