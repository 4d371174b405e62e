/*
 * Drives the research screen: it draws the pages of areas and destinations, offers purchases and,
 * in mirror mode, copies what the host is looking at. Choosing an item fills the price panel and
 * stores a pendingPurchase action; points are spent only when ConfirmPurchase runs that action,
 * after which the buttons are redrawn. Reads go through getResearchProgressData and canAffordCost,
 * which switch together between the player's own progress and the host's networked record. The
 * open page is not stored as a value but worked out from currentPanelShown, so panels must be
 * changed through ShowPanel.
 */
#include "game/research/ResearchUIController.h"
#include "game/session/CrewResearch.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/World.h"
#include "engine/localization/CultureInfo.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkObject.h"
#include "engine/render/RenderAssets.h"
#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "engine/ui/EventSystem.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/research/ResearchProgressManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/PlayerProgress.h"
#include "game/mission/SummaryStates.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/utilities/EventBus.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace Orvane::Research::UI {

namespace {

using RPD = ResearchProgressData;

// Formats with the number rules of the current culture, so prices and distances are grouped the
// way the player's language writes them.
std::string N0(std::int64_t value) {
    return engine::ToString(value, "N0", engine::localization::CultureInfo::CurrentCulture().NumberFormat());
}

Session::GameManager* Manager() { return Session::GameManager::Instance(); }

// The game manager's state authority; a missing or invalid network object does not hold it.
bool HoldsManagerAuthority() {
    // The checks run in this order so that authority is asked only of an object that exists and is
    // valid. While there is no game manager the answer is false, which makes a screen in mirror
    // mode count as mirroring.
    const Session::GameManager* gm = Manager();
    const engine::net::NetworkObject* o = gm ? gm->Object() : nullptr;
    return o && o->IsValid() && gm->HasStateAuthority();
}

// Searches the world on each call and keeps nothing, so callers must handle null when no summary
// object exists.
Mission::SummaryStateBehaviour* Summary() { return engine::FindObjectOfType<Mission::SummaryStateBehaviour>(true); }

// The local progress the screen buys with; the progress system refuses a negative price or
// one above the balance, and keeps the change if a load is still pending.
bool SpendLocalResearch(std::int64_t cost) {
    Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    return progress && progress->SpendResearch(cost);
}

void StoreLocalResearch(const RPD& d) {
    if (Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance()) progress->SetResearchProgress(d);
}

// Written to the preferences at once. A destination purchase stores its new unlocked count here,
// and a refund stores 0.
void StoreDifficultyIndex(int value) {
    engine::PlayerPrefs::SetInt(Progression::DifficultyIndexKey, value);
    engine::PlayerPrefs::Save();
}

// Re-applies the game manager's networked record on this peer. It does not read the local record
// that a purchase has just stored.
void RefreshShipObjects() {
    if (auto* manager = ResearchProgressManager::Instance()) manager->RefreshUpgradeObjects();
}

// This and the small setters below skip references that are not alive, so a scene may leave
// widgets out and the page code needs no checks of its own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go.IsAlive()) go->SetActive(active);
}

template <class C>
void SetText(const engine::Ref<C>& text, const std::string& value) {
    if (text.IsAlive()) text->SetText(value);
}

void SetText(const engine::Ref<engine::ui::TextComponent>& text, const std::string& value, engine::Color color) {
    if (!text.IsAlive()) return;
    text->SetText(value);
    text->SetColor(color);
}

void Tint(const engine::Ref<engine::ui::Image>& image, engine::Color color) {
    if (image.IsAlive()) image->SetColor(color);
}

void SetAlpha(const engine::Ref<engine::ui::Image>& image, float alpha) {
    if (!image.IsAlive()) return;
    // Reads the current colour first so that only the alpha changes and the tint is kept.
    engine::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}

