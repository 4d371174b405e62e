#pragma once
// The small parts the research screen is built from. They hold no research of their own: the
// screen hands them states and numbers, and they show them and raise their designer events.
// A selection skin colours its button by that button's state, in the normal look or, while
// the button is selected, the negative look.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizedString.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/progression/ResearchUpgradeTable.h"
#include "game/uicommon/AnimatedButtonController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Orvane::Research::UI {

using AnimatedButton = KestrumGames::UI::Common::AnimatedButtonController;

class ResearchUpgradeUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchUpgradeUIController)
public:
    int UpgradeIndex = 0;
    engine::Ref<engine::ui::Image> iconImage;
    KestrumGames::Localization::LocalizedString descriptionString;
    engine::Ref<engine::ui::TextComponent> currentPurchaseAmount;
    engine::Ref<AnimatedButton> button;
    engine::EventList<> onCanAfford, onCannotAfford, onMaxPurchased;
    // Bound to the screen that owns it: not called once that screen has gone.
    engine::OwnedDelegate<void()> onClickAction;

    bool MaxPurchased() const { return maxPurchased; }
    bool Affortable() const { return affortable; }

    void Initialize(engine::OwnedDelegate<void()> onClick, int ndx, std::shared_ptr<engine::render::Sprite> icon);
    void UpdateDisplay(int currentAmount, int totalAmount);
    std::string GetDescription() const;
    void UpdateAffordabilityState(bool canAfford, bool isMaxPurchased);
    // Runs the click action (the screen binds the button's selection to it).
    void OnSelect();
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    bool maxPurchased = false;
    bool affortable = false;
};

// The four state events shared by room and destination buttons.
template <class State>
struct UnlockStateEvents {
    engine::EventList<> onStateUnlocked, onStateReadyToUnlock, onStateCanAffordReadyToUnlock, onStateLocked;
    State currentState = State::Unknown;
    // Nothing when unchanged; otherwise stores it and raises the new state's event.
    void UpdateState(State newState) {
        if (newState == currentState) return;
        currentState = newState;
        switch (newState) {
        case State::Locked: onStateLocked.Invoke(); break;
        case State::ReadyToUnlock: onStateReadyToUnlock.Invoke(); break;
        case State::ReadyToUnlockCanAfford: onStateCanAffordReadyToUnlock.Invoke(); break;
        case State::Unlocked: onStateUnlocked.Invoke(); break;
        case State::Unknown: break;
        }
    }
};

class ResearchRoomButtonUIController : public engine::Behaviour, public UnlockStateEvents<Progression::RoomUnlockState> {
    ENGINE_COMPONENT(ResearchRoomButtonUIController)
public:
    engine::Ref<engine::ui::TextComponent> currentPurchaseAmount, affordableUpgradesCount;
    engine::Ref<AnimatedButton> button;
    engine::EventList<> onCanAfford, onCannotAfford;

    Progression::RoomUnlockState CurrentState() const { return currentState; }
    Progression::RoomUnlockState GetCurrentState() const { return currentState; }
    void UpdateDisplay(int currentAmount, int totalAmount);
    // Shows the count and raises its event on every call.
    void UpdateAffordabilityState(bool canAfford, int affordableCount);
    void Reflect(engine::FieldVisitor& v) override;
};

class ResearchDifficultyButtonUIController : public engine::Behaviour, public UnlockStateEvents<Progression::DifficultyUnlockState> {
    ENGINE_COMPONENT(ResearchDifficultyButtonUIController)
public:
    engine::Ref<AnimatedButton> button;
    Progression::DifficultyUnlockState CurrentState() const { return currentState; }
    Progression::DifficultyUnlockState GetCurrentState() const { return currentState; }
    void Reflect(engine::FieldVisitor& v) override;
};

// The research balance, grouped by thousands. With `UseNetworkedBalance` a peer that is not
// the game manager's state authority shows the master client's balance.
class ResearchBalanceUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchBalanceUIController)
public:
    engine::Ref<engine::ui::TextComponent> researchBalanceText;
    int cachedResearchBalance = -1;
    bool UseNetworkedBalance = false;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

// The longest endless-mode distance, grouped by thousands, with "km" right behind.
class EndlessDistanceTraveledUIController : public engine::Behaviour {
    ENGINE_COMPONENT(EndlessDistanceTraveledUIController)
public:
    engine::Ref<engine::ui::TextComponent> endlessDistanceText;
    std::int64_t cachedEndlessDistance = -1;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

class ResearchTutorialUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchTutorialUIController)
public:
    engine::Ref<Progression::ResearchConfigSO> researchConfig;
    engine::EventList<> shouldShowTutorial, shouldHideTutorial, onKitchenClicked;
    void CheckAndShowTutorial() { shouldHideTutorial.Invoke(); }
    void HideTutorial() { shouldHideTutorial.Invoke(); }
    void OnKitchenPurchase() { shouldHideTutorial.Invoke(); }
    void OnKitchenClicked() { onKitchenClicked.Invoke(); }
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override { CheckAndShowTutorial(); }
};

