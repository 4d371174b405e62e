/*
 * Checks transforms on small hierarchies built in a fixture world. Objects start as roots and are
 * linked with SetParent, whose second argument decides whether the world pose or the local pose is
 * kept. The first tests compare positions and rotations worked out by hand, then the order and
 * detaching of children. The last one is a table of changes that are each applied to a newly built
 * hierarchy, to see whether the leaf's hierarchyStamp reacts.
 */
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using testkit::ExpectNear;

namespace {
class Transforms : public testkit::WorldFixture {};
} // namespace

TEST_F(Transforms, WorldPoseThroughAParentWithRotationAndScale) {
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0)); // left-handed: +z turns to +x
    parent->SetLocalScale({2, 2, 2});
    // With false the child keeps its local values, which from now on are read relative to the
    // parent.
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by (10, 0,
    // 0), giving (12, 0, 0).
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    child->SetPosition({10, 4, 0});
    // The child is 4 above the parent in world space. The turn about y leaves that offset alone
    // and the scale of 2 halves it, giving (0, 2, 0).
    ExpectNear(child->localPosition(), {0, 2, 0});
    // The child has no rotation of its own, so the 90 degrees come from the parent.
    EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3f);
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseWhenAsked) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b")->transform();
    auto* c = GameObject::Create("c")->transform();
    a->SetPosition({1, 2, 3});
    a->SetRotation(Quaternion::Euler(0, 45, 0));
    c->SetPosition({5, 5, 5});
    // Keeping the world pose means new local values must be worked out against a parent that is
    // both moved and turned by 45 degrees.
    c->SetParent(a, true);
    ExpectNear(c->position(), {5, 5, 5});
    EXPECT_NEAR(Quaternion::Angle(c->rotation(), Quaternion::identity), 0, 1e-3f);
    c->SetParent(b, false);
    ExpectNear(c->localPosition(), c->position()); // b sits at the origin
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(a->childCount(), 0);
    // c is already a child of b, so this link would close a loop.
    EXPECT_THROW(b->SetParent(c), InvalidOperationException);
}

TEST_F(Transforms, SiblingOrderAndDetach) {
    auto* p = GameObject::Create("p")->transform();
    std::vector<Transform*> kids;
    for (const char* n : {"x", "y", "z"}) {
        kids.push_back(GameObject::Create(n)->transform());
        kids.back()->SetParent(p);
    }
    kids[2]->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0)->name(), "z");
    // Moving z to the front turns x, y, z into z, x, y, which puts x at index 1.
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 1);
    p->DetachChildren();
    EXPECT_EQ(p->childCount(), 0);
    // Detached children stay alive as roots.
    EXPECT_EQ(kids[1]->parent(), nullptr);
    EXPECT_THROW(p->GetChild(0), ArgumentOutOfRangeException);
}

// hierarchyStamp moves exactly when this transform or an ancestor is set or re-parented,
// also right after an earlier read remembered it.
TEST_F(Transforms, HierarchyStampMovesWithEveryChangeUpTheChainAndOnlyThen) {
    struct Case {
        const char* label;
        // Receives the four transforms of a fresh hierarchy, so a row can change whichever one it
        // needs.
        std::function<void(Transform* root, Transform* mid, Transform* leaf, Transform* side)> change;
        // Whether the leaf's stamp must differ after the change.
        bool moves;
    };
    const Case cases[] = {
        {"nothing", [](Transform*, Transform*, Transform*, Transform*) {}, false},
        {"root moved", [](Transform* r, Transform*, Transform*, Transform*) { r->SetPosition({1, 0, 0}); }, true},
        {"middle turned", [](Transform*, Transform* m, Transform*, Transform*) { m->SetLocalRotation(Quaternion::Euler(0, 10, 0)); }, true},
        {"middle scaled", [](Transform*, Transform* m, Transform*, Transform*) { m->SetLocalScale({2, 2, 2}); }, true},
        {"leaf set to the same value", [](Transform*, Transform*, Transform* l, Transform*) { l->SetLocalPosition(l->localPosition()); }, true},
        {"leaf re-parented", [](Transform*, Transform*, Transform* l, Transform* s) { l->SetParent(s, false); }, true},
        {"middle re-parented", [](Transform*, Transform* m, Transform*, Transform* s) { m->SetParent(s, true); }, true},
        {"a sibling tree moved", [](Transform*, Transform*, Transform*, Transform* s) { s->SetPosition({0, 3, 0}); }, false},
        {"a child of the leaf moved", [](Transform*, Transform*, Transform* l, Transform*) {
             l->GetChild(0)->SetLocalPosition({0, 0, 1});
         }, false},
        {"sibling order changed", [](Transform*, Transform* m, Transform*, Transform*) {
             // Child 1 is midChild, because leaf is attached to mid first. The reorder moves leaf
             // to index 1 without altering a pose.
             m->GetChild(1)->SetAsFirstSibling();
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* root = GameObject::Create("root")->transform();
        auto* mid = GameObject::Create("mid")->transform();
        auto* leaf = GameObject::Create("leaf")->transform();
        auto* side = GameObject::Create("side")->transform();
        mid->SetParent(root);
        leaf->SetParent(mid);
        // This child and the one below exist for the rows that change something beneath or beside
        // the leaf.
        GameObject::Create("leafChild")->transform()->SetParent(leaf);
        GameObject::Create("midChild")->transform()->SetParent(mid);
        const uint64_t before = leaf->hierarchyStamp();
        // Read the ancestors too, so each one's remembered answer is in place before the change.
        (void)mid->hierarchyStamp();
        (void)root->hierarchyStamp();
        c.change(root, mid, leaf, side);
        // Tests only for a difference, so the stamp need not grow or change by a fixed step.
        EXPECT_EQ(leaf->hierarchyStamp() != before, c.moves);
        // Between them, root and side hold all objects of the row, whichever of the two mid or
        // leaf ended up under.
        for (auto* t : {root, side}) Object::DestroyImmediate(t->gameObject());
    }
}
