/*
 * Tests how Instantiate copies an object with its children and components. Test behaviours list
 * their authored fields in Reflect, and the copy is expected to carry those fields, with
 * references into the copied hierarchy moved to the matching copied object and references to the
 * outside left alone. Further tests cover when a copy wakes, which component the component form
 * answers, where the copy is placed, and which inputs raise. Wake order is read from the trace
 * shared through the fixture, so tests clear it after setting up their template.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Instantiate.h"
#include "engine/core/World.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using testkit::Trace;

namespace {

// A nested value with its own Reflect, so that a reference one level down, inside a plain struct,
// is put to the test as well.
struct Settings {
    int level = 0;
    Ref<GameObject> anchor;
    void Reflect(FieldVisitor& v) {
        v("level", level);
        v("anchor", anchor);
    }
};

// A behaviour with authored references of every container kind.
class Linker : public Behaviour {
    ENGINE_COMPONENT(Linker)
public:
    int count = 0;
    std::string label;
    Ref<GameObject> sibling;
    Ref<Linker> peer;
    Ref<Transform> root;
    Ref<GameObject> outside;
    Ref<GameObject> gone;
    std::vector<Ref<GameObject>> list;
    std::optional<Ref<Linker>> maybe;
    std::map<std::string, Ref<GameObject>> named;
    Settings settings;
    // Left out of Reflect on purpose: a copy keeps the initial 0 even when the original holds
    // another value.
    int notAuthored = 0;

    // Decides what a copy receives. A field not passed to the visitor here stays at its initial
    // value in the copy.
    void Reflect(FieldVisitor& v) override {
        v("count", count);
        v("label", label);
        v("sibling", sibling);
        v("peer", peer);
        v("root", root);
        v("outside", outside);
        v("gone", gone);
        v("list", list);
        v("maybe", maybe);
        v("named", named);
        v("settings", settings);
    }
};

// Records what it sees of its copy when it wakes.
class Prober : public Behaviour {
    ENGINE_COMPONENT(Prober)
public:
    // Static because a copy can wake inside Instantiate, before the test has a pointer to it, and
    // a per-object pointer missing from Reflect would still be null then. The fixture's
    // constructor sets it before a test body runs.
    static inline Trace* trace = nullptr;
    std::string label;
    Ref<Prober> partner;
    void Reflect(FieldVisitor& v) override {
        v("label", label);
        v("partner", partner);
    }

protected:
    // Looks at the whole hierarchy from its topmost object, inactive objects included, so a copy
    // woken while half built would report too few objects or components, or a partner that is
    // still in the template.
    void Awake() override {
        Transform* top = transform()->root();
        size_t comps = 0;
        top->gameObject()->VisitHierarchy(true, [&](const GameObject& g) {
            comps += g.components().size();
            return true;
        });
        std::string partnerLabel = partner ? partner->label : "-";
        // An unset partner gives "-" and "(other)". "(copy)" means that both share the same
        // topmost object, which is also why the template's own hierarchy cannot pass for the
        // copy's.
        bool partnerInCopy = partner && partner->transform()->root() == top;
        // Adds one for the top object to its direct children, so the object count is right for
        // hierarchies one level deep, as used here. The component count has no such limit.
        trace->Add(label, "Awake objects=" + std::to_string(top->childCount() + 1) + " comps=" + std::to_string(comps) +
                              " partner=" + partnerLabel + (partnerInCopy ? "(copy)" : "(other)"));
    }
    void OnEnable() override { trace->Add(label, "OnEnable"); }
};

// A component without a clone factory.
class Uncopyable : public Component {
public:
    // The warning about the skipped component is looked up by this name.
    const char* ComponentTypeName() const override { return "Tests::Uncopyable"; }
};

class Instantiation : public testkit::WorldFixture {
protected:
    Instantiation() { Prober::trace = &trace; }

    // Builds inactive so nothing wakes while fields are set, then applies `active`.
    template <class T>
    T* Add(GameObject* go) {
        bool was = go->activeSelf();
        go->SetActive(false);
        T* c = go->AddComponent<T>();
        go->SetActive(was);
        return c;
    }
};

} // namespace

TEST_F(Instantiation, CopiesAuthoredFieldsAndMovesInsideReferencesToTheCopy) {
    auto* outside = GameObject::Create("outside");
    auto* doomed = GameObject::Create("doomed");
    // Inactive, so that the copy's activeSelf shows the flag was carried over; an active root
    // would look the same as a newly created object.
    auto* root = GameObject::Create("root", false);
    root->layer = 5;
    root->SetTag("Player");
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->transform()->SetParent(root->transform());
    b->transform()->SetParent(root->transform());
    auto* la = a->AddComponent<Linker>();
    auto* lb = b->AddComponent<Linker>();
    la->count = 7;
    la->label = "alpha";
    la->sibling = b;
    la->peer = lb;
    la->root = root->transform();
    la->outside = outside;
    la->gone = doomed;
    // One entry for each outcome: inside the copied hierarchy, outside it, and unset.
    la->list = {b, outside, nullptr};
    la->maybe = lb;
    la->named = {{"b", b}, {"out", outside}};
    la->settings = {3, b};
    la->notAuthored = 9;
    lb->SetEnabled(false);
    // Destroyed after `gone` was pointed at it and before the copy is made, so the original holds
    // a reference that is set but dead.
    Object::DestroyImmediate(doomed);

    GameObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    // The suffix goes on the top object alone; the children checked below keep their plain names.
    EXPECT_EQ(copy->name(), "root(Clone)");
    EXPECT_EQ(copy->layer, 5);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
    ASSERT_EQ(copy->transform()->childCount(), 2);
    GameObject* ca = copy->transform()->GetChild(0)->gameObject();
    GameObject* cb = copy->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(ca->name(), "a");
    EXPECT_EQ(cb->name(), "b");
    auto* ka = ca->GetComponent<Linker>();
    auto* kb = cb->GetComponent<Linker>();
    ASSERT_TRUE(ka && kb);
    EXPECT_FALSE(kb->enabled());

    EXPECT_EQ(ka->count, 7);
    EXPECT_EQ(ka->label, "alpha");
    EXPECT_EQ(ka->notAuthored, 0) << "only authored fields are copied";
    EXPECT_EQ(ka->sibling.Get(), cb);
    EXPECT_EQ(ka->peer.Get(), kb);
    EXPECT_EQ(ka->root.Get(), copy->transform());
    EXPECT_EQ(ka->outside.Get(), outside) << "a reference outside the copy stays";
    EXPECT_TRUE(ka->gone.IsSet());
    EXPECT_TRUE(ka->gone.IsDestroyed()) << "a destroyed reference stays destroyed, not unset";
    ASSERT_EQ(ka->list.size(), 3u);
    EXPECT_EQ(ka->list[0].Get(), cb);
    EXPECT_EQ(ka->list[1].Get(), outside);
    EXPECT_FALSE(ka->list[2].IsSet());
    ASSERT_TRUE(ka->maybe.has_value());
    EXPECT_EQ(ka->maybe->Get(), kb);
    EXPECT_EQ(ka->named["b"].Get(), cb);
    EXPECT_EQ(ka->named["out"].Get(), outside);
    EXPECT_EQ(ka->settings.level, 3);
    EXPECT_EQ(ka->settings.anchor.Get(), cb);
    // The original is untouched.
    EXPECT_EQ(la->sibling.Get(), b);
    // Checked on the nested field too, since moving references must write to the copy and not to
    // the original.
    EXPECT_EQ(la->settings.anchor.Get(), b);
}

TEST_F(Instantiation, CopyWakesOnlyOnceWholeAndOnlyWhereActive) {
    auto* root = GameObject::Create("root", false);
    auto* child = GameObject::Create("child");
    // Inactive by its own flag, so it stays asleep even under an active root, both in the template
    // and in the copy.
    auto* sleeper = GameObject::Create("sleeper", false);
    child->transform()->SetParent(root->transform());
    sleeper->transform()->SetParent(root->transform());
    auto* p0 = root->AddComponent<Prober>();
    auto* p1 = child->AddComponent<Prober>();
    auto* p2 = sleeper->AddComponent<Prober>();
    p0->label = "root";
    p1->label = "child";
    p2->label = "sleeper";
    // The references point both ways between root and child. Whichever wakes first, its partner
    // must already exist in the copy and have its label.
    p0->partner = p1;
    p1->partner = p0;
    p2->partner = p0;
    root->SetActive(true); // the template itself wakes here
    trace.Clear();

    // The copy is active and wakes within this call. The trace runs parent before child, with each
    // object's OnEnable right after its own Awake.
    GameObject* copy = Instantiate(root);
    // Every Awake saw 3 objects with 2 components each, and partners already moved to the copy.
    EXPECT_EQ(trace.Joined(),
              "root:Awake objects=3 comps=6 partner=child(copy) root:OnEnable "
              "child:Awake objects=3 comps=6 partner=root(copy) child:OnEnable");
    // Index 1 because sleeper was parented second; the copy keeps the order of the children.
    GameObject* sleeperCopy = copy->transform()->GetChild(1)->gameObject();
    EXPECT_FALSE(sleeperCopy->activeSelf());
    EXPECT_FALSE(sleeperCopy->GetComponent<Prober>()->HasAwoken());

    trace.Clear();
    // Waking long after the copy was made must show the same finished hierarchy, with the partner
    // being the copied root.
    sleeperCopy->SetActive(true);
    EXPECT_EQ(trace.Joined(), "sleeper:Awake objects=3 comps=6 partner=root(copy) sleeper:OnEnable");
}

TEST_F(Instantiation, InactiveTemplateAndInactiveParentGiveSleepingCopies) {
    auto* tmpl = GameObject::Create("tmpl", false);
    tmpl->AddComponent<Prober>()->label = "t";
    auto* closed = GameObject::Create("closed", false);

    GameObject* fromInactive = Instantiate(tmpl);
    GameObject* underInactive = Instantiate(tmpl, closed->transform());
    // Wakes the template itself, so the trace is cleared afterwards and any line left would come
    // from the next copy.
    tmpl->SetActive(true);
    trace.Clear();
    GameObject* activeUnderClosed = Instantiate(tmpl, closed->transform());
    EXPECT_TRUE(trace.lines.empty()) << trace.Joined();
    EXPECT_FALSE(fromInactive->activeSelf());
    EXPECT_EQ(underInactive->transform()->parent(), closed->transform());
    // Active by its own flag but not in the hierarchy, because the parent is closed. That is
    // enough to hold back Awake.
    EXPECT_TRUE(activeUnderClosed->activeSelf());
    EXPECT_FALSE(activeUnderClosed->activeInHierarchy());
    for (auto* go : {fromInactive, underInactive, activeUnderClosed})
        EXPECT_FALSE(go->GetComponent<Prober>()->HasAwoken());

    closed->SetActive(true); // only the active copy under it wakes; it sees closed and both copies
    // Three objects are closed and the two copies under it. Components: 1 on closed, 2 on each
    // copy, so 1 + 2 + 2 = 5. The copy made without a parent is not in this hierarchy and is not
    // counted. No partner was set, hence "-".
    EXPECT_EQ(trace.Joined(), "t:Awake objects=3 comps=5 partner=-(other) t:OnEnable");
}

TEST_F(Instantiation, ComponentFormCopiesItsObjectAndAnswersTheMatchingComponent) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    // A first Linker that is not the one being copied, so that answering simply the first match on
    // the new object would fail the check on index 1.
    Add<Linker>(child);
    auto* second = Add<Linker>(child);
    second->count = 2;
    // The parent of the copied object still counts as outside, since copying starts at the child
    // and goes downwards.
    second->sibling = root; // outside the copied object

    Linker* copy = Instantiate(second);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, second);
    EXPECT_EQ(copy->gameObject()->name(), "child(Clone)");
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->gameObject()->GetComponents<Linker>().at(1), copy) << "the matching component, not the first";
    EXPECT_EQ(copy->count, 2);
    EXPECT_EQ(copy->sibling.Get(), root);
    // Without a parent argument the copy goes to the top level and not beside its original, so
    // root still has one child.
    EXPECT_EQ(root->transform()->childCount(), 1);

    // A Transform can be given as the original too; the answer is then the transform of the copied
    // object.
    Transform* t = Instantiate(child->transform(), root->transform());
    EXPECT_EQ(t->parent(), root->transform());
    EXPECT_EQ(t->gameObject()->name(), "child(Clone)");
}

TEST_F(Instantiation, ComponentsWithoutCloneFactoryAreLeftOutWithAWarning) {
    auto* root = GameObject::Create("root");
    auto* odd = root->AddComponent<Uncopyable>();
    Add<Linker>(root)->count = 4;

    GameObject* copy = Instantiate(root);
    EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Linker>()->count, 4);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Tests::Uncopyable"));
    // The original itself is of the kind left out, so there is no matching component to answer and
    // the result is null.
    EXPECT_EQ(Instantiate(odd), nullptr);
}

TEST_F(Instantiation, NullOriginalRaises) {
    // The casts give the null a type, which is what picks the object form here and the component
    // form below.
    EXPECT_THROW(Instantiate(static_cast<GameObject*>(nullptr)), ArgumentException);
    EXPECT_THROW(Instantiate(static_cast<Linker*>(nullptr)), ArgumentException);
}

TEST_F(Instantiation, CopyIntoAnotherWorldRaises) {
    auto* local = GameObject::Create("local");
    World other("other");
    // Makes the other world current for the rest of the test, while `local` still belongs to the
    // fixture's world. Declared after `other`, the scope ends before that world is destroyed.
    World::Scope inOther(other);
    EXPECT_THROW(Instantiate(local), InvalidOperationException);
}

using testkit::ExpectNear;

TEST_F(Instantiation, CopiesTakeTheOriginalsPoseOrTheOneGiven) {
    auto* holder = GameObject::Create("holder");
    // The holder is both moved and turned, so the local and world poses of the original differ and
    // mixing them up shows.
    holder->transform()->SetLocalPosition({10, 0, 0});
    holder->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    auto* original = GameObject::Create("original");
    original->transform()->SetParent(holder->transform(), false);
    original->transform()->SetLocalPosition({1, 2, 3});
    original->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("child");
    child->transform()->SetParent(original->transform(), false);
    child->transform()->SetLocalPosition({0, 5, 0});
    child->transform()->SetLocalRotation(Quaternion::Euler(30, 0, 0));
    auto* dock = GameObject::Create("dock");
    dock->transform()->SetLocalPosition({0, 100, 0});

    // At the scene root: the original's world pose, its local scale.
    Transform* atRoot = Instantiate(original)->transform();
    ExpectNear(atRoot->position(), original->transform()->position());
    EXPECT_EQ(atRoot->rotation(), original->transform()->rotation());
    EXPECT_EQ(atRoot->localScale(), Vector3(2, 2, 2));
    Transform* childCopy = atRoot->GetChild(0);
    EXPECT_EQ(childCopy->localPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(childCopy->localRotation(), Quaternion::Euler(30, 0, 0));
    // The child keeps its local pose, so its world position matches only if the copied parent has
    // the right position, rotation and scale together: its offset of 5 is doubled by the scale of
    // 2.
    ExpectNear(childCopy->position(), child->transform()->position());

    // Under a parent: the original's local pose there, or its world pose when asked.
    Transform* local = Instantiate(original, dock->transform())->transform();
    EXPECT_EQ(local->localPosition(), Vector3(1, 2, 3));
    // The local position (1, 2, 3) under a dock at height 100 gives (1, 102, 3) in the world.
    ExpectNear(local->position(), {1, 102, 3});
    // The last argument asks for the world pose, so the local pose is worked out from the dock
    // instead of being taken over.
    Transform* world = Instantiate(original, dock->transform(), true)->transform();
    EXPECT_EQ(world->parent(), dock->transform());
    ExpectNear(world->position(), original->transform()->position());

    // A given pose, with and without parent.
    Transform* placed = Instantiate(original, Vector3(5, 6, 7), Quaternion::Euler(0, 0, 45))->transform();
    ExpectNear(placed->position(), {5, 6, 7});
    EXPECT_EQ(placed->rotation(), Quaternion::Euler(0, 0, 45));
    Transform* placedUnder = Instantiate(original, Vector3(5, 6, 7), Quaternion::identity, dock->transform())->transform();
    EXPECT_EQ(placedUnder->parent(), dock->transform());
    // The given pose is in world space even with a parent. The dock stands at height 100, so the
    // local height is 6 - 100 = -94.
    ExpectNear(placedUnder->localPosition(), {5, -94, 7});
    auto* linker = Add<Linker>(original);
    // Given a component, the pose is applied to the object that owns the copied component.
    Linker* placedLinker = Instantiate(linker, Vector3(-1, 0, 0), Quaternion::identity);
    ExpectNear(placedLinker->transform()->position(), {-1, 0, 0});
}
