/*
 * Runs the whole screen from one component, whose public fields hold the scene's widgets, pictures
 * and colours. Named entries such as ShowKitchenPanel or PurchaseIoUnlock only pass a fixed area,
 * room, destination or record number to a generic form, and lookups such as Slot, AreaButton and
 * PanelFor turn those numbers into widgets. The panel shown, the selected room, the selected
 * upgrade and the pending confirm action are the state these methods share. The research record
 * itself is not a field: it is fetched through getResearchProgressData and handed on as an
 * argument. Rooms, destinations, locked destinations, slots and record positions each have their
 * own numbering, so an index from one must not be passed where another is expected.
 */
#pragma once
// The research screen: research points buy upgrades for the nine ship areas, open rooms and
// reach destinations. On its own (mirror mode off) it shows and changes the local player's
// saved research. In the mission summary (mirror mode on) the host, the peer holding the game
// manager's state authority, works on its own research while every other peer shows the host's
// record and balance and follows the host's page and selected upgrade.
//
// A purchase has two halves: a selection offers it (the cost shows, the purchase panel takes the
// enabled or disabled look) and keeps its confirm action; ConfirmPurchase runs that action,
// which spends, stores the new record (both saved by the progress autosave) and redraws.
// A mirroring peer shows the host's offers but never keeps a confirm action: only the host
// buys. A confirm whose spend is refused changes nothing and leaves the offer pending.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "game/research/ResearchWidgets.h"
#include "game/session/MissionSettings.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/progression/ResearchUpgradeTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>

namespace Orvane::Research::UI {

// A forward declaration is enough because this header only names the type in a reference
// parameter, that of ApplyPurchaseLook. The code that reads its members needs the full definition.
struct PurchaseLook;

class ResearchUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ResearchUIController)

