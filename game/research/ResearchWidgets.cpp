/*
 * Shows research state on buttons, counters and selection skins. Data takes two steps: a caller
 * stores a state or affordability flag in a button controller, and the matching skin reads it back
 * through lockStateController when its look is set. The state must therefore be updated before the
 * look, or the skin paints the previous one. The two counters and the view-research button work
 * differently: they poll in Update and redraw only when the polled value differs from the one last
 * shown. References that are not alive are skipped throughout, so a widget with parts left out
 * still works.
 */
#include "game/research/ResearchWidgets.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/localization/CultureInfo.h"
#include "engine/text/FormatNumber.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerProgress.h"

namespace Orvane::Research::UI {

namespace {

// "N0" groups digits and drops decimals by the current culture's rules: 1234567 becomes
// "1,234,567" in US English and "1.234.567" in German.
std::string GroupedNumber(std::int64_t value) {
    return engine::ToString(value, "N0", engine::localization::CultureInfo::CurrentCulture().NumberFormat());
}

// A look pair is authored as "<name>Color" and "<name>NegativeColor".
#define ORVANE_LOOK_FIELDS(name) \
    v(#name "Color", name.normal); \
    v(#name "NegativeColor", name.negative)

// Skips an image that is not alive, so the Apply methods can tint every part without checking each
// one first.
void TintImage(const engine::Ref<engine::ui::Image>& image, const engine::Color& c) {
    if (image.IsAlive()) image->SetColor(c);
}

// Switches the image's whole game object rather than just its colour or sprite.
void ShowObject(const engine::Ref<engine::ui::Image>& image, bool shown) {
    if (image.IsAlive()) image->gameObject()->SetActive(shown);
}

void ShowObject(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go.IsAlive()) go->SetActive(shown);
}

// True when this peer shows the master client's balance instead of its own.
bool ReadsNetworkedBalance(const Session::GameManager* gm) { return gm && !gm->HasStateAuthority(); }

} // namespace

// ---- upgrade

void ResearchUpgradeUIController::Initialize(engine::OwnedDelegate<void()> onClick, int ndx,
                                             std::shared_ptr<engine::render::Sprite> icon) {
    onClickAction = std::move(onClick);
    UpgradeIndex = ndx;
    // A null icon keeps the sprite the image already has.
    if (icon && iconImage.IsAlive()) iconImage->SetSprite(std::move(icon));
}

void ResearchUpgradeUIController::UpdateDisplay(int currentAmount, int totalAmount) {
    if (currentPurchaseAmount.IsAlive()) currentPurchaseAmount->SetText(Progression::CounterText(currentAmount, totalAmount));
}

// Translated anew on each call and not cached here, so callers that show the text have to ask
// again to pick up a change.
std::string ResearchUpgradeUIController::GetDescription() const {
    return KestrumGames::Localization::LocalizationUtilities::Translate(descriptionString);
}

// Both flags are stored before an event is raised, so a listener that reads MaxPurchased() or
// Affortable() sees the new values. Exactly one of the three events is raised per call, even when
// nothing changed, and maxed wins: with canAfford and isMaxPurchased both true, only
// onMaxPurchased runs.
void ResearchUpgradeUIController::UpdateAffordabilityState(bool canAfford, bool isMaxPurchased) {
    affortable = canAfford;
    maxPurchased = isMaxPurchased;
    if (isMaxPurchased) onMaxPurchased.Invoke();
    else if (canAfford) onCanAfford.Invoke();
    else onCannotAfford.Invoke();
}

void ResearchUpgradeUIController::OnSelect() {
    // Two separate conditions: the first covers an upgrade that was never given an action, the
    // second an action whose owner has gone.
    if (onClickAction && onClickAction.IsTargetAlive()) onClickAction();
}

// The click action and the two affordability flags are not listed: they exist only at run time,
// set by Initialize and UpdateAffordabilityState.
void ResearchUpgradeUIController::Reflect(engine::FieldVisitor& v) {
    v("UpgradeIndex", UpgradeIndex);
    v("iconImage", iconImage);
    v("descriptionString", descriptionString);
    v("currentPurchaseAmount", currentPurchaseAmount);
    v("button", button);
    v("onCanAfford", onCanAfford);
    v("onCannotAfford", onCannotAfford);
    v("onMaxPurchased", onMaxPurchased);
}

void ResearchUpgradeUIController::Methods(engine::MethodList& m) {
    // The base class adds its own entries first; without this call they would be missing from the
    // list.
    Behaviour::Methods(m);
    m("OnSelect", &ResearchUpgradeUIController::OnSelect);
}

// ---- room and destination buttons

void ResearchRoomButtonUIController::UpdateDisplay(int currentAmount, int totalAmount) {
    if (currentPurchaseAmount.IsAlive()) currentPurchaseAmount->SetText(Progression::CounterText(currentAmount, totalAmount));
}

// The count and the flag are independent inputs: canAfford alone picks the event, and the number
// is only displayed.
void ResearchRoomButtonUIController::UpdateAffordabilityState(bool canAfford, int affordableCount) {
    if (affordableUpgradesCount.IsAlive()) affordableUpgradesCount->SetText(std::to_string(affordableCount));
    if (canAfford) onCanAfford.Invoke();
    else onCannotAfford.Invoke();
}

// currentState is left out, so it starts as Unknown and the first real state passed to UpdateState
// always counts as a change and raises its event.
void ResearchRoomButtonUIController::Reflect(engine::FieldVisitor& v) {
    v("currentPurchaseAmount", currentPurchaseAmount);
    v("affordableUpgradesCount", affordableUpgradesCount);
    v("button", button);
    v("onStateUnlocked", onStateUnlocked);
    v("onStateReadyToUnlock", onStateReadyToUnlock);
    v("onStateCanAffordReadyToUnlock", onStateCanAffordReadyToUnlock);
    v("onStateLocked", onStateLocked);
    v("onCanAfford", onCanAfford);
    v("onCannotAfford", onCannotAfford);
}

void ResearchDifficultyButtonUIController::Reflect(engine::FieldVisitor& v) {
    v("button", button);
    v("onStateUnlocked", onStateUnlocked);
    v("onStateReadyToUnlock", onStateReadyToUnlock);
    v("onStateCanAffordReadyToUnlock", onStateCanAffordReadyToUnlock);
    v("onStateLocked", onStateLocked);
}

// ---- counters

void ResearchBalanceUIController::Update() {
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    if (!progress) return;
    const Session::GameManager* gm = Session::GameManager::Instance();
    // A null game manager makes ReadsNetworkedBalance false, so gm is dereferenced only when it
    // exists; in that case, as on the state authority, the local progress supplies the number.
    const int balance = UseNetworkedBalance && ReadsNetworkedBalance(gm) ? gm->NetworkedResearchBalance.Get()
                                                                          : progress->GetPlayerResearch();
    // The label is tested before the cache is written, so a value is never marked as shown while
    // there is no label to show it. The cache starts at -1, which lets a balance of 0 be written
    // on the first pass.
    if (!researchBalanceText.IsAlive() || balance == cachedResearchBalance) return;
    cachedResearchBalance = balance;
    researchBalanceText->SetText(GroupedNumber(balance));
}

void ResearchBalanceUIController::Reflect(engine::FieldVisitor& v) {
    v("researchBalanceText", researchBalanceText);
    v("UseNetworkedBalance", UseNetworkedBalance);
}

void EndlessDistanceTraveledUIController::Update() {
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    if (!progress) return;
    const std::int64_t distance = progress->GetEndlessDistanceTraveled();
    // Same order as in the balance counter: no label, no cache update. A distance of 12345 reads
    // "12,345km" in US English.
    if (!endlessDistanceText.IsAlive() || distance == cachedEndlessDistance) return;
    cachedEndlessDistance = distance;
    endlessDistanceText->SetText(GroupedNumber(distance) + "km");
}

void EndlessDistanceTraveledUIController::Reflect(engine::FieldVisitor& v) { v("endlessDistanceText", endlessDistanceText); }

void ResearchTutorialUIController::Reflect(engine::FieldVisitor& v) {
    v("researchConfig", researchConfig);
    v("shouldShowTutorial", shouldShowTutorial);
    v("shouldHideTutorial", shouldHideTutorial);
    v("onKitchenClicked", onKitchenClicked);
}

// ---- skins

void ResearchRoomSelectionButtonController::Apply(bool negative) {
    // Without a live controller the state is Unknown, which takes the default branch below and
    // keeps the unlocked colours.
    const Progression::RoomUnlockState state = lockStateController.IsAlive() ? lockStateController->currentState : Progression::RoomUnlockState::Unknown;
    const LookColors *icon = &roomIconUnlocked, *edge = &borderUnlocked, *back = &backgroundUnlocked;
    switch (state) {
    case Progression::RoomUnlockState::Locked: icon = &roomIconLocked, edge = &borderLocked, back = &backgroundLocked; break;
    case Progression::RoomUnlockState::ReadyToUnlock:
        icon = &roomIconReadyToUnlock, edge = &borderReadyToUnlock, back = &backgroundReadyToUnlock;
        break;
    case Progression::RoomUnlockState::ReadyToUnlockCanAfford:
        icon = &roomIconReadyToUnlockCanAfford, edge = &borderReadyToUnlockCanAfford, back = &backgroundReadyToUnlockCanAfford;
        break;
    default: break;
    }
    TintImage(roomIcon, icon->Of(negative));
    TintImage(border, edge->Of(negative));
    TintImage(background, back->Of(negative));
    // The vessel parts belong to the two ready states only; locked, unlocked and unknown rooms
    // hide them.
    const bool ready = state == Progression::RoomUnlockState::ReadyToUnlock || state == Progression::RoomUnlockState::ReadyToUnlockCanAfford;
    ShowObject(vesselIcon, ready);
    ShowObject(vesselBackground, ready);
    if (!ready) return;
    TintImage(vesselIcon, state == Progression::RoomUnlockState::ReadyToUnlockCanAfford ? vesselAffortableColor : vesselNonAffortableColor);
    // The vessel background borrows the border's colour and has none of its own. For a selected
    // room in ReadyToUnlockCanAfford that is borderReadyToUnlockCanAfford.negative, while the
    // vessel icon takes vesselAffortableColor in either look.
    TintImage(vesselBackground, edge->Of(negative));
}

void ResearchRoomSelectionButtonController::Reflect(engine::FieldVisitor& v) {
    v("lockStateController", lockStateController);
    v("vesselIcon", vesselIcon);
    v("vesselBackground", vesselBackground);
    v("roomIcon", roomIcon);
    v("border", border);
    v("background", background);
    v("vesselAffortableColor", vesselAffortableColor);
    v("vesselNonAffortableColor", vesselNonAffortableColor);
    // Each use expands to two entries: roomIconLocked gives "roomIconLockedColor" and
    // "roomIconLockedNegativeColor". The key comes from the member's name, so renaming the member
    // also changes the authored key.
    ORVANE_LOOK_FIELDS(roomIconLocked);
    ORVANE_LOOK_FIELDS(roomIconReadyToUnlock);
    ORVANE_LOOK_FIELDS(roomIconReadyToUnlockCanAfford);
    ORVANE_LOOK_FIELDS(roomIconUnlocked);
    ORVANE_LOOK_FIELDS(borderLocked);
    ORVANE_LOOK_FIELDS(borderReadyToUnlock);
    ORVANE_LOOK_FIELDS(borderReadyToUnlockCanAfford);
    ORVANE_LOOK_FIELDS(borderUnlocked);
    ORVANE_LOOK_FIELDS(backgroundLocked);
    ORVANE_LOOK_FIELDS(backgroundReadyToUnlock);
    ORVANE_LOOK_FIELDS(backgroundReadyToUnlockCanAfford);
    ORVANE_LOOK_FIELDS(backgroundUnlocked);
}

void ResearchPlanetSelectionButtonController::Apply(bool negative) {
    // The planet's own material has to be read before the first SetMaterial below; later the image
    // may already carry the grayscale one, and the original would be lost. The separate flag makes
    // this happen once, even if the material read was null.
    if (planet.IsAlive() && !ownMaterialKnown) {
        ownMaterial = planet->material();
        ownMaterialKnown = true;
    }
    const Progression::DifficultyUnlockState state =
        lockStateController.IsAlive() ? lockStateController->currentState : Progression::DifficultyUnlockState::Unknown;
    const LookColors* edge = &borderUnlocked;
    engine::Ref<engine::GameObject> arrow = SelectableArrow;
    // These defaults describe a locked destination: gray planet, no vessel. The ready states each
    // switch on one vessel, and only the default branch, for Unlocked and Unknown, restores the
    // planet's own material.
    bool affordable = false, notAffordable = false, gray = true;
    switch (state) {
    case Progression::DifficultyUnlockState::Locked: edge = &borderLocked, arrow = LockedArrow; break;
    case Progression::DifficultyUnlockState::ReadyToUnlock: edge = &borderReadyToUnlock, arrow = UnlockableArrow, notAffordable = true; break;
    case Progression::DifficultyUnlockState::ReadyToUnlockCanAfford:
        edge = &borderReadyToUnlockCanAfford, arrow = UnlockableArrow, affordable = true;
        break;
    default: gray = false; break;
    }
    TintImage(border, edge->Of(negative));
    // At most the arrow chosen for the state is shown, and only in the negative look. A selected
    // Locked destination shows LockedArrow and hides the other two; once deselected, all three are
    // hidden.
    for (const auto* a : {&SelectableArrow, &UnlockableArrow, &LockedArrow})
        ShowObject(*a, negative && a->Get() == arrow.Get());
    ShowObject(AffortableVessel, affordable);
    ShowObject(NonAffortableVessel, notAffordable);
    if (planet.IsAlive()) planet->SetMaterial(gray ? grayscaleMaterial : ownMaterial);
    TintImage(background, negative ? backgroundNegativeColor : backgroundNormalColor);
}

void ResearchPlanetSelectionButtonController::Reflect(engine::FieldVisitor& v) {
    v("lockStateController", lockStateController);
    v("SelectableArrow", SelectableArrow);
    v("UnlockableArrow", UnlockableArrow);
    v("LockedArrow", LockedArrow);
    v("AffortableVessel", AffortableVessel);
    v("NonAffortableVessel", NonAffortableVessel);
    v("planet", planet);
    v("grayscaleMaterial", grayscaleMaterial);
    v("border", border);
    v("background", background);
    ORVANE_LOOK_FIELDS(borderLocked);
    ORVANE_LOOK_FIELDS(borderReadyToUnlock);
    ORVANE_LOOK_FIELDS(borderReadyToUnlockCanAfford);
    ORVANE_LOOK_FIELDS(borderUnlocked);
    // The background has one colour pair for all states, and its keys say "Normal", so the look
    // macro, which would produce "backgroundColor", does not fit.
    v("backgroundNormalColor", backgroundNormalColor);
    v("backgroundNegativeColor", backgroundNegativeColor);
}

void ResearchUpgradeSelectionButtonController::Apply(bool negative) {
    const ResearchUpgradeUIController* c = lockStateController.Get();
    // Without a controller both flags are false, giving the "CantUpgrade" colours and a visible
    // vessel in its non-affordable colour.
    const bool maxed = c && c->MaxPurchased();
    // Excluding maxed keeps the three cases apart, in the same priority as
    // UpdateAffordabilityState, which can store both flags as true.
    const bool affordable = c && !maxed && c->Affortable();
    const LookColors* counter = maxed ? &counterBackgroundMaxPurchased : affordable ? &counterBackgroundAffortable : &counterBackgroundCantUpgrade;
    const LookColors* edge = maxed ? &borderMaxPurchased : affordable ? &borderAffortable : &borderCantUpgrade;
    const LookColors* back = maxed ? &backgroundMaxPurchased : affordable ? &backgroundAffortable : &backgroundCantUpgrade;
    TintImage(counterBackground, counter->Of(negative));
    TintImage(border, edge->Of(negative));
    TintImage(background, back->Of(negative));
    ShowObject(vesselIcon, !maxed);
    if (!maxed) TintImage(vesselIcon, affordable ? vesselAffortableColor : vesselNonAffortableColor);
}

void ResearchUpgradeSelectionButtonController::Reflect(engine::FieldVisitor& v) {
    v("lockStateController", lockStateController);
    v("vesselIcon", vesselIcon);
    v("counterBackground", counterBackground);
    v("border", border);
    v("background", background);
    v("vesselAffortableColor", vesselAffortableColor);
    v("vesselNonAffortableColor", vesselNonAffortableColor);
    ORVANE_LOOK_FIELDS(counterBackgroundCantUpgrade);
    ORVANE_LOOK_FIELDS(counterBackgroundAffortable);
    ORVANE_LOOK_FIELDS(counterBackgroundMaxPurchased);
    ORVANE_LOOK_FIELDS(borderCantUpgrade);
    ORVANE_LOOK_FIELDS(borderAffortable);
    ORVANE_LOOK_FIELDS(borderMaxPurchased);
    ORVANE_LOOK_FIELDS(backgroundCantUpgrade);
    ORVANE_LOOK_FIELDS(backgroundAffortable);
    ORVANE_LOOK_FIELDS(backgroundMaxPurchased);
}

void ViewResearchUpgradeButtonController::Apply(bool negative) {
    const bool interactable = button.IsAlive() && button->interactable();
    // Remembers which interactable value these colours stand for; Update compares against it. A
    // missing button counts as not interactable and gets the disabled colours.
    appliedInteractable = interactable;
    applied = true;
    // Two choices in one: interactable selects the colour pair, then the look selects within it. A
    // disabled button in the negative look takes, for its border, borderDisabled.negative.
    auto pick = [&](const LookColors& enabled, const LookColors& disabled) {
        return (interactable ? enabled : disabled).Of(negative);
    };
    // The points label is a text component, not an image, so it cannot go through TintImage and
    // needs its own alive check.
    if (pointsTxt.IsAlive()) pointsTxt->SetColor(pick(pointsTxtEnabled, pointsTxtDisabled));
    TintImage(currency, pick(currencyEnabled, currencyDisabled));
    TintImage(flask, pick(flaskEnabled, flaskDisabled));
    TintImage(border, pick(borderEnabled, borderDisabled));
    TintImage(background, pick(backgroundEnabled, backgroundDisabled));
}

void ViewResearchUpgradeButtonController::Update() {
    const bool interactable = button.IsAlive() && button->interactable();
    // Until something has been painted, the first Update paints even if no look was ever set,
    // using the normal look. After that it repaints only when the button's flag flips, passing the
    // last look so that a selected button stays in its negative colours.
    if (!applied || interactable != appliedInteractable) Apply(LastLookNegative());
}

// Four entries per part, joining an Enabled and a Disabled pair under one name. The enabled keys
// omit the word: flask gives "flaskNormalColor" from flaskEnabled.normal, but
// "flaskDisabledNormalColor" from flaskDisabled.normal.
#define ORVANE_VIEW_FIELDS(name)                                  \
    v(#name "NormalColor", name##Enabled.normal);                 \
    v(#name "NegativeColor", name##Enabled.negative);             \
    v(#name "DisabledNormalColor", name##Disabled.normal);        \
    v(#name "DisabledNegativeColor", name##Disabled.negative)

void ViewResearchUpgradeButtonController::Reflect(engine::FieldVisitor& v) {
    v("button", button);
    v("pointsTxt", pointsTxt);
    v("currency", currency);
    v("flask", flask);
    v("border", border);
    v("background", background);
    ORVANE_VIEW_FIELDS(pointsTxt);
    ORVANE_VIEW_FIELDS(currency);
    ORVANE_VIEW_FIELDS(flask);
    ORVANE_VIEW_FIELDS(border);
    ORVANE_VIEW_FIELDS(background);
}

#undef ORVANE_VIEW_FIELDS

} // namespace Orvane::Research::UI
