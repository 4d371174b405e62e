/*
 * Three small components that act on the running platform, the screen size and a sleep setting.
 * PlatformBasedEnabler reduces the platform to one flag and drives two object lists in opposite
 * directions at each enable. The scale corrector looks again only when the screen size changes,
 * and ScreenSleepController applies its timeout when enabled.
 */
#include "game/frontend/PlatformSwitches.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace Vellora::Platforms {

void PlatformBasedEnabler::Reflect(engine::FieldVisitor& v) {
    v("enabledOnIos", enabledOnIos);
    v("enabledOnAndroid", enabledOnAndroid);
    v("enabledOnSteam", enabledOnSteam);
    v("enabledOnEpic", enabledOnEpic);
    v("objectsWhileOnSelectedPlatforms", objectsWhileOnSelectedPlatforms);
    v("objectsWhileNotOnSelectedPlatforms", objectsWhileNotOnSelectedPlatforms);
}

bool PlatformBasedEnabler::IsOnSelectedPlatform() const {
    switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android: return enabledOnAndroid;
    case engine::RuntimePlatform::IPhonePlayer: return enabledOnIos;
    // Every platform other than the two phone cases follows the Steam flag.
    default: return enabledOnSteam;
    }
}

void PlatformBasedEnabler::OnEnable() {
    // With only enabledOnAndroid set, an Android phone activates the first list and deactivates
    // the second, and a desktop does the reverse. An object in both lists ends in the state the
    // second one gives it.
    const bool selected = IsOnSelectedPlatform();
    for (auto& object : objectsWhileOnSelectedPlatforms)
        if (auto* go = object.Get()) go->SetActive(selected);
    for (auto& object : objectsWhileNotOnSelectedPlatforms)
        if (auto* go = object.Get()) go->SetActive(!selected);
}

} // namespace Vellora::Platforms

namespace Vellora::UI {

void CanvasPlatformScaleCorrector::Reflect(engine::FieldVisitor& v) {
    v("canvas", canvas);
    v("canvasScaler", canvasScaler);
    v("rectTransform", rectTransform);
    v("scaleFactorComp", scaleFactorComp);
}

void CanvasPlatformScaleCorrector::Awake() { CheckScale(); }

void CanvasPlatformScaleCorrector::Update() {
    const engine::Vector2 size{static_cast<float>(engine::render::Screen::width()),
                               static_cast<float>(engine::render::Screen::height())};
    // lastScreenSize starts at zero, so the first real size always gets through. Exact comparison
    // works because both sides are whole pixel counts.
    if (size == lastScreenSize) return;
    lastScreenSize = size;
    CheckScale();
}

void CanvasPlatformScaleCorrector::CheckScale() {
    // Nothing to correct here: a corrector that has a scaler to drive steps aside.
    if (canvasScaler) SetEnabled(false);
}

} // namespace Vellora::UI

void ScreenSleepController::Reflect(engine::FieldVisitor& v) { v("sleepSettingToUse", sleepSettingToUse); }

void ScreenSleepController::OnEnable() {
    // Read only here, so a later change to sleepSettingToUse takes effect at the next enable.
    engine::render::Screen::SetSleepTimeout(sleepSettingToUse == SleepSetting::NeverSleep
                                                ? engine::render::SleepTimeout::NeverSleep
                                                : engine::render::SleepTimeout::SystemSetting);
}
