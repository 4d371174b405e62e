// The menus' looks and small panels: the settings rows' looks, hover and selection scaling,
// the menu buttons' colour sets, the inverted mask's material, the quality picker, the input
// devices panel and the on-screen talk button.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/audio/PushToTalkController.h"
#include "game/frontend/ButtonLooks.h"
#include "game/frontend/InputPanels.h"
#include "game/frontend/InvertedMaskUI.h"
#include "game/frontend/SettingsRowLooks.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;

// Builds each menu piece from loose parts, drives it by direct calls, the event system, queued
// input or a static event, and reads back colours, scales, active flags and texts. Expected
// colours come from the component's own fields, so a changed palette does not break the tests.
// Components that set themselves up on waking are added to an inactive object, wired, and then
// activated. Row looks take effect within the call, while the mask's flip needs frames to pass.
class MenuLooks : public testkit::WorldFixture {
protected:
    // Every part sits on its own new object with no parent, so parts share nothing but the
    // component that refers to them.
    template <class T>
    T* Part(const char* name) {
        return engine::ui::RectTransform::Create(name)->gameObject()->AddComponent<T>();
    }
};

TEST_F(MenuLooks, ADropdownRowShowsItsArrowAndOutlineByLook) {
    auto* row = engine::GameObject::Create("Row")->AddComponent<ViewSettingsDropdownOptionController>();
    row->selectedText = Part<engine::ui::Text>("Caption");
    row->headerBackground = Part<engine::ui::Image>("Header");
    row->selectedArrow = engine::GameObject::Create("Arrow");
    row->selectedOutline = engine::GameObject::Create("Outline");
    struct Case {
        // Member pointers let one loop body call each look and compare the caption with the colour
        // field that belongs to it on the same row.
        void (ViewSettingsDropdownOptionController::*look)();
        engine::Color ViewSettingsDropdownOptionController::*text;
        bool arrow, outline;
    };
    // The order matters, because the looks run one after another on the same row. The arrow goes
    // on, off and on again, which shows that the normal look restores what the expanded one hid;
    // the outline stays on until the normal look removes it.
    const Case cases[] = {
        {&ViewSettingsDropdownOptionController::SetNegativeDropdown,
         &ViewSettingsDropdownOptionController::selectedTextNegativeColor, true, true},
        {&ViewSettingsDropdownOptionController::SetExpandedDropdown,
         &ViewSettingsDropdownOptionController::selectedTextExpandedColor, false, true},
        {&ViewSettingsDropdownOptionController::SetNomalDropdown,
         &ViewSettingsDropdownOptionController::selectedTextNormalColor, true, false},
    };
    for (const auto& c : cases) {
        (row->*c.look)();
        EXPECT_EQ(row->selectedText.Get()->color(), row->*c.text);
        EXPECT_EQ(row->selectedArrow.Get()->activeSelf(), c.arrow);
        EXPECT_EQ(row->selectedOutline.Get()->activeSelf(), c.outline);
    }
    // The loop ended on the normal look, which hides the outline. Going back to the negative look
    // turns arrow and outline on, so the checks below can tell which of them SetInteractable
    // affects.
    row->SetNegativeDropdown();
    row->SetInteractable(false);
    EXPECT_FALSE(row->selectedArrow.Get()->activeSelf()) << "only the arrow follows";
    EXPECT_TRUE(row->selectedOutline.Get()->activeSelf());
    EXPECT_EQ(row->headerBackground.Get()->color(), row->headerBackgroundNegativeColor) << "colours unchanged";
}

