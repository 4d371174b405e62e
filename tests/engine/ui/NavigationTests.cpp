/*
 * Moves, submits and selects through the event system and checks where the selection lands. The
 * tests lay out controls by their centres, then either ask one directly for its neighbour or
 * script the input and run frames before reading the selected name. Scripted input takes effect
 * only when a frame runs, while direct calls such as Select() show their result at once. The last
 * test follows the same state changes through the tint of a button's graphic.
 */
#include "EventProbe.h"
#include "UiFixture.h"

#include "engine/core/Methods.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Toggle.h"

#include <map>
#include <string>
#include <vector>

namespace ui_test {
namespace {

class NavigationTest : public UiFixture {
protected:
    // A 3 x 3 grid of buttons 100 apart, named by row and column ("b11" is the centre).
    void MakeGrid() {
        // Of two equally placed buttons the one made earlier wins, so the top row has to be
        // created first.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                std::string name = "b" + std::to_string(row) + std::to_string(col);
                // With y pointing up, row 0 gets y = 100 and row 2 gets y = -100, so b01 sits at
                // (0, 100) above the centre.
                grid[name] = MakeButton(name, {(col - 1) * 100.0f, (1 - row) * 100.0f});
            }
    }
    // The Image goes on before the Button. The tint test later reads a graphic through
    // targetGraphic() without ever setting one.
    Button* MakeButton(const std::string& name, Vector2 center) {
        auto* rt = Box(name, center, {60, 40});
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<Button>();
    }
    // Null becomes "none", so a failed check prints names. A direction that is not left, right or
    // up is taken as down.
    std::string Neighbour(Selectable* from, MoveDirection dir) {
        Selectable* s = dir == MoveDirection::Left    ? from->FindSelectableOnLeft()
                        : dir == MoveDirection::Right ? from->FindSelectableOnRight()
                        : dir == MoveDirection::Up    ? from->FindSelectableOnUp()
                                                      : from->FindSelectableOnDown();
        return s ? s->name() : "none";
    }
    std::string Selected() const {
        auto* go = eventSystem->currentSelectedGameObject();
        return go ? go->name() : "none";
    }
    // The pointers own nothing. Looking up a name that was never made adds a null entry, so use
    // only names from MakeGrid.
    std::map<std::string, Button*> grid;
};

TEST_F(NavigationTest, AutomaticNavigationPicksTheNearestInLine) {
    MakeGrid();
    Button* centre = grid["b11"];
    EXPECT_EQ(Neighbour(centre, MoveDirection::Right), "b12");
    EXPECT_EQ(Neighbour(centre, MoveDirection::Left), "b10");
    EXPECT_EQ(Neighbour(centre, MoveDirection::Up), "b01");
    EXPECT_EQ(Neighbour(centre, MoveDirection::Down), "b21");
    EXPECT_EQ(Neighbour(grid["b02"], MoveDirection::Right), "none");

    // Controls that cannot be used are passed over, by their own flag or their groups.
    grid["b12"]->SetInteractable(false);
    // With b12 out, b02 at (100, 100) and b22 at (100, -100) are equally good, and b02 was made
    // first.
    EXPECT_EQ(Neighbour(centre, MoveDirection::Right), "b02");
    // The button's own flag goes back on first, so the group added next is the only thing that
    // makes it unusable.
    grid["b12"]->SetInteractable(true);
    grid["b12"]->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_FALSE(grid["b12"]->IsInteractable());
    EXPECT_TRUE(grid["b12"]->interactable());
    EXPECT_EQ(Neighbour(centre, MoveDirection::Right), "b02");
    grid["b01"]->gameObject()->SetActive(false);
    EXPECT_EQ(Neighbour(centre, MoveDirection::Up), "b00");
}

TEST_F(NavigationTest, ModesLimitAndRedirectMoves) {
    MakeGrid();
    Button* centre = grid["b11"];
    Navigation nav;
    nav.mode = Navigation::Mode::Horizontal;
    centre->SetNavigation(nav);
    EXPECT_EQ(Neighbour(centre, MoveDirection::Up), "none");
    EXPECT_EQ(Neighbour(centre, MoveDirection::Right), "b12");

    nav.mode = Navigation::Mode::Explicit;
    nav.selectOnUp = grid["b22"];
    centre->SetNavigation(nav);
    // b22 lies below and to the right, so only the explicit link can have produced it.
    EXPECT_EQ(Neighbour(centre, MoveDirection::Up), "b22");
    // An unset link means no move in explicit mode; there is no fallback to the search by
    // position, which would find b10.
    EXPECT_EQ(Neighbour(centre, MoveDirection::Left), "none");

    // Wrapping lands on the furthest one behind.
    Button* end = grid["b12"];
    Navigation wrap;
    wrap.mode = Navigation::Mode::Horizontal;
    wrap.wrapAround = true;
    end->SetNavigation(wrap);
    // From (100, 0), b10 is 200 away but b00 about 224 (200 across, 100 up), so the corner is the
    // furthest. b20 is just as far but was made later.
    EXPECT_EQ(Neighbour(end, MoveDirection::Right), "b00");
    // Selectables with navigation None are never targets.
    Navigation none;
    none.mode = Navigation::Mode::None;
    grid["b10"]->SetNavigation(none);
    EXPECT_EQ(Neighbour(centre, MoveDirection::Left), "none"); // explicit without a left neighbour
    // A default Navigation brings back the search by position; explicit mode would answer "none"
    // whether or not b10 is skipped.
    centre->SetNavigation(Navigation());
    // b10 is passed over; of the two equally good diagonals the one enabled first wins.
    EXPECT_EQ(Neighbour(centre, MoveDirection::Left), "b00");
}

TEST_F(NavigationTest, TheModuleSelectsTheFirstSelectedAndRepeatsHeldMoves) {
    std::vector<Button*> row;
    for (int i = 0; i < 6; ++i) row.push_back(MakeButton("r" + std::to_string(i), {-250.0f + i * 100.0f, 0}));
    eventSystem->SetFirstSelectedGameObject(row[0]->gameObject());
    const float dt = 0.125f; // exact in binary, so the repeat boundaries are exact too
    Frame(dt);
    EXPECT_EQ(Selected(), "r0");

    input->SetNavigate({1, 0.2f});
    std::string seen;
    for (int i = 0; i < 8; ++i) {
        // Frame i runs i * 0.125 s after the first move. At i = 4 exactly 0.5 s have passed and r1
        // still holds, so the delay must be exceeded. i = 5 gives r2, and from then on each frame
        // is longer than the 0.1 s interval and moves one further.
        Frame(dt);
        seen += Selected() + " ";
    }
    // First move at once, the next after 0.5 s, then every 0.1 s.
    EXPECT_EQ(seen, "r1 r1 r1 r1 r1 r2 r3 r4 ");
    input->SetNavigate({0, 0});
    // A frame at rest ends the hold, so the push to the left is a new move, from r4 to r3, with no
    // repeat delay to wait for.
    Frame(dt);
    input->SetNavigate({-1, 0});
    Frame(dt);
    EXPECT_EQ(Selected(), "r3");
    // Inside the dead zone nothing moves.
    input->SetNavigate({0, 0});
    Frame(dt);
    input->SetNavigate({-0.5f, 0});
    Frame(dt);
    EXPECT_EQ(Selected(), "r3");
    eventSystem->sendNavigationEvents = false;
    // The same push moved the selection earlier, so staying on r3 shows the switch at work.
    input->SetNavigate({-1, 0});
    Frame(dt);
    EXPECT_EQ(Selected(), "r3");
}

TEST_F(NavigationTest, SubmitAndCancelGoToTheSelection) {
    Button* button = MakeButton("Ok", {0, 0});
    int clicks = 0;
    button->onClick.AddListener(engine::Unowned([&] { ++clicks; }));
    button->gameObject()->AddComponent<EventProbe>(&trace);
    // The input module takes over on the first frame, so one has to pass before the submit is
    // scripted.
    Frame();
    button->Select();
    input->Submit();
    Frame();
    input->Cancel();
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(trace.Joined(), "Ok:Select Ok:Submit Ok:Cancel");
    // Not interactable: submit raises nothing, and switching it off dropped the selection.
    button->SetInteractable(false);
    // No frame has run since: the deselect happens inside SetInteractable.
    EXPECT_EQ(Selected(), "none");
    EXPECT_EQ(trace.lines.back(), "Ok:Deselect");

    auto* toggleRect = Box("Toggle", {0, 100}, {40, 40});
    toggleRect->gameObject()->AddComponent<Image>();
    auto* toggle = toggleRect->gameObject()->AddComponent<Toggle>();
    toggle->Select();
    input->Submit();
    Frame();
    EXPECT_TRUE(toggle->isOn());
}

// Selects another object from inside its own select event.
class GreedySelect : public UIBehaviour, public ISelectHandler {
public:
    GameObject* other = nullptr;
    void OnSelect(BaseEventData& e) override { e.eventSystem()->SetSelectedGameObject(other); }
};

TEST_F(NavigationTest, SelectingDuringASelectionChangeIsRefused) {
    Button* a = MakeButton("A", {0, 0});
    Button* b = MakeButton("B", {100, 0});
    a->gameObject()->AddComponent<GreedySelect>()->other = b->gameObject();
    eventSystem->SetSelectedGameObject(a->gameObject());
    // A's select event asks for B while the change to A is still running. That inner call is
    // refused with a logged error, so A stays selected.
    EXPECT_EQ(Selected(), "A");
    EXPECT_TRUE(log.Contains(LogType::Error, "while already selecting"));
    // The guard has to drop once the outer call returns, or selecting B below would be refused as
    // well.
    EXPECT_TRUE(eventSystem->alreadySelecting() == false);
    // Selecting what is selected sends nothing.
    b->gameObject()->AddComponent<EventProbe>(&trace);
    eventSystem->SetSelectedGameObject(b->gameObject());
    eventSystem->SetSelectedGameObject(b->gameObject());
    EXPECT_EQ(trace.Joined(), "B:Select");
}

TEST_F(NavigationTest, ADesignerBoundSelectHandsTheFocusToThatControl) {
    Button* a = MakeButton("A", {0, 0});
    auto* box = Box("B", {100, 0}, {60, 40});
    box->gameObject()->AddComponent<Image>();
    Toggle* b = box->gameObject()->AddComponent<Toggle>();
    eventSystem->SetSelectedGameObject(a->gameObject());
    std::string error;
    // The method is found by its name, here on a Toggle and below on a Button; error is printed if
    // the call fails.
    ASSERT_TRUE(InvokeMethod(*b, "Select", error)) << error;
    EXPECT_EQ(Selected(), "B");
    ASSERT_TRUE(InvokeMethod(*b, "SetIsOn", true, error)) << error << ": a control's own methods stay";
    ASSERT_TRUE(InvokeMethod(*a, "Select", error)) << error;
    EXPECT_EQ(Selected(), "A");
}

TEST_F(NavigationTest, ColourTintFollowsTheState) {
    Button* button = MakeButton("Tinted", {0, 0});
    ColorBlock colors;
    colors.highlightedColor = Color(1, 0, 0, 1);
    colors.pressedColor = Color(0, 1, 0, 1);
    colors.selectedColor = Color(0, 0, 1, 1);
    colors.disabledColor = Color(0.5f, 0.5f, 0.5f, 0.5f);
    colors.colorMultiplier = 1;
    // Without a fade the tint can be compared exactly, right after the state changes.
    colors.fadeDuration = 0;
    button->SetColors(colors);
    auto tint = [&] { return button->targetGraphic()->canvasRenderer()->GetColor(); };
    Frame();
    EXPECT_EQ(tint(), Color::white);
    input->MoveMouse(Screen({0, 0}));
    Frame();
    EXPECT_EQ(tint(), Color(1, 0, 0, 1));
    EXPECT_TRUE(button->IsHighlighted());
    input->PressMouse();
    Frame();
    EXPECT_EQ(tint(), Color(0, 1, 0, 1));
    EXPECT_TRUE(button->IsPressed());
    input->ReleaseMouse();
    Frame();
    // The pointer is still over the button, so the selected colour outranks the highlighted one.
    EXPECT_EQ(tint(), Color(0, 0, 1, 1)); // selected by the press
    button->gameObject()->AddComponent<CanvasGroup>()->SetInteractable(false);
    // No frame runs in between: the group's change reaches the button's state and tint at once.
    EXPECT_EQ(tint(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);

    // With a fade the tint moves over the fade duration in real time.
    Button* faded = MakeButton("Faded", {200, 0});
    colors.fadeDuration = 0.2f;
    faded->SetColors(colors);
    faded->Select();
    Frame(0.1f);
    Color half = faded->targetGraphic()->canvasRenderer()->GetColor();
    // Half of the 0.2 s has passed. Red goes from white's 1 to 0 and stands at 0.5, while blue is
    // 1 at both ends.
    EXPECT_NEAR(half.r, 0.5f, 1e-3f);
    EXPECT_NEAR(half.b, 1.0f, 1e-3f);
}

} // namespace
} // namespace ui_test
