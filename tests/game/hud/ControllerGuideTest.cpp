// The controller guide: which prompt wins for what the player is doing, which text and glyphs
// each device gets, and the dimmed 3-second countdown while the ape is carried.
#include "engine/core/GameObject.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "engine/ui/TextComponent.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/hud/ControllerGuideController.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/SimpleStations.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/interactable/pickupable/UsablePickupable.h"
#include "tests/game/hud/EmoteWheelKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Orvane::Hud::ControllerGuideController;
using Orvane::Core::ControllerGuidePromptSo;
using Device = ControllerGuideController::InputDeviceType;

// A prompt whose texts are its name and the device ("tool kbm"); untranslated keys show as they are.
ControllerGuidePromptSo* GuidePrompt(const std::string& name, std::shared_ptr<engine::ui::InputIconsGlyphData> kbm = nullptr,
                                     std::shared_ptr<engine::ui::InputIconsGlyphData> pad = nullptr) {
    // A fresh asset per call, so a test can blank or swap one prompt's keys without touching
    // another's.
    auto* prompt = engine::Asset::CreateInstance<ControllerGuidePromptSo>();
    prompt->kbmPromptLocString.Key = name + " kbm";
    prompt->gamepadPromptLocString.Key = name + " pad";
    prompt->touchscreenPromptLocString.Key = name + " touch";
    prompt->kbmIconsData = std::move(kbm);
    prompt->gamepadIconsData = std::move(pad);
    return prompt;
}

// Builds a guide with one distinct prompt for each thing that can claim the line: carrying, a
// station, a plain item, two tools and the wheel. The text on show therefore tells which of them
// won.
class Guide : public testkit::WorldFixture {
protected:
    Guide() {
        // Created inactive and switched on only after the label, the texts and the carried prompt
        // are assigned, so the guide first runs as active with its references in place.
        auto* go = engine::GameObject::Create("Guide", false);
        guide = go->AddComponent<ControllerGuideController>();
        text = go->AddComponent<engine::ui::Text>();
        label = go->AddComponent<engine::ui::InputIconsPromptLabel>();
        // The label writes into the same Text the fixture keeps as `text`, so tests can read the
        // words from the label and the dimming from the component's colour.
        label->textComponent = text;
        guide->controllerPromptLabel = label;
        guide->heldToolIconTextLabel = go->AddComponent<engine::ui::Text>();
        guide->grabbedPlayerControllerGuidePrompt = GuidePrompt("carried");
        go->SetActive(true);

        station = engine::GameObject::Create("Station")->AddComponent<Orvane::Interactable::SimpleButton>();
        station->ControllerGuide = GuidePrompt("station");
        item = engine::GameObject::Create("Crate")->AddComponent<Orvane::Pickupable::Pickupable>();
        item->ControllerGuide = GuidePrompt("item");
        tool = engine::GameObject::Create("Wrench")->AddComponent<Orvane::Interactable::UsablePickupable>();
        tool->ControllerGuide = GuidePrompt("tool");
        otherTool = engine::GameObject::Create("Hammer")->AddComponent<Orvane::Interactable::UsablePickupable>();
        otherTool->ControllerGuide = GuidePrompt("other tool");

        const auto parts = hudtest::MakeEmoteWheel();
        // Tests show and hide the view directly; the launcher is needed here only to hold the
        // wheel's prompt.
        wheel = parts.view;
        auto* launcher = parts.launcher;
        launcher->emoteWheelControllerGuide = GuidePrompt("wheel");
    }
    std::string Shown() const { return label->text(); }

    ControllerGuideController* guide = nullptr;
    engine::ui::Text* text = nullptr;
    engine::ui::InputIconsPromptLabel* label = nullptr;
    Orvane::Interactable::Interactable* station = nullptr;
    Orvane::Pickupable::Pickupable* item = nullptr;
    Orvane::Interactable::UsablePickupable *tool = nullptr, *otherTool = nullptr;
    KestrumGames::UI::Common::ViewUIController* wheel = nullptr;
};

