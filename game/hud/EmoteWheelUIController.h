#pragma once
// The emote wheel's view: eight slots around a circle, one of them the help request. While
// the wheel is open the slot under the mouse (beyond the inner circle), under the finger
// (within the ring) or along the right stick is selected, and the selector turns smoothly to
// it. When the wheel closes the selected emote plays on the local ape; the help slot also
// asks the crew for help. Slot i covers the 45° sector around i × 45° clockwise from up.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizedString.h"

#include <array>

namespace KestrumGames::UI::Common {
class ViewUIController;
}
class TaskManifestSO;

namespace Orvane::Hud {

class EmoteSo;

class EmoteWheelUIController : public engine::Behaviour {
    ENGINE_COMPONENT(EmoteWheelUIController)
public:
    static constexpr int kSlotCount = 8;

    // ---- authored
    engine::Ref<KestrumGames::UI::Common::ViewUIController> viewUIController;
    engine::Ref<::TaskManifestSO> taskManifestSo;
    engine::Ref<engine::ui::Image> wheelBackgroundImage, wheelSelectorImage;
    engine::Ref<engine::ui::TextComponent> emoteNameLabel;
    KestrumGames::Localization::LocalizedString noneEmoteLocKey;
    engine::Color iconsSelectedColor{1, 1, 1, 1}, iconsUnselectedColor{1, 1, 1, 0.5f};
    int indexOfHelpOption = 0;
    std::array<engine::Ref<engine::ui::Image>, kSlotCount> imageSlots;
    std::array<engine::Ref<EmoteSo>, kSlotCount> emotes;
    float selectorEasingTime = 0.5f;
    float stickInputDeadZone = 0.5f;
    float innerWheelSizeAsScalarOfOuterWheel = 0.5f;
    engine::EventList<> onSelectionChanged;

    // ---- runtime
    engine::Ref<EmoteSo> selectedEmote, lastUsedEmote;
    float unscaledTimeAtLastEmoteSelection = -1e9f;
    engine::Quaternion previousSelectorRotation = engine::Quaternion::identity;
    engine::Quaternion targetSelectorRotation = engine::Quaternion::identity;
    bool wasUiCursorClicked = false;
    bool hasTouchBeenReleasedSinceViewShown = false;

    // ---- the wheel's geometry
    // The slot whose sector holds the direction (x right, y up); slot 0 for a zero vector.
    static int SlotForDirection(engine::Vector2 direction);
    // The selector's turn for a slot: −45 × slot degrees about the view axis.
    static engine::Quaternion SlotRotation(int slot);
    // The selector between the previous and the target turn, `elapsed` seconds after the
    // selection: ease-out quadratic over `easingTime`, the target once it has passed.
    static engine::Quaternion EasedRotation(engine::Quaternion previous, engine::Quaternion target, float elapsed,
                                            float easingTime);

    EmoteSo* GetEmoteForIndex(int index) const;
    int GetIndexForEmote(const EmoteSo* emote) const;
    void PlayEmote(EmoteSo* emote);
    // One input update of the open wheel (the view's object active).
    void OnInputUpdate();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Select(EmoteSo* emote, int slot);
    void SelectByDirection(engine::Vector2 direction);
    void SendHelpRequest();
    void TryRegisterInputUpdate();

    bool inputUpdateRegistered = false;
    bool openedHere = false;
};

} // namespace Orvane::Hud
