#include "UiFixture.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/TextComponent.h"
#include "engine/ui/Toggle.h"

#include <vector>

namespace ui_test {
namespace {

class DropdownTest : public UiFixture {
protected:
    DropdownTest() {
        auto* rt = Box("Quality", {0, 100}, {160, 30});
        rt->gameObject()->AddComponent<Image>();
        caption = Box("Label", {0, 0}, {160, 30}, rt)->gameObject()->AddComponent<Text>();
        caption->SetRaycastTarget(false);
        dropdown = rt->gameObject()->AddComponent<Dropdown>();
        dropdown->captionText = caption;
        dropdown->AddOptions({"Low", "Medium", "High"});
        dropdown->onValueChanged.AddListener(engine::Unowned([this](int v) { values.push_back(v); }));
        Frame();
    }
    void ClickAt(Vector2 fromCenter) {
        input->MoveMouse(Screen(fromCenter));
        input->ClickMouse();
        Frame();
    }
    Dropdown* dropdown = nullptr;
    Text* caption = nullptr;
    std::vector<int> values;
};

TEST_F(DropdownTest, ValueChangesNotifyOnceAndRecaption) {
    EXPECT_EQ(caption->text(), "Low");
    dropdown->SetValue(2);
    dropdown->SetValue(2);
    EXPECT_EQ(values, std::vector<int>{2});
    EXPECT_EQ(caption->text(), "High");
    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text(), "Medium");
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(values, (std::vector<int>{2, 2}));
    // Without a placeholder -1 means the first option; with one it shows the placeholder.
    dropdown->SetValue(-1);
    EXPECT_EQ(dropdown->value(), 0);
    auto* placeholder = Box("Placeholder", {0, 0}, {160, 30}, dropdown->rectTransform())->gameObject()->AddComponent<Text>();
    dropdown->placeholder = placeholder;
    dropdown->SetValue(-1);
    EXPECT_EQ(dropdown->value(), -1);
    EXPECT_EQ(caption->text(), "");
    EXPECT_TRUE(placeholder->enabled());
    dropdown->SetValue(1);
    EXPECT_EQ(caption->text(), "Medium");
    EXPECT_FALSE(placeholder->enabled());
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text(), "");
}

TEST_F(DropdownTest, OptionListOpensPicksAndCloses) {
    dropdown->SetValue(1);
    values.clear();
    ClickAt({0, 100});
    ASSERT_TRUE(dropdown->IsExpanded());
    auto items = dropdown->itemToggles();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1]->isOn());
    EXPECT_FALSE(items[0]->isOn());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), items[1]->gameObject());
    // The list hangs below the dropdown and is part of it.
    EXPECT_TRUE(items[0]->transform()->IsChildOf(dropdown->transform()));
    ExpectNear(Vector2(items[0]->rectTransform()->GetWorldCorners()[1]), Screen({-80, 85}));

    // Down walks the options; submit picks one.
    input->SetNavigate({0, -1});
    Frame();
    input->SetNavigate({0, 0});
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), items[2]->gameObject());
    input->Submit();
    Frame();
    EXPECT_EQ(values, std::vector<int>{2});
    EXPECT_EQ(caption->text(), "High");
    // It fades out over alphaFadeSpeed seconds of real time and the dropdown gets the selection back.
    EXPECT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), dropdown->gameObject());
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_FALSE(dropdown->IsExpanded());

    // Clicking an option picks it.
    ClickAt({0, 100});
    ClickAt({0, 100 - 15 - 20 - 10});
    EXPECT_EQ(dropdown->value(), 1);
    Frames(10);
    // Clicking beside the list closes it and keeps the value.
    ClickAt({0, 100});
    ASSERT_TRUE(dropdown->IsExpanded());
    ClickAt({300, -250});
    Frames(10);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    // Cancel on an item closes the list too.
    ClickAt({0, 100});
    input->Cancel();
    Frames(10);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
}

TEST_F(DropdownTest, AnInactiveOrDisabledDropdownDoesNotOpen) {
    dropdown->SetInteractable(false);
    dropdown->Show();
    EXPECT_FALSE(dropdown->IsExpanded());
    dropdown->SetInteractable(true);
    dropdown->Show();
    EXPECT_TRUE(dropdown->IsExpanded());
    // Switching it off takes the list away at once.
    dropdown->SetEnabled(false);
    EXPECT_FALSE(dropdown->IsExpanded());
}

} // namespace
} // namespace ui_test
