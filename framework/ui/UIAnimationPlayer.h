#pragma once
// Plays a preset on its own object: on demand, when enabled (PlayOnEnable), or in a loop
// (LoopAnimation: a freshly built sequence on the frame after each lap ends). Playing
// first completes the last sequence of every other player on the same object; disabling
// the object stops the player and completes its running sequence, for good.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/tweens/Sequence.h"
#include "framework/ui/UIAnimationBaseAsset.h"

#include <memory>
#include <vector>

namespace KestrumGames::UI::Common {

class UIAnimationPlayer : public engine::Behaviour {
    ENGINE_COMPONENT(UIAnimationPlayer)
public:
    void Reflect(engine::FieldVisitor& v) override;

    void Play();
    void Stop();
    void CompleteOtherAnimationPlayers();

    engine::Ref<UIAnimationBaseAsset> Animation;
    bool PlayOnEnable = false;
    bool LoopAnimation = false;
    std::shared_ptr<Tweens::Sequence> activeSequence;
    bool isPlaying = false;
    std::vector<engine::Ref<UIAnimationPlayer>> siblingAnimationPlayers;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace KestrumGames::UI::Common
