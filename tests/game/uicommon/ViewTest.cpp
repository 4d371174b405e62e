/*
 * Drives view controllers through their show and hide cycle and checks three things: the order of
 * events in a shared trace, the state flags, and the callbacks and tasks that report the outcome.
 * The third and fourth arguments of MakeView set the lengths of the show and hide animations;
 * without them a step completes inside the call, and with them Frames has to carry it to its end.
 * Later tests attach a header, linked views, a scrim and reference handles to the same cycle.
 * Header entries write into the same trace, so one joined string proves how the events interleave.
 */
#include "ViewFixture.h"

#include "engine/ui/Image.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "game/uicommon/ViewHeaderUIController.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "game/uicommon/ViewUIScrim.h"

#include <gtest/gtest.h>

using namespace KestrumGames::UI::Common;
using namespace Orvane::UICommon;
using engine::GameObject;

namespace {

class Views : public uicommon_test::ViewFixture {
protected:
    // The image goes on before the scrim, which works on it through its image field, and
    // activation comes last. The alpha of 0.5 is the level a finished fade-in must reach again in
    // the scrim test.
    ViewUIScrim* MakeScrim(const std::string& name, GameObject* parent = nullptr) {
        auto* go = UIObject(name, parent);
        go->AddComponent<engine::ui::Image>()->SetColor({0, 0, 0, 0.5f});
        auto* scrim = go->AddComponent<ViewUIScrim>();
        go->SetActive(true);
        return scrim;
    }
    static ViewUIReferenceAsset* Handle() { return engine::Asset::CreateInstance<ViewUIReferenceAsset>(); }
};

TEST_F(Views, AnimatedShowRunsItsStepAtOnceAndFinishesAfterThePreset) {
    // Only the show gets a length, so the Hide further down completes within its own call.
    auto* view = MakeView("A", nullptr, 0.1f);
    auto* showing = engine::Asset::CreateInstance<KestrumGames::Atoms::BoolAtomVariable>();
    auto* fully = engine::Asset::CreateInstance<KestrumGames::Atoms::BoolAtomVariable>();
    // The two variables follow different moments: ViewIsShowing stays true until the hide, while
    // ViewIsFullyShown turns true only when the animation has ended.
    view->ViewIsShowing = showing;
    view->ViewIsFullyShown = fully;
    bool done = false;
    view->Show([&] { done = true; }, false);
    // Activation, both flags and WillShow are due before Show returns; DidShow, the callback and
    // the fully shown variable wait for the 0.1 seconds to pass.
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_TRUE(view->IsShowing);
    EXPECT_TRUE(view->IsShown);
    EXPECT_EQ(trace.Joined(), "A:WillShow");
    EXPECT_FALSE(fully->Value());

    Frames(10);
    EXPECT_EQ(trace.Joined(), "A:WillShow A:DidShow");
    EXPECT_TRUE(done);
    // IsShowing marks the running animation only and drops at its end, although the showing
    // variable stays true.
    EXPECT_FALSE(view->IsShowing);
    EXPECT_TRUE(showing->Value());
    EXPECT_TRUE(fully->Value());

    view->Hide();
    EXPECT_FALSE(fully->Value()) << "fully shown ends as the hide starts";
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_FALSE(showing->Value());
}

TEST_F(Views, RefusedOrReversedShowsNeverRunTheCallbackAndTheTaskAnswersFalse) {
    auto* disabled = MakeView("Disabled");
    disabled->HardDisable = true;
    bool ran = false;
    disabled->Show([&] { ran = true; }, false);
    // A refused show still has to complete its task, with false, or a caller awaiting it would
    // wait forever.
    auto refused = disabled->ShowAsync(false);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(disabled->gameObject()->activeSelf());
    ASSERT_TRUE(refused.IsCompleted());
    EXPECT_FALSE(refused.Result());

    auto* scrim = MakeScrim("Scrim");
    auto* reversed = MakeView("Reversed");
    reversed->UseScrim = true;
    // The listener runs inside the show, between WillShow and DidShow. Hiding there must stop even
    // an immediate show, so the trace goes straight from WillShow to WillHide and no DidShow
    // appears.
    reversed->OnWillShow.AddListener(engine::Unowned([&] { reversed->Hide(); }));
    auto cut = reversed->ShowAsync(true);
    EXPECT_EQ(trace.Joined(), "Reversed:WillShow Reversed:WillHide Reversed:DidHide");
    EXPECT_FALSE(reversed->IsShown);
    EXPECT_FALSE(reversed->gameObject()->activeSelf());
    EXPECT_FALSE(scrim->IsActive()) << "a reversed show leaves no scrim behind";
    ASSERT_TRUE(cut.IsCompleted());
    EXPECT_FALSE(cut.Result());
}

TEST_F(Views, AWillHideListenerThatShowsAgainKeepsTheViewUp) {
    auto* view = MakeView("A");
    view->Show({}, true);
    // The flag lets one listener reverse the first hide and stay out of the second.
    bool reshow = true;
    view->OnWillHide.AddListener(engine::Unowned([&] {
        if (reshow) view->Show({}, true);
    }));
    // WillHide is raised before the hide takes hold, so a Show from the listener wins. The hide
    // then gives up and its task ends at once with false.
    auto hidden = view->HideAsync(false);
    EXPECT_TRUE(view->IsShown);
    EXPECT_TRUE(view->IsShowingOrShown()) << "the re-shown view is not left marked as hiding";
    EXPECT_TRUE(view->gameObject()->activeSelf());
    ASSERT_TRUE(hidden.IsCompleted());
    EXPECT_FALSE(hidden.Result());

    reshow = false;
    auto second = view->HideAsync(false);
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_TRUE(second.Result());
}

TEST_F(Views, ReversingAnAnimationCompletesTheRunningOneFirst) {
    auto* view = MakeView("A", nullptr, 0.2f, 0.2f);
    bool shown = false;
    view->Show([&] { shown = true; }, false);
    // One frame leaves the 0.2 second show started but unfinished, which is the state the Hide has
    // to deal with.
    Frame();
    view->Hide();
    EXPECT_TRUE(shown) << "the show's callback ran before the hide";
    EXPECT_EQ(trace.Joined(), "A:WillShow A:DidShow A:WillHide");
    EXPECT_TRUE(view->IsHiding);

    trace.Clear();
    Frame();
    // The same rule in the other direction: the running hide is brought to its DidHide first, and
    // the new show then has to leave the object active.
    view->Show();
    EXPECT_EQ(trace.Joined(), "A:DidHide A:WillShow");
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_FALSE(view->IsHiding);

    trace.Clear();
    Frames(20);
    // Twenty frames let the show end by itself, hence the DidShow in the trace. HideImmediate
    // skips the 0.2 second hide animation, so WillHide and DidHide both fall within the call.
    view->HideImmediate();
    EXPECT_EQ(trace.Joined(), "A:DidShow A:WillHide A:DidHide");
    EXPECT_TRUE(view->IsHidden());
}

TEST_F(Views, HeadersHearDidShowOnlyFromAnimatedShows) {
    auto* header = MakeView("Header");
    auto* instant = MakeView("Instant");
    auto* animated = MakeView("Animated", nullptr, 0.1f);
    auto* instantHandle = Handle();
    auto* animatedHandle = Handle();
    instant->viewUIReferenceAsset = instantHandle;
    animated->viewUIReferenceAsset = animatedHandle;
    // The header entries hold handles, not views, so each handle must be bound to its view before
    // the header can follow it.
    instant->SetupAssetReference();
    animated->SetupAssetReference();
    auto* go = Plain("Headers");
    // Keeping the object inactive puts off the controller's start until HeaderView, GroupViews and
    // the entry listeners are in place.
    go->SetActive(false);
    auto* headers = go->AddComponent<ViewHeaderUIController>();
    headers->HeaderView = header;
    headers->GroupViews.resize(2);
    headers->GroupViews[0].View = instantHandle;
    headers->GroupViews[1].View = animatedHandle;
    for (auto& entry : headers->GroupViews) {
        entry.OnWillShow.AddListener(engine::Unowned([this] { trace.Add("header", "EntryWillShow"); }));
        entry.OnDidShow.AddListener(engine::Unowned([this] { trace.Add("header", "EntryDidShow"); }));
    }
    go->SetActive(true);
    Frame();

    // The header opens completely between the view's own WillShow and DidShow. Its entry hears
    // WillShow but no DidShow, because this show is immediate.
    instant->Show({}, true);
    EXPECT_EQ(trace.Joined(), "Instant:WillShow header:EntryWillShow Header:WillShow Header:DidShow Instant:DidShow");
    trace.Clear();
    // The header is already up, so its own events do not repeat; this time the entry does hear
    // DidShow.
    animated->Show();
    Frames(10);
    EXPECT_EQ(trace.Joined(), "Animated:WillShow header:EntryWillShow Animated:DidShow header:EntryDidShow");

    instant->Hide();
    EXPECT_TRUE(header->IsShown) << "another view of the header is still up";
    animated->Hide();
    EXPECT_FALSE(header->IsShown);
}

TEST_F(Views, ALinkedViewHidesInTheFirstFrameWithoutItsViews) {
    auto* main = MakeView("Main");
    auto* handle = Handle();
    main->viewUIReferenceAsset = handle;
    auto* linked = MakeView("Linked");
    auto* unlinked = MakeView("Unlinked");
    linked->visibilityLinkedViews = {handle};
    main->Show({}, true);
    linked->Show({}, true);
    unlinked->Show({}, true);
    Frame();
    EXPECT_TRUE(linked->IsShown);
    // Main does not push its hide to the linked view. The link takes effect in the next frame, so
    // Linked is still shown right after this call.
    main->Hide();
    EXPECT_TRUE(linked->IsShown);
    Frame();
    EXPECT_FALSE(linked->IsShown);
    EXPECT_TRUE(unlinked->IsShown) << "an empty list never hides";
}

TEST_F(Views, TheScrimSitsBehindTheLatestViewThatAsksForIt) {
    auto* canvas = UIObject("Canvas");
    canvas->SetActive(true);
    auto* scrim = MakeScrim("Scrim", canvas);
    auto* first = MakeView("First", nullptr);
    auto* second = MakeView("Second", nullptr);
    // Sibling indices can only be compared under one parent, so both views move to the scrim's
    // canvas.
    for (auto* v : {first, second}) {
        v->transform()->SetParent(canvas->transform());
        v->UseScrim = true;
    }
    auto index = [](ViewUIController* v) { return v->transform()->GetSiblingIndex(); };
    auto* scrimTransform = scrim->transform();

    first->Show({}, true);
    // An index one lower than the view's puts the scrim directly behind it.
    EXPECT_EQ(scrimTransform->GetSiblingIndex() + 1, index(first));
    EXPECT_TRUE(scrim->image->raycastTarget());
    second->Show({}, true);
    EXPECT_EQ(scrimTransform->GetSiblingIndex() + 1, index(second));

    // The scrim falls back to the view that asked before, which its transformStack still holds.
    second->Hide();
    EXPECT_EQ(scrimTransform->GetSiblingIndex() + 1, index(first));
    second->Show({}, true);
    first->Hide(); // not on top: only leaves the stack
    EXPECT_EQ(scrimTransform->GetSiblingIndex() + 1, index(second));
    EXPECT_EQ(scrim->transformStack.size(), 1u);

    // The scrim moves at once but its alpha fades, so the colour is checked only after some
    // frames.
    Frames(20);
    EXPECT_NEAR(scrim->image->color().a, 0.5f, 1e-4f);
    second->Hide();
    // Raycasts are given up with the hide itself, before the fade, so a vanishing scrim no longer
    // catches input.
    EXPECT_FALSE(scrim->image->raycastTarget());
    Frames(20);
    EXPECT_NEAR(scrim->image->color().a, 0.0f, 1e-4f) << "faded out";
    EXPECT_EQ(scrimTransform->GetSiblingIndex(), 0) << "back at its own place";

    // The Ref can still be asked whether the scrim is alive after its removal, when the raw
    // pointer must not be used.
    engine::Ref<ViewUIScrim> old(scrim);
    auto* newer = MakeScrim("Newer");
    Frame();
    EXPECT_FALSE(old.IsAlive()) << "a second scrim removes the first";
    EXPECT_EQ(ViewUIController::Scrim(), newer);
}

TEST_F(Views, ASecondViewOnAHandleReplacesTheFirstAndLogsBoth) {
    auto* handle = Handle();
    auto* a = MakeView("ViewA");
    auto* b = MakeView("ViewB");
    a->viewUIReferenceAsset = handle;
    b->viewUIReferenceAsset = handle;
    a->SetupAssetReference();
    b->SetupAssetReference();
    EXPECT_EQ(handle->View(), b);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Multiple popups hooked up to ViewReferenceAsset. Current: ViewA New: ViewB"));
    // The first view takes the handle back, so that destroying it leaves the handle with a dead
    // view rather than with ViewB.
    a->SetupAssetReference();
    GameObject::DestroyImmediate(a->gameObject());
    EXPECT_FALSE(handle->IsValid()) << "a destroyed view is absent";
    handle->Show(); // nothing to show: no effect, no crash
}

} // namespace
