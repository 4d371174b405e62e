// The publisher's and the session flow's popups reach the popup queue in a world a player
// watches; the services root opens its views through their reference assets.
#include "tests/game/uicommon/ViewFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextComponent.h"
#include "engine/platform/CredentialStore.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/session/SessionPopups.h"
#include "game/setup/GameSetup.h"
#include "game/setup/PopupRouting.h"
#include "game/setup/VelloraViewReferences.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "vellora/VLManager.h"
#include "vellora/rest/VLApiUtility.h"
#include "vellora/ui/VelloraDeviceCodeLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using KestrumGames::UI::Common::UIPopupManager;
using Orvane::UICommon::ViewUIReferenceAsset;
using Orvane::Session::SessionPopups;
using Vellora::Common::VLApiUtility;

namespace {

// Adds one duty to the view fixture: leaving the popup queue empty for whichever test comes next.
class PopupRoutingTest : public uicommon_test::ViewFixture {
protected:
    // The queue is static and outlives a test. Entries left in it would upset the next test's
    // counts, and their actions hold references to counters that were local to the finished test
    // body.
    ~PopupRoutingTest() override { UIPopupManager::PopupQueue().clear(); }
};

TEST_F(PopupRoutingTest, AWatchedWorldQueuesThePopupsAndTheirButtonsRunTheActions) {
    Orvane::Setup::InstallPopupRouting(true);
    int retries = 0, confirms = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retries; });
    SessionPopups::ShowErrorPopup("Popup_SessionFull");
    SessionPopups::ShowInfoPopup("Popup_Kicked", "<b>from the server</b>", [&] { ++confirms; });
    EXPECT_EQ(retries, 0) << "the retry waits for the player";

    auto& queue = UIPopupManager::PopupQueue();
    // The entries stand in the order of the calls above: the retry dialog, the error, then the
    // info popup. The indexes below rely on that order.
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].Type, UIPopupManager::PopupType::Info);
    EXPECT_FALSE(queue[0].Title.empty());
    EXPECT_FALSE(queue[0].IsCancelButtonShown) << "the only way out is the retry";
    EXPECT_EQ(queue[1].Type, UIPopupManager::PopupType::Error);
    EXPECT_EQ(queue[1].Body, "Popup_SessionFull");
    EXPECT_EQ(queue[2].Title, "Popup_Kicked");
    // The actions are run straight from the queue entries, with no view involved. The counters
    // were still 0 before this, so queuing alone triggers nothing.
    queue[0].OnPrimaryButtonClicked();
    queue[2].OnPrimaryButtonClicked();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(confirms, 1);
}

TEST_F(PopupRoutingTest, AnUnwatchedWorldLogsThePopupAndPressesItsButtonAtOnce) {
    Orvane::Setup::InstallPopupRouting(true);
    // The second call has to replace what the first one installed. If the watched routing stayed
    // in place, the popups would land in the queue and both counters would remain 0.
    Orvane::Setup::InstallPopupRouting(false);
    int retries = 0, confirms = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retries; });
    SessionPopups::ShowInfoPopup("Popup_Kicked", "", [&] { ++confirms; });
    // With nobody there to press a button, the action runs inside the call itself, so code waiting
    // for the player's answer goes on. No frame is needed before this check.
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(UIPopupManager::PopupQueue().empty());
}

TEST_F(PopupRoutingTest, TheServicesRootPushesTheLoginModalAndShowsTheSpinnerWhileItIsAsked) {
    // In-memory stores keep the test from reading or changing the preferences and credentials
    // saved on the machine.
    engine::PlayerPrefs::UseInMemoryStore();
    engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
    auto* group = MakeGroup("Overlays", false);
    auto* modal = MakeView("FirstBoot", group);
    auto* spinner = MakeView("Spinner", group);
    auto* modalRef = engine::Asset::CreateInstance<ViewUIReferenceAsset>();
    auto* spinnerRef = engine::Asset::CreateInstance<ViewUIReferenceAsset>();
    // Each reference asset is shared by two sides: the view names it here, and the references
    // component below hands it to the services root. That shared asset is how the root reaches a
    // view it does not know directly.
    modal->viewUIReferenceAsset = modalRef;
    spinner->viewUIReferenceAsset = spinnerRef;
    Activate(group);

    auto* refs = engine::GameObject::Create("Views")->AddComponent<Orvane::Setup::VelloraViewReferences>();
    refs->viewRefVelloraFirstBoot = modalRef;
    refs->viewRefOverlaySpinner = spinnerRef;
    Frame(); // no services root yet: nothing to bind
    auto* root = engine::GameObject::Create("VLManager")->AddComponent<Vellora::Common::VLManager>();
    // The references component existed a frame before the root did, so binding must be tried again
    // on later frames and not only when the component starts.
    Frame();
    ASSERT_TRUE(root->viewRefVelloraFirstBoot);
    ASSERT_TRUE(root->viewRefOverlaySpinner);

    root->ShowVelloraIdLoginModal("menu");
    Frames(3);
    EXPECT_TRUE(modal->IsShowingOrShown());
    EXPECT_EQ(root->timeShownVelloraFirstBoot, 1);
    // The spinner is driven through a callable that takes the wanted state: true shows it and
    // false hides it.
    root->viewRefOverlaySpinner(true);
    Frames(3);
    EXPECT_TRUE(spinner->IsShowingOrShown());
    root->viewRefOverlaySpinner(false);
    Frames(3);
    EXPECT_FALSE(spinner->IsShowingOrShown());
}

