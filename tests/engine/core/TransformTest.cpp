#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
class Transforms : public testkit::WorldFixture {};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST_F(Transforms, WorldPoseThroughAParentWithRotationAndScale) {
    auto* parent = GameObject::Create("p")->transform();
    auto* child = GameObject::Create("c")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0)); // left-handed: +z turns to +x
    parent->SetLocalScale({2, 2, 2});
    child->SetParent(parent, false);
    child->SetLocalPosition({0, 0, 1});
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    child->SetPosition({10, 4, 0});
    ExpectNear(child->localPosition(), {0, 2, 0});
    EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3f);
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseWhenAsked) {
    auto* a = GameObject::Create("a")->transform();
    auto* b = GameObject::Create("b")->transform();
    auto* c = GameObject::Create("c")->transform();
    a->SetPosition({1, 2, 3});
    a->SetRotation(Quaternion::Euler(0, 45, 0));
    c->SetPosition({5, 5, 5});
    c->SetParent(a, true);
    ExpectNear(c->position(), {5, 5, 5});
    EXPECT_NEAR(Quaternion::Angle(c->rotation(), Quaternion::identity), 0, 1e-3f);
    c->SetParent(b, false);
    ExpectNear(c->localPosition(), c->position()); // b sits at the origin
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(a->childCount(), 0);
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
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 1);
    p->DetachChildren();
    EXPECT_EQ(p->childCount(), 0);
    EXPECT_EQ(kids[1]->parent(), nullptr);
    EXPECT_THROW(p->GetChild(0), ArgumentOutOfRangeException);
}
