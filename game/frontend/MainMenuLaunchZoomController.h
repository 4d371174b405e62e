#pragma once
// The main menu's way into a game: the menu fades away while the greyed backdrop zooms into
// the ship (or the hangar), regains its colours and loses its clouds; then the start goes on.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/utilities/Interpolation.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::audio {
class AudioClip;
}
namespace engine::render {
class Material;
}
namespace engine::ui {
class AspectRatioFitter;
class CanvasGroup;
class Image;
class RectTransform;
} // namespace engine::ui

namespace Orvane::Frontend {

class MainMenuLaunchZoomController : public engine::Behaviour {
    ENGINE_COMPONENT(MainMenuLaunchZoomController)

public:
    using Ease = Vellora::ZRT::Ease;
    using Action = std::function<void()>;
    static constexpr const char* GrayscaleProperty = "_Grayscale";

    engine::Ref<engine::ui::CanvasGroup> _UiCanvasGroup;
    engine::Ref<engine::ui::RectTransform> _Backgrounds;
    engine::Ref<engine::ui::AspectRatioFitter> _BackgroundsAspectRatioFitter;
    std::shared_ptr<engine::render::Material> _GrayscaleMaterial;
    std::vector<engine::Ref<engine::ui::Image>> _GrayscaleImages;
    std::vector<engine::Ref<engine::ui::Image>> _CloudsImages;
    engine::Ref<engine::audio::AudioClip> _ZoomSfx;
    float _ZoomSfxDelay = 0.1f;
    float _UiFadeOutTime = 0.5f;
    Ease _UiFadeOutEase = Ease::OutSine;
    float _ZoomInResizeTime = 1;
    float _ZoomInSize = 8;
    Ease _ZoomInResizeEase = Ease::InSine;
    float _ZoomInRelocateTime = 1;
    float _ZoomInVerticalPosition = 0.75f;
    float _ZoomInHangarVerticalPosition = 0.75f;
    float _ZoomInHangarHorizontalPosition = 0.75f;
    Ease _ZoomInRelocateEase = Ease::InSine;
    float _ZoomInRecolorTime = 1;
    Ease _ZoomInRecolorEase = Ease::InQuart;
    float _ZoomInCloudsOutTime = 1;
    Ease _ZoomInCloudsOutEase = Ease::InQuart;

    // Each answers false (with a warning) while a zoom runs: `afterZoomAction` never runs then.
    bool ZoomIn(Action afterZoomAction);
    bool ZoomInHangar(Action afterZoomAction);
    void PlayZoomSfx();
    bool IsZooming() const { return _ZoomCoroutine.IsSet(); }
    // The shared copy the grey images draw with (made when the component starts).
    const std::shared_ptr<engine::render::Material>& GrayscaleSharedInstancedMaterial() const {
        return _GrayscaleSharedInstancedMaterial;
    }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    bool Begin(bool hangar, Action afterZoomAction);
    engine::Routine Zoom(bool hangar, Action afterZoomAction);
    engine::Routine DelayedSfx();

    std::shared_ptr<engine::render::Material> _GrayscaleSharedInstancedMaterial;
    engine::Coroutine _ZoomCoroutine;
};

} // namespace Orvane::Frontend