TEST_F(MenuLooks, SliderAndButtonRowsColourEveryPartAndSkipMissingOnes) {
    // Just the fill and the value text are assigned. The looks must pass over parts that are null,
    // or these calls would fail before any colour is compared.
    auto* slider = engine::GameObject::Create("Slider")->AddComponent<ViewSettingsSliderOptionController>();
    slider->selectedFill = Part<engine::ui::Image>("Fill");
    slider->selectedInputFieldText = Part<engine::ui::Text>("Value");
    slider->SetEditSlider();
    EXPECT_EQ(slider->selectedFill.Get()->color(), slider->selectedFillEditColor);
    EXPECT_EQ(slider->selectedInputFieldText.Get()->color(), slider->selectedInputFieldTextEditColor);
    slider->SetNomalSlider();
    EXPECT_EQ(slider->selectedFill.Get()->color(), slider->selectedFillNormalColor);

    auto* menuButton = engine::GameObject::Create("Button")->AddComponent<MenuButtonVisualsController>();
    menuButton->frameBackgroundImage = Part<engine::ui::Image>("Frame");
    menuButton->buttonText = Part<engine::ui::Text>("Label");
    menuButton->SetNegative();
    EXPECT_EQ(menuButton->frameBackgroundImage.Get()->color(), menuButton->frameNegativeColor);
    EXPECT_EQ(menuButton->buttonText.Get()->color(), menuButton->textNegativeColor);
    // Called after SetNegative on the same button, so the label has to be set back to its normal
    // colour and not merely left alone.
    menuButton->SetNormal();
    EXPECT_EQ(menuButton->buttonText.Get()->color(), menuButton->textColor);
}

TEST_F(MenuLooks, HoverAndGamepadSelectionScaleAlikeAndOnlyWhenInteractable) {
    // The pointer data and the selection calls below go through EventSystem::current(), so an
    // event system has to exist first.
    engine::GameObject::Create("Events")->AddComponent<engine::ui::EventSystem>();
    auto* rect = engine::ui::RectTransform::Create("Button");
    // Kept inactive until the image, button, hover and select components are all present, so that
    // none of them wakes before its siblings exist.
    rect->gameObject()->SetActive(false);
    rect->gameObject()->AddComponent<engine::ui::Image>();
    auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
    auto* hover = rect->gameObject()->AddComponent<HoverOverSelectable>();
    auto* hooks = rect->gameObject()->AddComponent<ActionOnSelect>();
    int selects = 0;
    hooks->onSelect.AddListener(engine::Unowned([&] { ++selects; }));
    rect->gameObject()->SetActive(true);
    Frame();

    engine::ui::PointerEventData pointer(engine::ui::EventSystem::current());
    hover->OnPointerEnter(pointer);
    EXPECT_FLOAT_EQ(rect->transform()->localScale().x, 1.1f);
    // Only the hover component was called, yet the listener on ActionOnSelect ran: a pointer
    // entering counts as a selection for the hooks too.
    EXPECT_EQ(selects, 1);
    // Back to 1 before the gamepad part, so the 1.1 expected there comes from the selection alone.
    // It also shows that the scale is set and not multiplied up, which would give 1.21 the second
    // time.
    hover->OnPointerExit(pointer);
    EXPECT_FLOAT_EQ(rect->transform()->localScale().x, 1);

    engine::ui::EventSystem::current()->SetSelectedGameObject(rect->gameObject());
    EXPECT_FLOAT_EQ(rect->transform()->localScale().x, 1.1f) << "a gamepad's selection scales like the pointer";
    // Selecting nothing deselects the button, which is the gamepad's counterpart of the pointer
    // leaving.
    engine::ui::EventSystem::current()->SetSelectedGameObject(nullptr);
    EXPECT_FLOAT_EQ(rect->transform()->localScale().x, 1);

    // From here the same pointer event must leave both the scale and the isHovered flag as they
    // were.
    button->SetInteractable(false);
    hover->OnPointerEnter(pointer);
    EXPECT_FLOAT_EQ(rect->transform()->localScale().x, 1);
    EXPECT_FALSE(hover->isHovered);
}

TEST_F(MenuLooks, TheInvertedMaskDrawsWithAFreshNotEqualCopyAndFlipsItsMaskingOnce) {
    auto* rect = engine::ui::RectTransform::Create("Hole");
    auto* image = rect->gameObject()->AddComponent<InvertedMaskUI>();
    // Both results are held at the same time, so the inequality below compares two live materials.
    auto first = image->materialForRendering(), second = image->materialForRendering();
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(first->GetFloat("_StencilComp"), 6);
    EXPECT_NE(first, second) << "a copy per request";
    // Other images may draw with the same material, so the stencil setting has to go on the copies
    // and must not be written back to it.
    EXPECT_FALSE(image->material()->HasProperty("_StencilComp")) << "the shared material stays as it was";
    // Remembers the starting value instead of assuming one; the test is about the change,
    // whichever way it goes.
    const bool maskable = image->maskable;
    Frame();
    EXPECT_EQ(image->maskable, maskable) << "not before the frame after its start";
    // The flip waits until after the first frame. These further frames give it time to happen, and
    // the flag must then differ from the remembered value.
    Frames(3);
    EXPECT_NE(image->maskable, maskable);
}

