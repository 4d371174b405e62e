/*
 * Checks the scene helpers of the game: the persistent Static host, a position follower, a
 * collider pairing rule, a material slot setter and a string list asset with a runtime override.
 * Two scenes are registered as builder functions, one without a host and one with a host nested
 * below another object, so that both ways of obtaining the host can be started from. The
 * components are mostly configured after being added and before the next frame, because that is
 * when they first act on their fields.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/utilities/EditorAttributes.h"
#include "game/utilities/SceneComponents.h"
#include "game/utilities/Static.h"
#include "game/utilities/StringListSO.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::physics;
using engine::render::Material;
using engine::render::MeshRenderer;

namespace {

class SceneComponents : public testkit::GameWorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    SceneComponents() {
        SceneRegistry::Register("scenes/Empty.scene.json", [](World&, Scene&) { GameObject::Create("ground"); });
        // The host sits below a parent so that a test can see it being detached.
        SceneRegistry::Register("scenes/WithHost.scene.json", [](World&, Scene&) {
            auto* holder = GameObject::Create("Systems");
            auto* host = GameObject::Create("Host");
            host->transform()->SetParent(holder->transform());
            host->AddComponent<Static>();
        });
    }
};

// An endless routine that counts before it yields, so starting it already adds one and each later
// frame adds another. The counter is passed by pointer and must outlive the frames that are run.
Routine CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

} // namespace

TEST_F(SceneComponents, WithoutAHostInTheFirstSceneOneIsCreatedAndSurvivesLoads) {
    ASSERT_TRUE(world.Start("scenes/Empty.scene.json"));
    auto* host = Static::Host();
    ASSERT_NE(host, nullptr);
    // The host that runs coroutines and the singleton instance are the same component.
    EXPECT_EQ(host, Static::Instance());
    EXPECT_EQ(host->gameObject()->name(), "Static");
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
    int frames = 0;
    host->StartCoroutine(CountFrames(&frames));
    SceneManager::LoadScene("scenes/Empty.scene.json");
    Frames(3);
    EXPECT_EQ(Static::Host(), host);
    // One from the start of the routine and three from the frames: the scene load neither replaced
    // the host nor stopped what it was running.
    EXPECT_EQ(frames, 4);
}

TEST_F(SceneComponents, AHostPlacedInTheFirstSceneIsDetachedAndKept) {
    ASSERT_TRUE(world.Start("scenes/WithHost.scene.json"));
    auto* kept = Static::Instance();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->gameObject()->name(), "Host");
    // Only a root object can be carried over from scene to scene, so the host has left its parent.
    // The warning checked below names the moved object.
    EXPECT_EQ(kept->transform()->parent(), nullptr);
    EXPECT_EQ(kept->gameObject()->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(GameObject::Find("Static"), nullptr);
    auto warnings = log.Messages(LogType::Warning);
    // An assertion and not an expectation, because the next line indexes the list.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("<b>Host</b>"), std::string::npos);
    // A second one destroys its own object and does not become the host.
    GameObject::Create("extra")->AddComponent<Static>();
    Frame();
    EXPECT_EQ(GameObject::Find("extra"), nullptr);
    EXPECT_EQ(Static::Instance(), kept);
}

TEST_F(SceneComponents, FollowTargetCopiesPositionOnlyAndStopsWhenTheTargetGoes) {
    auto* target = GameObject::Create("target");
    auto* follower = GameObject::Create("follower");
    // A rotation of its own lets the later check tell that the target's rotation was not copied.
    follower->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    auto* follow = follower->AddComponent<Orvane::Utilities::FollowTarget>();
    // A frame without a target has to pass quietly and leave the follower where it is.
    Frame();
    EXPECT_EQ(follower->transform()->position(), Vector3::zero);
    follow->target = target->transform();
    target->transform()->SetPosition(Vector3(1, 2, 3));
    target->transform()->SetRotation(Quaternion::Euler(90, 0, 0));
    Frame();
    EXPECT_EQ(follower->transform()->position(), Vector3(1, 2, 3));
    EXPECT_NEAR(follower->transform()->eulerAngles().y, 45.0f, 1e-3f);
    Object::Destroy(target);
    // With the target destroyed, the follower keeps the last position it copied and does not
    // return to the origin.
    Frames(2);
    EXPECT_EQ(follower->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(SceneComponents, IgnoreColliderPairsItsColliderWithEachListedOneAtStart) {
    auto* self = GameObject::Create("self")->AddComponent<BoxCollider>();
    auto* a = GameObject::Create("a")->AddComponent<BoxCollider>();
    auto* b = GameObject::Create("b")->AddComponent<BoxCollider>();
    auto* c = GameObject::Create("c")->AddComponent<BoxCollider>();
    auto* ignore = GameObject::Create("rule")->AddComponent<Utility::IgnoreCollider>();
    // The fields are filled in after the component was added. That is early enough, because the
    // pairs are made at its start in the first frame; the check before Frame() shows nothing has
    // been paired yet.
    ignore->thisCollider = self;
    ignore->colliders = {a, b};
    EXPECT_FALSE(Physics::GetIgnoreCollision(self, a));
    Frame();
    EXPECT_TRUE(Physics::GetIgnoreCollision(self, a));
    // Asked in the opposite order on purpose: an ignored pair holds both ways round.
    EXPECT_TRUE(Physics::GetIgnoreCollision(b, self));
    EXPECT_FALSE(Physics::GetIgnoreCollision(self, c));
}

TEST_F(SceneComponents, MaterialSetterReplacesOneSlotOfThisRendererOnly) {
    // The three materials are built alike, but shared pointers compare by address, so the lists
    // below tell them apart. Both renderers share red and blue, which shows that the setter swaps
    // a slot of one renderer and does not alter the material itself.
    auto red = std::make_shared<Material>("Standard");
    auto blue = std::make_shared<Material>("Standard");
    auto green = std::make_shared<Material>("Standard");
    auto* go = GameObject::Create("hull");
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetMaterials({red, blue});
    auto* other = GameObject::Create("twin")->AddComponent<MeshRenderer>();
    other->SetMaterials({red, blue});
    auto* setter = go->AddComponent<Utility::MeshMaterialSetter>();
    setter->SetThirdMaterial(green); // two slots only: nothing
    EXPECT_EQ(renderer->materials(), (std::vector<std::shared_ptr<Material>>{red, blue}));
    setter->SetSecondMaterial(green); // finds the renderer on its own object
    EXPECT_EQ(renderer->materials(), (std::vector<std::shared_ptr<Material>>{red, green}));
    EXPECT_EQ(other->materials(), (std::vector<std::shared_ptr<Material>>{red, blue}));
    renderer->SetMaterials({red, blue, blue});
    setter->SetThirdMaterial(green);
    EXPECT_EQ(renderer->materials()[2], green);
    // Asking for a slot that does not exist is ignored without a message.
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(SceneComponents, StringListOverrideWithEntriesWinsAndAnEmptyOneFallsBack) {
    auto& strings = *Asset::CreateInstance<Orvane::Utilities::StringListSO>();
    strings.list = {"a", "b"};
    EXPECT_EQ(strings.List(), (std::vector<std::string>{"a", "b"}));
    strings.SetRuntimeOverride(std::vector<std::string>{"c"});
    EXPECT_EQ(strings.List(), std::vector<std::string>{"c"});
    // An empty override counts as none, so the authored list shows through. Passing nullopt
    // afterwards removes the override and gives the same result.
    strings.SetRuntimeOverride(std::vector<std::string>{});
    EXPECT_EQ(strings.List(), (std::vector<std::string>{"a", "b"}));
    strings.SetRuntimeOverride(std::nullopt);
    EXPECT_EQ(strings.List(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Orvane::Utilities::ButtonAttribute("Rebuild").MethodName(), "Rebuild");
}
