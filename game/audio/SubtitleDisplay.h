#pragma once
// One on-screen line of subtitle: the background fades in, then the text is revealed
// character by character (UTF-16 units, game time) and, when hidden, the background fades
// out and the text is cleared. While two lines blend on a timeline (`SetTransitioning`)
// a hide only stops the reveal and leaves the line as far as it got.
//
// On the touchscreen the rectangle's sides move in by the authored margins.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/input/InputManager.h"

#include <string>

namespace Orvane::Audio {

class SubtitleDisplay : public engine::Behaviour {
    ENGINE_COMPONENT(SubtitleDisplay)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::CanvasGroup> backgroundCanvasGroup;
    engine::Ref<engine::ui::TextComponent> subtitleText;
    float leftMarginWhenOnTouchscreen = 0.0f;
    float rightMarginWhenOnTouchscreen = 0.0f;
    bool enableBackground = true;
    float defaultRevealSpeed = 20.0f;
    float defaultRevealDelay = 0.2f;
    float defaultBackgroundFadeSpeed = 5.0f;
    float defaultFadeOutSpeed = 8.0f;

    // Speeds not above 0 and a negative delay take the defaults. The same text again while
    // visible keeps its reveal and only takes the new values.
    void SetSubtitle(const std::string& text, float revealSpd, float revealDly, float bgFadeSpd, float fadeSpd);
    void HideSubtitle();
    void SetTransitioning(bool value) { isTransitioning_ = value; }

    bool IsVisible() const { return isVisible_; }
    bool IsRevealing() const { return isRevealing_; }
    bool IsTransitioning() const { return isTransitioning_; }
    const std::string& CurrentText() const { return currentText_; }
    float revealSpeed() const { return revealSpeed_; }
    float revealDelay() const { return revealDelay_; }
    float backgroundFadeSpeed() const { return backgroundFadeSpeed_; }
    float fadeOutSpeed() const { return fadeOutSpeed_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ShowRoutine();
    engine::Routine FadeOutRoutine();
    void StopShow();
    void OnInputDeviceChanged(Input::InputManager::InputDeviceType type);

    std::string currentText_;
    bool isRevealing_ = false;
    bool isTransitioning_ = false;
    bool isVisible_ = false;
    engine::Coroutine revealCoroutine_;
    engine::Coroutine fadeCoroutine_;
    float revealSpeed_ = 0.0f;
    float revealDelay_ = 0.0f;
    float backgroundFadeSpeed_ = 0.0f;
    float fadeOutSpeed_ = 0.0f;
    bool followingDevice_ = false;
};

} // namespace Orvane::Audio
