#pragma once
// A bubble on the research screen's button that tells the player they can buy something now.
// It counts like the research badge, from the local player's own saved progress. Hidden (size
// zero) from the start, it pops up with its sound `_WaitBeforePop` seconds after it comes into
// view when there is something to buy, showing "!"; the screen's events switch it between the
// count and the exclamation, and it hides again (text "X") when the research screen closes.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/audio/AudioEventEmitter.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/utilities/Interpolation.h"

class AvailableUpgradesUiBubble : public engine::Behaviour {
    ENGINE_COMPONENT(AvailableUpgradesUiBubble)
public:
    float _WaitBeforePop = 1;
    float _PopDuration = 0.3f;
    Vellora::ZRT::Ease _PopEase = Vellora::ZRT::Ease::OutQuad;
    engine::Ref<engine::ui::TextComponent> _Text;
    engine::Ref<engine::ui::RectTransform> _BubbleRT;
    engine::Ref<Orvane::Progression::ResearchConfigSO> _ResearchConfig;
    engine::Ref<KestrumGames::Audio::AudioEventEmitter> _PopSfx;
    engine::Ref<KestrumGames::UI::Common::UIAnimationPlayer> _AnimationPlayer;
    // The authored size, taken when the bubble wakes.
    engine::Vector2 _OriginalSizeDelta;

    // What the player could buy now; 0 without configuration or saved progress.
    int AvailableUpgrades() const;
    void SetUpgradesCount();
    bool CheckUpgradesCount();
    void ShowAvailableUpgrades(int available);
    void CheckUpgradesExclamation();
    void ShowExclamation();
    void SetExclamationText();
    void HideBubble();
    bool IsPopping() const { return pop_.IsRunning(); }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine Pop();
    void SetText(const std::string& text);
    void SetSize(engine::Vector2 size);
    engine::Coroutine pop_;
};
