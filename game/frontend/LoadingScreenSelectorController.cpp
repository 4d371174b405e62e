/*
 * Switches one view between a photo slide show and a zoomed background, and runs the texts and
 * fades on top. Each Trigger method activates the view, picks one of two containers, sets the
 * banner and starts the coroutines it needs; Hide puts the defaults back and deactivates the
 * object. The launch and hangar looks share a container and differ only in the zoom position. Two
 * coroutine handles, one for the dots and one for the photos, are stopped before a restart so that
 * no two loops of a kind write the same elements.
 */
#include "game/frontend/LoadingScreenSelectorController.h"

#include "engine/core/Transform.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "engine/text/Format.h"
#include "engine/render/animation/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/frontend/ZoomRect.h"

#include <algorithm>
#include <cctype>

namespace Orvane::Frontend {

void LoadingScreenSelectorController::Reflect(engine::FieldVisitor& v) {
    v("_SlideShowContainer", _SlideShowContainer);
    v("_LaunchContainer", _LaunchContainer);
    v("_LaunchAspectRatioFitter", _LaunchAspectRatioFitter);
    v("_BackgroundsRT", _BackgroundsRT);
    v("_ZoomInVerticalPosition", _ZoomInVerticalPosition);
    v("_ZoomInHorizontalPosition", _ZoomInHorizontalPosition);
    v("_ZoomInHangarVerticalPosition", _ZoomInHangarVerticalPosition);
    v("_ZoomInHangarHorizontalPosition", _ZoomInHangarHorizontalPosition);
    v("_ZoomInSize", _ZoomInSize);
    v("_BannerAnimator", _BannerAnimator);
    v("_BannerMessageText", _BannerMessageText);
    v("_LoadingText", _LoadingText);
    v("_TimeBetweenDots", _TimeBetweenDots);
    v("_PolaroidsImages", _PolaroidsImages);
    v("_PolaroidsCanvasGroup", _PolaroidsCanvasGroup);
    v("_PolaroidsSprites", _PolaroidsSprites);
    v("_PolaroidFadeInTime", _PolaroidFadeInTime);
    v("_TimeBetweenPolaroids", _TimeBetweenPolaroids);
}

void LoadingScreenSelectorController::Awake() { SetDefaultConfig(); }

// The resting state that Awake and Hide share: slide show container on, launch container off,
// banner sent out and dots stopped. The photo coroutine is left alone here; Hide stops it
// separately.
void LoadingScreenSelectorController::SetDefaultConfig() {
    if (auto* slides = _SlideShowContainer.Get()) slides->SetActive(true);
    if (auto* launch = _LaunchContainer.Get()) launch->SetActive(false);
    if (auto* banner = _BannerAnimator.Get()) {
        // Withdraws a pending PopIn first, so the two opposite requests are not both left set.
        banner->ResetTrigger("PopIn");
        banner->SetTrigger("PopOut");
    }
    StopLoadingDotAnimation();
}

void LoadingScreenSelectorController::ShowView() { gameObject()->SetActive(true); }

void LoadingScreenSelectorController::Hide() {
    // Returns early for a view that is already off, so a repeated Hide sends the banner no second
    // PopOut.
    if (!gameObject()->activeSelf()) return;
    SetDefaultConfig();
    if (_PolaroidCoroutine) StopCoroutine(_PolaroidCoroutine);
    _PolaroidCoroutine = {};
    gameObject()->SetActive(false);
}

void LoadingScreenSelectorController::SetBanner(const std::string& bannerMessage, bool popIn) {
    // True for an empty message as well as for one of spaces only; both clear the banner text. The
    // character is taken as unsigned because isspace is undefined for negative values.
    const bool blank = std::all_of(bannerMessage.begin(), bannerMessage.end(), [](unsigned char c) { return std::isspace(c); });
    if (auto* text = _BannerMessageText.Get()) text->SetText(blank ? std::string() : bannerMessage);
    if (!popIn) return;
    if (auto* banner = _BannerAnimator.Get()) {
        banner->ResetTrigger("PopOut");
        banner->SetTrigger("PopIn");
    }
}

void LoadingScreenSelectorController::TriggerPolaroidsLoading(const std::string& bannerMessage) {
    // Must come first: the dot and photo starters below launch no coroutine while the object is
    // inactive in the hierarchy.
    ShowView();
    if (auto* slides = _SlideShowContainer.Get()) slides->SetActive(true);
    if (auto* launch = _LaunchContainer.Get()) launch->SetActive(false);
    if (auto* banner = _BannerAnimator.Get()) {
        banner->ResetTrigger("PopOut");
        banner->SetTrigger("PopIn");
    }
    StartLoadingDotAnimation();
    StartPolaroids();
    // Only the text is set, because PopIn was already triggered above.
    SetBanner(bannerMessage, false);
}

void LoadingScreenSelectorController::TriggerLaunchLoading(const std::string& bannerMessage) {
    ShowView();
    if (auto* slides = _SlideShowContainer.Get()) slides->SetActive(false);
    if (auto* launch = _LaunchContainer.Get()) launch->SetActive(true);
    ConfigureZoom(_ZoomInHorizontalPosition, _ZoomInVerticalPosition);
    SetBanner(bannerMessage, true);
    StartLoadingDotAnimation();
}

void LoadingScreenSelectorController::TriggerHangarLoading(const std::string& bannerMessage) {
    ShowView();
    if (auto* slides = _SlideShowContainer.Get()) slides->SetActive(false);
    if (auto* launch = _LaunchContainer.Get()) launch->SetActive(true);
    ConfigureZoom(_ZoomInHangarHorizontalPosition, _ZoomInHangarVerticalPosition);
    SetBanner(bannerMessage, true);
    StartLoadingDotAnimation();
}

void LoadingScreenSelectorController::ConfigureZoom(float horizontal, float vertical) {
    auto* rect = _BackgroundsRT.Get();
    if (!rect) return;
    // Freed from layout once: later zooms only move and scale it.
    if (!configured_) FreeRectFromLayout(*rect, _LaunchAspectRatioFitter.Get());
    configured_ = true;
    const engine::Rect size = rect->rect();
    // The offset is a share of half the size, multiplied by the zoom because the content grows by
    // the same factor. A width of 1000 with horizontal 0.75 and zoom 3.4 gives -0.5 * 1000 * 0.75
    // * 3.4 = -1275; a share of 0 leaves that axis without offset.
    rect->SetAnchoredPosition({-0.5f * size.width * horizontal * _ZoomInSize, -0.5f * size.height * vertical * _ZoomInSize});
    rect->transform()->SetLocalScale({_ZoomInSize, _ZoomInSize, _ZoomInSize});
}

// ---- the loading text

std::string LoadingScreenSelectorController::DotText(const std::string& text, int dots) {
    std::string out = text;
    // Hidden dots are still laid out, so the text keeps its width while the dots change. With one
    // dot, "Load" becomes "Load." plus two dots at alpha 00, each followed by a return to full
    // alpha.
    for (int i = 0; i < 3; ++i) out += i < dots ? "." : "<alpha=#00>.<alpha=#FF>";
    return out;
}

void LoadingScreenSelectorController::StartLoadingDotAnimation() {
    StopLoadingDotAnimation();
    if (!gameObject()->activeInHierarchy()) return;
    _LoadingCoroutine = StartCoroutine(LoadingDots());
}

void LoadingScreenSelectorController::StopLoadingDotAnimation() {
    if (_LoadingCoroutine) StopCoroutine(_LoadingCoroutine);
    _LoadingCoroutine = {};
}

engine::Routine LoadingScreenSelectorController::LoadingDots() {
    // Translated once per start; a language change during the loop shows only after the next
    // start.
    const std::string text = KestrumGames::Localization::LocalizationUtilities::Translate(std::string(LOADING_LOC_KEY));
    for (int dots = 0;;) {
        if (auto* label = _LoadingText.Get()) label->SetText(DotText(text, dots));
        co_yield engine::WaitForSeconds(_TimeBetweenDots);
        // The label steps through 0, 1, 2 and 3 dots, each held for _TimeBetweenDots, then waits
        // one more frame and begins again at 0. The loop has no end of its own and runs until it
        // is stopped.
        if (++dots == 4) {
            co_yield nullptr;
            dots = 0;
        }
    }
}

// ---- the slide show

std::vector<int> LoadingScreenSelectorController::Rifa(int cantidadGanadores, int inicioRango, int finRango) {
    if (finRango < inicioRango) {
        engine::Debug::LogError("El inicio del rango no puede ser mayor que el final.");
        return {};
    }
    // Counted in long long because a range such as 0 to the largest int holds one number more than
    // an int can express.
    if (static_cast<long long>(finRango) - inicioRango + 1 < cantidadGanadores) {
        engine::Debug::LogError("No hay suficientes números en el rango para tantos ganadores.");
        return {};
    }
    std::vector<int> pool;
    for (int n = inicioRango; n <= finRango; ++n) pool.push_back(n);
    std::vector<int> drawn;
    for (int i = 0; i < cantidadGanadores; ++i) {
        // Picks a position in the shrinking pool, not a number, and the erase below keeps the
        // draws distinct. From 0 to 4, position 2 draws 2 and leaves 0, 1, 3, 4; position 2 would
        // then draw 3.
        const int at = engine::Random::Range(0, static_cast<int>(pool.size()));
        drawn.push_back(pool[static_cast<size_t>(at)]);
        pool.erase(pool.begin() + at);
    }
    return drawn;
}

void LoadingScreenSelectorController::StartPolaroids() {
    // A fade still running from an earlier start would raise the alphas that are reset to 0 below.
    if (_PolaroidCoroutine) StopCoroutine(_PolaroidCoroutine);
    _PolaroidCoroutine = {};
    for (auto& group : _PolaroidsCanvasGroup)
        if (auto* g = group.Get()) g->SetAlpha(0);
    // With fewer photos than frames, the frames past the photos stay hidden.
    const int frames = static_cast<int>(_PolaroidsImages.size());
    const int photos = static_cast<int>(_PolaroidsSprites.size());
    const int shown = std::min(frames, photos);
    if (shown < frames)
        engine::Debug::LogWarning(engine::Format("The slide show has {0} photos for {1} frames", photos, frames), this);
    // With no photos the range would be 0 to -1, which Rifa reports as an error, so it is not
    // called. Five photos for three frames draw three different indices from 0 to 4.
    const std::vector<int> drawn = shown > 0 ? Rifa(shown, 0, photos - 1) : std::vector<int>{};
    for (int i = 0; i < frames; ++i) {
        auto* image = _PolaroidsImages[static_cast<size_t>(i)].Get();
        if (!image) continue;
        const bool hasPhoto = i < static_cast<int>(drawn.size());
        image->gameObject()->SetActive(hasPhoto);
        if (hasPhoto) image->SetSprite(_PolaroidsSprites[static_cast<size_t>(drawn[static_cast<size_t>(i)])]);
    }
    // The photos are already assigned at this point; an inactive object just gets no fade.
    if (!gameObject()->activeInHierarchy()) return;
    _PolaroidCoroutine = StartCoroutine(Polaroids());
}

// Fades the groups in one after another in list order, with a pause after each. An empty reference
// changes nothing on screen but still takes its fade time and pause.
engine::Routine LoadingScreenSelectorController::Polaroids() {
    for (size_t i = 0; i < _PolaroidsCanvasGroup.size(); ++i) {
        float progress = 0;
        for (;;) {
            // The lower bound on the time prevents a division by zero, and the clamp makes the
            // last step land exactly on 1. With a fade time of 1 and frames of 0.25 seconds,
            // progress goes 0.25, 0.5, 0.75, 1.
            progress = std::clamp(progress + engine::Time::deltaTime() / std::max(_PolaroidFadeInTime, 0.0001f), 0.0f, 1.0f);
            if (auto* g = _PolaroidsCanvasGroup[i].Get()) g->SetAlpha(Vellora::ZRT::Interpolation::GetStep(progress, _PolaroidFadeInEase));
            if (progress >= 1) break;
            co_yield nullptr;
        }
        co_yield engine::WaitForSeconds(_TimeBetweenPolaroids);
    }
    // The routine ends by itself here, so it drops its own handle.
    _PolaroidCoroutine = {};
}

} // namespace Orvane::Frontend
