// The follow camera on the ape: each peer's rig shows the camera its own ape places behind
// itself, with collision against the ship, the stun distance, and hiding the ape when the
// camera comes close or a station's own camera takes over.
#include "tests/game/player/ApeArena.h"
#include "tests/support/game/ReadOnlyConsole.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/rig/CameraBrain.h"
#include "engine/render/rig/RigTypes.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "game/core/PlayerCapabilityServices.h"
#include "game/presentation/CameraDutch.h"
#include "game/presentation/PlayerVisuals.h"

#include <cmath>

namespace {

using engine::Vector3;
using engine::render::CameraBrain;
using engine::render::VirtualCamera;
using player_test::ApeArena;
using ::Player::PlayerController;

// A station with its own camera that the ape only watches.
class FocusConsole : public testkit::ReadOnlyConsole {
    ENGINE_COMPONENT(FocusConsole)
public:
    bool ShouldRenderPlayer() const override { return false; }
};

// Every peer gets the content's camera rig before the apes come.
class RigArena : public ApeArena {
public:
    explicit RigArena(int peers) : ApeArena(peers) {
        engine::render::RegisterRigTypes();
        for (int i = 0; i < peers; ++i)
            c.In(i, [&] {
                auto* prefab = engine::AssetDatabase::LoadPrefab("prefabs/PlayerCameraRig.prefab.json");
                EXPECT_NE(prefab, nullptr);
                if (prefab) engine::Instantiate(prefab);
            });
    }
    Orvane::Presentation::PlayerCameraFollow* Follow(int i) {
        return c.In(i, [] { return Orvane::Presentation::PlayerCameraFollow::Instance(); });
    }
};

float Near(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

TEST(ApeCameraRig, EachPeerShowsTheCameraItsOwnApePlacesAndBlendsToAStationCameraAndBack) {
    RigArena a(2);
    PlayerController* first = a.Spawn(0, {0, 0, -10});
    PlayerController* second = a.Spawn(1, {3, 0, -10});
    ASSERT_TRUE(first && second);
    a.c.Step(30);
    PlayerController* apes[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Orvane::Presentation::PlayerCameraFollow* follow = a.Follow(i);
        ASSERT_NE(follow, nullptr);
        VirtualCamera* vcam = follow->Camera();
        CameraBrain* brain = follow->Brain();
        ASSERT_TRUE(vcam && brain);
        PlayerController* mine = apes[i];
        EXPECT_EQ(mine->camera.Get(), vcam);
        EXPECT_EQ(a.Copy(i, apes[1 - i])->camera.Get(), nullptr) << "another player's ape places no camera here";
        EXPECT_EQ(brain->liveVirtualCamera(), vcam);
        EXPECT_LT(Near(vcam->transform()->position(), mine->CameraPosition()), 1e-4f);
        EXPECT_LT(Near(brain->transform()->position(), mine->CameraPosition()), 1e-4f) << "the window shows it";
        EXPECT_LT(mine->CameraPosition().z, mine->transform()->position().z) << "behind an ape facing +z";
        float rest = Vector3::Distance(mine->CameraPivot->position(), mine->CameraHandle->position());
        EXPECT_NEAR(mine->CurrentCameraDistance(), rest, 0.05f);
        EXPECT_TRUE(mine->renderers[0]->enabled()) << "far enough to show the ape";
        auto* dutch = a.c.In(i, [] { return Orvane::Presentation::CameraDutchEffectController::Instance(); });
        ASSERT_NE(dutch, nullptr) << "the landing's roll has a camera to turn";
        EXPECT_EQ(dutch->gameObject(), vcam->gameObject());
    }

    // A station's camera of higher priority cuts in (the blends say so for any camera to it) ...
    VirtualCamera* station = a.c.In(0, [&] {
        auto* go = engine::GameObject::Create("FocusCamera");
        go->transform()->SetPosition({10, 5, 0});
        auto* cam = go->AddComponent<VirtualCamera>();
        cam->priority = 50;
        return cam;
    });
    CameraBrain* brain = a.Follow(0)->Brain();
    a.c.Step(1);
    EXPECT_EQ(brain->liveVirtualCamera(), station);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(Near(brain->transform()->position(), {10, 5, 0}), 1e-4f);
    // ... and leaving it eases back to the follow camera over the default second.
    a.c.In(0, [&] { station->gameObject()->SetActive(false); });
    a.c.Step(30); // half a second at 60 frames a second
    EXPECT_EQ(brain->liveVirtualCamera(), a.Follow(0)->Camera());
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_GT(brain->blendWeight(), 0.2f);
    EXPECT_LT(brain->blendWeight(), 0.8f);
    a.c.Step(45);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(Near(brain->transform()->position(), first->CameraPosition()), 1e-4f);
}

TEST(ApeCameraRig, AWallBehindShortensTheCameraAndHidesTheApeAStunPullsItBack) {
    RigArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(30);
    const float rest = ape->TargetCameraDistance();
    const Vector3 o = ape->CameraPivot->position();
    const Vector3 dir = (ape->CameraHandle->position() - o).normalized();

    // A wide wall whose face is 2.5 behind the pivot: the 0.5 sphere touches it after
    // (2.5 - 0.5) / cos(tilt) along the cast, less the sphere and the margin.
    auto* wall = a.c.In(0, [&] {
        auto* go = engine::GameObject::Create("Wall");
        go->transform()->SetPosition({o.x, o.y, o.z - 3.0f});
        go->AddComponent<engine::physics::BoxCollider>()->SetSize({20, 20, 1});
        return go;
    });
    a.c.Step(2);
    const float expected = (2.5f - 0.5f) / -dir.z - 0.5f - 0.3f;
    EXPECT_NEAR(ape->CurrentCameraDistance(), expected, 0.02f);
    EXPECT_LT(Near(ape->camera->transform()->position(), o + dir * ape->CurrentCameraDistance()), 1e-3f);
    EXPECT_FALSE(ape->renderers[0]->enabled()) << "a camera within 1.5 hides the ape";

    // Gone again: the distance grows back smoothly, at most 25 per second.
    a.c.In(0, [&] { engine::Object::Destroy(wall); });
    float last = ape->CurrentCameraDistance();
    for (int f = 0; f < 120; ++f) {
        a.c.Step(1);
        float now = ape->CurrentCameraDistance();
        EXPECT_LE(now - last, 25.0f / 60.0f + 1e-3f) << f;
        last = now;
    }
    EXPECT_NEAR(last, rest, 0.01f);
    EXPECT_TRUE(ape->renderers[0]->enabled());

    // Stunned, the camera moves back to 1.5 times its distance.
    a.c.In(0, [&] { ape->NotifyStunned(10.0f, PlayerController::StunTypeEnum::Standard); });
    a.c.Step(180);
    ASSERT_TRUE(ape->IsStunned());
    EXPECT_NEAR(ape->CurrentCameraDistance(), 1.5f * rest, 0.02f);
}

TEST(ApeCameraRig, AStationCameraWithoutAnActionHidesTheApeAndItsItemsAndLeavesTheCamera) {
    RigArena a(1);
    PlayerController* ape = a.Spawn(0, {0, 0, -10});
    ASSERT_NE(ape, nullptr);
    a.c.Step(10);
    auto [held, badge] = a.c.In(0, [&] {
        auto* item = engine::GameObject::Create("HeldItem");
        auto* r = item->AddComponent<engine::render::MeshRenderer>();
        auto* image = engine::GameObject::Create("Badge")->AddComponent<engine::ui::Image>();
        ape->AddAdditionalRenderer(r);
        ape->AddAdditionalRenderer(r); // once only
        ape->AddAdditionalImageRenderer(image);
        return std::pair<engine::render::Renderer*, engine::ui::Image*>{r, image};
    });
    EXPECT_EQ(ape->additionalRenderers.size(), 1u);
    a.c.Step(2);
    EXPECT_TRUE(held->enabled() && badge->enabled());

    auto* console = a.c.In(0, [&] { return engine::GameObject::Create("Console")->AddComponent<FocusConsole>(); });
    a.c.In(0, [&] { ape->InteractController()->SetUsingInteractable(console, false); });
    a.c.Step(2);
    Vector3 placed = ape->camera->transform()->position();
    a.c.In(0, [&] { ape->transform()->SetPosition({5, 0, -10}); });
    a.c.Step(5);
    EXPECT_FALSE(ape->renderers[0]->enabled());
    EXPECT_FALSE(held->enabled());
    EXPECT_FALSE(badge->enabled());
    EXPECT_EQ(ape->camera->transform()->position(), placed) << "the follow camera is not moved";

    // Culling off brings the renderers back at once; the world image keeps its state.
    a.c.In(0, [&] { ape->SetCameraBasedCullingEnabled(false); });
    EXPECT_TRUE(ape->renderers[0]->enabled());
    EXPECT_TRUE(held->enabled());
    EXPECT_FALSE(badge->enabled());
}

} // namespace
