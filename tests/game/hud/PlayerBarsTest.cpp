// The local player's bars on the shipped map: a hit shows the health bar with the health
// value, which stays up while the stamina comes back and fades about 5 s after the last
// rise; holding the drop button with an item charges the throw bar (the fill and the
// charge sound's pitch follow the charge, the tint turns critical past 80 % and pulses when
// full) and the bar goes when the item is thrown.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/hud/PlayerBars.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/player/PlayerVitalsController.h"
#include "tests/support/game/SessionPeers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Orvane::Hud::PlayerHealthBarController;
using Orvane::Hud::PlayerThrowBarController;

struct BarsPeer : session_test::Peers {
    BarsPeer() : Peers(1) {
        EXPECT_TRUE(HostAndJoin(1));
        EXPECT_TRUE(c.StepUntil([&] { return In(0, [] { return Player::PlayerController::Local() != nullptr; }); }, 600));
        In(0, [&] { Machine(0)->Server_SetState<Orvane::Mission::PlayStateBehaviour>(); });
        EXPECT_TRUE(c.StepUntil([&] { return AllIn(1); }, 600));
    }
    static Orvane::Player::PlayerVitalsController* Vitals() { return Player::PlayerController::Local()->VitalsController.Get(); }
    static Orvane::Interactable::PlayerInteractController* Hands() { return Orvane::Interactable::PlayerInteractController::Of(Player::PlayerController::Local()); }
};

TEST(PlayerBars, TheHealthBarShowsAChangeAndFadesFiveSecondsAfterTheLastRise) {
    BarsPeer p;
    auto* bar = p.In(0, [] { return engine::FindObjectOfType<PlayerHealthBarController>(); });
    ASSERT_NE(bar, nullptr) << "the map's HUD holds the health bar";
    p.c.Step(5);
    ASSERT_FALSE(p.In(0, [&] { return bar->group->activeSelf(); })) << "hidden while nothing changes";

    p.In(0, [&] { BarsPeer::Vitals()->SubstractStamina(0.5f); });
    p.c.Step(1);
    p.In(0, [&] {
        EXPECT_TRUE(bar->group->activeSelf());
        EXPECT_EQ(bar->canvasGroup->alpha(), 1.0f);
        EXPECT_NEAR(bar->progressImage->fillAmount(), BarsPeer::Vitals()->CurrentHealthValue01(), 0.02f);
        EXPECT_LT(bar->progressImage->fillAmount(), 0.6f);
    });

    // Back to full: the bar stays up for 5 s after that last rise, then fades within about 1 s.
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return BarsPeer::Vitals()->CurrentHealthValue01() == 1.0f; }); }, 60 * 10));
    const float full = p.In(0, [] { return engine::Time::time(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return !bar->group->activeSelf(); }); }, 60 * 10));
    const float hidden = p.In(0, [] { return engine::Time::time(); });
    EXPECT_GT(hidden - full, 5.0f);
    EXPECT_LT(hidden - full, 6.5f);
    EXPECT_EQ(p.In(0, [&] { return bar->canvasGroup->alpha(); }), 0.0f);
}

TEST(PlayerBars, TheThrowBarFollowsTheChargeAndGoesWithTheThrow) {
    BarsPeer p;
    auto* bar = p.In(0, [] { return engine::FindObjectOfType<PlayerThrowBarController>(); });
    ASSERT_NE(bar, nullptr) << "the map's HUD holds the throw bar";
    // The ape takes one of the map's crates into its hands.
    p.In(0, [&] {
        Orvane::Pickupable::Pickupable* crate = nullptr;
        for (auto* item : engine::FindObjectsOfType<Orvane::Pickupable::Pickupable>())
            if (item->gameObject()->name().find("Crate") != std::string::npos) crate = item;
        ASSERT_NE(crate, nullptr);
        crate->Pickup(BarsPeer::Hands(), false);
    });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [] { return BarsPeer::Hands()->HeldPickupable() != nullptr; }); }, 300));
    p.c.Step(3);
    ASSERT_FALSE(p.In(0, [&] { return bar->group->activeSelf(); }));

    p.In(0, [] { BarsPeer::Hands()->DropSequenceStarted(); });
    bool sawCharge = false, sawCritical = false;
    std::set<float> fullTints;
    for (int frame = 0; frame < 60 * 5 && fullTints.size() < 3; ++frame) {
        p.c.Step(1);
        p.In(0, [&] {
            const float charge = BarsPeer::Hands()->CurrentDropPressProgress();
            if (charge <= 0) return;
            EXPECT_TRUE(bar->group->activeSelf()) << "shown from the first moment of charge";
            const float g = bar->progressImage->color().g;
            if (charge >= 1) {
                fullTints.insert(g);
                return;
            }
            EXPECT_NEAR(bar->progressImage->fillAmount(), charge, 0.02f);
            EXPECT_NEAR(bar->audioSource->pitch, charge * 5, 0.1f);
            if (charge < 0.79f) {
                sawCharge = true;
                EXPECT_EQ(bar->progressImage->color(), bar->colorDefault);
            } else if (charge > 0.85f) {
                sawCritical = true;
                EXPECT_LT(g, bar->colorDefault.g) << "towards the critical colour";
                EXPECT_GT(g, bar->colorCritical.g - 1e-4f);
            }
        });
    }
    EXPECT_TRUE(sawCharge);
    EXPECT_TRUE(sawCritical);
    EXPECT_GE(fullTints.size(), 3u) << "the full charge pulses";

    p.In(0, [] { BarsPeer::Hands()->DropSequenceEnded(); });
    ASSERT_TRUE(p.c.StepUntil([&] { return p.In(0, [&] { return !bar->group->activeSelf(); }); }, 120)) << "gone with the throw";
    p.In(0, [&] {
        EXPECT_EQ(bar->progressImage->fillAmount(), 0.0f);
        EXPECT_EQ(bar->progressImage->color(), bar->colorDefault);
        EXPECT_FALSE(bar->routineStarted);
    });
}

} // namespace
