#pragma once
// Opens and closes the emote wheel: held open while the emote button is down (releasing it
// closes the wheel and the chosen emote plays), or toggled open by the on-screen emote
// button on touch screens (a tap released on the wheel closes it). The wheel's view follows
// the state: shown when it leaves Closed, hidden when it enters it. While the local ape
// cannot emote (stunned, downed, carried, seated, at a station…) the wheel stays closed.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

#include <cstdint>

namespace KestrumGames::UI::Common {
class ViewUIController;
} // namespace KestrumGames::UI::Common
namespace Orvane::UICommon {
class ViewUIReferenceAsset;
} // namespace Orvane::UICommon
namespace Orvane::Core {
class ControllerGuidePromptSo;
} // namespace Orvane::Core

namespace Orvane::Hud {

class EmoteWheelLauncher : public Utils::Singleton<EmoteWheelLauncher> {
    ENGINE_COMPONENT(EmoteWheelLauncher)
public:
    enum class EmoteWheelState : std::int32_t { Closed = 0, HeldOpen = 1, ToggledOpen = 2 };

    // ---- authored
    engine::Ref<UICommon::ViewUIReferenceAsset> emoteWheelViewAsset;
    engine::Ref<Core::ControllerGuidePromptSo> emoteWheelControllerGuide;

    // ---- runtime
    EmoteWheelState currentWheelState = EmoteWheelState::Closed;
    bool wasEmoteWheelHeld = false;
    engine::Event<bool> OnEmoteWheelOpenedOrClosed;
    bool emotesEnabled = false;

    bool IsPersistentSingleton() const override { return false; }

    // The wheel's view is showing or shown and not hiding; false without a view.
    bool IsEmoteWheelShowing() const;
    void CloseEmoteWheel();
    void RequestCloseEmoteWheel() { CloseEmoteWheel(); }
    // The on-screen emote button.
    void OnEmoteTouchButtonTapped();
    // One input update with the hold button's state; nothing while emotes are disabled.
    void ApplyHoldOpenInput(bool pressed);

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
    void Update() override;
    void OnOnDestroy() override;

private:
    void OnInputUpdate();
    void TryRegisterInputUpdate();
    void Open(EmoteWheelState state);
    KestrumGames::UI::Common::ViewUIController* View() const;
    static bool AreEmotesPossible();

    bool inputUpdateRegistered = false;
};

} // namespace Orvane::Hud
