// Small components around the ape on a manual clock: a prop it kicks away and a map icon that
// hangs over a player.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/BlockKickForce.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerMapIcon.h"
#include "game/session/PlayerNetworkData.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Vector3;
using Orvane::Player::BlockKickForce;
using Orvane::Player::PlayerMapIcon;

class SmallPlayerComponents : public testkit::GameWorldFixture {
protected:
    static constexpr float kStep = 0.02f;
    size_t Kicks() const {
        size_t n = 0;
        for (const auto& m : log.Messages(engine::LogType::Log))
            if (m.find("was kicked by player") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SmallPlayerComponents, AKickPushesThePropAwayAlongTheFloorAndUpOncePerCoolDown) {
    struct Row {
        const char* what;
        Vector3 prop, player, impulse;
    };
    // kickForce 5, upwardForce 2: the horizontal part of the unit direction, not renormalised.
    for (const Row row : {Row{"from the side", {2, 0, 0}, {0, 0, 0}, {5, 2, 0}},
                          Row{"from below and behind", {0, 3, 4}, {0, 0, 0}, {0, 2, 4}},
                          Row{"standing on top", {0, 0, 0}, {0.1f, 1, 0}, {-0.4975f, 2, 0}},
                          Row{"at the same point", {1, 1, 1}, {1, 1, 1}, {0, 2, 0}}}) {
        SCOPED_TRACE(row.what);
        testkit::ExpectNear(BlockKickForce::KickImpulse(row.prop, row.player, 5, 2), row.impulse, 1e-3f);
    }

    // The prop falls onto an ape standing still: a real collision kicks it up and away.
    auto* apeObject = GameObject::Create("Ape");
    apeObject->transform()->SetPosition({0, 0, 0});
    apeObject->AddComponent<engine::physics::BoxCollider>()->SetSize({2, 1, 2});
    apeObject->AddComponent<::Player::PlayerController>();
    Frames(30, kStep); // past the first cool-down from time 0
    auto* prop = GameObject::Create("Crate");
    prop->transform()->SetPosition({0.5f, 1.5f, 0});
    prop->AddComponent<engine::physics::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* body = prop->AddComponent<engine::physics::Rigidbody>();
    auto* kick = prop->AddComponent<BlockKickForce>();
    log.Clear();
    for (int i = 0; i < 60 && Kicks() == 0; ++i) Frame(kStep);
    ASSERT_EQ(Kicks(), 1u) << "the prop never hit the ape";
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "Block Crate was kicked by player with force: "));
    Frame(kStep);
    EXPECT_GT(body->velocity().x, 0.5f) << "away from the ape";

    // Two collisions 0.3 s apart kick once; the next after the 0.5 s cool-down kicks again.
    prop->transform()->SetPosition({10, 0, 0});
    body->SetIsKinematic(true);
    Frames(30, kStep);
    log.Clear();
    engine::physics::Collision hit;
    hit.collider = apeObject->GetComponent<engine::physics::BoxCollider>();
    kick->OnCollisionEnter(hit);
    Frames(15, kStep);
    kick->OnCollisionEnter(hit);
    EXPECT_EQ(Kicks(), 1u);
    Frames(15, kStep);
    kick->OnCollisionEnter(hit);
    EXPECT_EQ(Kicks(), 2u);
    // Something that is not an ape never kicks.
    Frames(30, kStep);
    engine::physics::Collision wall;
    wall.collider = GameObject::Create("Wall")->AddComponent<engine::physics::BoxCollider>();
    kick->OnCollisionEnter(wall);
    EXPECT_EQ(Kicks(), 2u);

    // A prop without a rigid body says so when it wakes.
    log.Clear();
    GameObject::Create("Loose")->AddComponent<BlockKickForce>();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "BlockKickForce on Loose requires a Rigidbody component!"));
}

TEST_F(SmallPlayerComponents, AMapIconHangsOverItsPlayerLookingDownAndGoesWhenSwitchedOffOutsideAMatch) {
    auto* player = GameObject::Create("Player");
    player->AddComponent<engine::net::NetworkObject>();
    auto* data = player->AddComponent<PlayerNetworkData>();
    player->transform()->SetPosition({3, 0, -2});
    auto* icon = GameObject::Create("Icon")->AddComponent<PlayerMapIcon>();
    icon->offset = {0, 10, 0};
    icon->Init(data);
    testkit::ExpectNear(icon->transform()->position(), {3, 10, -2});
    testkit::ExpectNear(icon->transform()->forward(), Vector3::down);
    testkit::ExpectNear(icon->transform()->up(), Vector3::forward);
    player->transform()->SetPosition({-1, 0, 5});
    Frame();
    testkit::ExpectNear(icon->transform()->position(), {-1, 10, 5});

    // Without a game manager in play, switching it off removes it.
    engine::Ref<GameObject> iconObject = icon->gameObject();
    iconObject->SetActive(false);
    Frame();
    EXPECT_FALSE(iconObject.IsAlive());
}

} // namespace
