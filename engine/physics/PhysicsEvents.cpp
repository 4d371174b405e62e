// Trigger and collision messages: touching pairs are read from the simulation's contact
// manifolds after each step and compared with the previous step's.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMessages.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace engine::physics {


namespace {

// Solid contacts count from this distance on (resting contacts hover near zero); triggers need
// the shapes to touch.
constexpr float kContactOffset = 0.01f;

using Phase = physics::PhysicsWorld::Impl::Phase;
using Touch = physics::PhysicsWorld::Impl::Touch;
using ContactRef = physics::PhysicsWorld::Impl::ContactRef;
using Message = physics::PhysicsWorld::Impl::Message;
using PairRecord = physics::PhysicsWorld::Impl::PairRecord;
using TriggerPair = physics::PhysicsWorld::Impl::TriggerPair;

// Receivers of a collider's messages: its object, and its body's object when that differs.
// Collected before any is called (a receiver may change the component lists); a few are held
// in place, since pairs that stay touching ask for theirs every step.
template <class Receiver>
class ReceiversOf {
public:
    // A collider without a body, or with its body on the same object, adds one object only, so no
    // receiver is listed twice.
    explicit ReceiversOf(physics::Collider* c) {
        Add(c->gameObject());
        if (physics::Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject()) Add(rb->gameObject());
    }
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (size_t i = 0; i < count_; ++i) fn(i < kHeld ? held_[i] : more_[i - kHeld]);
    }

private:
    using Entry = std::pair<Receiver*, Component*>;
    // Each entry keeps two pointers to one component: the interface to call, and the Component for
    // the alive test and the log, since the receiver interfaces do not derive from Component.
    void Add(GameObject* go) {
        // The remembered first-receiver lookup answers most objects, which have none, without
        // a cast of every component or a walk up the parents for the active flags.
        if (!go || !go->IsAlive() || !go->GetComponent<Receiver>() || !go->activeInHierarchy()) return;
        for (auto& comp : go->components())
            if (auto* r = dynamic_cast<Receiver*>(comp.get())) {
                // With four places held, the fifth receiver arrives at count_ = 4 and becomes
                // more_[0], which ForEach reads back as more_[4 - 4].
                if (count_ < kHeld) held_[count_] = {r, comp.get()};
                else more_.emplace_back(r, comp.get());
                ++count_;
            }
    }
    static constexpr size_t kHeld = 4;
    std::array<Entry, kHeld> held_{};
    std::vector<Entry> more_;
    size_t count_ = 0;
};

// Keeps a std::exception thrown by one receiver from ending the delivery to the others; it is
// logged with the component as context.
template <class Fn>
void Guard(Component* c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, c);
    }
}

void SendTrigger(physics::Collider* self, physics::Collider* other, Phase phase) {
    ReceiversOf<physics::ITriggerReceiver>(self).ForEach([&](auto entry) {
        auto [r, comp] = entry;
        // Tested anew for each entry, because a receiver called earlier in this loop may have
        // destroyed either one. The return skips this entry only.
        if (!comp->IsAlive() || !other->IsAlive()) return;
        Guard(comp, [&] {
            switch (phase) {
            case Phase::Enter: r->OnTriggerEnter(other); break;
            case Phase::Stay: r->OnTriggerStay(other); break;
            case Phase::Exit: r->OnTriggerExit(other); break;
            }
        });
    });
}

void SendCollision(physics::Collider* self, const physics::Collision& collision, Phase phase) {
    ReceiversOf<physics::ICollisionReceiver>(self).ForEach([&](auto entry) {
        auto [r, comp] = entry;
        if (!comp->IsAlive()) return;
        Guard(comp, [&] {
            switch (phase) {
            case Phase::Enter: r->OnCollisionEnter(collision); break;
            case Phase::Stay: r->OnCollisionStay(collision); break;
            case Phase::Exit: r->OnCollisionExit(collision); break;
            }
        });
    });
}

