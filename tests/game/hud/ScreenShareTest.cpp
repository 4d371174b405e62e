// A shared screen across three peers of a session on the content's map: every client's pointer
// reaches every peer, named by its owner; the leader (the master client) never sees its own.
#include "game/hud/ScreenShare.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/session/GameManager.h"
#include "game/session/PlayerNetworkData.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using session_test::Peers;

// One per peer, pointing at objects in that peer's own world. The two counters are raised by the
// overlay's events, so a test can tell one call from two.
struct Screen {
    ScreenShareOverlayUIController* overlay = nullptr;
    engine::ui::TextComponent* header = nullptr;
    int leader = 0, crew = 0;
};

class ScreenShareTest : public ::testing::Test {
protected:
    ScreenShareTest() : p(3) {
        // EXPECT and not ASSERT, because GoogleTest's fatal macros return from the function and so
        // can't be used in a constructor.
        EXPECT_TRUE(p.HostAndJoin(3));
        p.c.Step(10);
        for (int i = 0; i < 3; ++i)
            p.In(i, [&, i] {
                Screen& s = screens[static_cast<size_t>(i)];
                auto* canvasGo = engine::GameObject::Create("SharedScreen");
                // Kept inactive until the fields are filled and both listeners attached; the
                // activation at the end then starts an overlay that is complete, and its role
                // event is counted.
                canvasGo->SetActive(false);
                canvasGo->AddComponent<engine::ui::RectTransform>();
                canvasGo->AddComponent<engine::ui::Canvas>();
                auto* headerGo = engine::GameObject::Create("Header");
                headerGo->transform()->SetParent(canvasGo->transform(), false);
                headerGo->AddComponent<engine::ui::RectTransform>();
                s.header = headerGo->AddComponent<engine::ui::Text>();
                s.overlay = canvasGo->AddComponent<ScreenShareOverlayUIController>();
                // The same number on every peer: a pointer carries it as ParentOverlayId, and the
                // tests expect to find the pointer under this overlay.
                s.overlay->OverlayId = 3;
                s.overlay->pointerPrefab = "prefabs/ScreenSharePointer.prefab.json";
                s.overlay->RootContainer = canvasGo->GetComponent<engine::ui::RectTransform>();
                s.overlay->HeaderText = s.header;
                s.overlay->HeaderLocalizationKey.Key = "Led by {0}"; // no such term: the key is the text
                s.overlay->isForLeader.AddListener(engine::Unowned([&s] { ++s.leader; }));
                s.overlay->isForCrew.AddListener(engine::Unowned([&s] { ++s.crew; }));
                canvasGo->SetActive(true);
            });
    }
    // Peer i's copies of the pointers, by owner.
    std::vector<ScreenSharePointerNetworkObject*> Pointers(int i) {
        return p.In(i, [] { return engine::FindObjectsOfType<ScreenSharePointerNetworkObject>(); });
    }
    // Gives nullptr while the peer has no copy yet, so the tests wait until three pointers stand
    // on each peer before they use the result.
    ScreenSharePointerNetworkObject* PointerOf(int peer, engine::net::PlayerRef owner) {
        for (auto* pointer : Pointers(peer))
            if (pointer->PlayerRef.Get() == owner) return pointer;
        return nullptr;
    }
    // The momentary strength of the fade. It differs from IsVisible, which is already false while
    // a pointer is still fading out.
    float Alpha(ScreenSharePointerNetworkObject* pointer) {
        return pointer->GetComponent<ScreenSharePointerUIController>()->canvasGroup->alpha();
    }

    Peers p;
    std::array<Screen, 3> screens;
};

TEST_F(ScreenShareTest, EveryClientsPointerReachesEveryPeerUnderItsOverlayNamedByItsOwner) {
    ASSERT_TRUE(p.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (Pointers(i).size() != 3) return false;
        return true;
    }, 300));
    p.c.Step(5);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Three pointers with two of the same owner would leave two entries here, so the size
        // check after the loop proves that the owners differ.
        std::set<int> owners;
        for (auto* pointer : Pointers(i)) {
            owners.insert(pointer->PlayerRef.Get().raw);
            EXPECT_EQ(pointer->ParentOverlayId.Get(), 3);
            EXPECT_EQ(pointer->transform()->parent(), screens[static_cast<size_t>(i)].overlay->transform())
                << "under the overlay's root on every peer";
            auto* ui = pointer->GetComponent<ScreenSharePointerUIController>();
            ASSERT_TRUE(ui->playerNameText.IsAlive());
            // rfind with position 0 is a test for a prefix: it gives 0 when the name begins with
            // Ape and npos otherwise.
            EXPECT_EQ(ui->playerNameText->text().rfind("Ape", 0), 0u) << ui->playerNameText->text();
            EXPECT_FALSE(ui->playerNameText->richText()) << "a nickname is never markup";
            // Each pointer moved once, to where its owner's cursor stands (no cursor here: the
            // overlay's point of the screen's corner): shown to all but the leader itself.
            EXPECT_EQ(ui->IsVisible(), !(i == 0 && pointer->PlayerRef.Get() == p.Net(0)->LocalPlayer()));
        }
        EXPECT_EQ(owners.size(), 3u) << "one pointer per client";
        const Screen& s = screens[static_cast<size_t>(i)];
        EXPECT_EQ(s.leader, i == 0 ? 1 : 0);
        EXPECT_EQ(s.crew, i == 0 ? 0 : 1);
        EXPECT_EQ(s.header->text(), "Led by Ape0") << "the header names the leader";
    }
}

