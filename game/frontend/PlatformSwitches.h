#pragma once
// Switches by the platform the build runs on: objects shown on the selected platforms or
// elsewhere, the canvas scale correction (none on this platform) and the screen's sleep.
// The input framework's enabler of the same name, with its own flags, is another class.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace engine::ui {
class Canvas;
class CanvasScaler;
class RectTransform;
} // namespace engine::ui

namespace Vellora::Platforms {

class PlatformBasedEnabler : public engine::Behaviour {
    ENGINE_COMPONENT(PlatformBasedEnabler)
public:
    void Reflect(engine::FieldVisitor& v) override;

    bool enabledOnIos = false;
    bool enabledOnAndroid = false;
    bool enabledOnSteam = false;
    bool enabledOnEpic = false;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileOnSelectedPlatforms;
    std::vector<engine::Ref<engine::GameObject>> objectsWhileNotOnSelectedPlatforms;

    // The running platform's flag: the phone builds' own, the desktop build's store flag.
    bool IsOnSelectedPlatform() const;

protected:
    void OnEnable() override;
};

} // namespace Vellora::Platforms

namespace Vellora::UI {

class CanvasPlatformScaleCorrector : public engine::Behaviour {
    ENGINE_COMPONENT(CanvasPlatformScaleCorrector)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::CanvasScaler> canvasScaler;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    float scaleFactorComp = 0.75f;
    engine::Vector2 lastScreenSize{0, 0};
    float lastBaseScaleFactor = -1;

protected:
    void Awake() override;
    void Update() override;

private:
    // This platform corrects nothing: with a scaler assigned the component disables itself.
    void CheckScale();
};

} // namespace Vellora::UI

class ScreenSleepController : public engine::Behaviour {
    ENGINE_COMPONENT(ScreenSleepController)
public:
    enum class SleepSetting { NeverSleep = 0, SystemSetting = 1 };
    void Reflect(engine::FieldVisitor& v) override;
    SleepSetting sleepSettingToUse = SleepSetting::SystemSetting;

protected:
    void OnEnable() override;
};