std::string HexRgb(engine::Color c) {
    // Clamps, scales and rounds each channel: 0.5 becomes 127.5, plus 0.5 is 128, printed as 80.
    // Without the clamp a channel of 1.2 would give 306 and print three digits, which breaks the
    // six-digit colour tag. Alpha is dropped.
    auto byte = [](float f) { return static_cast<int>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return fmt::format("{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

std::string Upper(std::string s) {
    // Taken as unsigned char because std::toupper is undefined for negative values, which the
    // bytes of non-ASCII text can be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

// Indexed by k, which counts the unlockable destinations from Mars as 0 to deep space as 4. Mars
// has no requirement, so its entry is empty and SetUnlockDestinationInfo does not translate it.
constexpr const char* DestinationRequirementKeys[Progression::DestinationCount] = {
    "", "research_difficulty_io_requirements", "research_difficulty_titan_requirements",
    "research_difficulty_uranus_requirements", "research_difficulty_deepspace_requirements"};
constexpr const char* DestinationNameKeys[Progression::DestinationCount] = {
    "research_difficulty_mars", "research_difficulty_io_unlocked", "research_difficulty_titan",
    "research_difficulty_uranus", "research_difficulty_deep_space"};
// The emergency frequency and tips line of Moon … Uranus.
constexpr const char* EmergencyKeys[5] = {"research_difficulty_rare", "research_difficulty_uncommon",
                                          "research_difficulty_common", "research_difficulty_very_common",
                                          "research_difficulty_extremely_common"};

// Gives 0 for Mars up to 4 for deep space. The Moon and the areas come before Mars and give a
// negative number, so callers check the range before they index with it.
int DestinationIndexOf(Progression::ResearchView v) { return static_cast<int>(v) - static_cast<int>(Progression::ResearchView::Mars); }

} // namespace

std::string ResearchUIController::Translate(const std::string& key) const {
    return KestrumGames::Localization::LocalizationUtilities::Translate(key);
}

// ---- state

bool ResearchUIController::IsMirroringHost() const { return NetworkMirrorMode && !HoldsManagerAuthority(); }

// Returns a copy, so callers can edit it and store it back as a whole. A mirroring screen gets the
// host's networked record, any other the player's saved progress; when the source is missing the
// result is a default record.
ResearchProgressData ResearchUIController::getResearchProgressData() const {
    if (IsMirroringHost()) {
        const Session::GameManager* gm = Manager();
        return gm ? Orvane::Session::CrewResearch(gm) : RPD{};
    }
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    return progress ? progress->GetResearchProgress() : RPD{};
}

// Switches source by the same test as getResearchProgressData, so a price is compared with the
// balance that belongs to the record on show. A balance equal to the cost is enough, and a missing
// source means not affordable.
bool ResearchUIController::canAffordCost(std::int64_t cost) const {
    if (IsMirroringHost()) {
        const Session::GameManager* gm = Manager();
        return gm && gm->NetworkedResearchBalance.Get() >= cost;
    }
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    return progress && progress->GetPlayerResearch() >= cost;
}

// ---- lookups

ResearchUpgradeUIController* ResearchUIController::Slot(std::uint8_t position) const {
    // The eight slots are shared by all areas and are refilled whenever an area page opens.
    // Positions start at 1, so position 3 reads slots[2], while 0 and 9 give null. The array holds
    // pointers to the references, which avoids copying them.
    const engine::Ref<ResearchUpgradeUIController>* slots[8] = {&upgradeButOne, &upgradeButTwo,   &upgradeButThree,
                                                                 &upgradeButFour, &upgradeButFive, &upgradeButSix,
                                                                 &upgradeButSeven, &upgradeButEight};
    if (position < 1 || position > 8) return nullptr;
    return slots[position - 1]->Get();
}

ResearchUpgradeUIController* ResearchUIController::Dedicated(const Progression::ResearchUpgrade& upgrade) const {
    using Member = engine::Ref<ResearchUpgradeUIController> ResearchUIController::*;
// Expands the upgrade list into one member pointer per upgrade. The lookup holds only while the
// macro names the upgrades in the same order as Progression::Upgrades().
#define ORVANE_RESEARCH_DEDICATED_MEMBER(name, cost) &ResearchUIController::name,
    static const Member members[] = {ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_DEDICATED_MEMBER)};
#undef ORVANE_RESEARCH_DEDICATED_MEMBER
    // The row number comes from the address, so the argument must be a reference into
    // Progression::Upgrades(). A copy of a row would give a meaningless index.
    const size_t i = static_cast<size_t>(&upgrade - Progression::Upgrades().data());
    return i < std::size(members) ? (this->*members[i]).Get() : nullptr;
}

ResearchRoomButtonUIController* ResearchUIController::AreaButton(Progression::ResearchView area) const {
    // Listed in the order of the ResearchView values, because the value itself is the index. A new
    // area must take the same place in this and the other area arrays.
    const engine::Ref<ResearchRoomButtonUIController>* b[Progression::AreaCount] = {
        &shipwideRoomButton, &cockpitRoomButton, &kitchenRoomButton,    &medicalRoomButton,  &cargoRoomButton,
        &quartersRoomButton, &botanyRoomButton,  &mechanicalRoomButton, &enginesRoomButton};
    return Progression::IsArea(area) ? b[static_cast<size_t>(area)]->Get() : nullptr;
}

ResearchRoomSelectionButtonController* ResearchUIController::AreaSelection(Progression::ResearchView area) const {
    const engine::Ref<ResearchRoomSelectionButtonController>* b[Progression::AreaCount] = {
        &shipwideRoomSelectionButton, &cockpitRoomSelectionButton,   &kitchenRoomSelectionButton,
        &medicalRoomSelectionButton,  &cargoRoomSelectionButton,     &quartersRoomSelectionButton,
        &botanyRoomSelectionButton,   &mechanicalRoomSelectionButton, &enginesRoomSelectionButton};
    return Progression::IsArea(area) ? b[static_cast<size_t>(area)]->Get() : nullptr;
}

ResearchDifficultyButtonUIController* ResearchUIController::DestinationButton(Progression::ResearchView destination) const {
    const engine::Ref<ResearchDifficultyButtonUIController>* b[6] = {&moonButton,  &marsButton,   &ioButton,
                                                                      &titanButton, &uranusButton, &deepSpaceButton};
    // Counts from the Moon as 0, so Mars is 1 and Titan 3. An area gives a negative number and
    // therefore null, which Awake relies on when it tries each view in turn.
    const int i = static_cast<int>(destination) - static_cast<int>(Progression::ResearchView::Moon);
    return i >= 0 && i < 6 ? b[i]->Get() : nullptr;
}

engine::GameObject* ResearchUIController::AreaPanel(Progression::ResearchView area) const {
    const engine::Ref<engine::GameObject>* p[Progression::AreaCount] = {&shipwidePanel, &cockpitPanel, &kitchenPanel,
                                                           &medicalPanel,  &cargoPanel,   &quartersPanel,
                                                           &botanyPanel,   &mechanicalPanel, &enginesPanel};
    return Progression::IsArea(area) ? p[static_cast<size_t>(area)]->Get() : nullptr;
}

ResearchUpgradeUIController* ResearchUIController::GetUpgradeByIndex(Progression::ResearchView area, std::uint8_t index) {
    const Progression::ResearchUpgrade* u = Progression::UpgradeAt(area, index);
    return u ? Dedicated(*u) : nullptr;
}

// ---- structure and views

void ResearchUIController::RefreshAllUI() {
    if (!researchConfig.IsAlive()) return;
    // One snapshot serves the slots and room buttons of this pass, so they agree with each other.
    const RPD d = getResearchProgressData();
    // The selected room is kept as a button, so its area is found by comparing it with the button
    // of each area. Before an area page has been opened there is none, and the slots are left
    // alone.
    if (ResearchRoomButtonUIController* selected = currentRoomSelected.Get()) {
        Progression::ResearchView area = Progression::ResearchView::Shipwide;
        bool found = false;
        for (const Progression::ResearchArea& a : Progression::Areas())
            if (AreaButton(a.view) == selected) area = a.view, found = true;
        if (!found) {
            engine::Debug::LogError("ROOM BUTTON NOT IMPLEMENTED: " + selected->gameObject()->name(), this);
        } else {
            // Only the positions used by this area are updated. InitializeAreaUpgrades has already
            // hidden the others.
            for (const Progression::ResearchUpgrade& u : Progression::UpgradesOf(area))
                UpdateUpgradeAffordability(Slot(u.position), d.*(u.count), &(researchConfig.Get()->*(u.costs)));
        }
        for (std::uint8_t i = 1; i <= 8; ++i) {
            const engine::Ref<ResearchUpgradeSelectionButtonController>* frames[8] = {
                &upgradeButOneSelection,  &upgradeButTwoSelection, &upgradeButThreeSelection, &upgradeButFourSelection,
                &upgradeButFiveSelection, &upgradeButSixSelection, &upgradeButSevenSelection, &upgradeButEightSelection};
            if (auto* f = frames[i - 1]->Get()) f->SetNomalButton();
        }
    }
    // The order counts. UpdateRoomButtonStates sets the base state, and
    // UpdateRoomButtonAffordability may then raise it from ReadyToUnlock to
    // ReadyToUnlockCanAfford; the other way round the raise would be overwritten. The selection
    // frames come last, replacing the plain look set above.
    UpdateDifficultyButtonStates(d);
    UpdateRoomButtonStates(d);
    UpdateRoomButtonAffordability(d);
    UpdateButtonsVisualState();
}

engine::GameObject* ResearchUIController::PanelFor(Progression::ResearchView v) const {
    const RPD d = getResearchProgressData();
    if (Progression::IsArea(v)) {
        const Progression::ResearchRoom* room = Progression::RoomOf(v);
        if (room && !(d.*(room->flag))) {
            // In the order of Progression::Rooms(), from the kitchen to the engines, since the
            // room's place in that table is the index below. A room without an unlock panel falls
            // through to its ordinary panel.
            const engine::Ref<engine::GameObject>* unlocks[7] = {&unlockKitchenPanel, &unlockMedicalPanel,
                                                                 &unlockCargoPanel, &unlockQuartersPanel,
                                                                 &unlockBotanyPanel, &unlockMechanicalPanel,
                                                                 &unlockEnginesPanel};
            if (auto* p = unlocks[room - Progression::Rooms().data()]->Get()) return p;
        }
        return AreaPanel(v);
    }
    if (v == Progression::ResearchView::Moon) return moonPanel.Get();
    const int k = DestinationIndexOf(v);
    if (k < 0 || k >= Progression::DestinationCount) return nullptr;
    const engine::Ref<engine::GameObject>* dest[5][2] = {{&marsPanel, &marsUnlockPanel},
                                                         {&ioPanel, &ioUnlockPanel},
                                                         {&titanPanel, &titanUnlockPanel},
                                                         {&uranusPanel, &uranusUnlockPanel},
                                                         {&deepSpacePanel, &deepSpaceUnlockPanel}};
    // A count at or below k means destination k is still locked. With a count of 2, Mars (0) and
    // Io (1) use their ordinary panels and Titan (2) its unlock panel. Without an unlock panel the
    // ordinary one is used.
    if (d.difficultyUnlockedCount <= k && dest[k][1]->IsAlive()) return dest[k][1]->Get();
    return dest[k][0]->Get();
}

// Takes a raw byte because the value may come from the networked summary state; anything past
// DeepSpace opens the shipwide page. The panel is switched first and its contents are filled
// afterwards. If the view has no panel object, ShowPanel keeps the old one and GetCurrentView goes
// on reporting the old view.
void ResearchUIController::SetCurrentView(std::uint8_t view) {
    const auto v = view <= static_cast<std::uint8_t>(Progression::ResearchView::DeepSpace) ? static_cast<Progression::ResearchView>(view)
                                                                               : Progression::ResearchView::Shipwide;
    // The page's panel object too, so that the view read back (and mirrored) is this one.
    ShowPanel(PanelFor(v));
    if (Progression::IsArea(v)) ShowAreaPanel(v);
    else ShowDestinationPanel(v);
}

// Works backwards from the panel object. A room's ordinary and unlock panels give the same view,
// as do a destination's two panels, so a purchase that swaps them does not look like a change of
// page to the mirroring peers. With no panel, or an unknown one, the answer is Shipwide.
Progression::ResearchView ResearchUIController::GetCurrentView() const {
    const engine::GameObject* p = currentPanelShown.Get();
    if (!p) return Progression::ResearchView::Shipwide;
    for (const Progression::ResearchArea& a : Progression::Areas())
        if (AreaPanel(a.view) == p) return a.view;
    const engine::Ref<engine::GameObject>* unlocks[7] = {&unlockKitchenPanel, &unlockMedicalPanel,    &unlockCargoPanel,
                                                         &unlockQuartersPanel, &unlockBotanyPanel,
                                                         &unlockMechanicalPanel, &unlockEnginesPanel};
    for (int r = 0; r < 7; ++r)
        if (unlocks[r]->Get() == p) return Progression::Rooms()[static_cast<size_t>(r)].view;
    if (moonPanel.Get() == p) return Progression::ResearchView::Moon;
    const engine::Ref<engine::GameObject>* dest[5][2] = {{&marsPanel, &marsUnlockPanel},
                                                         {&ioPanel, &ioUnlockPanel},
                                                         {&titanPanel, &titanUnlockPanel},
                                                         {&uranusPanel, &uranusUnlockPanel},
                                                         {&deepSpacePanel, &deepSpaceUnlockPanel}};
    for (int k = 0; k < Progression::DestinationCount; ++k)
        if (dest[k][0]->Get() == p || dest[k][1]->Get() == p) return Progression::DestinationView(k);
    return Progression::ResearchView::Shipwide;
}

void ResearchUIController::SetUpgradeSelected(std::uint8_t index) {
    // Stored before any check, so the number is remembered even when the open page has no upgrade
    // at that position. Zero stands for no selection.
    currentSelectedUpgradeIndex = index;
    if (index == 0) {
        engine::Debug::LogWarning("NO SELECTION", this);
        return;
    }
    const Progression::ResearchUpgrade* u = Progression::UpgradeAt(GetCurrentView(), index);
    if (!u) return;
    // An upgrade with its own controller is selected through that controller; otherwise its offer
    // is opened directly. Either way the upgrade is looked up in the open page, so the view must
    // be set before this call.
    if (ResearchUpgradeUIController* c = Dedicated(*u)) c->OnSelect();
    else PurchaseUpgradeAt(static_cast<int>(u - Progression::Upgrades().data()));
}

void ResearchUIController::ShowDefaultSelectedRoom() {
    // Moves the input focus as well as the page, so keyboard or gamepad navigation starts from the
    // shipwide button.
    if (shipwideRoomButton.IsAlive() && shipwideRoomButton->button.IsAlive()) shipwideRoomButton->button->Select();
    SetCurrentView(static_cast<std::uint8_t>(Progression::ResearchView::Shipwide));
}

void ResearchUIController::SetUpgradeNameAndDescription(const std::string& key) {
    const std::string text = Translate(key);
    // The translated text holds the name on its first line and the description after it.
    // "Plants\nGreener\nCalmer" gives the name "Plants" and a two-line description, as only the
    // first break is cut. Text without a break is all name, and both description fields are
    // emptied.
    const size_t cut = text.find('\n');
    const std::string first = cut == std::string::npos ? text : text.substr(0, cut);
    const std::string rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    SetText(bodyUpgradeTxt, first);
    SetText(upgradeDescriptionText, rest);
    SetText(unlockInstructionsTxt, rest);
}

void ResearchUIController::ClearTutorial() {
    // A mirroring screen shows someone else's research, so closing its tutorial must not mark the
    // player's own as seen.
    if (NetworkMirrorMode) return;
    if (Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance()) progress->SetHasSeenResearchTutorial(true);
    OnTutorialComplete.Invoke();
}

// ---- purchases

void ResearchUIController::SetPending(std::function<void()> confirm) {
    // A mirroring peer shows the host's offer but cannot buy it: the host's record and
    // balance are not its own.
    pendingPurchase = IsMirroringHost() ? std::function<void()>{} : std::move(confirm);
}

// Despite its name it only prepares the offer: texts, price and pending action. The index is the
// upgrade's row in Progression::Upgrades(), and the counter function is passed along so that the
// heading can be recounted after the purchase.
void ResearchUIController::PurchaseUpgradeAt(int recordIndex) {
    if (recordIndex < 0 || recordIndex >= RPD::UpgradeCount) return;
    const Progression::ResearchUpgrade& u = Progression::Upgrades()[static_cast<size_t>(recordIndex)];
    SetUpgradeNameAndDescription(u.descriptionKey);
    const Progression::ResearchView area = u.area;
    purchaseUpgrade(u, Slot(u.position), [this, area] { return GetAreaUpgradeCounter(area); }, false);
}

void ResearchUIController::purchaseUpgrade(const Progression::ResearchUpgrade& u, ResearchUpgradeUIController* slot,
                                           std::function<std::string()> counter, bool isRecursiveCall) {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config) return;
    OnForUpgrade.Invoke();
    // Records the choice that Update publishes to the mirroring peers.
    if (slot) currentSelectedUpgradeIndex = static_cast<std::uint8_t>(slot->UpgradeIndex);
    const RPD d = getResearchProgressData();
    const int count = d.*(u.count);
    if (descriptionText.IsAlive() && slot) descriptionText->SetText(slot->GetDescription());
    const auto& costs = config->*(u.costs);
    // The count is also the index of the next price. With costs of 100, 200 and 300 and a count of
    // 1, the next level costs costs[1], which is 200; a count of 3 has no next price and takes
    // this branch.
    if (count >= static_cast<int>(costs.size())) {
        onMaxPurchased.Invoke();
        HidePurchase();
        // The description has two places. With nothing left to buy it appears in its own field,
        // while during an offer that field is hidden and the purchase panel's instructions carry
        // the same text.
        if (upgradeDescriptionText.IsAlive()) upgradeDescriptionText->gameObject()->SetActive(true);
        return;
    }
    if (upgradeDescriptionText.IsAlive()) upgradeDescriptionText->gameObject()->SetActive(false);
    const std::int32_t cost = costs[static_cast<size_t>(count)];
    SetText(costText, N0(cost));
    if (canAffordCost(cost)) ShowPurchase();
    else DisablePurchase();
    // After a level has just been bought the focus returns to the buy button, so the next level
    // can be bought without moving away. A first selection leaves the focus where it is.
    if (isRecursiveCall && purchaseResearchButton.IsAlive()) purchaseResearchButton->Select();
    // Held as a reference rather than a raw pointer because the slot may be gone by the time the
    // player confirms.
    engine::Ref<ResearchUpgradeUIController> slotRef(slot);
    const Progression::ResearchUpgrade* row = &u;
    // The action works with the price, count and record as they were when the offer was made. It
    // also keeps a pointer to the row, so u must be a row of the static table and not a local
    // copy.
    SetPending([this, row, cost, d, count, slotRef, counter] { ConfirmUpgrade(*row, cost, d, count, slotRef, counter); });
}

void ResearchUIController::ConfirmUpgrade(const Progression::ResearchUpgrade& u, std::int32_t cost, RPD progressData,
                                          int currentPurchaseCount, engine::Ref<ResearchUpgradeUIController> slotRef,
                                          std::function<std::string()> counter) {
    // The balance may have changed since the offer, so it is tested again. Points are taken before
    // the new level is stored; when the spending is refused nothing else changes.
    if (!canAffordCost(cost) || !SpendLocalResearch(cost)) return;
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    const auto* costs = config ? &(config->*(u.costs)) : nullptr;
    const int next = currentPurchaseCount + 1;
    // Edits the copy received by value, and the whole record is stored in one call. The count
    // field is one byte wide, hence the cast.
    progressData.*(u.count) = static_cast<std::uint8_t>(next);
    StoreLocalResearch(progressData);
    ResearchUpgradeUIController* slot = slotRef.Get();
    const int length = costs ? static_cast<int>(costs->size()) : 0;
    if (slot) {
        slot->UpdateDisplay(next, length);
        // Called after the record has been stored, because the counter reads the progress afresh
        // and would otherwise show the number from before the purchase.
        if (counter) SetText(subheaderTxt, counter());
        else engine::Debug::LogError("generalCounterUpdater is NULL", this);
    }
    // Clears the member while this very action may still be running, which works because
    // ConfirmPurchase calls a copy. It must come before the offer below, which sets a new action.
    pendingPurchase = nullptr;
    SetText(costText, "");
    SetText(descriptionText, "");
    // Offers the following level straight away. With three prices, buying the first makes next 1
    // and offers costs[1]; buying the last makes next 3 and ends the chain. Without a
    // configuration length is 0 and no further offer follows.
    if (next < length) {
        purchaseUpgrade(u, slot, counter, true);
        return;
    }
    SetText(bodyUpgradeTxt, "");
    HidePurchase();
    // With no level left the purchase panel is gone, so the focus goes back to the upgrade's own
    // button, which is then clicked.
    if (slot && slot->button.IsAlive()) {
        slot->button->Select();
        slot->button->ClickImmediately();
    }
}

// Rooms open in a fixed line. One that is already open, or whose turn has not come, makes no offer
// here, so the caller decides what the panel shows instead.
void ResearchUIController::PurchaseRoomUnlock(int room) {
    if (room < 0 || room >= RPD::RoomCount) return;
    const Progression::ResearchRoom& r = Progression::Rooms()[static_cast<size_t>(room)];
    const RPD d = getResearchProgressData();
    if (d.*(r.flag) || !Progression::RoomIsNextInLine(d, r)) return;
    purchaseRoomUnlock(room, AreaButton(r.view));
}

void ResearchUIController::purchaseRoomUnlock(int room, ResearchRoomButtonUIController* button) {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config || room < 0 || room >= RPD::RoomCount) return;
    const Progression::ResearchRoom& r = Progression::Rooms()[static_cast<size_t>(room)];
    const auto& costs = config->*(r.unlockCosts);
    // An already open room or an empty price list ends the offer before any text is touched.
    if (costs.empty() || getResearchProgressData().*(r.flag)) return;
    // A room is bought once, so only the first price in its list counts.
    const std::int32_t cost = costs[0];
    SetText(costText, N0(cost));
    if (canAffordCost(cost)) ShowPurchase();
    else DisablePurchase();
    // Captured by value and changed when the player confirms, which is why the lambda is mutable.
    // The button is held as a reference, since it may no longer exist by then.
    RPD d = getResearchProgressData();
    engine::Ref<ResearchRoomButtonUIController> buttonRef(button);
    SetPending([this, room, cost, d, buttonRef]() mutable {
        // The same order as for an upgrade: test the balance again, spend, and only then set the
        // flag and store the record.
        if (!canAffordCost(cost) || !SpendLocalResearch(cost)) return;
        const Progression::ResearchRoom& r = Progression::Rooms()[static_cast<size_t>(room)];
        d.*(r.flag) = true;
        StoreLocalResearch(d);
        RefreshShipObjects();
        ResearchRoomButtonUIController* b = buttonRef.Get();
        if (b && b->button.IsAlive()) b->button->Select();
        pendingPurchase = nullptr;
        SetText(costText, "");
        SetText(descriptionText, "");
        HidePurchase();
        // Finds the room whose button was passed in, marks it unlocked and replaces the unlock
        // page with the room's upgrades. Without a live button the loop does nothing, though the
        // purchase has already been stored.
        for (const Progression::ResearchRoom& candidate : Progression::Rooms()) {
            if (!b || AreaButton(candidate.view) != b) continue;
            b->UpdateState(Progression::RoomUnlockState::Unlocked);
            if (auto* frame = AreaSelection(candidate.view)) frame->SetNomalButton();
            ShowAreaPanel(candidate.view);
            break;
        }
    });
}