// Fills `c` in place, so a reused message keeps its contact buffer.
void FillExit(physics::Collision& c, physics::Collider* other) {
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    // An ended pair has no contact points to read, so velocity, impulse and contacts are emptied
    // instead of keeping what a reused message held.
    c.relativeVelocity = Vector3::zero;
    c.impulse = Vector3::zero;
    c.contacts.clear();
}

physics::Collision ExitCollision(physics::Collider* other) {
    physics::Collision c;
    FillExit(c, other);
    return c;
}

// A collider without a body counts as standing still.
Vector3 BodyVelocity(const ColliderState& c) { return c.body ? c.body->preStepVelocity : Vector3::zero; }

// Writes the pair as one side sees it. If A moves at (0, -5, 0) and B has no body, A's message
// gets the relative velocity (0, 5, 0) and B's gets (0, -5, 0).
void Fill(physics::Collision& c, const Touch& t, std::span<const ContactRef> points, bool forA) {
    ColliderState& self = forA ? *t.a : *t.b;
    ColliderState& other = forA ? *t.b : *t.a;
    c.collider = other.collider;
    c.rigidbody = other.body ? other.body->rigidbody : nullptr;
    c.relativeVelocity = BodyVelocity(other) - BodyVelocity(self);
    c.impulse = Vector3::zero;
    c.contacts.clear();
    for (const ContactRef& pr : points) {
        // The pointer is set for all points that get here: trigger overlaps are the ones without a
        // point, and queueTouch does not call Fill for triggers.
        const btManifoldPoint& p = *pr.point;
        // A and B are ordered by id, while body 0 and 1 are the simulation's order. If body 0 has
        // id 12 and body 1 has id 7, A is body 1, so aIsBody0 is false and only B's view takes the
        // body 0 side.
        bool selfIsBody0 = forA ? pr.aIsBody0 : !pr.aIsBody0;
        physics::ContactPoint& cp = c.contacts.emplace_back();
        cp.point = FromBt(selfIsBody0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
        // Bullet's normal points from body 1 towards body 0. Negating it for body 1 makes the
        // normal point towards the receiving collider in both views.
        cp.normal = FromBt(selfIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
        cp.separation = p.getDistance();
        // Bullet's applied impulse covers the contact normal without friction, so the sum below
        // leaves friction out as well.
        cp.impulse = cp.normal * p.getAppliedImpulse();
        cp.thisCollider = self.collider;
        cp.otherCollider = other.collider;
        c.impulse += cp.impulse;
    }
}

} // namespace

// Binary search, so touching must stay sorted by key: DeliverMessages builds it from sorted
// contacts, and SendExitsFor removes records without reordering the rest. The pointer is good only
// until the list changes.
physics::PhysicsWorld::Impl::PairRecord* physics::PhysicsWorld::Impl::FindTouching(std::pair<int, int> key) {
    auto it = std::lower_bound(touching.begin(), touching.end(), key,
                               [](const PairRecord& r, const std::pair<int, int>& k) { return r.key < k; });
    return it != touching.end() && it->key == key ? &*it : nullptr;
}

// Works in stages: gather points, group them into pairs, match these with the last record, queue
// the messages, replace the record, then send. No receiver runs before the new record is in place,
// so a callback that removes a collider cannot disturb the lists being compared.
void physics::PhysicsWorld::Impl::DeliverMessages() {
    ContactScratch& scratch = contactScratch;

    // Every touching point, grouped by pair in the dispatcher's order.
    auto& contacts = scratch.contacts;
    contacts.clear();
    auto addContact = [&](ColliderState* c0, ColliderState* c1, const btManifoldPoint* point, bool trigger, bool active) {
        // The smaller id comes first, so a pair gets the same key whichever body the simulation
        // lists first.
        bool c0First = c0->id < c1->id;
        ContactRef& r = contacts.emplace_back();
        r.key = {std::min(c0->id, c1->id), std::max(c0->id, c1->id)};
        // Breaks ties in the sort below, as std::sort does not keep equal elements in order by
        // itself.
        r.order = static_cast<int>(contacts.size());
        r.a = c0First ? c0 : c1;
        r.b = c0First ? c1 : c0;
        r.point = point;
        r.aIsBody0 = c0First;
        r.trigger = trigger;
        r.active = active;
    };
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool body0 = static_cast<ObjectKind>(o0->getUserIndex()) == ObjectKind::Body;
        bool body1 = static_cast<ObjectKind>(o1->getUserIndex()) == ObjectKind::Body;
        bool active = o0->isActive() || o1->isActive();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderState* c0 = physics::ResolveCollider(o0, body0 ? p.m_index0 : -1);
            ColliderState* c1 = physics::ResolveCollider(o1, body1 ? p.m_index1 : -1);
            // Drops points with an unresolved side and those between a collider and itself.
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            // At a distance of 0.005 a solid pair touches and a trigger pair does not; at exactly
            // 0 both do.
            if (p.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            if (!CanCollide(*c0, *c1)) continue;
            addContact(c0, c1, &p, trigger, active);
        }
    }
    // Pairs with a trigger: overlaps without points.
    for (const TriggerPair* pair : triggerOverlaps) {
        bool active = pair->obj0->isActive() || pair->obj1->isActive();
        for (auto [c0, c1] : pair->overlaps)
            if (CanCollide(*c0, *c1)) addContact(c0, c1, nullptr, true, active);
    }
    std::sort(contacts.begin(), contacts.end(),
              [](const ContactRef& x, const ContactRef& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });

    // The pairs touching now, each matched with its record of the last step.
    auto& touches = scratch.touches;
    touches.clear();
    for (size_t i = 0; i < contacts.size(); ++i) {
        const ContactRef& r = contacts[i];
        // Sorting made each pair one run, so a new key starts a new touch. Keys (3,9), (3,9),
        // (4,5) give first 0 with count 2, then first 2 with count 1.
        if (touches.empty() || touches.back().key != r.key) {
            Touch& t = touches.emplace_back();
            t.key = r.key;
            t.first = i;
        }
        Touch& t = touches.back();
        t.a = r.a;
        t.b = r.b;
        t.trigger = r.trigger;
        // One active point is enough to make the whole pair count as awake.
        if (r.active) t.asleep = false;
        ++t.count;
    }
    auto& oldLeft = scratch.oldLeft;
    oldLeft.assign(touching.size(), 1);
    // Both lists are sorted, so one forward pass matches them. With old keys (1,2), (3,4) and new
    // keys (3,4), (5,6), the pair (1,2) stays marked as left and gets Exit, (3,4) finds its record
    // and can get Stay, and (5,6) has none and gets Enter.
    for (size_t i = 0, j = 0; i < touches.size(); ++i) {
        while (j < touching.size() && touching[j].key < touches[i].key) ++j;
        if (j < touching.size() && touching[j].key == touches[i].key) {
            touches[i].old = &touching[j];
            oldLeft[j] = 0;
        }
    }

    std::vector<Message> messages = std::move(spareMessages);
    // The reused list may be longer than this step needs; only the first `used` messages are
    // current.
    size_t used = 0;
    auto queue = [&](bool trigger, Phase phase, std::pair<int, int> key) -> Message& {
        if (used == messages.size()) messages.emplace_back();
        Message& msg = messages[used++];
        msg.trigger = trigger;
        msg.phase = phase;
        msg.key = key;
        return msg;
    };
    auto points = [&](const Touch& t) { return std::span<const ContactRef>(contacts.data() + t.first, t.count); };
    auto queueTouch = [&](Phase phase, const Touch& t) {
        Message& msg = queue(t.trigger, phase, t.key);
        msg.a = t.a->collider;
        msg.b = t.b->collider;
        if (!t.trigger) {
            // Both views are copied out now, so delivery no longer reads the manifold points,
            // which a receiver might change.
            Fill(msg.forA, t, points(t), true);
            Fill(msg.forB, t, points(t), false);
        }
    };
    for (bool trigger : {true, false}) {
        for (size_t j = 0; j < touching.size(); ++j) {
            const PairRecord& rec = touching[j];
            if (rec.trigger != trigger || !oldLeft[j]) continue;
            Message& msg = queue(trigger, Phase::Exit, rec.key);
            msg.a = rec.a;
            msg.b = rec.b;
            if (!trigger && msg.a && msg.b) {
                FillExit(msg.forA, msg.b.Get());
                FillExit(msg.forB, msg.a.Get());
            }
        }
        for (const Touch& t : touches)
            if (t.trigger == trigger && !t.old) queueTouch(Phase::Enter, t);
        for (const Touch& t : touches)
            if (t.trigger == trigger && t.old && !t.asleep) queueTouch(Phase::Stay, t);
    }

    // The pairs of this step become the record; a lasting pair keeps its handles.
    auto& next = scratch.next;
    next.clear();
    for (const Touch& t : touches) {
        PairRecord& rec = next.emplace_back();
        rec.key = t.key;
        if (t.old) {
            PairRecord& old = *t.old;
            rec.a = std::move(old.a);
            rec.b = std::move(old.b);
            rec.announced = old.announced;
        }
        // A handle is renewed only if it is unset or names another object than the collider found
        // now.
        if (rec.a.UncheckedPtr() != t.a->collider || !rec.a.IsSet()) rec.a = t.a->collider;
        if (rec.b.UncheckedPtr() != t.b->collider || !rec.b.IsSet()) rec.b = t.b->collider;
        rec.trigger = t.trigger;
    }
    // Swapped before sending, so FindTouching and SendExitsFor see this step's pairs when
    // receivers run.
    touching.swap(next);
    next.clear();

    if (!shuttingDown) {
        for (size_t i = 0; i < used; ++i) {
            Message& msg = messages[i];
            if (!msg.a || !msg.b) continue;
            if (msg.phase != Phase::Exit) {
                // A receiver earlier in this step may have made one of the two leave.
                PairRecord* rec = FindTouching(msg.key);
                if (!rec) continue;
                // Set before the call, so that a collider removed by this very receiver still gets
                // its Exit sent.
                rec->announced = true;
            }
            if (msg.trigger) {
                SendTrigger(msg.a.Get(), msg.b.Get(), msg.phase);
                // Tested again, since the receivers of the first side may have destroyed either
                // collider.
                if (msg.a && msg.b) SendTrigger(msg.b.Get(), msg.a.Get(), msg.phase);
            } else {
                SendCollision(msg.a.Get(), msg.forA, msg.phase);
                if (msg.a && msg.b) SendCollision(msg.b.Get(), msg.forB, msg.phase);
            }
        }
    }
    if (messages.capacity() > spareMessages.capacity()) spareMessages = std::move(messages);
}

