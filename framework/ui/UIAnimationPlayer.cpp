/*
 * Turns a preset into a running sequence on the component's own object. Each play ends what is
 * still running, has the preset build a new sequence, stores it in activeSequence and starts it
 * here. When looping, a callback at the end of that sequence leads back through the same path for
 * as long as isPlaying holds.
 */
#include "framework/ui/UIAnimationPlayer.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/FieldCodecs.h"
#include "engine/ui/RectTransform.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenUtils.h"

namespace KestrumGames::UI::Common {

void UIAnimationPlayer::Reflect(engine::FieldVisitor& v) {
    v("Animation", Animation);
    v("PlayOnEnable", PlayOnEnable);
    v("LoopAnimation", LoopAnimation);
}

void UIAnimationPlayer::Awake() {
    siblingAnimationPlayers.clear();
    for (auto* player : gameObject()->GetComponents<UIAnimationPlayer>())
        if (player != this) siblingAnimationPlayers.emplace_back(player);
}

void UIAnimationPlayer::OnEnable() {
    if (PlayOnEnable) Play();
}

void UIAnimationPlayer::OnDisable() { Stop(); }

void UIAnimationPlayer::CompleteOtherAnimationPlayers() {
    for (const auto& sibling : siblingAnimationPlayers)
        if (sibling && sibling->activeSequence) sibling->activeSequence->Complete(true, true);
}

void UIAnimationPlayer::Play() {
    if (!IsAlive() || !gameObject()->IsAlive()) return;
    CompleteOtherAnimationPlayers();
    isPlaying = true;
    auto* rect = engine::ui::RectTransform::Of(gameObject());
    if (!rect || !Animation) return;
    if (activeSequence && activeSequence->IsActive()) activeSequence->Stop(true, true);
    // The preset is told not to start the sequence, because the loop callback and the link have to
    // be added first.
    activeSequence = Animation->Play(rect, {}, true);
    if (LoopAnimation) {
        engine::Ref<UIAnimationPlayer> self(this);
        Tweens::TweenExtensions::AppendCallback(activeSequence, [self] {
            if (!self || !self->isPlaying) return;
            // The next lap is scheduled rather than started here, since Play stops and replaces
            // the very sequence whose callback is running.
            Tweens::TweenUtils::DelayedAction(
                [self] {
                    if (self) self->Play();
                },
                self->gameObject(), 0.0f);
        });
        Tweens::TweenExtensions::SetLink(activeSequence, gameObject());
    }
    activeSequence->Play(true);
}

void UIAnimationPlayer::Stop() {
    if (!engine::Application::isPlaying()) return;
    // Cleared before Complete, so a loop callback reached by completing sees false and schedules
    // no further lap.
    isPlaying = false;
    if (activeSequence && activeSequence->IsActive()) activeSequence->Complete(true, true);
}

} // namespace KestrumGames::UI::Common
