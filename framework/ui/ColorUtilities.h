#pragma once
// Play a colour preset on a UI image or a text label, once or looping, and put the
// colour the target had when the component was enabled back. A looping preset runs
// until Stop(), a disable, or the end of the target's object (its sequence is linked
// to it). Stop() completes the running pass at once.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/tweens/Sequence.h"
#include "framework/ui/UIColorSO.h"

#include <memory>
#include <string>

namespace KestrumGames::UI::Common {

// What both utilities share.
class ColorUtilityBase : public engine::Behaviour {
public:
    bool restoreColor = true;

    void SetColor(UIColorSO* uiColor);
    void Play(UIColorSO* uiColor, engine::Color endColor);
    virtual void Stop();

    bool isPlaying() const { return isPlaying_; }
    engine::Color originalColor() const { return originalColor_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual engine::ui::Graphic* Target() const = 0;
    virtual std::string MissingTargetError() const = 0;
    // What a preset of no duration does before it sets its colour.
    virtual void BeforeInstantColor() = 0;
    void StopSequence();
    bool CheckTarget() const;

    std::shared_ptr<Tweens::Sequence> activeSequence;
    std::shared_ptr<Tweens::Sequence> finishingSequence;
    bool isPlaying_ = false;
    engine::Color originalColor_;
};

class ImageUtility : public ColorUtilityBase {
    ENGINE_COMPONENT(ImageUtility)
public:
    engine::Ref<engine::ui::Image> image;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    engine::ui::Graphic* Target() const override;
    std::string MissingTargetError() const override;
    void BeforeInstantColor() override;
};

class TextLabelUtility : public ColorUtilityBase {
    ENGINE_COMPONENT(TextLabelUtility)
public:
    engine::Ref<engine::ui::TextComponent> text;
    void Reflect(engine::FieldVisitor& v) override;
    // Also puts the original colour back when restoreColor is set.
    void Stop() override;

protected:
    engine::ui::Graphic* Target() const override;
    std::string MissingTargetError() const override;
    void BeforeInstantColor() override { Stop(); }
};

} // namespace KestrumGames::UI::Common
