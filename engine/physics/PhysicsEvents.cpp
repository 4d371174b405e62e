// Trigger and collision messages: touching pairs are read from the simulation's contact
// manifolds after each step and compared with the previous step's.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMessages.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace engine {

using physics::BodyState;
using physics::ColliderState;
using physics::FromBt;
using physics::ObjectKind;

namespace {

// Solid contacts count from this distance on (resting contacts hover near zero); triggers need
// the shapes to touch.
constexpr float kContactOffset = 0.01f;

enum class Phase { Enter, Stay, Exit };

struct Message {
    bool trigger = false;
    Phase phase = Phase::Enter;
    std::pair<int, int> key;
    Ref<Collider> a, b;
    Collision forA, forB; // collisions only
};

// Receivers of a collider's messages: its object, and its body's object when that differs.
template <class Receiver>
std::vector<std::pair<Receiver*, Component*>> ReceiversOf(Collider* c) {
    std::vector<std::pair<Receiver*, Component*>> out;
    auto add = [&](GameObject* go) {
        if (!go || !go->IsAlive() || !go->activeInHierarchy()) return;
        // The remembered first-receiver lookup answers most objects, which have none, without
        // a cast of every component.
        if (!go->GetComponent<Receiver>()) return;
        for (auto& comp : go->components())
            if (auto* r = dynamic_cast<Receiver*>(comp.get())) out.emplace_back(r, comp.get());
    };
    add(c->gameObject());
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject()) add(rb->gameObject());
    return out;
}

template <class Fn>
void Guard(Component* c, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, c);
    }
}

void SendTrigger(Collider* self, Collider* other, Phase phase) {
    for (auto [r, comp] : ReceiversOf<ITriggerReceiver>(self)) {
        if (!comp->IsAlive() || !other->IsAlive()) continue;
        Guard(comp, [&] {
            switch (phase) {
            case Phase::Enter: r->OnTriggerEnter(other); break;
            case Phase::Stay: r->OnTriggerStay(other); break;
            case Phase::Exit: r->OnTriggerExit(other); break;
            }
        });
    }
}

void SendCollision(Collider* self, const Collision& collision, Phase phase) {
    for (auto [r, comp] : ReceiversOf<ICollisionReceiver>(self)) {
        if (!comp->IsAlive()) continue;
        Guard(comp, [&] {
            switch (phase) {
            case Phase::Enter: r->OnCollisionEnter(collision); break;
            case Phase::Stay: r->OnCollisionStay(collision); break;
            case Phase::Exit: r->OnCollisionExit(collision); break;
            }
        });
    }
}

Collision ExitCollision(Collider* other) {
    Collision c;
    c.collider = other;
    c.rigidbody = other->attachedRigidbody();
    return c;
}

struct PointRef {
    const btManifoldPoint* point;
    bool aIsBody0; // the pair's lower-id collider is the manifold's first object
};

struct Touch {
    ColliderState* a = nullptr; // lower instance id
    ColliderState* b = nullptr;
    bool trigger = false;
    bool asleep = true;
    std::vector<PointRef> points;
};

Vector3 BodyVelocity(const ColliderState& c) { return c.body ? c.body->preStepVelocity : Vector3::zero; }