// The table fixes the order: carried, station, open wheel, tool in hand, tool in the belt, plain
// item in hand. A belt tool thus beats a held crate but loses to a held tool.
TEST_F(Guide, TheFirstMatchingThingGivesThePrompt) {
    struct Case {
        const char* name;
        bool carried, atStation, wheelOpen;
        Orvane::Pickupable::Pickupable *held, *belt;
        std::string shown;
    };
    const Case cases[] = {
        {"nothing", false, false, false, nullptr, nullptr, ""},
        {"carried beats everything", true, true, true, item, tool, "carried kbm (3s)"},
        {"a station beats the wheel and items", false, true, true, item, tool, "station kbm"},
        {"the wheel beats items", false, false, true, item, tool, "wheel kbm"},
        {"a plain item with a tool in the belt", false, false, false, item, tool, "tool kbm"},
        {"a tool in hand with another in the belt", false, false, false, tool, otherTool, "tool kbm"},
        {"a plain item with a plain belt", false, false, false, item, nullptr, "item kbm"},
        {"the belt alone", false, false, false, nullptr, otherTool, "other tool kbm"},
    };
    // One guide serves all the cases, so each pass sets all five inputs; one left out would leak
    // in from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wheelOpen) wheel->Show();
        else wheel->Hide();
        guide->OnPickupableChanged(c.held);
        guide->OnPickupableToolbeltChanged(c.belt);
        guide->OnInteractableModeEnterOrExit(c.atStation ? station : nullptr);
        // The carry comes last and no frame runs before the check, so the count still reads its
        // full 3 s. The first case also ends a carry that never began, which must leave the line
        // empty.
        if (c.carried) guide->OnLocalPlayerStartBeingCarried();
        else guide->OnLocalPlayerStopBeingCarried();
        EXPECT_EQ(Shown(), c.shown);
    }
    // The last case leaves only the belt tool, so dropping it takes away the last source. The Text
    // itself must then be empty, not just the label's own string.
    guide->OnPickupableToolbeltChanged(nullptr);
    EXPECT_EQ(text->text(), "") << "nothing left to show";
}

TEST_F(Guide, EachDeviceGetsItsTextAndOnlyKeysAndPadsTheirGlyphs) {
    // Two separate objects, compared by pointer below, so a mix-up of keys and pad shows even
    // though both are empty.
    auto keys = std::make_shared<engine::ui::InputIconsGlyphData>();
    auto pad = std::make_shared<engine::ui::InputIconsGlyphData>();
    // Replaces the fixture's prompt, which has no glyph data, before the guide is handed the item.
    item->ControllerGuide = GuidePrompt("item", keys, pad);
    guide->OnPickupableChanged(item);
    struct Case {
        Device device;
        std::string shown;
        std::shared_ptr<engine::ui::InputIconsGlyphData> glyphs;
    };
    // Touch applies no glyph data: the last one stays.
    const Case cases[] = {{Device::Gamepad, "item pad", pad}, {Device::KeyboardAndMouse, "item kbm", keys},
                          {Device::Touchscreen, "item touch", keys}, {Device::Gamepad, "item pad", pad}};
    // The order of the cases matters: touch follows the keyboard and so still finds `keys`, and
    // the second gamepad case shows that glyphs are applied again after touch.
    for (const auto& c : cases) {
        guide->OnDisplayedInputDeviceChanged(c.device);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(label->glyphData(), c.glyphs) << c.shown;
    }
    // A prompt without the device's text clears the line.
    item->ControllerGuide->gamepadPromptLocString.Key.clear();
    // Handing over the same item again makes the guide read the changed prompt. The device is
    // still the gamepad from the last case, so the blank key is the one it looks up.
    guide->OnPickupableChanged(item);
    EXPECT_EQ(Shown(), "");
    EXPECT_THROW(guide->OnDisplayedInputDeviceChanged(static_cast<Device>(7)), engine::ArgumentOutOfRangeException);
}

TEST_F(Guide, WhileCarriedThePromptIsDimmedAndCountsThreeSecondsDownAndAnyUpdateRestartsIt) {
    // Read anew at each check, since the colour changes as the count runs.
    auto alpha = [&] { return text->color().a; };
    guide->OnLocalPlayerStartBeingCarried();
    EXPECT_EQ(Shown(), "carried kbm (3s)");
    EXPECT_FLOAT_EQ(alpha(), 0.5f);
    // 55 frames of 0.02 s are 1.1 s, which leaves 1.9 s and shows as 2: the seconds are rounded
    // up.
    Frames(55, 0.02f); // a little over 1 s
    EXPECT_EQ(Shown(), "carried kbm (2s)");
    // Now 2.2 s have gone and 0.8 s are left, shown as 1.
    Frames(55, 0.02f);
    EXPECT_EQ(Shown(), "carried kbm (1s)");
    // An item change while carried starts the count again from 3.
    guide->OnPickupableChanged(item);
    EXPECT_EQ(Shown(), "carried kbm (3s)");
    // 2.8 s after the restart 0.2 s are left, still shown as 1. Without the restart 5 s would have
    // passed and the count would be over.
    Frames(140, 0.02f);
    EXPECT_EQ(Shown(), "carried kbm (1s)");
    // Another 0.5 s takes the count past its end, which also brings the text back to full alpha.
    Frames(25, 0.02f);
    EXPECT_EQ(Shown(), "carried kbm<alpha=#00> (0s)") << "the suffix stays, invisible";
    EXPECT_FLOAT_EQ(alpha(), 1.0f);

    guide->OnLocalPlayerStartBeingCarried();
    // Only 0.2 s in, so the carry ends while the count is still running.
    Frames(10, 0.02f);
    guide->OnLocalPlayerStopBeingCarried();
    EXPECT_EQ(Shown(), "item kbm") << "the carry's end ends the count";
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    // 4 s is longer than a whole count, so a countdown still running would have changed the line
    // by now.
    Frames(200, 0.02f);
    EXPECT_EQ(Shown(), "item kbm");
}

} // namespace
