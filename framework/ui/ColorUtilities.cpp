/*
 * Colours a UI graphic from a preset, either at once or through a tween sequence that can loop.
 * SetColor chooses between the two by the preset's duration; Play builds one pass, and for a
 * looping preset the last step of the pass calls Play again. isPlaying_ decides whether that next
 * pass starts. Enabling records the graphic's colour and disabling can put it back.
 */
#include "framework/ui/ColorUtilities.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenUtils.h"

namespace KestrumGames::UI::Common {

using engine::Color;
using Tweens::TweenExtensions;

void UIColorSO::Reflect(engine::FieldVisitor& v) {
    v("Color", Color);
    v("AlphaOnly", AlphaOnly);
    v("Duration", Duration);
    v("Easing", Easing);
    v("StartDelay", StartDelay);
    v("Looping", Looping);
}

bool ColorUtilityBase::CheckTarget() const {
    if (Target()) return true;
    engine::Debug::LogError(MissingTargetError(), this);
    return false;
}

void ColorUtilityBase::StopSequence() {
    if (activeSequence && activeSequence->IsActive()) activeSequence->Stop(true, true);
}

void ColorUtilityBase::OnEnable() {
    if (!CheckTarget()) return;
    originalColor_ = Target()->color();
}

void ColorUtilityBase::OnDisable() {
    if (!CheckTarget()) return;
    // Stops first, so that a running sequence cannot write over the restored colour.
    Stop();
    if (restoreColor) Target()->SetColor(originalColor_);
}

void ColorUtilityBase::SetColor(UIColorSO* uiColor) {
    if (!CheckTarget() || !uiColor) return;
    if (uiColor->Duration > 0) {
        Play(uiColor, uiColor->Color);
        return;
    }
    BeforeInstantColor();
    Target()->SetColor(uiColor->Color);
}

void ColorUtilityBase::Play(UIColorSO* uiColor, Color endColor) {
    engine::ui::Graphic* target = Target();
    if (!target || !uiColor) return;
    // Read before StopSequence, which may still change the colour by completing the old sequence.
    const Color startColor = target->color();
    if (uiColor->AlphaOnly) endColor = Color(startColor.r, startColor.g, startColor.b, endColor.a);
    isPlaying_ = true;
    StopSequence();

    activeSequence = Tweens::TweenUtils::CreateSequence();
    auto colour = TweenExtensions::TweenColor(target, endColor, uiColor->Duration);
    TweenExtensions::SetDelay(TweenExtensions::SetEase(colour, uiColor->Easing), uiColor->StartDelay);
    TweenExtensions::Append(activeSequence, colour);
    TweenExtensions::SetLink(activeSequence, target->gameObject());
    if (uiColor->Looping != UIColorSO::LoopType::None) {
        // Refs instead of raw pointers: the component or the preset may be destroyed before the
        // callback runs, and Get then gives null.
        engine::Ref<ColorUtilityBase> self(this);
        engine::Ref<UIColorSO> preset(uiColor);
        TweenExtensions::AppendCallback(activeSequence, [self, preset, startColor, endColor] {
            ColorUtilityBase* me = self.Get();
            UIColorSO* p = preset.Get();
            if (!me || !p || !me->Target()) return;
            // This pass is ending: the next one must not stop (and so complete) it again,
            // and it stays owned until the manager is done with it.
            me->finishingSequence = std::move(me->activeSequence);
            // Each pass swaps the ends: after alpha 1 to 0.2, the next Play aims at 1 and reads
            // 0.2 as its start, which becomes the goal of the pass after it.
            if (p->Looping == UIColorSO::LoopType::BackAndForth) {
                if (me->isPlaying_) me->Play(p, startColor);
            } else {
                // Play takes its start from the target's current colour, so the jump back must
                // come first.
                me->Target()->SetColor(startColor);
                if (me->isPlaying_) me->Play(p, endColor);
            }
        });
    }
    activeSequence->Play(true);
}

void ColorUtilityBase::Stop() {
    // Cleared before the sequence is stopped: stopping completes it, and the loop callback would
    // otherwise start another pass.
    isPlaying_ = false;
    StopSequence();
}

void ImageUtility::Reflect(engine::FieldVisitor& v) {
    v("image", image);
    v("restoreColor", restoreColor);
}

engine::ui::Graphic* ImageUtility::Target() const { return image.Get(); }

std::string ImageUtility::MissingTargetError() const { return "ImageUtility " + gameObject()->name() + " Image not set"; }

void ImageUtility::BeforeInstantColor() {
    isPlaying_ = false;
    StopSequence();
}

void TextLabelUtility::Reflect(engine::FieldVisitor& v) {
    v("text", text);
    v("restoreColor", restoreColor);
}

engine::ui::Graphic* TextLabelUtility::Target() const { return text.Get(); }

std::string TextLabelUtility::MissingTargetError() const {
    return "TextLabelUtility " + gameObject()->name() + " Text not set";
}

void TextLabelUtility::Stop() {
    ColorUtilityBase::Stop();
    // Comes after the base Stop so that the completed sequence does not have the last word on the
    // colour.
    if (restoreColor && Target()) Target()->SetColor(originalColor_);
}

} // namespace KestrumGames::UI::Common
