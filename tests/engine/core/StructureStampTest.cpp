// The world's structure stamp moves with every change a walk over the scenes' objects would
// see, so lists gathered by such a walk can be kept until it moves; activity, enabled flags
// and poses leave it.
#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

using engine::GameObject;
using engine::Object;

namespace {

// Carries no behaviour; the cases need just a component whose coming and going can be seen.
class StampedBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(StampedBehaviour)
};

class StructureStamp : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
};

} // namespace

TEST_F(StructureStamp, MovesWithEveryChangeToTheScenesObjectsAndOnlyThose) {
    // Registers the scene under its path; the loading case asks for it by the short name "Extra".
    // Its one object makes the load visible in the scenes' objects.
    engine::SceneRegistry::Register("scenes/Extra.scene.json",
                                    [](engine::World&, engine::Scene&) { GameObject::Create("extra"); });
    struct Case {
        const char* change;
        bool moves;
        // A std::function rather than a plain function pointer, since some cases capture the test
        // to run a frame as part of the change.
        std::function<void(GameObject* parent, GameObject* child, StampedBehaviour* behaviour)> make;
    };
    const Case cases[] = {
        {"an object made", true, [](auto*, auto*, auto*) { GameObject::Create("new"); }},
        {"an object destroyed", true, [](auto*, GameObject* child, auto*) { Object::DestroyImmediate(child); }},
        {"an object destroyed at the end of the frame", true,
         [this](auto*, GameObject* child, auto*) {
             Object::Destroy(child);
             Frame();
         }},
        {"a component added", true, [](GameObject* parent, auto*, auto*) { parent->AddComponent<StampedBehaviour>(); }},
        {"a component destroyed", true, [](auto*, auto*, StampedBehaviour* b) { Object::DestroyImmediate(b); }},
        {"a new parent", true, [](GameObject* parent, GameObject* child, auto*) {
             // The child is detached first, because hanging the parent below its own child would
             // close a loop. Afterwards the two have swapped places.
             child->transform()->SetParent(nullptr);
             parent->transform()->SetParent(child->transform());
         }},
        {"a root made a child", true,
         [](GameObject* parent, auto*, auto*) { GameObject::Create("root")->transform()->SetParent(parent->transform()); }},
        {"a sibling moved", true, [](auto*, GameObject* child, auto*) { child->transform()->SetSiblingIndex(1); }},
        {"a root kept across loads", true, [](GameObject* parent, auto*, auto*) { Object::DontDestroyOnLoad(parent); }},
        {"a scene loaded", true,
         [this](auto*, auto*, auto*) {
             engine::SceneManager::LoadSceneAsync("Extra", engine::LoadSceneMode::Additive);
             Frame();
         }},
        {"an object deactivated", false, [](auto*, GameObject* child, auto*) { child->SetActive(false); }},
        {"a behaviour disabled", false, [](auto*, auto*, StampedBehaviour* b) { b->SetEnabled(false); }},
        {"a pose changed", false,
         [](auto*, GameObject* child, auto*) { child->transform()->SetPosition(engine::Vector3(1, 2, 3)); }},
        {"a frame", false, [this](auto*, auto*, auto*) { Frame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case builds objects of its own, so a case that destroys or moves them leaves
        // nothing broken for the next. Objects of earlier cases stay in the world, which does no
        // harm as the cases work with pointers, not names.
        auto* parent = GameObject::Create("parent");
        auto* child = GameObject::Create("child");
        child->transform()->SetParent(parent->transform());
        // Gives the child a neighbour: it sits at index 0 of two, so moving it to index 1 is a
        // real change of order.
        GameObject::Create("sibling")->transform()->SetParent(parent->transform());
        auto* behaviour = child->AddComponent<StampedBehaviour>();
        // Lets the new objects settle, first Start included, so the stamp read next is not moved
        // by work left over from building them.
        Frame();
        const auto before = world.structureStamp();
        c.make(parent, child, behaviour);
        // Tests for a difference and not for a size of step, as one change may move the stamp more
        // than once.
        EXPECT_EQ(world.structureStamp() != before, c.moves);
    }
}
