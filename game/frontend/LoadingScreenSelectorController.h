#pragma once
// The loading screen's looks: a slide show of photos, or the launch pad or the hangar zoomed
// in, each with an animated "loading" text and a banner. The scene flow shows the view for
// every transition and picks the look by the transition's loading type.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/FrontEndViews.h"
#include "game/utilities/Interpolation.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class Animator;
struct Sprite;
} // namespace engine::render
namespace engine::ui {
class AspectRatioFitter;
class CanvasGroup;
class Image;
class RectTransform;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class LoadingScreenSelectorController : public engine::Behaviour, public Core::ILoadingScreenView {
    ENGINE_COMPONENT(LoadingScreenSelectorController)

public:
    using LoadingType = Orvane::Core::LoadingType;
    static constexpr const char* LOADING_LOC_KEY = "mainmenu_loading";

    engine::Ref<engine::GameObject> _SlideShowContainer;
    engine::Ref<engine::GameObject> _LaunchContainer;
    engine::Ref<engine::ui::AspectRatioFitter> _LaunchAspectRatioFitter;
    engine::Ref<engine::ui::RectTransform> _BackgroundsRT;
    float _ZoomInVerticalPosition = 0.695f;
    float _ZoomInHorizontalPosition = 0;
    float _ZoomInHangarVerticalPosition = 0.75f;
    float _ZoomInHangarHorizontalPosition = 0.75f;
    float _ZoomInSize = 3.4f;
    engine::Ref<engine::render::Animator> _BannerAnimator;
    engine::Ref<engine::ui::TextComponent> _BannerMessageText;
    engine::Ref<engine::ui::TextComponent> _LoadingText;
    float _TimeBetweenDots = 0.5f;
    std::vector<engine::Ref<engine::ui::Image>> _PolaroidsImages;
    std::vector<engine::Ref<engine::ui::CanvasGroup>> _PolaroidsCanvasGroup;
    std::vector<std::shared_ptr<engine::render::Sprite>> _PolaroidsSprites;
    float _PolaroidFadeInTime = 1;
    Vellora::ZRT::Ease _PolaroidFadeInEase = Vellora::ZRT::Ease::OutSine;
    float _TimeBetweenPolaroids = 0.75f;

    void TriggerPolaroidsLoading(const std::string& bannerMessage) override;
    void TriggerLaunchLoading(const std::string& bannerMessage) override;
    void TriggerHangarLoading(const std::string& bannerMessage) override;
    void Hide() override;
    bool IsShowing() const override { return false; }

    void SetDefaultConfig();
    void StartLoadingDotAnimation();
    void StopLoadingDotAnimation();
    void StartPolaroids();

    // That many distinct numbers of first..last (inclusive), in the order drawn; empty (with
    // an error) for a reversed range or one with fewer numbers than draws.
    static std::vector<int> Rifa(int cantidadGanadores, int inicioRango, int finRango);
    // The loading text with `dots` visible dots of three; the others are transparent.
    static std::string DotText(const std::string& text, int dots);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    void ShowView();
    void SetBanner(const std::string& bannerMessage, bool popIn);
    void ConfigureZoom(float horizontal, float vertical);
    engine::Routine LoadingDots();
    engine::Routine Polaroids();

    engine::Coroutine _PolaroidCoroutine;
    engine::Coroutine _LoadingCoroutine;
    bool configured_ = false;
};

} // namespace Orvane::Frontend