// Takes the leaving collider's pairs out of the record before sending anything. Messages still
// queued for them in DeliverMessages then find no record and are dropped, so no Enter or Stay
// follows the Exit.
void physics::PhysicsWorld::Impl::SendExitsFor(physics::Collider* leaving) {
    int id = leaving->GetInstanceID();
    std::vector<PairRecord> ended;
    size_t kept = 0;
    for (auto& rec : touching) {
        // Survivors slide forward in order, which keeps the list sorted: for id 4, keys (1,4),
        // (2,3), (4,6) leave (2,3). The address test avoids moving a record onto itself.
        if (rec.key.first == id || rec.key.second == id) ended.push_back(std::move(rec));
        else if (&touching[kept++] != &rec) touching[kept - 1] = std::move(rec);
    }
    touching.erase(touching.begin() + static_cast<std::ptrdiff_t>(kept), touching.end());
    if (shuttingDown) return;
    for (auto& rec : ended) {
        // No Enter or Stay was sent for this pair, so there is nothing for an Exit to close.
        if (!rec.announced) continue;
        physics::Collider* other = rec.a.Get() == leaving ? rec.b.Get() : rec.a.Get();
        if (!other || other->IsDestroyRequested()) continue;
        if (rec.trigger) SendTrigger(other, leaving, Phase::Exit);
        else SendCollision(other, ExitCollision(leaving), Phase::Exit);
    }
}

} // namespace engine::physics