TEST_F(ScreenShareTest, AClickShowsThePointerToAllButTheLeaderItselfAndStillnessFadesItOut) {
    ASSERT_TRUE(p.c.StepUntil([&] { return Pointers(0).size() == 3 && Pointers(1).size() == 3 && Pointers(2).size() == 3; }, 300));
    const auto master = p.Net(0)->LocalPlayer();
    const auto watcher = p.Net(1)->LocalPlayer();
    // 240 steps at 60 a second are 4 s, more than the 3 s of stillness and 0.5 s of fading
    // together.
    p.c.Step(60 * 4); // still since they appeared: faded out everywhere
    for (int i = 0; i < 3; ++i)
        for (auto* pointer : Pointers(i)) EXPECT_FLOAT_EQ(Alpha(pointer), 0.0f) << i;
    // The count wraps from 255 to 0, which is a change too.
    for (auto owner : {master, watcher}) {
        int peer = owner == master ? 0 : 1;
        ScreenSharePointerNetworkObject* own = PointerOf(peer, owner);
        ASSERT_NE(own, nullptr);
        // Written on the owner's peer, since a write from elsewhere doesn't spread.
        p.In(peer, [&] { own->ClickCount = 255; });
        // Keeps the two writes in different steps; in one step the 255 would be overwritten before
        // it could go out.
        p.c.Step(2);
        p.In(peer, [&] { own->ClickCount = 0; });
    }
    ASSERT_TRUE(p.c.StepUntil([&] { return PointerOf(2, master)->ClickCount.Get() == 0 && PointerOf(2, watcher)->ClickCount.Get() == 0; }, 60));
    p.c.Step(20); // a third of a second: the 0.25 s fade-in is done
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (auto owner : {master, watcher}) {
            ScreenSharePointerNetworkObject* pointer = PointerOf(i, owner);
            auto* ui = pointer->GetComponent<ScreenSharePointerUIController>();
            // The one exception among the six pairs of peer and owner: the leader looking at its
            // own pointer.
            const bool leadersOwn = i == 0 && owner == master;
            EXPECT_EQ(ui->IsVisible(), !leadersOwn) << owner.raw;
            EXPECT_FLOAT_EQ(Alpha(pointer), leadersOwn ? 0.0f : 1.0f) << owner.raw;
        }
    }
    // Three seconds without movement, then half a second of fading.
    p.c.Step(60 * 3);
    ScreenSharePointerNetworkObject* seen = PointerOf(2, watcher);
    // By now about 200 steps, or 3.3 s, have passed since the click showed: past the 3 s of
    // stillness, short of the 3.5 s at which the fade ends. The 40 steps below bring it to 4 s. A
    // changed step count above can push this check out of the half-second window.
    EXPECT_LT(Alpha(seen), 1.0f) << "fading";
    EXPECT_GT(Alpha(seen), 0.0f);
    EXPECT_FALSE(seen->GetComponent<ScreenSharePointerUIController>()->IsVisible());
    p.c.Step(40);
    EXPECT_FLOAT_EQ(Alpha(seen), 0.0f);
}

TEST_F(ScreenShareTest, OnlyItsOwnerMovesOrClicksAPointer) {
    ASSERT_TRUE(p.c.StepUntil([&] { return Pointers(0).size() == 3 && Pointers(1).size() == 3 && Pointers(2).size() == 3; }, 300));
    const auto master = p.Net(0)->LocalPlayer();
    ScreenSharePointerNetworkObject* onWatcher = PointerOf(1, master);
    ScreenSharePointerNetworkObject* onThird = PointerOf(2, master);
    ASSERT_TRUE(onWatcher && onThird);
    const std::uint8_t clicks = onThird->ClickCount.Get();
    p.In(1, [&] {
        // The cast wraps, so 250 would become 1; adding 7 can't give the old value back, and a
        // leaked write would show.
        onWatcher->ClickCount = static_cast<std::uint8_t>(clicks + 7);
        onWatcher->CursorPosition = engine::Vector2{123, 45};
        onWatcher->SetParentOverlayId(9);
    });
    // Half a second for a wrong write to travel; an immediate check would pass whether or not it
    // spreads.
    p.c.Step(30);
    EXPECT_EQ(onThird->ClickCount.Get(), clicks) << "another client's write never replicates";
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_NE(onThird->CursorPosition.Get(), (engine::Vector2{123, 45}));
    EXPECT_EQ(onThird->ParentOverlayId.Get(), 3);
    EXPECT_EQ(PointerOf(0, master)->ClickCount.Get(), clicks);
}

} // namespace
