// The publisher's and the session flow's popups reach the popup queue in a world a player
// watches; the services root opens its views through their reference assets.
#include "tests/game/uicommon/ViewFixture.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/platform/CredentialStore.h"
#include "game/managers/SessionPopups.h"
#include "game/setup/PopupRouting.h"
#include "game/setup/VelloraViewReferences.h"
#include "game/uicommon/UIPopupManager.h"
#include "game/uicommon/ViewUIReferenceAsset.h"
#include "vellora/VLManager.h"
#include "vellora/rest/VLApiUtility.h"

#include <gtest/gtest.h>

using KestrumGames::UI::Common::UIPopupManager;
using KestrumGames::UI::Common::ViewUIReferenceAsset;
using Orvane::Managers::SessionPopups;
using Vellora::Common::VLApiUtility;

namespace {

class PopupRoutingTest : public uicommon_test::ViewFixture {
protected:
    ~PopupRoutingTest() override { UIPopupManager::PopupQueue().clear(); }
};

TEST_F(PopupRoutingTest, AWatchedWorldQueuesThePopupsAndTheirButtonsRunTheActions) {
    Orvane::InstallPopupRouting(true);
    int retries = 0, confirms = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retries; });
    SessionPopups::ShowErrorPopup("Popup_SessionFull");
    SessionPopups::ShowInfoPopup("Popup_Kicked", "<b>from the server</b>", [&] { ++confirms; });
    EXPECT_EQ(retries, 0) << "the retry waits for the player";

    auto& queue = UIPopupManager::PopupQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].Type, UIPopupManager::PopupType::Info);
    EXPECT_FALSE(queue[0].Title.empty());
    EXPECT_FALSE(queue[0].IsCancelButtonShown) << "the only way out is the retry";
    EXPECT_EQ(queue[1].Type, UIPopupManager::PopupType::Error);
    EXPECT_EQ(queue[1].Body, "Popup_SessionFull");
    EXPECT_EQ(queue[2].Title, "Popup_Kicked");
    queue[0].OnPrimaryButtonClicked();
    queue[2].OnPrimaryButtonClicked();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(confirms, 1);
}

TEST_F(PopupRoutingTest, AnUnwatchedWorldLogsThePopupAndPressesItsButtonAtOnce) {
    Orvane::InstallPopupRouting(true);
    Orvane::InstallPopupRouting(false);
    int retries = 0, confirms = 0;
    VLApiUtility::ShowFailedDialogWithRetryButton([&] { ++retries; });
    SessionPopups::ShowInfoPopup("Popup_Kicked", "", [&] { ++confirms; });
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(UIPopupManager::PopupQueue().empty());
}

TEST_F(PopupRoutingTest, TheServicesRootPushesTheLoginModalAndShowsTheSpinnerWhileItIsAsked) {
    engine::PlayerPrefs::UseInMemoryStore();
    engine::platform::Credentials::SetStore(engine::platform::CredentialStore::InMemory());
    auto* group = MakeGroup("Overlays", false);
    auto* modal = MakeView("FirstBoot", group);
    auto* spinner = MakeView("Spinner", group);
    auto* modalRef = engine::Asset::CreateInstance<ViewUIReferenceAsset>();
    auto* spinnerRef = engine::Asset::CreateInstance<ViewUIReferenceAsset>();
    modal->viewUIReferenceAsset = modalRef;
    spinner->viewUIReferenceAsset = spinnerRef;
    Activate(group);

    auto* refs = engine::GameObject::Create("Views")->AddComponent<Orvane::VelloraViewReferences>();
    refs->viewRefVelloraFirstBoot = modalRef;
    refs->viewRefOverlaySpinner = spinnerRef;
    Frame(); // no services root yet: nothing to bind
    auto* root = engine::GameObject::Create("VLManager")->AddComponent<Vellora::Common::VLManager>();
    Frame();
    ASSERT_TRUE(root->viewRefVelloraFirstBoot);
    ASSERT_TRUE(root->viewRefOverlaySpinner);

    root->ShowVelloraIdLoginModal("menu");
    Frames(3);
    EXPECT_TRUE(modal->IsShowingOrShown());
    EXPECT_EQ(root->timeShownVelloraFirstBoot, 1);
    root->viewRefOverlaySpinner(true);
    Frames(3);
    EXPECT_TRUE(spinner->IsShowingOrShown());
    root->viewRefOverlaySpinner(false);
    Frames(3);
    EXPECT_FALSE(spinner->IsShowingOrShown());
}

} // namespace