public:
    // Text keys of the information texts.
    static constexpr const char* MISSION_LOCALIZATION_KEY = "summary_view_mission";
    static constexpr const char* NEW_ROOM_KEY = "research_room_new_title";
    // A literal piece of text, not a key, so it must not go through Translate. The two indent tags
    // below are of the same kind.
    static constexpr const char* BULLET_POINT = ".";
    static constexpr const char* UNLOCKS_LOCALIZATION_KEY = "research_unlocks_title";
    static constexpr const char* RESEARCH_BONUS_LOCALIZATION_KEY = "research_difficulty_research_bonus";
    static constexpr const char* TASKS_ASSIGNED_LOCALIZATION_KEY = "research_difficulty_tasks_assigned";
    static constexpr const char* ROUND_TIME_LOCALIZATION_KEY = "research_difficulty_round_time";
    static constexpr const char* DEEP_SPACE_BULLET_ONE_KEY = "research_difficulty_deepspace_entry01";
    static constexpr const char* DEEP_SPACE_BULLET_TWO_KEY = "research_difficulty_deepspace_entry02";
    static constexpr const char* DEEP_SPACE_FURTHEST_DISTANCE = "research_furthest_distance_title";
    static constexpr const char* TIPS_ENABLED_LOCALIZATION_KEY = "research_difficulty_ui_enabled";
    static constexpr const char* TIPS_DISABLED_LOCALIZATION_KEY = "research_difficulty_ui_removed";
    static constexpr const char* ROOM_UNLOCK_ENTRY_ONE_KEY = "research_room_unlock_entry_01";
    static constexpr const char* ROOM_UNLOCK_ENTRY_TWO_KEY = "research_room_unlock_entry_02";
    static constexpr const char* ROOM_DESCRIPTION_KEY = "research_room_desc";
    // Rich-text markup that works as a pair: text opened with this tag needs INDENT_TAG_END after
    // it, or the indent runs on into whatever follows in the same text.
    static constexpr const char* INDENT_TAG_START_10 = "<indent=10%>";
    static constexpr const char* INDENT_TAG_END = "</indent>";
    static constexpr const char* RESEARCH_REQUIRED = "research_required_title";

    // Configuration.
    engine::Ref<Progression::ResearchConfigSO> researchConfig;
    engine::Ref<Session::MissionSettingsManifest> manifest;
    // Being true does not by itself make the screen read-only, since the host also runs in this
    // mode and still buys. Code that must tell a follower from a buyer asks IsMirroringHost
    // instead.
    bool NetworkMirrorMode = false;
    // Panels (scene objects) and the requirement markers of the locked rooms.
    engine::Ref<engine::GameObject> shipwidePanel, cockpitPanel, kitchenPanel, medicalPanel, cargoPanel, quartersPanel, botanyPanel, mechanicalPanel, enginesPanel;
    // Seven panels for nine areas: the ship-wide area and the cockpit have no locked page. The
    // order is that of the room numbers, 0 for the kitchen to 6 for the engines.
    engine::Ref<engine::GameObject> unlockKitchenPanel, unlockMedicalPanel, unlockCargoPanel, unlockQuartersPanel, unlockBotanyPanel, unlockMechanicalPanel, unlockEnginesPanel;
    // Six destinations, numbered 0 for the Moon to 5 for Deep Space wherever a destination index
    // is used, as in SurfaceSprite.
    engine::Ref<engine::GameObject> moonPanel, marsPanel, ioPanel, titanPanel, uranusPanel, deepSpacePanel;
    // One fewer than the destination panels because the Moon has no unlock page. The unlock
    // methods therefore count from Mars, so unlock number k belongs to destination k + 1: Titan is
    // unlock 2 but destination 3.
    engine::Ref<engine::GameObject> marsUnlockPanel, ioUnlockPanel, titanUnlockPanel, uranusUnlockPanel, deepSpaceUnlockPanel;
    // One marker for each room that can be locked, in the same order as the unlock panels.
    // ShowRequirement takes one of these objects and HideAllRequirements deals with the whole
    // group.
    engine::Ref<engine::GameObject> unlockKitchenRequirements, unlockMedicalRequirements, unlockCargoRequirements, unlockQuartersRequirements, unlockBotanyRequirements, unlockMechanicalRequirements, unlockEnginesRequirements;
    // Destinations and rooms have separate information bodies, so a change from one kind of page
    // to the other has to change which of the two is visible.
    engine::Ref<engine::GameObject> planetInfoBody, roomInfoBody;
    // The shared upgrade slots and their selection frames.
    engine::Ref<UI::ResearchUpgradeUIController> upgradeButOne, upgradeButTwo, upgradeButThree, upgradeButFour, upgradeButFive, upgradeButSix, upgradeButSeven, upgradeButEight;
    // Each frame belongs to the slot of the same number above it, so the two lists must stay in
    // step. Adding a slot means adding its frame and widening the range that Slot accepts.
    engine::Ref<UI::ResearchUpgradeSelectionButtonController> upgradeButOneSelection, upgradeButTwoSelection, upgradeButThreeSelection, upgradeButFourSelection, upgradeButFiveSelection, upgradeButSixSelection, upgradeButSevenSelection, upgradeButEightSelection;
    // Area and destination buttons with their selection frames.
    engine::Ref<UI::ResearchRoomButtonUIController> shipwideRoomButton, cockpitRoomButton, kitchenRoomButton, medicalRoomButton, cargoRoomButton, quartersRoomButton, botanyRoomButton, mechanicalRoomButton, enginesRoomButton;
    // Kept in the same area order as the room buttons. AreaButton and AreaSelection find the two
    // halves of a pair from the same area value, so a new area needs an entry in both lists.
    engine::Ref<UI::ResearchRoomSelectionButtonController> shipwideRoomSelectionButton, cockpitRoomSelectionButton, kitchenRoomSelectionButton, medicalRoomSelectionButton, cargoRoomSelectionButton, quartersRoomSelectionButton, botanyRoomSelectionButton, mechanicalRoomSelectionButton, enginesRoomSelectionButton;
    engine::Ref<UI::ResearchDifficultyButtonUIController> moonButton, marsButton, ioButton, titanButton, uranusButton, deepSpaceButton;
    engine::Ref<UI::ResearchPlanetSelectionButtonController> moonSelectionButton, marsSelectionButton, ioSelectionButton, titanSelectionButton, uranusSelectionButton, deepSpaceSelectionButton;
    // One settings asset for each destination, the Moon included, in the same order as the
    // destination buttons.
    engine::Ref<Session::MissionSettingsSO> moonSettings, marsSettings, ioSettings, titanSettings, uranusSettings, deepSpaceSettings;
    engine::Color officialOrange, officialBone, officialBlack, officialGreen, officialRed, gray, lightGray;
    // One colour for each of the nine areas, in the order of the area panels and buttons.
    engine::Color shipwideRoomColor, cockpitRoomColor, kitchenRoomColor, medicalRoomColor, cargoRoomColor, quartersRoomColor, botanyRoomColor, mechanicalRoomColor, enginesRoomColor;
    // Header, information body and purchase panel.
    engine::Ref<engine::ui::Image> headerIcon, headerBackground, bodyInfoImage, bodyInfoTxtContainer;
    engine::Ref<engine::ui::TextComponent> headerTxt, subheaderTxt, bodyInfoTxt, bodyUpgradeTxt, upgradeDescriptionText,
        costText, descriptionText;
    engine::Ref<engine::ui::Button> unlockResearchButton;
    engine::Ref<engine::ui::Image> unlockContainerBackground, unlockButtonBorder, unlockButtonBackground,
        unlockButtonFlask, unlockButtonCurrency;
    engine::Ref<engine::ui::TextComponent> unlockInstructionsTxt, unlockButtonTxt;
    engine::Ref<AnimatedButton> purchaseResearchButton;
    // Pictures: each area's header, the locked rooms' screenshots, the destinations' surfaces and
    // the upgrades' icons (record order, authored as upgrade<Area>Sprite<position in words>).
    using SpritePtr = std::shared_ptr<engine::render::Sprite>;
    // All nine areas have a header picture, unlike the screenshots below, which exist just for the
    // seven rooms that can be locked. HeaderSprite therefore takes an area, while ScreenshotSprite
    // takes a room number.
    SpritePtr shipwideHeaderSprite, cockpitHeaderSprite, kitchenHeaderSprite, medicalHeaderSprite, cargoHeaderSprite,
        quartersHeaderSprite, botanyHeaderSprite, mechanicalHeaderSprite, engineHeaderSprite;
    // Indexed by room number, not by area: the kitchen is room 0 although it is the third area,
    // after ship-wide and cockpit.
    SpritePtr kitchenScreenshotSprite, medicalScreenshotSprite, cargoScreenshotSprite, quartersScreenshotSprite,
        botanyScreenshotSprite, mechanicalScreenshotSprite, engineScreenshotSprite;
    // Indexed by destination, so the Moon takes number 0. A caller holding an unlock number k has
    // to ask for k + 1: for Mars, k is 0 and the picture is number 1.
    SpritePtr moonSurfaceSprite, marsSurfaceSprite, ioSurfaceSprite, titanSurfaceSprite, uranusSurfaceSprite,
        deepSpaceSurfaceSprite;
    SpritePtr difficultyHeaderIcon;
    // Indexed by the record positions that PurchaseUpgradeAt takes, 0 to 55. The areas follow one
    // another without gaps, so the second medical upgrade is not entry 1 but 19 + 1 = 20. The size
    // is written out here and does not follow the upgrade table, so a longer table needs a larger
    // array as well.
    std::array<SpritePtr, 56> upgradeSprites;
    engine::Ref<engine::GameObject> TutorialContainer;
    engine::Ref<AnimatedButton> tutorialContinueButton;
    // The dedicated controller of each upgrade, named after it.