TEST_F(MenuLooks, TheQualityPickerListsTheLevelsShowsTheOneInForceAndSwitches) {
    const auto names = engine::render::QualitySettings::names();
    ASSERT_GE(names.size(), 2u);
    // A known start: the picker must open on 0, and choosing the last entry is a real change
    // because at least two levels exist.
    engine::render::QualitySettings::SetQualityLevel(0);
    auto* rect = engine::ui::RectTransform::Create("Picker");
    rect->gameObject()->SetActive(false);
    auto* dropdown = rect->gameObject()->AddComponent<engine::ui::Dropdown>();
    // The dropdown has to be assigned before activation, since the options are filled in right
    // then; no frame runs before they are checked.
    rect->gameObject()->AddComponent<GraphicsSettingsUI>()->graphicsDropdown = dropdown;
    rect->gameObject()->SetActive(true);
    ASSERT_EQ(dropdown->options().size(), names.size());
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(engine::render::QualitySettings::GetQualityLevel(), 0) << "opening changes nothing";
    // Option index and level index are the same number, so with three levels, for example, the
    // value 2 switches to level 2.
    dropdown->SetValue(static_cast<int>(names.size()) - 1);
    EXPECT_EQ(engine::render::QualitySettings::GetQualityLevel(), static_cast<int>(names.size()) - 1);
}

TEST_F(MenuLooks, TheDevicesPanelNamesTheConnectedDevicesOnEachInputEvent) {
    auto& input = engine::input::InputSystem::Current();
    // The gamepad is added before the keyboard, and the expected list names them in that order.
    auto pad = input.AddDevice<engine::input::Gamepad>("Gamepad");
    input.AddDevice<engine::input::Keyboard>("Keyboard");
    auto* go = engine::GameObject::Create("Devices");
    go->SetActive(false);
    auto* panel = go->AddComponent<InputDevicesUIController>();
    panel->currentActiveDevice = Part<engine::ui::Text>("Current");
    panel->availableDevices = Part<engine::ui::Text>("All");
    go->SetActive(true);
    // A queued event does nothing until Update processes it; that is the input event the panel
    // answers by writing its texts.
    input.QueueDeltaStateEvent(pad->buttonSouth(), 1.0f);
    input.Update();
    EXPECT_EQ(panel->availableDevices.Get()->text(), "Gamepad\nKeyboard");
    // Checks just that some device is named, leaving the exact wording of the current device open.
    EXPECT_FALSE(panel->currentActiveDevice.Get()->text().empty());
}

TEST_F(MenuLooks, TheTalkButtonFollowsPushToTalkAndEndsOnceWhenDisabled) {
    auto* go = engine::GameObject::Create("Talk");
    auto* talk = go->AddComponent<TalkOnScreenButton>();
    int started = 0, ended = 0;
    talk->OnTalkingStarted.AddListener(engine::Unowned([&] { ++started; }));
    talk->OnTalkingEnded.AddListener(engine::Unowned([&] { ++ended; }));
    go->SetActive(false);
    go->SetActive(true); // enabling twice still listens once
    // Switching the object off above may already have raised the end event, so the count starts
    // afresh here.
    ended = 0;
    // The event is static, so it can be raised without any controller in the world, and it
    // outlives the button.
    Orvane::Audio::PushToTalkController::OnIsTalkingEvent().Invoke(true);
    EXPECT_EQ(started, 1);
    // Talking was still on, so disabling the button has to report the end itself; the controller's
    // own end event would come too late to be heard.
    go->SetActive(false);
    EXPECT_EQ(ended, 1);
    Orvane::Audio::PushToTalkController::OnIsTalkingEvent().Invoke(false);
    EXPECT_EQ(ended, 1) << "no longer listening";
}

} // namespace
