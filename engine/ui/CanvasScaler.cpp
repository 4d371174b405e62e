/*
 * Computes a scale factor and a reference pixel density from the chosen mode and writes them to
 * the canvas on the same object. Handle does the work for one scaler, and HandleAll repeats it for
 * the enabled ones in the registry. The factor goes through Canvas::SetScaleFactor, which re-sizes
 * the root rect when the value changes.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ui {

using render::Screen;

namespace {

struct ScalerRegistry {
    std::vector<Ref<CanvasScaler>> enabled;
};

ScalerRegistry& Scalers() { return WorldStatic<ScalerRegistry>(); }

float UnitsPerInch(CanvasScaler::Unit unit) {
    switch (unit) {
    case CanvasScaler::Unit::Centimeters: return 2.54f;
    case CanvasScaler::Unit::Millimeters: return 25.4f;
    case CanvasScaler::Unit::Inches: return 1.0f;
    case CanvasScaler::Unit::Points: return 72.0f;
    case CanvasScaler::Unit::Picas: return 6.0f;
    }
    return 1.0f;
}

} // namespace

void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    // A nested canvas takes its root's factor, so there is nothing to set on it.
    if (!canvas || !canvas->isRootCanvas()) return;
    if (canvas->renderMode() == RenderMode::WorldSpace) {
        // UpdateRootRect skips world canvases, so this changes their factor but not their rect.
        SetScaleFactor(dynamicPixelsPerUnit);
        SetReferencePixelsPerUnit(referencePixelsPerUnit);
        return;
    }
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        SetScaleFactor(scaleFactor);
        SetReferencePixelsPerUnit(referencePixelsPerUnit);
        break;
    case ScaleMode::ScaleWithScreenSize: {
        if (referenceResolution.x <= 0 || referenceResolution.y <= 0) break;
        Rect pixels = canvas->pixelRect();
        float sx = pixels.width / referenceResolution.x, sy = pixels.height / referenceResolution.y;
        float scale = 1.0f;
        switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending in log space treats doubling and halving alike. For 1600 x 600 pixels and a
            // reference of 800 x 600 the ratios are 2 and 1, the logs 1 and 0; a match of 0.5
            // gives 2^0.5, about 1.41, where a plain average would give 1.5.
            float logWidth = std::log2(sx), logHeight = std::log2(sy);
            scale = std::pow(2.0f, Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight));
            break;
        }
        // With the same numbers Expand takes 1, a canvas of 1600 x 600 units that is never smaller
        // than the reference; Shrink takes 2, a canvas of 800 x 300 that is never larger.
        case ScreenMatchMode::Expand: scale = std::min(sx, sy); break;
        case ScreenMatchMode::Shrink: scale = std::max(sx, sy); break;
        }
        SetScaleFactor(scale);
        SetReferencePixelsPerUnit(referencePixelsPerUnit);
        break;
    }
    case ScaleMode::ConstantPhysicalSize: {
        float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackScreenDPI;
        float perInch = UnitsPerInch(physicalUnit);
        // At 96 DPI with points this is 96 / 72, about 1.33 pixels per unit.
        SetScaleFactor(dpi / perInch);
        // Restates the sprite density in the physical unit: 100 * 72 / 96 gives 75 for points. A
        // default DPI that is not positive would break the division, so the plain value is used.
        SetReferencePixelsPerUnit(defaultSpriteDPI > 0 ? referencePixelsPerUnit * perInch / defaultSpriteDPI
                                                       : referencePixelsPerUnit);
        break;
    }
    }
}

void CanvasScaler::SetScaleFactor(float value) {
    // The canvas ignores factors that are not positive and finite, so a screen of zero size leaves
    // the last good factor in place.
    if (auto* canvas = GetComponent<Canvas>()) canvas->SetScaleFactor(value);
}

void CanvasScaler::SetReferencePixelsPerUnit(float value) {
    if (auto* canvas = GetComponent<Canvas>()) canvas->referencePixelsPerUnit = value;
}

void CanvasScaler::HandleAll() {
    // A copy, so scalers enabled or disabled while it runs do not invalidate the loop.
    auto list = Scalers().enabled;
    for (auto& r : list)
        if (auto* s = r.Get(); s && s->isActiveAndEnabled()) s->Handle();
}

void CanvasScaler::OnEnable() {
    auto& list = Scalers().enabled;
    std::erase_if(list, [&](const Ref<CanvasScaler>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
    Handle();
}

void CanvasScaler::OnDisable() {
    std::erase_if(Scalers().enabled, [&](const Ref<CanvasScaler>& r) { return !r || r.Get() == this; });
    // Puts the canvas back to its default factor and density, as no scaler maintains them any
    // more.
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

} // namespace engine::ui