void ResearchUIController::PurchaseDestinationUnlock(int k) {
    // Only a destination currently on offer gets a pending action. For any other k the call
    // changes nothing, neither the texts nor the panel.
    if (!Progression::DestinationOnOffer(getResearchProgressData(), k)) return;
    purchaseDifficultyLevel(static_cast<std::uint8_t>(k), DestinationButton(Progression::DestinationView(k)));
}

void ResearchUIController::purchaseDifficultyLevel(std::uint8_t k, ResearchDifficultyButtonUIController* button) {
    const auto cost = Progression::DestinationCost(researchConfig.Get(), k);
    if (!cost) return;
    SetText(costText, N0(*cost));
    if (canAffordCost(*cost)) ShowPurchase();
    else DisablePurchase();
    RPD d = getResearchProgressData();
    engine::Ref<ResearchDifficultyButtonUIController> buttonRef(button);
    const std::int32_t price = *cost;
    SetPending([this, k, price, d, buttonRef]() mutable {
        if (!canAffordCost(price) || !SpendLocalResearch(price)) return;
        // Sets the count rather than adding to it. Buying Io, where k is 1, stores 2, which means
        // Mars and Io are open. The same number goes into the saved difficulty index.
        d.difficultyUnlockedCount = static_cast<std::uint8_t>(k + 1);
        StoreDifficultyIndex(k + 1);
        StoreLocalResearch(d);
        RefreshShipObjects();
        if (auto* b = buttonRef.Get(); b && b->button.IsAlive()) b->button->Select();
        pendingPurchase = nullptr;
        SetText(costText, "");
        SetText(descriptionText, "");
        // Clears the page, then redraws the buttons and the open page from the stored record. The
        // bought destination's information is written last, so that it is what remains on the
        // screen.
        ShowEmptyPanel();
        RefreshAllUI();
        RefreshCurrentPanelView();
        SetSelectedDestinationInfo(Progression::DestinationView(k));
    });
}

void ResearchUIController::ConfirmPurchase() {
    // SetPending already refuses actions on a mirroring peer. The test is repeated because
    // authority can change between the offer and the click.
    if (!pendingPurchase || IsMirroringHost()) return;
    auto confirm = pendingPurchase; // the action may replace itself with the next level's offer
    confirm();
    // Runs after the action so that the purchase is already in the local progress when the game
    // manager refreshes its research. Only the peer with authority over the game manager asks for
    // this.
    if (Session::GameManager* gm = Manager(); gm && HoldsManagerAuthority()) gm->RefreshResearchProgress();
    RefreshAllUI();
}