Collision Build(const Touch& t, bool forA) {
    ColliderState& self = forA ? *t.a : *t.b;
    ColliderState& other = forA ? *t.b : *t.a;
    Collision c;
    c.collider = other.collider;
    c.rigidbody = other.body ? other.body->rigidbody : nullptr;
    c.relativeVelocity = BodyVelocity(other) - BodyVelocity(self);
    for (const PointRef& pr : t.points) {
        const btManifoldPoint& p = *pr.point;
        bool selfIsBody0 = forA ? pr.aIsBody0 : !pr.aIsBody0;
        ContactPoint cp;
        cp.point = FromBt(selfIsBody0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
        cp.normal = FromBt(selfIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
        cp.separation = p.getDistance();
        cp.impulse = cp.normal * p.getAppliedImpulse();
        cp.thisCollider = self.collider;
        cp.otherCollider = other.collider;
        c.impulse += cp.impulse;
        c.contacts.push_back(cp);
    }
    return c;
}

} // namespace

void PhysicsWorld::Impl::DeliverMessages() {
    std::map<std::pair<int, int>, Touch> now;
    int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool body0 = static_cast<ObjectKind>(o0->getUserIndex()) == ObjectKind::Body;
        bool body1 = static_cast<ObjectKind>(o1->getUserIndex()) == ObjectKind::Body;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderState* c0 = physics::ResolveCollider(o0, body0 ? p.m_index0 : -1);
            ColliderState* c1 = physics::ResolveCollider(o1, body1 ? p.m_index1 : -1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->trigger || c1->trigger;
            if (p.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            if (!CanCollide(*c0, *c1)) continue;
            bool c0First = c0->id < c1->id;
            Touch& t = now[{std::min(c0->id, c1->id), std::max(c0->id, c1->id)}];
            t.a = c0First ? c0 : c1;
            t.b = c0First ? c1 : c0;
            t.trigger = trigger;
            if (o0->isActive() || o1->isActive()) t.asleep = false;
            t.points.push_back({&p, c0First});
        }
    }

    std::vector<Message> messages;
    auto queue = [&](bool trigger, Phase phase, std::pair<int, int> key, const PairRecord* old, const Touch* t) {
        Message msg;
        msg.trigger = trigger;
        msg.phase = phase;
        if (t) {
            msg.a = t->a->collider;
            msg.b = t->b->collider;
            if (!trigger) {
                msg.forA = Build(*t, true);
                msg.forB = Build(*t, false);
            }
        } else {
            msg.a = old->a;
            msg.b = old->b;
            if (!trigger && msg.a && msg.b) {
                msg.forA = ExitCollision(msg.b.Get());
                msg.forB = ExitCollision(msg.a.Get());
            }
        }
        msg.key = key;
        messages.push_back(std::move(msg));
    };
    for (bool trigger : {true, false}) {
        for (auto& [key, rec] : touching)
            if (rec.trigger == trigger && !now.count(key)) queue(trigger, Phase::Exit, key, &rec, nullptr);
        for (auto& [key, t] : now)
            if (t.trigger == trigger && !touching.count(key)) queue(trigger, Phase::Enter, key, nullptr, &t);
        for (auto& [key, t] : now)
            if (t.trigger == trigger && touching.count(key) && !t.asleep) queue(trigger, Phase::Stay, key, nullptr, &t);
    }

    std::map<std::pair<int, int>, PairRecord> next;
    for (auto& [key, t] : now) {
        auto old = touching.find(key);
        next[key] = PairRecord{t.a->collider, t.b->collider, t.trigger, old != touching.end() && old->second.announced};
    }
    touching = std::move(next);

    if (shuttingDown) return;
    for (auto& msg : messages) {
        if (!msg.a || !msg.b) continue;
        if (msg.phase != Phase::Exit) {
            // A receiver earlier in this step may have made one of the two leave.
            auto it = touching.find(msg.key);
            if (it == touching.end()) continue;
            it->second.announced = true;
        }
        if (msg.trigger) {
            SendTrigger(msg.a.Get(), msg.b.Get(), msg.phase);
            if (msg.a && msg.b) SendTrigger(msg.b.Get(), msg.a.Get(), msg.phase);
        } else {
            SendCollision(msg.a.Get(), msg.forA, msg.phase);
            if (msg.a && msg.b) SendCollision(msg.b.Get(), msg.forB, msg.phase);
        }
    }
}

void PhysicsWorld::Impl::SendExitsFor(Collider* leaving) {
    int id = leaving->GetInstanceID();
    std::vector<PairRecord> ended;
    for (auto it = touching.begin(); it != touching.end();) {
        if (it->first.first == id || it->first.second == id) {
            ended.push_back(it->second);
            it = touching.erase(it);
        } else {
            ++it;
        }
    }
    if (shuttingDown) return;
    for (auto& rec : ended) {
        if (!rec.announced) continue;
        Collider* other = rec.a.Get() == leaving ? rec.b.Get() : rec.a.Get();
        if (!other || other->IsDestroyRequested()) continue;
        if (rec.trigger) SendTrigger(other, leaving, Phase::Exit);
        else SendCollision(other, ExitCollision(leaving), Phase::Exit);
    }
}

} // namespace engine