// The game's overlays from content: the popup queue shows on its popup, whose button runs
// the retry; the modal and the spinner open through the services root.
TEST_F(PopupRoutingTest, TheOverlaysFromContentShowThePopupsAndTheServicesRootsViews) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    // Without the content folder there is nothing to load, so the test is skipped rather than
    // failed.
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    Orvane::Setup::RegisterGameTypes();
    engine::PlayerPrefs::UseInMemoryStore();
    engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
    engine::SetContentRoot(dir);
    Orvane::Setup::InstallPopupRouting(true);
    engine::GameObject::Create("InputManager")->AddComponent<Orvane::Input::InputManager>();
    engine::GameObject::Create("CursorManager")->AddComponent<Orvane::Input::CursorManager>();
    auto* prefab = engine::AssetDatabase::LoadPrefab("prefabs/Overlays.prefab.json");
    ASSERT_NE(prefab, nullptr);
    auto* overlays = engine::Instantiate(prefab);
    Frame();
    // Anything logged as an error while the prefab loads fails the test by itself, with the
    // message as the reason, even if the views still come up.
    for (auto& e : log.Messages(engine::LogType::Error)) ADD_FAILURE() << e;

    int retries = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retries; });
    Frames(20);
    auto* manager = UIPopupManager::Inst();
    // Only gathers details for the failure report: whether the popups object exists, is active and
    // has its component. The ASSERT after it is what stops the test before the pointer is used.
    if (!manager) {
        auto* go = engine::GameObject::Find("Popups");
        ADD_FAILURE() << overlays->name() << " " << overlays->activeInHierarchy() << " children " << overlays->transform()->childCount() << " popups object " << (go != nullptr) << " active " << (go && go->activeInHierarchy()) << " comp "
                      << (go && go->GetComponent<UIPopupManager>());
    }
    ASSERT_NE(manager, nullptr);
    auto* popup = manager->currentlyShownPopup.Get();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShowingOrShown());
    EXPECT_FALSE(popup->TitleLabel->text().empty());
    // The queue entry of a retry dialog hides its cancel button; here the same rule is seen on the
    // real popup's objects.
    EXPECT_FALSE(popup->CancelButtonObjects[0]->activeSelf());
    // Unlike the first test, this presses the popup's own button, so the path from the button back
    // to the queued action is covered too.
    popup->PrimaryButton->onClick.Invoke();
    EXPECT_EQ(retries, 1);
    // Hiding takes some frames, so the popup is given time to close before the manager is asked.
    Frames(30);
    EXPECT_FALSE(manager->IsAPopupShowing());

    auto* root = engine::GameObject::Create("VLManager")->AddComponent<Vellora::Common::VLManager>();
    Frame();
    root->ShowVelloraIdLoginModal("menu");
    root->viewRefOverlaySpinner(true);
    Frames(20);
    auto* refs = overlays->GetComponent<Orvane::Setup::VelloraViewReferences>();
    ASSERT_TRUE(refs && refs->viewRefVelloraFirstBoot && refs->viewRefOverlaySpinner);
    // Checked in two steps before the views are used: first that the references are set, then that
    // each has a live view behind it. The lines below go straight through both.
    ASSERT_TRUE(refs->viewRefVelloraFirstBoot->IsValid() && refs->viewRefOverlaySpinner->IsValid());
    auto* modal = refs->viewRefVelloraFirstBoot->View()->gameObject();
    auto* spinner = refs->viewRefOverlaySpinner->View()->gameObject();
    EXPECT_EQ(modal->name(), "FirstBootModal");
    EXPECT_TRUE(modal->activeInHierarchy());
    // Beside the QR image, the modal names the approval page and the code to type there.
    engine::Transform* codeRow = modal->transform()->Find("DeviceCode");
    ASSERT_NE(codeRow, nullptr);
    auto* codeLabel = codeRow->gameObject()->GetComponent<Vellora::Common::VelloraDeviceCodeLabel>();
    ASSERT_NE(codeLabel, nullptr);
    // The label must be the text on the same row object, so the code is written where the player
    // reads it.
    EXPECT_EQ(codeLabel->label.Get(), codeRow->gameObject()->GetComponent<engine::ui::TextComponent>());
    EXPECT_TRUE(spinner->activeInHierarchy());
    root->viewRefOverlaySpinner(false);
    Frames(20);
    EXPECT_FALSE(spinner->activeInHierarchy());
    // Covers the whole run, not just loading: a warning from any step above, such as opening the
    // modal, fails the test with its text.
    for (auto& w : log.Messages(engine::LogType::Warning)) ADD_FAILURE() << w;
    engine::Object::Destroy(overlays);
    engine::SetContentRoot("");
}

} // namespace