// Drops the offer as well as hiding the panel; HidePurchase alone would leave the action in place.
void ResearchUIController::CancelPurchase() {
    pendingPurchase = nullptr;
    SetText(costText, "");
    SetText(descriptionText, "");
    HidePurchase();
}

// The colours of one look of the purchase panel.
struct PurchaseLook {
    // Both callers fill these by position, so changing the order here silently swaps colours in
    // ShowPurchase and DisablePurchase.
    engine::Color panel, instructions, border, background, text, flask, currency;
};

// The look for an affordable offer, with the button enabled. It neither sets the price nor creates
// the pending action, which the caller does separately.
void ResearchUIController::ShowPurchase() {
    OnShowPurchase.Invoke();
    ApplyPurchaseLook(true, {officialGreen, officialBlack, officialBlack, officialGreen, officialBlack, officialBlack,
                             officialBlack});
}

// Keeps the panel and its price visible but turns the button off, for offers that cost too much or
// whose requirements are not met. HidePurchase is for cases with nothing to offer.
void ResearchUIController::DisablePurchase() {
    OnDisablePurchase.Invoke();
    ApplyPurchaseLook(false, {officialRed, officialBone, officialBlack, lightGray, gray, gray, gray});
}

void ResearchUIController::ApplyPurchaseLook(bool interactable, const PurchaseLook& look) {
    // Switched on for both looks, because ShowEmptyPanel hides it whenever a page is rebuilt.
    if (unlockContainerBackground.IsAlive()) unlockContainerBackground->gameObject()->SetActive(true);
    if (unlockResearchButton.IsAlive()) unlockResearchButton->SetInteractable(interactable);
    Tint(unlockContainerBackground, look.panel);
    if (unlockInstructionsTxt.IsAlive()) unlockInstructionsTxt->SetColor(look.instructions);
    Tint(unlockButtonBorder, look.border);
    Tint(unlockButtonBackground, look.background);
    if (unlockButtonTxt.IsAlive()) unlockButtonTxt->SetColor(look.text);
    Tint(unlockButtonFlask, look.flask);
    Tint(unlockButtonCurrency, look.currency);
}

void ResearchUIController::HidePurchase() {
    OnHidePurchase.Invoke();
    if (unlockContainerBackground.IsAlive()) unlockContainerBackground->gameObject()->SetActive(false);
}

// Shows price, caption and look without creating an offer, so the pending action must come from
// PurchaseRoomUnlock. A missing or empty price list hides the panel instead of showing an item
// without a price.
void ResearchUIController::ShowUnlockCost(const std::vector<std::int32_t>* costs, const std::string& description) {
    if (!costs || costs->empty() || !researchConfig.IsAlive()) {
        HidePurchase();
        return;
    }
    const std::int32_t cost = (*costs)[0];
    SetText(costText, N0(cost));
    SetText(descriptionText, description);
    if (canAffordCost(cost)) ShowPurchase();
    else DisablePurchase();
}

// Has three outcomes: an open room hides the panel, the next room in line gets an offer, and a
// later room shows its price with the button disabled. A negative requiredRoom means that the room
// has no prerequisite.
void ResearchUIController::CheckAndShowRoomUnlock(int room) {
    if (room < 0 || room >= RPD::RoomCount) return;
    const Progression::ResearchRoom& r = Progression::Rooms()[static_cast<size_t>(room)];
    const RPD d = getResearchProgressData();
    if (d.*(r.flag)) {
        HidePurchase();
        return;
    }
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    const auto* costs = config ? &(config->*(r.unlockCosts)) : nullptr;
    if (r.requiredRoom < 0) {
        // Creates the pending action first; the call after it then sets the caption, price and
        // look from the same list.
        PurchaseRoomUnlock(room);
        ShowUnlockCost(costs, r.caption);
        return;
    }
    if (costs && !costs->empty()) SetText(costText, N0((*costs)[0]));
    if (Progression::RoomIsNextInLine(d, r)) {
        PurchaseRoomUnlock(room);
        ShowUnlockCost(costs, r.caption);
    } else {
        DisablePurchase();
        HideAllRequirements();
    }
}

// Follows the pattern for rooms, with k counted from Mars. With an unlocked count of 1, k = 0
// hides the panel because Mars is bought, while k = 1 passes the second test, since 1 is less than
// 2, and goes on to price and offer Io.
void ResearchUIController::CheckAndShowDestinationUnlock(int k) {
    const RPD d = getResearchProgressData();
    if (k == 0) {
        if (d.difficultyUnlockedCount != 0) HidePurchase();
        else PurchaseDestinationUnlock(0);
        return;
    }
    if (d.difficultyUnlockedCount >= k + 1) {
        HidePurchase();
        return;
    }
    // The price is written before the test below, so a destination that is not yet on offer also
    // shows what it will cost.
    if (auto cost = Progression::DestinationCost(researchConfig.Get(), k)) SetText(costText, N0(*cost));
    if (Progression::DestinationOnOffer(d, k)) {
        PurchaseDestinationUnlock(k);
    } else {
        DisablePurchase();
        HideAllRequirements();
    }
}

// The popup can outlive the screen, so both callbacks hold a reference and look it up when they
// run. If the screen has gone, confirming does nothing at all, the refund included.
void ResearchUIController::RefundAllResearch() {
    KestrumGames::UI::Common::UIPopupManager::ShowConfirmPopup(
        "research_refund_confirm_title", "research_refund_confirm_label",
        [self = engine::Ref<ResearchUIController>(this)] {
            ResearchUIController* screen = self.Get();
            if (!screen) return;
            // The order matters: the saved progress is refunded first, then the difficulty index
            // is reset, then the game manager refreshes from that progress, and only after that is
            // the screen redrawn.
            if (Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance()) progress->RefundAllResearch();
            StoreDifficultyIndex(0);
            if (Session::GameManager* gm = Manager(); gm && HoldsManagerAuthority()) gm->RefreshResearchProgress();
            screen->RefreshAllUI();
            screen->RefreshCurrentPanelView();
            screen->ShowDefaultSelectedRoom();
            // Raised after a cancel too, in the second callback, so listeners can restore the
            // focus or state whichever way the popup closed.
            screen->OnRefundPopupClose.Invoke();
            engine::Debug::Log("All research has been refunded!");
        },
        [self = engine::Ref<ResearchUIController>(this)] {
            if (ResearchUIController* screen = self.Get()) screen->OnRefundPopupClose.Invoke();
        },
        0);
}

void ResearchUIController::HideAllRequirements() {
    for (const auto* r : {&unlockKitchenRequirements, &unlockMedicalRequirements, &unlockCargoRequirements,
                          &unlockQuartersRequirements, &unlockBotanyRequirements, &unlockMechanicalRequirements,
                          &unlockEnginesRequirements})
        SetActive(*r, false);
}

int ResearchUIController::CalculateAffordableUpgradesInRoom(Progression::ResearchView area, const RPD& d) const {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config) return 0;
    int n = 0;
    // Each upgrade counts at most once, for its next level, and each price is compared with the
    // whole balance. With 100 points and next prices of 40, 80 and 120 the result is 2, although
    // 40 and 80 together cost more than 100.
    for (const Progression::ResearchUpgrade& u : Progression::UpgradesOf(area)) {
        if (!Dedicated(u)) continue; // a missing controller counts as not affordable
        if (auto cost = Progression::NextUpgradeCost(d, *config, u); cost && canAffordCost(*cost)) ++n;
    }
    return n;
}

void ResearchUIController::OnControllerMovement() {
    // While the tutorial is open its own handler, OnControllerMovementTutorial, looks after the
    // focus, and the two methods are never both active.
    if (TutorialContainer.IsAlive() && TutorialContainer->activeInHierarchy()) return;
    auto* events = engine::ui::EventSystem::current();
    // Acts only when nothing has the focus, since navigation by controller needs a selected
    // element to start from. A missing event system is treated like a missing selection.
    if (events && events->currentSelectedGameObject()) return;
    engine::Debug::LogError("Current Selected is NULL: Shipwide button selected", this);
    if (shipwideRoomButton.IsAlive() && shipwideRoomButton->button.IsAlive()) shipwideRoomButton->button->Select();
}

void ResearchUIController::OnControllerMovementTutorial() {
    if (!TutorialContainer.IsAlive() || !TutorialContainer->activeInHierarchy() || !tutorialContinueButton.IsAlive()) return;
    // Leaves the button alone if it is already selected, so that repeated movement does not select
    // it again each time.
    if (tutorialContinueButton->IsSelected) return;
    engine::Debug::LogError("Tutorial", this);
    tutorialContinueButton->Select();
}

void ResearchUIController::OnResearchViewClosed() { EventBus::Raise(BusEvent::ResearchViewClosed); }

// ---- panels

void ResearchUIController::ShowPanel(engine::GameObject* p) {
    // A view without a panel leaves the current one showing rather than a blank screen.
    if (!p) return;
    // The old panel goes off only if it is a different one, so reopening the same page does not
    // switch its object off and on.
    if (currentPanelShown.IsAlive() && currentPanelShown.Get() != p) currentPanelShown->SetActive(false);
    p->SetActive(true);
    currentPanelShown = p;
}

// Also forgets the panel, after which GetCurrentView answers Shipwide until another is shown.
void ResearchUIController::HideAllPanels() {
    if (currentPanelShown.IsAlive()) {
        currentPanelShown->SetActive(false);
        currentPanelShown = nullptr;
    }
    HidePurchase();
}

void ResearchUIController::RefreshCurrentPanelView() {
    const engine::GameObject* p = currentPanelShown.Get();
    const Progression::ResearchView v = GetCurrentView();
    // With no panel, or on the shipwide page, only the blank state is drawn. Other pages are
    // rebuilt from the current record, which is how an unlock page turns into the ordinary one
    // after a purchase.
    if (!p || p == shipwidePanel.Get() || v == Progression::ResearchView::Shipwide) ShowEmptyPanel();
    else if (Progression::IsArea(v)) ShowAreaPanel(v);
    else ShowDestinationPanel(v);
}

