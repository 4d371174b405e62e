/*
 * Plays the menu's zoom into its background, towards either the launch position or the hangar.
 * Start prepares the grey material and stretches the background; ZoomIn and ZoomInHangar both go
 * through Begin, which admits one zoom at a time and starts the Zoom coroutine. Zoom first fades
 * the UI out, then scales, moves and recolours the background together, and finally runs the
 * caller's action. The coroutine handle doubles as the busy flag.
 */
#include "game/frontend/MainMenuLaunchZoomController.h"

#include "engine/core/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/ZoomRect.h"

#include <algorithm>

namespace Orvane::Frontend {

using Vellora::ZRT::Interpolation;

void MainMenuLaunchZoomController::Reflect(engine::FieldVisitor& v) {
    v("_UiCanvasGroup", _UiCanvasGroup);
    v("_Backgrounds", _Backgrounds);
    v("_BackgroundsAspectRatioFitter", _BackgroundsAspectRatioFitter);
    v("_GrayscaleMaterial", _GrayscaleMaterial);
    v("_GrayscaleImages", _GrayscaleImages);
    v("_CloudsImages", _CloudsImages);
    v("_ZoomSfx", _ZoomSfx);
    v("_ZoomSfxDelay", _ZoomSfxDelay);
    v("_UiFadeOutTime", _UiFadeOutTime);
    v("_ZoomInResizeTime", _ZoomInResizeTime);
    v("_ZoomInSize", _ZoomInSize);
    v("_ZoomInRelocateTime", _ZoomInRelocateTime);
    v("_ZoomInVerticalPosition", _ZoomInVerticalPosition);
    v("_ZoomInHangarVerticalPosition", _ZoomInHangarVerticalPosition);
    v("_ZoomInHangarHorizontalPosition", _ZoomInHangarHorizontalPosition);
    v("_ZoomInRecolorTime", _ZoomInRecolorTime);
    v("_ZoomInCloudsOutTime", _ZoomInCloudsOutTime);
}

void MainMenuLaunchZoomController::Start() {
    // A copy, so that recolouring does not alter the assigned material. The images in the list
    // share this one copy, which lets a single SetFloat recolour them together.
    _GrayscaleSharedInstancedMaterial =
        _GrayscaleMaterial ? std::make_shared<engine::render::Material>(*_GrayscaleMaterial) : std::make_shared<engine::render::Material>();
    _GrayscaleSharedInstancedMaterial->SetFloat(GrayscaleProperty, 1);
    for (auto& image : _GrayscaleImages)
        if (auto* i = image.Get()) i->SetMaterial(_GrayscaleSharedInstancedMaterial);
    if (auto* rect = _Backgrounds.Get()) {
        // Anchors at the parent's corners with zero offsets make the rect fill its parent, centred
        // and unscaled, as the starting pose for the zoom.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
        rect->SetAnchoredPosition({0, 0});
        rect->transform()->SetLocalScale({1, 1, 1});
    }
}

bool MainMenuLaunchZoomController::ZoomIn(Action afterZoomAction) { return Begin(false, std::move(afterZoomAction)); }
bool MainMenuLaunchZoomController::ZoomInHangar(Action afterZoomAction) { return Begin(true, std::move(afterZoomAction)); }

// Returns false when a zoom is running; the new action is then dropped, not queued.
bool MainMenuLaunchZoomController::Begin(bool hangar, Action afterZoomAction) {
    if (_ZoomCoroutine) {
        engine::Debug::LogWarning("Zoom already in process", this);
        return false;
    }
    // Done before the coroutine starts, because Zoom reads the rect's sizeDelta for its targets
    // and then moves and scales it.
    if (auto* rect = _Backgrounds.Get()) FreeRectFromLayout(*rect, _BackgroundsAspectRatioFitter.Get());
    _ZoomCoroutine = StartCoroutine(Zoom(hangar, std::move(afterZoomAction)));
    // A zoom that ended within its first step has cleared its handle already.
    return true;
}

void MainMenuLaunchZoomController::PlayZoomSfx() {
    if (auto* clip = _ZoomSfx.Get()) engine::audio::AudioSource::PlayClipAtPoint(clip, {0, 0, 0});
}

engine::Routine MainMenuLaunchZoomController::DelayedSfx() {
    co_yield engine::WaitForSeconds(_ZoomSfxDelay);
    PlayZoomSfx();
}

engine::Routine MainMenuLaunchZoomController::Zoom(bool hangar, Action afterZoomAction) {
    // Runs as a separate coroutine, so the sound's delay counts from the start of the UI fade and
    // does not hold up the zoom.
    StartCoroutine(DelayedSfx());
    if (auto* ui = _UiCanvasGroup.Get()) {
        // Input is cut before the fade begins, so the menu cannot be used while it is
        // disappearing.
        ui->SetInteractable(false);
        ui->SetBlocksRaycasts(false);
    }
    for (float p = 0;;) {
        p = std::clamp(p + engine::Time::deltaTime() / std::max(_UiFadeOutTime, 0.0001f), 0.0f, 1.0f);
        if (auto* ui = _UiCanvasGroup.Get()) ui->SetAlpha(1 - Interpolation::GetStep(p, _UiFadeOutEase));
        if (p >= 1) break;
        co_yield nullptr;
    }
    auto* rect = _Backgrounds.Get();
    const engine::Vector2 size = rect ? rect->sizeDelta() : engine::Vector2{};
    // A negative share of half the size, enlarged by the zoom: a height of 1000, a share of 0.5
    // and a zoom of 2 give 2 * (-500 * 0.5) = -500. The size is read once, after the UI fade, so
    // both targets stay fixed during the movement.
    const float targetY = _ZoomInSize * (-0.5f * size.y * (hangar ? _ZoomInHangarVerticalPosition : _ZoomInVerticalPosition));
    const float targetX = _ZoomInSize * (-0.5f * size.x * _ZoomInHangarHorizontalPosition);
    float resize = 0, relocate = 0, recolor = 0, clouds = 0;
    auto advance = [](float& progress, float duration) {
        progress = std::clamp(progress + engine::Time::deltaTime() / std::max(duration, 0.0001f), 0.0f, 1.0f);
    };
    for (;;) {
        // Four clocks advance side by side with their own durations, and each stays at 1 once it
        // is done.
        advance(resize, _ZoomInResizeTime);
        advance(relocate, _ZoomInRelocateTime);
        advance(recolor, _ZoomInRecolorTime);
        advance(clouds, _ZoomInCloudsOutTime);
        if (auto* r = _Backgrounds.Get()) {
            const float scale = r->transform()->localScale().x;
            // Blends from the present scale, not from the one at the start, so each frame closes a
            // share of the gap that is left. From 1 towards 3, a step of 0.5 gives 2, and another
            // step of 0.5 gives 2.5. The position below works the same way.
            const float s = scale + (_ZoomInSize - scale) * Interpolation::GetStep(resize, _ZoomInResizeEase);
            r->transform()->SetLocalScale({s, s, s});
            const float step = Interpolation::GetStep(relocate, _ZoomInRelocateEase);
            engine::Vector2 at = r->anchoredPosition();
            at.y += (targetY - at.y) * step;
            // Only the hangar zoom moves sideways; the launch zoom keeps its x.
            if (hangar) at.x += (targetX - at.x) * step;
            r->SetAnchoredPosition(at);
        }
        if (_GrayscaleSharedInstancedMaterial) {
            // Runs opposite to the recolour step: the property was set to 1 in Start and is
            // lowered as the step rises. Each image is then marked dirty because its material
            // changed without being assigned again.
            _GrayscaleSharedInstancedMaterial->SetFloat(GrayscaleProperty, 1 - Interpolation::GetStep(recolor, _ZoomInRecolorEase));
            for (auto& image : _GrayscaleImages)
                if (auto* i = image.Get()) i->SetMaterialDirty();
        }
        // The hangar zoom leaves the clouds as they are, yet their clock still runs and counts
        // towards the end below.
        if (!hangar)
            for (auto& cloud : _CloudsImages)
                if (auto* c = cloud.Get()) {
                    engine::Color color = c->color();
                    color.a = 1 - Interpolation::GetStep(clouds, _ZoomInCloudsOutEase);
                    c->SetColor(color);
                }
        // The longest of the four durations decides when the zoom ends.
        if (resize >= 1 && relocate >= 1 && recolor >= 1 && clouds >= 1) break;
        co_yield nullptr;
    }
    // Cleared before the action runs, so the action can itself begin another zoom without being
    // refused as busy.
    _ZoomCoroutine = {};
    if (afterZoomAction) afterZoomAction();
}

} // namespace Orvane::Frontend