// ---- selection skins

// A colour per look: [0] normal, [1] negative (selected).
struct LookColors {
    engine::Color normal = engine::Color::white;
    engine::Color negative = engine::Color::white;
    const engine::Color& Of(bool negativeLook) const { return negativeLook ? negative : normal; }
};

// The two looks of a selection skin; each skin colours its parts in Apply.
class ResearchSelectionSkin : public engine::Behaviour {
public:
    void SetNomalButton() { Apply(lastNegative = false); }
    void SetNegativeButton() { Apply(lastNegative = true); }
    bool LastLookNegative() const { return lastNegative; }

protected:
    virtual void Apply(bool negative) = 0;

private:
    bool lastNegative = false;
};

class ResearchRoomSelectionButtonController : public ResearchSelectionSkin {
    ENGINE_COMPONENT(ResearchRoomSelectionButtonController)
public:
    engine::Ref<ResearchRoomButtonUIController> lockStateController;
    engine::Ref<engine::ui::Image> vesselIcon, vesselBackground, roomIcon, border, background;
    engine::Color vesselAffortableColor = engine::Color::white, vesselNonAffortableColor = engine::Color::white;
    // Per state (Locked, ReadyToUnlock, ReadyToUnlockCanAfford, Unlocked) and look.
    LookColors roomIconLocked, roomIconReadyToUnlock, roomIconReadyToUnlockCanAfford, roomIconUnlocked;
    LookColors borderLocked, borderReadyToUnlock, borderReadyToUnlockCanAfford, borderUnlocked;
    LookColors backgroundLocked, backgroundReadyToUnlock, backgroundReadyToUnlockCanAfford, backgroundUnlocked;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Apply(bool negative) override;
};

class ResearchPlanetSelectionButtonController : public ResearchSelectionSkin {
    ENGINE_COMPONENT(ResearchPlanetSelectionButtonController)
public:
    engine::Ref<ResearchDifficultyButtonUIController> lockStateController;
    engine::Ref<engine::GameObject> SelectableArrow, UnlockableArrow, LockedArrow, AffortableVessel, NonAffortableVessel;
    engine::Ref<engine::ui::Image> planet, border, background;
    std::shared_ptr<engine::render::Material> grayscaleMaterial;
    LookColors borderLocked, borderReadyToUnlock, borderReadyToUnlockCanAfford, borderUnlocked;
    engine::Color backgroundNormalColor = engine::Color::white, backgroundNegativeColor = engine::Color::white;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Apply(bool negative) override;

private:
    std::shared_ptr<engine::render::Material> ownMaterial;
    bool ownMaterialKnown = false;
};

class ResearchUpgradeSelectionButtonController : public ResearchSelectionSkin {
    ENGINE_COMPONENT(ResearchUpgradeSelectionButtonController)
public:
    engine::Ref<ResearchUpgradeUIController> lockStateController;
    engine::Ref<engine::ui::Image> vesselIcon, counterBackground, border, background;
    engine::Color vesselAffortableColor = engine::Color::white, vesselNonAffortableColor = engine::Color::white;
    LookColors counterBackgroundCantUpgrade, counterBackgroundAffortable, counterBackgroundMaxPurchased;
    LookColors borderCantUpgrade, borderAffortable, borderMaxPurchased;
    LookColors backgroundCantUpgrade, backgroundAffortable, backgroundMaxPurchased;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Apply(bool negative) override;
};

// The summary's button that opens research: its parts take the look's colours while the
// button can be pressed, and the disabled ones while it cannot.
class ViewResearchUpgradeButtonController : public ResearchSelectionSkin {
    ENGINE_COMPONENT(ViewResearchUpgradeButtonController)
public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::TextComponent> pointsTxt;
    engine::Ref<engine::ui::Image> currency, flask, border, background;
    LookColors pointsTxtEnabled, pointsTxtDisabled;
    LookColors currencyEnabled, currencyDisabled, flaskEnabled, flaskDisabled;
    LookColors borderEnabled, borderDisabled, backgroundEnabled, backgroundDisabled;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Apply(bool negative) override;
    // The button's interactable flag can change without a new look.
    void Update() override;

private:
    bool appliedInteractable = false;
    bool applied = false;
};

} // namespace Orvane::Research::UI