void ResearchUIController::ShowEmptyPanel() {
    // Blank by transparency: the header texts are empty, so their magenta has nothing to colour,
    // and the icon and background are fully clear.
    const engine::Color magenta{1, 0, 1, 1}, clear{0, 0, 0, 0};
    SetSelectedHeader("", magenta, clear, nullptr, clear, "", magenta);
    SetSelectedInfoWithImage(nullptr, "");
    // These two lines must follow SetSelectedInfoWithImage, which sets the image to opaque white
    // and the text container's alpha to 1.
    Tint(bodyInfoImage, clear);
    SetAlpha(bodyInfoTxtContainer, 0);
    HidePurchase();
    if (upgradeDescriptionText.IsAlive()) upgradeDescriptionText->gameObject()->SetActive(false);
}

void ResearchUIController::SetSelectedHeader(const std::string& headerText, engine::Color headerTextColor,
                                             engine::Color headerBackgroundColor,
                                             std::shared_ptr<engine::render::Sprite> icon, engine::Color iconColor,
                                             const std::string& subheader, engine::Color subheaderColor) {
    SetText(headerTxt, headerText, headerTextColor);
    Tint(headerBackground, headerBackgroundColor);
    if (headerIcon.IsAlive()) {
        headerIcon->SetSprite(std::move(icon));
        headerIcon->SetColor(iconColor);
    }
    SetText(subheaderTxt, subheader, subheaderColor);
}

void ResearchUIController::SetSelectedInfoWithImage(std::shared_ptr<engine::render::Sprite> infoImage,
                                                    const std::string& infoText) {
    // The planet body also serves the unlock pages of rooms, since both consist of one picture and
    // a text. The room body is for the upgrade slots alone.
    SetActive(planetInfoBody, true);
    SetActive(roomInfoBody, false);
    if (bodyInfoImage.IsAlive()) {
        // The picture's parent is its frame, hidden when there is no picture. The pointer is
        // tested here because the next line moves it away.
        if (auto* frame = bodyInfoImage->transform()->parent()) frame->gameObject()->SetActive(infoImage != nullptr);
        bodyInfoImage->SetSprite(std::move(infoImage));
        bodyInfoImage->SetColor(engine::Color{1, 1, 1, 1});
    }
    SetText(bodyInfoTxt, infoText);
    SetAlpha(bodyInfoTxtContainer, 1);
}

void ResearchUIController::SetSelectedRoomUpgrades() {
    SetActive(planetInfoBody, false);
    SetActive(roomInfoBody, true);
    SetText(bodyUpgradeTxt, "");
}

void ResearchUIController::ShowRequirement(engine::GameObject* requirementObject) {
    HideAllRequirements();
    if (requirementObject) requirementObject->SetActive(true);
}

// Reads the progress on each call instead of taking a record, so after a purchase it reports the
// new total. Without a configuration it formats zero of zero.
std::string ResearchUIController::GetAreaUpgradeCounter(Progression::ResearchView area) {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config) return Progression::CounterText(0, 0);
    const Progression::AreaProgress p = Progression::AreaCounter(getResearchProgressData(), *config, area);
    return Progression::CounterText(p.bought, p.total);
}

void ResearchUIController::InitializeAreaUpgrades(Progression::ResearchView area) {
    // RefreshAllUI finds the area for the eight slots through this button, so it has to be set
    // before that call.
    currentRoomSelected = AreaButton(area);
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    const RPD d = getResearchProgressData();
    const auto set = Progression::UpgradesOf(area);
    for (const Progression::ResearchUpgrade& u : set) {
        ResearchUpgradeUIController* slot = Slot(u.position);
        if (!slot) continue;
        slot->gameObject()->SetActive(true);
        // The click handler keeps the row number and looks the upgrade up again when pressed.
        // Initialize is called anew for each page because the same slot stands for a different
        // upgrade in each area.
        const int record = static_cast<int>(&u - Progression::Upgrades().data());
        slot->descriptionString.Key = u.descriptionKey;
        slot->Initialize({this, [this, record] { PurchaseUpgradeAt(record); }}, u.position,
                         upgradeSprites[static_cast<size_t>(record)]);
        slot->UpdateDisplay(d.*(u.count), config ? static_cast<int>((config->*(u.costs)).size()) : 0);
    }
    // Hides the slots left over from a larger area: with five upgrades, slots 6, 7 and 8 go off.
    // This assumes that an area's positions run from 1 without gaps, as a higher position would be
    // hidden again here.
    for (std::uint8_t n = static_cast<std::uint8_t>(set.size() + 1); n <= 8; ++n)
        if (ResearchUpgradeUIController* slot = Slot(n)) slot->gameObject()->SetActive(false);
}

void ResearchUIController::ShowAreaPanel(Progression::ResearchView area) {
    if (!Progression::IsArea(area)) return;
    OnForRoom.Invoke();
    // Wipes the previous page first, including its purchase panel, so that a page which sets fewer
    // fields does not show leftovers.
    ShowEmptyPanel();
    if (area == Progression::ResearchView::Shipwide) {
        SetSelectedAreaInfo(area);
        return;
    }
    const Progression::ResearchRoom* room = Progression::RoomOf(area);
    // An area with no room record cannot be locked and goes straight to its upgrades, as does a
    // room whose flag is set.
    if (!room || getResearchProgressData().*(room->flag)) {
        SetSelectedAreaInfo(area);
        return;
    }
    const int r = static_cast<int>(room - Progression::Rooms().data());
    // The information comes first and the offer second, since ShowEmptyPanel has hidden the
    // purchase panel and the second call decides whether it returns.
    ShowUnlockRoomInfo(r);
    CheckAndShowRoomUnlock(r);
}

void ResearchUIController::ShowUnlockRoomPanel(int room) {
    ShowUnlockRoomInfo(room);
    CheckAndShowRoomUnlock(room);
}

namespace {
const engine::Color& AreaColor(const ResearchUIController& s, Progression::ResearchView v) {
    // Indexed without a check, so callers must pass an area. SetSelectedAreaInfo tests this
    // itself, and ShowUnlockRoomInfo takes the view from the room table.
    const engine::Color* c[Progression::AreaCount] = {&s.shipwideRoomColor, &s.cockpitRoomColor, &s.kitchenRoomColor,
                                         &s.medicalRoomColor,  &s.cargoRoomColor,   &s.quartersRoomColor,
                                         &s.botanyRoomColor,   &s.mechanicalRoomColor, &s.enginesRoomColor};
    return *c[static_cast<size_t>(v)];
}
} // namespace

void ResearchUIController::SetSelectedAreaInfo(Progression::ResearchView area) {
    if (!Progression::IsArea(area)) return;
    const Progression::ResearchArea& a = Progression::Areas()[static_cast<size_t>(area)];
    SetSelectedHeader(Translate(a.titleKey), officialBone, AreaColor(*this, area), HeaderSprite(area), officialOrange,
                      GetAreaUpgradeCounter(area), officialBlack);
    SetSelectedRoomUpgrades();
    // Fills the slots and sets the selected room; RefreshAllUI then adds prices and affordability
    // for that room. Swapping the two calls would refresh the slots for the area opened before.
    InitializeAreaUpgrades(area);
    RefreshAllUI();
    SetText(unlockInstructionsTxt, "");
}

void ResearchUIController::ShowUnlockRoomInfo(int room) {
    if (room < 0 || room >= RPD::RoomCount) return;
    const Progression::ResearchRoom& r = Progression::Rooms()[static_cast<size_t>(room)];
    // Kept in a variable because the title is used twice, as written in the header and in capitals
    // inside the description.
    const std::string title = Translate(r.titleKey);
    SetSelectedHeader(title, officialBone, AreaColor(*this, r.view), HeaderSprite(r.view), officialOrange,
                      Translate(NEW_ROOM_KEY), officialBlack);
    std::string body;
    try {
        body = engine::Format(Translate(ROOM_DESCRIPTION_KEY), Upper(title));
    } catch (const std::exception& e) {
        // A damaged translation shows as it stands rather than taking the screen down.
        engine::Debug::LogError(std::string("research_room_desc: ") + e.what(), this);
        body = Translate(ROOM_DESCRIPTION_KEY);
    }
    body += "\n";
    body += INDENT_TAG_START_10;
    // The bonus line is rich text: the official green is written as a hex tag around the bullet
    // and closed before the indent ends. The two entries after it have the indent but no colour.
    body += "<color=#" + HexRgb(officialGreen) + ">";
    body += BULLET_POINT + Translate(RESEARCH_BONUS_LOCALIZATION_KEY) + " " + r.bonusText + "</color>" + INDENT_TAG_END;
    for (const char* key : {ROOM_UNLOCK_ENTRY_ONE_KEY, ROOM_UNLOCK_ENTRY_TWO_KEY})
        body += std::string("\n") + INDENT_TAG_START_10 + BULLET_POINT + Translate(key) + INDENT_TAG_END;
    SetSelectedInfoWithImage(ScreenshotSprite(room), body);
    // A room without a prerequisite gets an empty line, otherwise the old requirement would stay
    // visible. CheckAndShowRoomUnlock runs after this and leaves the text alone.
    SetText(unlockInstructionsTxt,
            r.requiredRoom < 0 ? std::string() : Translate(RESEARCH_REQUIRED) + " " + Translate(r.requirementKey));
}