#define ORVANE_RESEARCH_DEDICATED_FIELD(name, cost) engine::Ref<ResearchUpgradeUIController> name;
    // The table calls the macro once for each upgrade and each call declares one field, leaving
    // the cost argument unused. A new table row thus gains its controller field by itself, while
    // the picture array above and the named purchase entries below have to be extended by hand.
    // The macro is undefined straight afterwards so that its name does not reach files that
    // include this header.
    ORVANE_RESEARCH_UPGRADES(ORVANE_RESEARCH_DEDICATED_FIELD)
#undef ORVANE_RESEARCH_DEDICATED_FIELD

    engine::EventList<> OnShouldShowTutorial, OnTutorialComplete, OnShowPurchase, OnDisablePurchase, OnHidePurchase,
        onMaxPurchased, OnForRoom, OnForDifficulty, OnForUpgrade, OnRefundPopupClose;

    // Run-time.
    std::function<void()> pendingPurchase;
    // Remembers which panel object is on show, so a later change of page can tell what it is
    // replacing. Code that switches panels without going through ShowPanel or HideAllPanels risks
    // leaving this out of step with the scene.
    engine::Ref<engine::GameObject> currentPanelShown;
    engine::Ref<ResearchRoomButtonUIController> currentRoomSelected;
    // A position among the shared slots, not a record index. The starting value 0 lies outside
    // 1..8, so Slot finds no widget for it: nothing is selected at first.
    std::uint8_t currentSelectedUpgradeIndex = 0;
    // Starts on the ship-wide page, the same page that SetCurrentView falls back to for a value
    // out of range.
    Progression::ResearchView lastKnownView = Progression::ResearchView::Shipwide;
    std::uint8_t lastKnownItemSelectNdx = 0;

    // ---- state
    // True on a mirroring peer that is not the host: it shows the host's research.
    bool IsMirroringHost() const;
    // Returns the record by value, so changing the result alters a copy only. A purchase has to
    // store its changed copy for it to count, and two calls may give different records if one was
    // stored in between.
    ResearchProgressData getResearchProgressData() const;
    // Against the host's networked balance on a mirroring peer, else the local balance.
    bool canAffordCost(std::int64_t cost) const;

    // ---- structure and views
    void RefreshAllUI();
    // What a click on an area or destination button does: shows the page's panel object and
    // the page; a value past the destinations shows the ship-wide page.
    void SetCurrentView(std::uint8_t view);
    // Gives the page as the enumeration, whereas SetCurrentView takes a plain byte. The byte form
    // can carry a number that matches no page, which is why the setter needs a fallback and this
    // getter does not.
    Progression::ResearchView GetCurrentView() const;
    // Takes the same kind of number that GetUpgradeSelected returns, the position of a slot on the
    // current page. The same position means another upgrade on another page: position 1 is record
    // 0 on the ship-wide page and record 12 in the kitchen.
    void SetUpgradeSelected(std::uint8_t index);
    std::uint8_t GetUpgradeSelected() const { return currentSelectedUpgradeIndex; }
    void ShowDefaultSelectedRoom();
    // Expects a text key, not finished text. One key serves both the name and the description.
    void SetUpgradeNameAndDescription(const std::string& key);
    void ClearTutorial();

    // ---- purchases
    void purchaseUpgrade(const Progression::ResearchUpgrade& upgrade, ResearchUpgradeUIController* slot,
                         std::function<std::string()> counter, bool isRecursiveCall);
    // Differs from PurchaseRoomUnlock only in the case of its first letter. This form is given the
    // button to work on, the other one just the room number, so check which one a call means
    // before changing it.
    void purchaseRoomUnlock(int room, ResearchRoomButtonUIController* button);
    // Takes a byte index and the button of the destination, where PurchaseDestinationUnlock takes
    // only the unlock number k.
    void purchaseDifficultyLevel(std::uint8_t difficultyIndex, ResearchDifficultyButtonUIController* button);
    // Only one action can be pending, so this completes the latest offer and never an earlier one.
    // With nothing pending the stored function is empty, and calling an empty std::function
    // throws, so it must be tested before it is run.
    void ConfirmPurchase();
    // The counterpart of ConfirmPurchase, for leaving an offer without running its action. An
    // action left in place after the player has moved on could still buy the earlier choice at the
    // next confirm.
    void CancelPurchase();
    void ShowPurchase();
    // Disabled and hidden are separate states with separate events: a disabled panel still
    // presents an offer the player cannot take now, while HidePurchase is for a page with nothing
    // on offer.
    void DisablePurchase();
    void HidePurchase();
    // Only raises the event. The record, the pending action and the panel's look stay as they are
    // unless a listener changes them, so callers must see to those themselves.
    void MarkMaxPurchased() { onMaxPurchased.Invoke(); }
    // The costs arrive as a pointer to the whole list rather than as one number, so the entry to
    // show has to be chosen by how much is already bought. With costs 2, 4 and 6 and one step
    // bought, the next price is the second entry, 4.
    void ShowUnlockCost(const std::vector<std::int32_t>* costs, const std::string& description);
    // Asks for confirmation, then zeroes the record and gives back every point ever earned.
    void RefundAllResearch();
    void HideAllRequirements();
    // Counts from the record passed in, not from one it fetches, so a caller can use the same
    // record for each area and get counts that agree with one another. Being const, it changes
    // neither the selection nor an offer.
    int CalculateAffordableUpgradesInRoom(Progression::ResearchView area, const ResearchProgressData& d) const;
    void OnControllerMovement();
    void OnControllerMovementTutorial();
    void OnResearchViewClosed();

    // ---- panels
    void ShowPanel(engine::GameObject* panelToShow);
    // The step that keeps pages from overlapping: the panels are separate scene objects, so
    // showing one does not by itself hide another.
    void HideAllPanels();
    void RefreshCurrentPanelView();
    void ShowEmptyPanel();
    // Sets the whole header in one call: title, background, icon and subheader with their colours.
    // Passing all of them each time keeps the colour of an earlier page from staying behind under
    // a new title.
    void SetSelectedHeader(const std::string& headerText, engine::Color headerTextColor, engine::Color headerBackgroundColor,
                           std::shared_ptr<engine::render::Sprite> icon, engine::Color iconColor,
                           const std::string& subheader, engine::Color subheaderColor);
    // The picture is held through a shared pointer, so passing it here shares the sprite and does
    // not copy its image data.
    void SetSelectedInfoWithImage(std::shared_ptr<engine::render::Sprite> infoImage, const std::string& infoText);
    void SetSelectedRoomUpgrades();
    void ShowRequirement(engine::GameObject* requirementObject);

    // ---- button states
    void UpdateUpgradeAffordability(ResearchUpgradeUIController* upgradeController, int currentPurchased,
                                    const std::vector<std::int32_t>* costs);
    // This and the other refresh methods that take progressData work from the record they are
    // given. Passing the same record to all of them in one redraw keeps locks, prices and counters
    // consistent; fetching it anew for each could mix the states before and after a purchase.
    void UpdateRoomButtonStates(const ResearchProgressData& progressData);
    void UpdateDifficultyButtonStates(const ResearchProgressData& progressData);
    // Kept apart from the lock states because affordability also depends on the balance: it can
    // change when points are earned or spent although the record's unlocks stay the same.
    void UpdateRoomButtonAffordability(const ResearchProgressData& progressData);
    void UpdateButtonsVisualState();
    void UpdateRoomButtonDisplays(const ResearchProgressData& progressData);

    // ---- generic forms of the named entries
    void ShowAreaPanel(Progression::ResearchView area);
    void SetSelectedAreaInfo(Progression::ResearchView area);
    // Returns the counter as text, in the same form that the counter callback of purchaseUpgrade
    // delivers. Passing a callback instead of a finished string lets the text be built after the
    // purchase, when the new count is known.
    std::string GetAreaUpgradeCounter(Progression::ResearchView area);
    void InitializeAreaUpgrades(Progression::ResearchView area);
    ResearchUpgradeUIController* GetUpgradeByIndex(Progression::ResearchView area, std::uint8_t index);
    // Room numbers run from 0 for the kitchen to 6 for the engines. The ship-wide area and the
    // cockpit have none, so an area's place in the list of nine is two higher than its room
    // number: cargo is room 2 but the fifth area, place 4 counted from 0.
    void ShowUnlockRoomPanel(int room);
    void ShowUnlockRoomInfo(int room);
    void PurchaseRoomUnlock(int room);
    void CheckAndShowRoomUnlock(int room);
    // Takes the page value itself, unlike the unlock forms below, which take k. The Moon can be
    // shown through this method but has no k.
    void ShowDestinationPanel(Progression::ResearchView destination);
    void SetSelectedDestinationInfo(Progression::ResearchView destination);
    // Here k counts the destinations that must be bought, 0 for Mars to 4 for Deep Space. It also
    // is the number of unlocks that come before this one, which is how the IsMarsUnlocked family
    // compares it with the record.
    void ShowUnlockDestinationPanel(int k);
    void SetUnlockDestinationInfo(int k);
    void PurchaseDestinationUnlock(int k);
    void CheckAndShowDestinationUnlock(int k);
    // The index runs over all areas together, 0 to 55, and is neither a slot position nor a place
    // within an area. The third cargo upgrade, for example, is 27 + 2 = 29.
    void PurchaseUpgradeAt(int recordIndex);

    // The slot of a 1-based position; none outside 1..8.
    ResearchUpgradeUIController* Slot(std::uint8_t position) const;
    // Finds the controller field made for this upgrade by the table macro. That is a different
    // widget reference from the one Slot gives, which is shared by whichever upgrade stands at
    // that position on the current page.
    ResearchUpgradeUIController* Dedicated(const Progression::ResearchUpgrade& upgrade) const;
    ResearchRoomButtonUIController* AreaButton(Progression::ResearchView area) const;
    // Gives the selection frame that goes with AreaButton for the same area, so a change of
    // selection can reach both.
    ResearchRoomSelectionButtonController* AreaSelection(Progression::ResearchView area) const;
    ResearchDifficultyButtonUIController* DestinationButton(Progression::ResearchView destination) const;
    engine::GameObject* AreaPanel(Progression::ResearchView area) const;
    // The panel object of a page: a locked room's or destination's unlock panel when it has one.
    engine::GameObject* PanelFor(Progression::ResearchView view) const;
    SpritePtr HeaderSprite(Progression::ResearchView area) const;
    // The picture of a room's locked view (0 kitchen .. 6 engines) and of a destination (0 Moon .. 5 Deep Space).
    SpritePtr ScreenshotSprite(int room) const;
    SpritePtr SurfaceSprite(int destination) const;

    // ---- one entry per area, room and destination (the generic forms below do the work)
    void ShowShipwidePanel() { ShowAreaPanel(Progression::ResearchView::Shipwide); }
    void SetSelectedShipwideInfo() { SetSelectedAreaInfo(Progression::ResearchView::Shipwide); }
    std::string GetShipwideUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Shipwide); }
    void InitializeShipwideUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Shipwide); }
    UI::ResearchUpgradeUIController* GetShipwideUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Shipwide, index); }
    void ShowCockpitPanel() { ShowAreaPanel(Progression::ResearchView::Cockpit); }
    void SetSelectedCockpitInfo() { SetSelectedAreaInfo(Progression::ResearchView::Cockpit); }
    std::string GetCockpitUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Cockpit); }
    void InitializeCockpitUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Cockpit); }
    UI::ResearchUpgradeUIController* GetCockpitUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Cockpit, index); }
    void ShowKitchenPanel() { ShowAreaPanel(Progression::ResearchView::Kitchen); }
    void SetSelectedKitchenInfo() { SetSelectedAreaInfo(Progression::ResearchView::Kitchen); }
    std::string GetKitchenUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Kitchen); }
    void InitializeKitchenUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Kitchen); }
    UI::ResearchUpgradeUIController* GetKitchenUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Kitchen, index); }
    void ShowMedicalPanel() { ShowAreaPanel(Progression::ResearchView::Medical); }
    void SetSelectedMedicalInfo() { SetSelectedAreaInfo(Progression::ResearchView::Medical); }
    std::string GetMedicalUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Medical); }
    void InitializeMedicalUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Medical); }
    UI::ResearchUpgradeUIController* GetMedicalUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Medical, index); }
    void ShowCargoPanel() { ShowAreaPanel(Progression::ResearchView::Cargo); }
    void SetSelectedCargoInfo() { SetSelectedAreaInfo(Progression::ResearchView::Cargo); }
    std::string GetCargoUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Cargo); }
    void InitializeCargoUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Cargo); }
    UI::ResearchUpgradeUIController* GetCargoUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Cargo, index); }
    void ShowQuartersPanel() { ShowAreaPanel(Progression::ResearchView::Quarters); }
    void SetSelectedQuartersInfo() { SetSelectedAreaInfo(Progression::ResearchView::Quarters); }
    std::string GetQuartersUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Quarters); }
    void InitializeQuartersUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Quarters); }
    UI::ResearchUpgradeUIController* GetQuartersUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Quarters, index); }
    void ShowBotanyPanel() { ShowAreaPanel(Progression::ResearchView::Botany); }
    void SetSelectedBotanyInfo() { SetSelectedAreaInfo(Progression::ResearchView::Botany); }
    std::string GetBotanyUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Botany); }
    void InitializeBotanyUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Botany); }
    UI::ResearchUpgradeUIController* GetBotanyUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Botany, index); }
    void ShowMechanicalPanel() { ShowAreaPanel(Progression::ResearchView::Mechanical); }
    void SetSelectedMechanicalInfo() { SetSelectedAreaInfo(Progression::ResearchView::Mechanical); }
    std::string GetMechanicalUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Mechanical); }
    void InitializeMechanicalUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Mechanical); }
    UI::ResearchUpgradeUIController* GetMechanicalUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Mechanical, index); }
    void ShowEnginesPanel() { ShowAreaPanel(Progression::ResearchView::Engines); }
    void SetSelectedEnginesInfo() { SetSelectedAreaInfo(Progression::ResearchView::Engines); }
    std::string GetEnginesUpgradeCounter() { return GetAreaUpgradeCounter(Progression::ResearchView::Engines); }
    void InitializeEnginesUpgrades() { InitializeAreaUpgrades(Progression::ResearchView::Engines); }
    UI::ResearchUpgradeUIController* GetEnginesUpgradeByIndex(std::uint8_t index) { return GetUpgradeByIndex(Progression::ResearchView::Engines, index); }
    // From here to the engines the literal is the room number, and the four entries of one room
    // must all carry the same one. A wrong number would show one room's page while offering
    // another room's unlock.
    void ShowUnlockKitchenPanel() { ShowUnlockRoomPanel(0); }
    void ShowUnlockKitchenInfo() { ShowUnlockRoomInfo(0); }
    void PurchaseKitchenUnlock() { PurchaseRoomUnlock(0); }
    void CheckAndShowKitchenUnlock() { CheckAndShowRoomUnlock(0); }
    void ShowUnlockMedicalPanel() { ShowUnlockRoomPanel(1); }
    void ShowUnlockMedicalInfo() { ShowUnlockRoomInfo(1); }
    void PurchaseMedicalUnlock() { PurchaseRoomUnlock(1); }
    void CheckAndShowMedicalUnlock() { CheckAndShowRoomUnlock(1); }
    void ShowUnlockCargoPanel() { ShowUnlockRoomPanel(2); }
    void ShowUnlockCargoInfo() { ShowUnlockRoomInfo(2); }
    void PurchaseCargoUnlock() { PurchaseRoomUnlock(2); }
    void CheckAndShowCargoUnlock() { CheckAndShowRoomUnlock(2); }
    void ShowUnlockQuartersPanel() { ShowUnlockRoomPanel(3); }
    void ShowUnlockQuartersInfo() { ShowUnlockRoomInfo(3); }
    void PurchaseQuartersUnlock() { PurchaseRoomUnlock(3); }
    void CheckAndShowQuartersUnlock() { CheckAndShowRoomUnlock(3); }
    void ShowUnlockBotanyPanel() { ShowUnlockRoomPanel(4); }
    void ShowUnlockBotanyInfo() { ShowUnlockRoomInfo(4); }
    void PurchaseBotanyUnlock() { PurchaseRoomUnlock(4); }
    void CheckAndShowBotanyUnlock() { CheckAndShowRoomUnlock(4); }
    void ShowUnlockMechanicalPanel() { ShowUnlockRoomPanel(5); }
    void ShowUnlockMechanicalInfo() { ShowUnlockRoomInfo(5); }
    void PurchaseMechanicalUnlock() { PurchaseRoomUnlock(5); }
    void CheckAndShowMechanicalUnlock() { CheckAndShowRoomUnlock(5); }
    void ShowUnlockEnginesPanel() { ShowUnlockRoomPanel(6); }
    void ShowUnlockEnginesInfo() { ShowUnlockRoomInfo(6); }
    void PurchaseEnginesUnlock() { PurchaseRoomUnlock(6); }
    void CheckAndShowEnginesUnlock() { CheckAndShowRoomUnlock(6); }
    void ShowMoonPanel() { ShowDestinationPanel(Progression::ResearchView::Moon); }
    void SetSelectedMoonInfo() { SetSelectedDestinationInfo(Progression::ResearchView::Moon); }
    void ShowMarsPanel() { ShowDestinationPanel(Progression::ResearchView::Mars); }
    void SetSelectedMarsInfo() { SetSelectedDestinationInfo(Progression::ResearchView::Mars); }
    void ShowIoPanel() { ShowDestinationPanel(Progression::ResearchView::Io); }
    void SetSelectedIoInfo() { SetSelectedDestinationInfo(Progression::ResearchView::Io); }
    void ShowTitanPanel() { ShowDestinationPanel(Progression::ResearchView::Titan); }
    void SetSelectedTitanInfo() { SetSelectedDestinationInfo(Progression::ResearchView::Titan); }
    void ShowUranusPanel() { ShowDestinationPanel(Progression::ResearchView::Uranus); }
    void SetSelectedUranusInfo() { SetSelectedDestinationInfo(Progression::ResearchView::Uranus); }
    void ShowDeepSpacePanel() { ShowDestinationPanel(Progression::ResearchView::DeepSpace); }
    void SetSelectedDeepSpaceInfo() { SetSelectedDestinationInfo(Progression::ResearchView::DeepSpace); }
    // The literal now is the unlock number k, so 0 means Mars here, whereas it meant the kitchen
    // in the room entries above.
    void ShowUnlockMarsPanel() { ShowUnlockDestinationPanel(0); }
    void PurchaseMarsUnlock() { PurchaseDestinationUnlock(0); }
    void CheckAndShowMarsUnlock() { CheckAndShowDestinationUnlock(0); }
    // Destinations are recorded as a single count, so they open strictly in order: unlock k is
    // open when the count is greater than k. With a count of 2, Mars (2 > 0) and Io (2 > 1) are
    // open and Titan (2 > 2) is not. The record cannot express Titan open with Io closed.
    bool IsMarsUnlocked() { return getResearchProgressData().difficultyUnlockedCount > 0; }
    void SetUnlockMarsInfo() { SetUnlockDestinationInfo(0); }
    void ShowUnlockIoPanel() { ShowUnlockDestinationPanel(1); }
    void PurchaseIoUnlock() { PurchaseDestinationUnlock(1); }
    void CheckAndShowIoUnlock() { CheckAndShowDestinationUnlock(1); }
    bool IsIoUnlocked() { return getResearchProgressData().difficultyUnlockedCount > 1; }
    void SetUnlockIoInfo() { SetUnlockDestinationInfo(1); }
    void ShowUnlockTitanPanel() { ShowUnlockDestinationPanel(2); }
    void PurchaseTitanUnlock() { PurchaseDestinationUnlock(2); }
    void CheckAndShowTitanUnlock() { CheckAndShowDestinationUnlock(2); }
    bool IsTitanUnlocked() { return getResearchProgressData().difficultyUnlockedCount > 2; }
    void SetUnlockTitanInfo() { SetUnlockDestinationInfo(2); }
    void ShowUnlockUranusPanel() { ShowUnlockDestinationPanel(3); }
    void PurchaseUranusUnlock() { PurchaseDestinationUnlock(3); }
    void CheckAndShowUranusUnlock() { CheckAndShowDestinationUnlock(3); }
    bool IsUranusUnlocked() { return getResearchProgressData().difficultyUnlockedCount > 3; }
    void SetUnlockUranusInfo() { SetUnlockDestinationInfo(3); }
    void ShowUnlockDeepSpacePanel() { ShowUnlockDestinationPanel(4); }
    void PurchaseDeepSpaceUnlock() { PurchaseDestinationUnlock(4); }
    void CheckAndShowDeepSpaceUnlock() { CheckAndShowDestinationUnlock(4); }
    // The last threshold: a count of 5 opens all five destinations that have to be bought, and a
    // count of 4 stops at Uranus.
    bool IsDeepSpaceUnlocked() { return getResearchProgressData().difficultyUnlockedCount > 4; }
    // Forwards to the same form as SetUnlockMarsInfo and its siblings although its name begins
    // with Show. It fills in the information and does not switch the panel;
    // ShowUnlockDeepSpacePanel is the entry for that.
    void ShowUnlockDeepSpaceInfo() { SetUnlockDestinationInfo(4); }

    // The 56 purchase offers, in record order.
    void PurchaseShipWideHealth() { PurchaseUpgradeAt(0); }
    void PurchaseShipWideTaskTime() { PurchaseUpgradeAt(1); }
    void PurchaseShipWideUrgentTaskTime() { PurchaseUpgradeAt(2); }
    void PurchaseShipWideFlameRetardant() { PurchaseUpgradeAt(3); }
    void PurchaseShipWideReinforcedHull() { PurchaseUpgradeAt(4); }
    void PurchaseShipWideSirens() { PurchaseUpgradeAt(5); }
    // The cockpit's block begins at 6, right after the six ship-wide entries 0 to 5. Inserting an
    // upgrade into an area moves each later number up by one, so these literals, the picture array
    // and the table have to change together.
    void PurchaseCockpitFireExtinguishers() { PurchaseUpgradeAt(6); }
    void PurchaseCockpitWeldingTorches() { PurchaseUpgradeAt(7); }
    void PurchaseCockpitMedSprays() { PurchaseUpgradeAt(8); }
    void PurchaseCockpitPlants() { PurchaseUpgradeAt(9); }
    void PurchaseCockpitPropagandaPoster() { PurchaseUpgradeAt(10); }
    void PurchaseCockpitShipStatus() { PurchaseUpgradeAt(11); }
    void PurchaseKitchenFoodOMatics() { PurchaseUpgradeAt(12); }
    void PurchaseKitchenExtraFoodSupplies() { PurchaseUpgradeAt(13); }
    void PurchaseKitchenFoodQuality() { PurchaseUpgradeAt(14); }
    void PurchaseKitchenStockedFridge() { PurchaseUpgradeAt(15); }
    void PurchaseKitchenFireExtinguishers() { PurchaseUpgradeAt(16); }
    void PurchaseKitchenPropagandaPoster() { PurchaseUpgradeAt(17); }
    void PurchaseKitchenPlants() { PurchaseUpgradeAt(18); }
    // Medical is the largest block, 19 to 26. Its eight upgrades fill all eight shared slots, so a
    // ninth would have no position that Slot accepts.
    void PurchaseMedicalRezBay() { PurchaseUpgradeAt(19); }
    void PurchaseMedicalMedSpray() { PurchaseUpgradeAt(20); }
    void PurchaseMedicalMedSprayFabricator() { PurchaseUpgradeAt(21); }
    void PurchaseMedicalReflexHammer() { PurchaseUpgradeAt(22); }
    void PurchaseMedicalReflexHammerFabricator() { PurchaseUpgradeAt(23); }
    void PurchaseMedicalPillsHealSickness() { PurchaseUpgradeAt(24); }
    void PurchaseMedicalPillCabinet() { PurchaseUpgradeAt(25); }
    void PurchaseMedicalPropagandaPoster() { PurchaseUpgradeAt(26); }
    void PurchaseCargoHelmets() { PurchaseUpgradeAt(27); }
    void PurchaseCargoFireExtinguisher() { PurchaseUpgradeAt(28); }
    void PurchaseCargoWelder() { PurchaseUpgradeAt(29); }
    void PurchaseCargoHelmetFabricator() { PurchaseUpgradeAt(30); }
    void PurchaseCargoWelderFabricator() { PurchaseUpgradeAt(31); }
    void PurchaseCargoFireExtinguisherFabricator() { PurchaseUpgradeAt(32); }
    void PurchaseCargoPropagandaPoster() { PurchaseUpgradeAt(33); }
    void PurchaseQuartersBasketball() { PurchaseUpgradeAt(34); }
    void PurchaseQuartersBasketballFabricator() { PurchaseUpgradeAt(35); }
    void PurchaseQuartersPlants() { PurchaseUpgradeAt(36); }
    void PurchaseQuartersBedStall() { PurchaseUpgradeAt(37); }
    void PurchaseQuartersBathroomStall() { PurchaseUpgradeAt(38); }
    void PurchaseQuartersPropagandaPoster() { PurchaseUpgradeAt(39); }
    void PurchaseQuartersFez() { PurchaseUpgradeAt(40); }
    // Botany covers 41 to 45, five upgrades, so its page leaves three of the eight shared slots
    // without an upgrade.
    void PurchaseBotanyBananasSpawnAfterTaskCompletion() { PurchaseUpgradeAt(41); }
    void PurchaseBotanyPlants() { PurchaseUpgradeAt(42); }
    void PurchaseBotanyBugSpray() { PurchaseUpgradeAt(43); }
    void PurchaseBotanyHiddenBananasUpgrade() { PurchaseUpgradeAt(44); }
    void PurchaseBotanyPropagandaPoster() { PurchaseUpgradeAt(45); }
    void PurchaseMechanicalScrewdrivers() { PurchaseUpgradeAt(46); }
    void PurchaseMechanicalToolbelts() { PurchaseUpgradeAt(47); }
    void PurchaseMechanicalToolbeltFabricator() { PurchaseUpgradeAt(48); }
    void PurchaseMechanicalScrewdriverFabricator() { PurchaseUpgradeAt(49); }
    void PurchaseMechanicalShipStatus() { PurchaseUpgradeAt(50); }
    void PurchaseMechanicalReinforcedWiring() { PurchaseUpgradeAt(51); }
    void PurchaseMechanicalPropagandaPoster() { PurchaseUpgradeAt(52); }
    void PurchaseEnginesTransportTube() { PurchaseUpgradeAt(53); }
    void PurchaseEngineSpeed() { PurchaseUpgradeAt(54); }
    // The last record position: 55 is also the last valid index of the 56 pictures.
    void PurchaseEnginesPropagandaPoster() { PurchaseUpgradeAt(55); }

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;
    void OnEnable() override;
    // The screen closing tells the widgets beside its button (ResearchViewClosed).
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpgradeObjectsRefreshed();
    // The enabled and the disabled look share this one routine. Whether the button reacts is
    // passed apart from the colours and texts of the look, so both have to be chosen to match.
    void ApplyPurchaseLook(bool interactable, const PurchaseLook& look);
    // The confirm action runs after the call that offered the purchase has returned. The slot
    // therefore comes as a Ref, and the record, count and counter by value. The upgrade comes by
    // reference, so whatever keeps the action must make sure that the object it refers to still
    // exists when the player confirms.
    void ConfirmUpgrade(const Progression::ResearchUpgrade& upgrade, std::int32_t cost, ResearchProgressData progressData,
                        int currentPurchaseCount, engine::Ref<ResearchUpgradeUIController> slot,
                        std::function<std::string()> counter);
    // Replaces whatever was pending, since there is a single stored action. Choosing upgrade A and
    // then upgrade B leaves just B to be confirmed, and passing an empty function leaves nothing.
    void SetPending(std::function<void()> confirm);
    std::string Translate(const std::string& key) const;
    bool subscribed_ = false;
};

} // namespace Orvane::Research::UI