void ResearchUIController::ShowDestinationPanel(Progression::ResearchView destination) {
    // The Moon is open from the start, so it has no unlock page and no index in the unlock tables.
    if (destination == Progression::ResearchView::Moon) {
        OnForDifficulty.Invoke();
        ShowEmptyPanel();
        SetSelectedDestinationInfo(destination);
        return;
    }
    const int k = DestinationIndexOf(destination);
    if (k < 0 || k >= Progression::DestinationCount) return;
    ShowEmptyPanel();
    OnForDifficulty.Invoke();
    // The count is the number of open destinations, so k is open when the count is greater. With a
    // count of 3, Titan (2) shows its information and Uranus (3) its unlock page.
    if (getResearchProgressData().difficultyUnlockedCount > k) {
        SetSelectedDestinationInfo(destination);
        return;
    }
    SetUnlockDestinationInfo(k);
    CheckAndShowDestinationUnlock(k);
}

void ResearchUIController::ShowUnlockDestinationPanel(int k) {
    SetUnlockDestinationInfo(k);
    CheckAndShowDestinationUnlock(k);
}

namespace {

// The entries of a destination's information, each one indented line.
std::vector<std::string> DestinationEntries(const ResearchUIController& s, int destination /*0 Moon … 5 DeepSpace*/,
                                            const Session::MissionSettingsSO* mission, const Session::MissionSettingsManifest* manifest,
                                            const std::function<std::string(const std::string&)>& tr) {
    using S = ResearchUIController;
    std::vector<std::string> lines;
    auto line = [&](const std::string& label, const std::string& rest) {
        lines.push_back(std::string(S::INDENT_TAG_START_10) + S::BULLET_POINT + label + rest + S::INDENT_TAG_END);
    };
    // The Moon gives no research bonus line. Without mission settings the line is left out for the
    // others too.
    if (destination > 0 && mission)
        line(tr(S::RESEARCH_BONUS_LOCALIZATION_KEY), " " + fmt::format("{}X", mission->XpMultiplier));
    // Deep space has two lines of its own in place of tasks, time, emergencies and tips. Returning
    // here also keeps the index below in range, because EmergencyKeys has five entries, 0 to 4,
    // and deep space is 5.
    if (destination == 5) {
        line(tr(S::DEEP_SPACE_BULLET_ONE_KEY), "");
        line(tr(S::DEEP_SPACE_BULLET_TWO_KEY), "");
        return lines;
    }
    // Mission indices outside the manifest leave their line out rather than read past it.
    if (mission && manifest && mission->TaskCount < manifest->TaskCountSettings.size())
        line(tr(S::TASKS_ASSIGNED_LOCALIZATION_KEY),
             " " + std::to_string(manifest->TaskCountSettings[mission->TaskCount].TaskCount));
    if (mission && manifest && mission->TaskDuration < manifest->TaskDurationSettings.size())
        line(tr(S::ROUND_TIME_LOCALIZATION_KEY),
             " " + KestrumGames::Localization::LocalizationUtilities::Translate(
                       manifest->TaskDurationSettings[mission->TaskDuration].Name));
    line(tr(EmergencyKeys[destination]), "");
    // Tips are on for the Moon (0) and Mars (1) and off from Io (2) onwards.
    line(tr(destination <= 1 ? S::TIPS_ENABLED_LOCALIZATION_KEY : S::TIPS_DISABLED_LOCALIZATION_KEY), "");
    (void)s;
    return lines;
}

} // namespace

void ResearchUIController::SetSelectedDestinationInfo(Progression::ResearchView destination) {
    const int d = static_cast<int>(destination) - static_cast<int>(Progression::ResearchView::Moon);
    // Here d counts from the Moon, so it runs from 0 to 5, one more than the five unlockable
    // destinations; that is why a value equal to DestinationCount is accepted.
    if (d < 0 || d > Progression::DestinationCount) return;
    const engine::Ref<Session::MissionSettingsSO>* settings[6] = {&moonSettings,  &marsSettings,   &ioSettings,
                                                          &titanSettings, &uranusSettings, &deepSpaceSettings};
    const Session::MissionSettingsSO* mission = settings[d]->Get();
    SetSelectedHeader(Translate(MISSION_LOCALIZATION_KEY), officialBone, officialOrange, difficultyHeaderIcon, officialOrange,
                      mission ? KestrumGames::Localization::LocalizationUtilities::Translate(mission->Name) : "",
                      mission ? mission->DisplayNameColor : officialBone);
    auto tr = [this](const std::string& k) { return Translate(k); };
    std::string body;
    // The break goes before every entry except the first, so the text has no empty line at either
    // end.
    for (const std::string& l : DestinationEntries(*this, d, mission, manifest.Get(), tr))
        body += (body.empty() ? "" : "\n") + l;
    if (destination == Progression::ResearchView::DeepSpace) {
        // Set apart by an empty line. Without a progress system the label stands without a
        // distance.
        body += "\n\n" + Translate(DEEP_SPACE_FURTHEST_DISTANCE) + " ";
        if (const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance())
            body += N0(progress->GetEndlessDistanceTraveled()) + "km";
    }
    SetSelectedInfoWithImage(SurfaceSprite(d), body);
    SetText(unlockInstructionsTxt, "");
}

void ResearchUIController::SetUnlockDestinationInfo(int k) {
    if (k < 0 || k >= Progression::DestinationCount) return;
    // No Moon here, because k counts from Mars. The entries and the surface sprites count from the
    // Moon, so they are asked for k + 1: Io is settings[1] but entry and sprite 2.
    const engine::Ref<Session::MissionSettingsSO>* settings[5] = {&marsSettings, &ioSettings, &titanSettings, &uranusSettings,
                                                          &deepSpaceSettings};
    const Session::MissionSettingsSO* mission = settings[k]->Get();
    SetSelectedHeader(Translate(MISSION_LOCALIZATION_KEY), officialBone, officialOrange, difficultyHeaderIcon, officialOrange,
                      mission ? KestrumGames::Localization::LocalizationUtilities::Translate(mission->Name) : "",
                      mission ? mission->DisplayNameColor : officialBone);
    auto tr = [this](const std::string& key) { return Translate(key); };
    std::string body = Translate(UNLOCKS_LOCALIZATION_KEY) + "\n" + Translate(DestinationNameKeys[k]);
    for (const std::string& l : DestinationEntries(*this, k + 1, mission, manifest.Get(), tr)) body += "\n" + l;
    SetSelectedInfoWithImage(SurfaceSprite(k + 1), body);
    // Mars needs nothing beforehand, so its line is cleared; the others name their requirement.
    SetText(unlockInstructionsTxt,
            k == 0 ? std::string() : Translate(RESEARCH_REQUIRED) + " " + Translate(DestinationRequirementKeys[k]));
}

ResearchUIController::SpritePtr ResearchUIController::HeaderSprite(Progression::ResearchView area) const {
    const SpritePtr* s[Progression::AreaCount] = {&shipwideHeaderSprite, &cockpitHeaderSprite,   &kitchenHeaderSprite,
                                     &medicalHeaderSprite,  &cargoHeaderSprite,     &quartersHeaderSprite,
                                     &botanyHeaderSprite,   &mechanicalHeaderSprite, &engineHeaderSprite};
    // The sprite is handed out as a shared pointer, so the header keeps it alive on its own. Null
    // for anything that is not an area.
    return Progression::IsArea(area) ? *s[static_cast<size_t>(area)] : nullptr;
}

ResearchUIController::SpritePtr ResearchUIController::ScreenshotSprite(int room) const {
    const SpritePtr* s[RPD::RoomCount] = {&kitchenScreenshotSprite,  &medicalScreenshotSprite, &cargoScreenshotSprite,
                                          &quartersScreenshotSprite, &botanyScreenshotSprite,  &mechanicalScreenshotSprite,
                                          &engineScreenshotSprite};
    return room >= 0 && room < RPD::RoomCount ? *s[room] : nullptr;
}

ResearchUIController::SpritePtr ResearchUIController::SurfaceSprite(int destination) const {
    const SpritePtr* s[6] = {&moonSurfaceSprite,  &marsSurfaceSprite,   &ioSurfaceSprite,
                             &titanSurfaceSprite, &uranusSurfaceSprite, &deepSpaceSurfaceSprite};
    return destination >= 0 && destination < 6 ? *s[destination] : nullptr;
}

// ---- button states

void ResearchUIController::UpdateUpgradeAffordability(ResearchUpgradeUIController* c, int current,
                                                      const std::vector<std::int32_t>* costs) {
    if (!c || !costs) return;
    const int length = static_cast<int>(costs->size());
    c->UpdateDisplay(current, length);
    // The first argument says affordable, the second fully bought. With prices of 100 and 200, a
    // count of 1 is tested against 200, and a count of 2 has no price left and reports false and
    // true. An empty price list counts as fully bought.
    if (current < length) c->UpdateAffordabilityState(canAffordCost((*costs)[static_cast<size_t>(current)]), false);
    else c->UpdateAffordabilityState(false, true);
}

void ResearchUIController::UpdateRoomButtonStates(const RPD& d) {
    for (const Progression::ResearchArea& a : Progression::Areas())
        if (auto* b = AreaButton(a.view)) b->UpdateState(Progression::RoomButtonState(d, a.view));
}

void ResearchUIController::UpdateDifficultyButtonStates(const RPD& progressData) {
    // The count from a fresh snapshot, the room flags from the caller's.
    RPD d = progressData;
    d.difficultyUnlockedCount = getResearchProgressData().difficultyUnlockedCount;
    // Walks k from Mars to deep space, so the Moon's button is not given a state here.
    // Affordability is passed as a function, which lets the shared rule use this screen's choice
    // between own and host balance.
    for (int k = 0; k < Progression::DestinationCount; ++k)
        if (auto* b = DestinationButton(Progression::DestinationView(k)))
            b->UpdateState(Progression::DestinationButtonState(d, k, researchConfig.Get(),
                                                  [this](std::int64_t cost) { return canAffordCost(cost); }));
}

void ResearchUIController::UpdateRoomButtonAffordability(const RPD& d) {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config) return;
    for (const Progression::ResearchArea& a : Progression::Areas()) {
        ResearchRoomButtonUIController* b = AreaButton(a.view);
        if (!b) continue;
        // An open area shows how many of its upgrades can be bought now. A closed one can offer
        // only its own unlock, so its number is 1 or 0.
        if (Progression::IsAreaOpen(d, a.view)) {
            const int n = CalculateAffordableUpgradesInRoom(a.view, d);
            b->UpdateAffordabilityState(n > 0, n);
            continue;
        }
        // Dereferenced directly, so an area without a room record has to count as open in
        // IsAreaOpen, which keeps it out of this branch.
        const Progression::ResearchRoom& room = *Progression::RoomOf(a.view);
        const auto& costs = config->*(room.unlockCosts);
        const bool can = Progression::RoomIsNextInLine(d, room) && !costs.empty() && canAffordCost(costs[0]);
        b->UpdateAffordabilityState(can, can ? 1 : 0);
        // Raises only the state that UpdateRoomButtonStates has just set; a button in another
        // state keeps it.
        if (can && b->currentState == Progression::RoomUnlockState::ReadyToUnlock) b->UpdateState(Progression::RoomUnlockState::ReadyToUnlockCanAfford);
    }
}

void ResearchUIController::UpdateButtonsVisualState() {
    // Generic because the slots, rooms and destinations use different controller classes that each
    // have a button. A missing controller or button counts as not selected, so its frame gets the
    // normal look.
    auto selected = [](const auto* controller) {
        return controller && controller->button.IsAlive() && controller->button->IsSelected;
    };
    const engine::Ref<ResearchUpgradeSelectionButtonController>* frames[8] = {
        &upgradeButOneSelection,  &upgradeButTwoSelection, &upgradeButThreeSelection, &upgradeButFourSelection,
        &upgradeButFiveSelection, &upgradeButSixSelection, &upgradeButSevenSelection, &upgradeButEightSelection};
    for (std::uint8_t i = 1; i <= 8; ++i)
        if (auto* f = frames[i - 1]->Get()) selected(Slot(i)) ? f->SetNegativeButton() : f->SetNomalButton();
    for (const Progression::ResearchArea& a : Progression::Areas())
        if (auto* f = AreaSelection(a.view)) selected(AreaButton(a.view)) ? f->SetNegativeButton() : f->SetNomalButton();
    const engine::Ref<ResearchPlanetSelectionButtonController>* planets[6] = {
        &moonSelectionButton,  &marsSelectionButton,   &ioSelectionButton,
        &titanSelectionButton, &uranusSelectionButton, &deepSpaceSelectionButton};
    // The frame index is added to the Moon's view value, so the array must keep the order of the
    // destinations.
    for (int i = 0; i < 6; ++i)
        if (auto* f = planets[i]->Get())
            selected(DestinationButton(static_cast<Progression::ResearchView>(static_cast<int>(Progression::ResearchView::Moon) + i)))
                ? f->SetNegativeButton()
                : f->SetNomalButton();
}

void ResearchUIController::UpdateRoomButtonDisplays(const RPD& d) {
    const Progression::ResearchConfigSO* config = researchConfig.Get();
    if (!config) return;
    for (const Progression::ResearchArea& a : Progression::Areas())
        if (auto* b = AreaButton(a.view)) {
            const Progression::AreaProgress p = Progression::AreaCounter(d, *config, a.view);
            b->UpdateDisplay(p.bought, p.total);
        }
}

// ---- lifecycle and mirroring

void ResearchUIController::Awake() {
    ResearchProgressManager::OnUpgradeObjectsRefreshed() += {this, &ResearchUIController::UpgradeObjectsRefreshed};
    // Remembered so that OnDestroy removes the handler only if it was added.
    subscribed_ = true;
    // A click on an area or destination button opens its page.
    for (int i = 0; i <= static_cast<int>(Progression::ResearchView::DeepSpace); ++i) {
        // Runs through areas and destinations in one range. AreaButton answers null for a
        // destination, and the lookup then falls to DestinationButton; views without a button in
        // the scene are passed over.
        const auto v = static_cast<Progression::ResearchView>(i);
        AnimatedButton* b = nullptr;
        if (auto* area = AreaButton(v)) b = area->button.Get();
        else if (auto* destination = DestinationButton(v)) b = destination->button.Get();
        // The view number is captured by value, since the loop variable is gone when the click
        // comes.
        if (b) b->OnClick.AddListener({this, [this, i] { SetCurrentView(static_cast<std::uint8_t>(i)); }});
    }
    // An upgrade's own controller keeps the same row for the life of the screen, so it is set up
    // once here. The shared slots get theirs in InitializeAreaUpgrades each time an area opens.
    for (size_t i = 0; i < Progression::Upgrades().size(); ++i)
        if (ResearchUpgradeUIController* c = Dedicated(Progression::Upgrades()[i]))
            c->Initialize({this, [this, i] { PurchaseUpgradeAt(static_cast<int>(i)); }}, Progression::Upgrades()[i].position, nullptr);
}

void ResearchUIController::OnDestroy() {
    // The event belongs to the world and can outlive this screen, so a handler left behind would
    // call into a destroyed object.
    if (subscribed_)
        ResearchProgressManager::OnUpgradeObjectsRefreshed() -= {this, &ResearchUIController::UpgradeObjectsRefreshed};
    subscribed_ = false;
}

void ResearchUIController::OnEnable() {
    // Asked for before the screen is drawn, so that the holder of the authority has passed on its
    // progress by the time the page opens.
    if (Session::GameManager* gm = Manager(); gm && HoldsManagerAuthority()) gm->RefreshResearchProgress();
    const Session::PlayerProgressSystem* progress = Session::PlayerProgressSystem::Instance();
    // A mirroring screen skips the tutorial whatever the player has seen. Without a progress
    // system the tutorial is shown.
    if (NetworkMirrorMode || (progress && progress->hasSeenResearchTutorial)) OnTutorialComplete.Invoke();
    else OnShouldShowTutorial.Invoke();
    RefreshAllUI();
    ShowDefaultSelectedRoom();
}

void ResearchUIController::OnDisable() { OnResearchViewClosed(); }

void ResearchUIController::Update() {
    // Outside mirror mode nothing is shared and the screen changes only through input and events.
    if (!NetworkMirrorMode) return;
    Mission::SummaryStateBehaviour* summary = Summary();
    if (!summary) return;
    // The peer with authority over the game manager writes its page and selection to the summary
    // state, and the others read them. The early return keeps the writer from following its own
    // values.
    if (HoldsManagerAuthority()) {
        const Progression::ResearchView view = GetCurrentView();
        // Compared with the last value sent, so the networked field is written on a change and not
        // every frame.
        if (view != lastKnownView) {
            summary->ResearchViewState = static_cast<std::uint8_t>(view);
            lastKnownView = view;
        }
        if (currentSelectedUpgradeIndex != lastKnownItemSelectNdx) {
            summary->ResearchViewItemSelectNdx = currentSelectedUpgradeIndex;
            lastKnownItemSelectNdx = currentSelectedUpgradeIndex;
        }
        return;
    }
    const std::uint8_t view = summary->ResearchViewState.Get();
    if (view != static_cast<std::uint8_t>(lastKnownView)) {
        SetCurrentView(view);
        // Records the value received rather than the page that resulted, so a view that cannot be
        // shown here is tried once and not on every frame.
        lastKnownView = static_cast<Progression::ResearchView>(view);
    }
    const std::uint8_t item = summary->ResearchViewItemSelectNdx.Get();
    if (item != lastKnownItemSelectNdx) {
        // The item number is a position within an area, so the page is set again before it is
        // used. Position 2 on the kitchen page would otherwise be looked up in whichever area was
        // open.
        SetCurrentView(view);
        SetUpgradeSelected(item);
        lastKnownItemSelectNdx = item;
    }
}

void ResearchUIController::UpgradeObjectsRefreshed() {
    // Runs after the ship has been refreshed. Only mirroring peers need it, because the host's own
    // purchases redraw its screen in ConfirmPurchase.
    if (!IsMirroringHost()) return;
    Mission::SummaryStateBehaviour* summary = Summary();
    RefreshAllUI();
    if (!summary) return;
    // Replays the host's page and selection although neither has changed, because the counts,
    // prices and affordability they show may have. The page goes first, as SetUpgradeSelected
    // looks the item up in it.
    SetCurrentView(summary->ResearchViewState.Get());
    SetUpgradeSelected(summary->ResearchViewItemSelectNdx.Get());
}

void ResearchUIController::Methods(engine::MethodList& m) {
    // Adds the inherited methods first, so the names listed here extend the base list and do not
    // replace it.
    Behaviour::Methods(m);
    m("ConfirmPurchase", &ResearchUIController::ConfirmPurchase);
    m("CancelPurchase", &ResearchUIController::CancelPurchase);
    m("RefundAllResearch", &ResearchUIController::RefundAllResearch);
    m("ClearTutorial", &ResearchUIController::ClearTutorial);
    m("SetCurrentView", &ResearchUIController::SetCurrentView);
    m("ShowDefaultSelectedRoom", &ResearchUIController::ShowDefaultSelectedRoom);
    m("RefreshAllUI", &ResearchUIController::RefreshAllUI);
    m("OnControllerMovement", &ResearchUIController::OnControllerMovement);
    m("OnControllerMovementTutorial", &ResearchUIController::OnControllerMovementTutorial);
    m("OnResearchViewClosed", &ResearchUIController::OnResearchViewClosed);
}

void ResearchUIController::Reflect(engine::FieldVisitor& v) {
    // Each key repeats its field's name. The keys are how stored scene data finds the fields, so
    // renaming one cuts the link to values saved under the old key.
    v("researchConfig", researchConfig);
    v("manifest", manifest);
    v("NetworkMirrorMode", NetworkMirrorMode);
    v("shipwidePanel", shipwidePanel);
    v("cockpitPanel", cockpitPanel);
    v("kitchenPanel", kitchenPanel);
    v("medicalPanel", medicalPanel);
    v("cargoPanel", cargoPanel);
    v("quartersPanel", quartersPanel);
    v("botanyPanel", botanyPanel);
    v("mechanicalPanel", mechanicalPanel);
    v("enginesPanel", enginesPanel);
    v("unlockKitchenPanel", unlockKitchenPanel);
    v("unlockMedicalPanel", unlockMedicalPanel);
    v("unlockCargoPanel", unlockCargoPanel);
    v("unlockQuartersPanel", unlockQuartersPanel);
    v("unlockBotanyPanel", unlockBotanyPanel);
    v("unlockMechanicalPanel", unlockMechanicalPanel);
    v("unlockEnginesPanel", unlockEnginesPanel);
    v("moonPanel", moonPanel);
    v("marsPanel", marsPanel);
    v("ioPanel", ioPanel);
    v("titanPanel", titanPanel);
    v("uranusPanel", uranusPanel);
    v("deepSpacePanel", deepSpacePanel);
    v("marsUnlockPanel", marsUnlockPanel);
    v("ioUnlockPanel", ioUnlockPanel);
    v("titanUnlockPanel", titanUnlockPanel);
    v("uranusUnlockPanel", uranusUnlockPanel);
    v("deepSpaceUnlockPanel", deepSpaceUnlockPanel);
    v("unlockKitchenRequirements", unlockKitchenRequirements);
    v("unlockMedicalRequirements", unlockMedicalRequirements);
    v("unlockCargoRequirements", unlockCargoRequirements);
    v("unlockQuartersRequirements", unlockQuartersRequirements);
    v("unlockBotanyRequirements", unlockBotanyRequirements);
    v("unlockMechanicalRequirements", unlockMechanicalRequirements);
    v("unlockEnginesRequirements", unlockEnginesRequirements);
    v("planetInfoBody", planetInfoBody);
    v("roomInfoBody", roomInfoBody);
    v("upgradeButOne", upgradeButOne);
    v("upgradeButTwo", upgradeButTwo);
    v("upgradeButThree", upgradeButThree);
    v("upgradeButFour", upgradeButFour);
    v("upgradeButFive", upgradeButFive);
    v("upgradeButSix", upgradeButSix);
    v("upgradeButSeven", upgradeButSeven);
    v("upgradeButEight", upgradeButEight);
    v("upgradeButOneSelection", upgradeButOneSelection);
    v("upgradeButTwoSelection", upgradeButTwoSelection);
    v("upgradeButThreeSelection", upgradeButThreeSelection);
    v("upgradeButFourSelection", upgradeButFourSelection);
    v("upgradeButFiveSelection", upgradeButFiveSelection);
    v("upgradeButSixSelection", upgradeButSixSelection);
    v("upgradeButSevenSelection", upgradeButSevenSelection);
    v("upgradeButEightSelection", upgradeButEightSelection);
    v("shipwideRoomButton", shipwideRoomButton);
    v("cockpitRoomButton", cockpitRoomButton);
    v("kitchenRoomButton", kitchenRoomButton);
    v("medicalRoomButton", medicalRoomButton);
    v("cargoRoomButton", cargoRoomButton);
    v("quartersRoomButton", quartersRoomButton);
    v("botanyRoomButton", botanyRoomButton);
    v("mechanicalRoomButton", mechanicalRoomButton);
    v("enginesRoomButton", enginesRoomButton);
    v("shipwideRoomSelectionButton", shipwideRoomSelectionButton);
    v("cockpitRoomSelectionButton", cockpitRoomSelectionButton);
    v("kitchenRoomSelectionButton", kitchenRoomSelectionButton);
    v("medicalRoomSelectionButton", medicalRoomSelectionButton);
    v("cargoRoomSelectionButton", cargoRoomSelectionButton);
    v("quartersRoomSelectionButton", quartersRoomSelectionButton);
    v("botanyRoomSelectionButton", botanyRoomSelectionButton);
    v("mechanicalRoomSelectionButton", mechanicalRoomSelectionButton);
    v("enginesRoomSelectionButton", enginesRoomSelectionButton);
    v("moonButton", moonButton);
    v("marsButton", marsButton);
    v("ioButton", ioButton);
    v("titanButton", titanButton);
    v("uranusButton", uranusButton);
    v("deepSpaceButton", deepSpaceButton);
    v("moonSelectionButton", moonSelectionButton);
    v("marsSelectionButton", marsSelectionButton);
    v("ioSelectionButton", ioSelectionButton);
    v("titanSelectionButton", titanSelectionButton);
    v("uranusSelectionButton", uranusSelectionButton);
    v("deepSpaceSelectionButton", deepSpaceSelectionButton);
    v("moonSettings", moonSettings);
    v("marsSettings", marsSettings);
    v("ioSettings", ioSettings);
    v("titanSettings", titanSettings);
    v("uranusSettings", uranusSettings);
    v("deepSpaceSettings", deepSpaceSettings);
    v("officialOrange", officialOrange);
    v("officialBone", officialBone);
    v("officialBlack", officialBlack);
    v("officialGreen", officialGreen);
    v("officialRed", officialRed);
    v("gray", gray);
    v("lightGray", lightGray);
    v("shipwideRoomColor", shipwideRoomColor);
    v("cockpitRoomColor", cockpitRoomColor);
    v("kitchenRoomColor", kitchenRoomColor);
    v("medicalRoomColor", medicalRoomColor);
    v("cargoRoomColor", cargoRoomColor);
    v("quartersRoomColor", quartersRoomColor);
    v("botanyRoomColor", botanyRoomColor);
    v("mechanicalRoomColor", mechanicalRoomColor);
    v("enginesRoomColor", enginesRoomColor);
    v("headerIcon", headerIcon);
    v("headerBackground", headerBackground);
    v("bodyInfoImage", bodyInfoImage);
    v("bodyInfoTxtContainer", bodyInfoTxtContainer);
    v("headerTxt", headerTxt);
    v("subheaderTxt", subheaderTxt);
    v("bodyInfoTxt", bodyInfoTxt);
    v("bodyUpgradeTxt", bodyUpgradeTxt);
    v("upgradeDescriptionText", upgradeDescriptionText);
    v("costText", costText);
    v("descriptionText", descriptionText);
    v("unlockResearchButton", unlockResearchButton);
    v("unlockContainerBackground", unlockContainerBackground);
    v("unlockButtonBorder", unlockButtonBorder);
    v("unlockButtonBackground", unlockButtonBackground);
    v("unlockButtonFlask", unlockButtonFlask);
    v("unlockButtonCurrency", unlockButtonCurrency);
    v("unlockInstructionsTxt", unlockInstructionsTxt);
    v("unlockButtonTxt", unlockButtonTxt);
    v("purchaseResearchButton", purchaseResearchButton);
    v("shipwideHeaderSprite", shipwideHeaderSprite);
    v("cockpitHeaderSprite", cockpitHeaderSprite);
    v("kitchenHeaderSprite", kitchenHeaderSprite);
    v("medicalHeaderSprite", medicalHeaderSprite);
    v("cargoHeaderSprite", cargoHeaderSprite);
    v("quartersHeaderSprite", quartersHeaderSprite);
    v("botanyHeaderSprite", botanyHeaderSprite);
    v("mechanicalHeaderSprite", mechanicalHeaderSprite);
    v("engineHeaderSprite", engineHeaderSprite);
    v("kitchenScreenshotSprite", kitchenScreenshotSprite);
    v("medicalScreenshotSprite", medicalScreenshotSprite);
    v("cargoScreenshotSprite", cargoScreenshotSprite);
    v("quartersScreenshotSprite", quartersScreenshotSprite);
    v("botanyScreenshotSprite", botanyScreenshotSprite);
    v("mechanicalScreenshotSprite", mechanicalScreenshotSprite);
    v("engineScreenshotSprite", engineScreenshotSprite);
    v("moonSurfaceSprite", moonSurfaceSprite);
    v("marsSurfaceSprite", marsSurfaceSprite);
    v("ioSurfaceSprite", ioSurfaceSprite);
    v("titanSurfaceSprite", titanSurfaceSprite);
    v("uranusSurfaceSprite", uranusSurfaceSprite);
    v("deepSpaceSurfaceSprite", deepSpaceSurfaceSprite);
    v("difficultyHeaderIcon", difficultyHeaderIcon);
    {
        static const char* const areas[Progression::AreaCount] = {"Shipwide", "Cockpit", "Kitchen", "Medical", "Cargo",
                                                     "Quarters", "Botany", "Mechanical", "Engines"};
        static const char* const words[8] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"};
        // Builds the keys once, in table order, from area and position: the upgrade at position 3
        // of the cockpit becomes upgradeCockpitSpriteThree. Positions must be 1 to 8, because
        // words is indexed by position minus one.
        static const std::vector<std::string> names = [] {
            std::vector<std::string> out;
            for (const Progression::ResearchUpgrade& u : Progression::Upgrades())
                out.push_back(std::string("upgrade") + areas[static_cast<size_t>(u.area)] + "Sprite" + words[u.position - 1]);
            return out;
        }();
        // The two lists run side by side, so upgradeSprites must not be longer than the upgrade
        // table. The names are static, which keeps the pointers from c_str valid after this call.
        for (size_t i = 0; i < upgradeSprites.size(); ++i) v(names[i].c_str(), upgradeSprites[i]);
    }
    v("TutorialContainer", TutorialContainer);
    v("tutorialContinueButton", tutorialContinueButton);
    v("OnShouldShowTutorial", OnShouldShowTutorial);
    v("OnTutorialComplete", OnTutorialComplete);
    v("OnShowPurchase", OnShowPurchase);
    v("OnDisablePurchase", OnDisablePurchase);
    v("OnHidePurchase", OnHidePurchase);
    v("onMaxPurchased", onMaxPurchased);
    v("OnForRoom", OnForRoom);
    v("OnForDifficulty", OnForDifficulty);
    v("OnForUpgrade", OnForUpgrade);
    v("OnRefundPopupClose", OnRefundPopupClose);
// Reflects one controller per upgrade from the same macro that Dedicated uses, so an upgrade added
// to the list appears in both places.
#define ORVANE_RESEARCH_DEDICATED_REFLECT(name, cost) v(#name, name);
    ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_DEDICATED_REFLECT)
#undef ORVANE_RESEARCH_DEDICATED_REFLECT
}

} // namespace Orvane::Research::UI
