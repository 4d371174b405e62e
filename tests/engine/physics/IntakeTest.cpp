// Static colliders joining the broadphase a budget a frame give the same contacts, messages and
// query answers as taking every one in at once (and the same poses to rounding), also when some move, change layer
// or go while they wait.
#include "PhysicsFixture.h"

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMessages.h"

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace engine;
using namespace engine::physics;
using namespace physics_test;

namespace {

class Recorder : public Behaviour, public ITriggerReceiver, public ICollisionReceiver {
    ENGINE_COMPONENT(Recorder)
public:
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter(Collider* other) override { Add("TriggerEnter", other); }
    void OnTriggerExit(Collider* other) override { Add("TriggerExit", other); }
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.collider.Get()); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider.Get()); }

private:
    void Add(const char* kind, Collider* other) {
        if (out) out->push_back(gameObject()->name() + ":" + kind + ":" + (other ? other->name() : "null"));
    }
};

std::string Rounded(Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", double(v.x), double(v.y), double(v.z));
    return text;
}

// Made asleep and woken together below, as a load's last step does.
BoxCollider* Tile(const std::string& name, Vector3 at, Vector3 size, bool trigger = false) {
    auto* go = GameObject::Create(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
}

struct Outcome {
    std::vector<std::string> frames; // per frame: messages and query answers
    std::vector<std::vector<Vector3>> poses; // per frame: the balls' positions
    int pendingAfterBuild = 0;
    int pendingLeft = 0;
};

// A deck of 400 floor tiles, pillars and trigger volumes made in one frame (as a load's last
// step wakes them), balls dropped on it, a kinematic sensor sweeping across, and queries each
// frame; a few waiting colliders move, change layer or are destroyed on the way.
Outcome RunDeck(int budget) {
    Outcome outcome;
    World world("intake");
    World::Scope scope(world);
    auto& physics = PhysicsWorld::Get(world);
    physics.SetIntakeBudget(budget);
    std::vector<std::string> messages;

    std::vector<BoxCollider*> tiles;
    for (int z = 0; z < 20; ++z)
        for (int x = 0; x < 20; ++x)
            tiles.push_back(Tile("Tile " + std::to_string(x) + "," + std::to_string(z),
                                 {float(x) - 9.5f, -0.1f, float(z) - 9.5f}, {0.98f, 0.2f, 0.98f}));
    std::vector<BoxCollider*> made = tiles;
    for (int i = 0; i < 6; ++i) made.push_back(Tile("Pillar " + std::to_string(i), {float(i) * 3 - 7.5f, 1, 6.5f}, {0.5f, 2, 0.5f}));
    for (int i = 0; i < 3; ++i) {
        made.push_back(Tile("Volume " + std::to_string(i), {float(i) * 6 - 6, 1, -4}, {3, 2, 3}, true));
        made.back()->gameObject()->AddComponent<Recorder>()->out = &messages;
    }
    for (auto* c : made) c->gameObject()->SetActive(true);
    outcome.pendingAfterBuild = physics.pendingIntake();

    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 6; ++i) {
        auto* go = GameObject::Create("Ball " + std::to_string(i));
        go->transform()->SetPosition({float(i) * 2.5f - 6.3f, 0.6f + 0.1f * float(i), float(i % 3) * 3 - 4.2f});
        go->AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* rb = go->AddComponent<Rigidbody>();
        if (i == 5) rb->SetVelocity({0, 0, 6}); // rolls into a pillar's row
        go->AddComponent<Recorder>()->out = &messages;
        balls.push_back(rb);
    }
    auto* sensorObject = GameObject::Create("Sensor");
    sensorObject->transform()->SetPosition({-9, 0.2f, 2});
    auto* sensor = sensorObject->AddComponent<SphereCollider>();
    sensor->SetRadius(0.4f);
    sensor->SetIsTrigger(true);
    auto* carrier = sensorObject->AddComponent<Rigidbody>();
    carrier->SetIsKinematic(true);
    sensorObject->AddComponent<Recorder>()->out = &messages;

    std::vector<Collider*> found;
    for (int frame = 1; frame <= 40; ++frame) {
        if (frame == 2) tiles[21]->transform()->SetPosition({0, 3, 0});           // a waiting tile moves
        if (frame == 3) Object::Destroy(tiles[390]->gameObject());                // one goes
        if (frame == 4) tiles[22]->gameObject()->layer = 2;                       // one leaves the query layers
        carrier->MovePosition({-9 + 0.45f * float(frame), 0.2f, 2});
        messages.clear();
        world.Step(0.02f);
        std::ostringstream line;
        for (auto& m : messages) line << m << "; ";
        outcome.poses.emplace_back();
        for (auto* b : balls) outcome.poses.back().push_back(b->transform()->position());
        RaycastHit hit;
        for (float x : {-9.5f, -3.5f, 0.0f, 4.5f, 9.5f})
            for (float y : {0.5f, 2.5f, 5.0f}) {
                if (Physics::Raycast(Vector3(x, y, x * 0.5f), Vector3::down, hit, 10))
                    line << " ray:" << hit.collider->name() << "@" << Rounded(hit.point);
                else
                    line << " ray:none";
            }
        if (Physics::SphereCast({-9, 1, 6.5f}, 0.2f, Vector3::right, hit, 20))
            line << " cast:" << hit.collider->name() << "@" << std::lround(hit.distance * 1000);
        physics.Overlap(QueryShape::Sphere({0, 0, 0}, 1.2f), {}, found);
        line << " overlap:";
        for (auto* c : found) line << c->name() << ",";
        physics.Overlap(QueryShape::Box({0, 3, 0}, {0.2f, 0.2f, 0.2f}, Quaternion::identity), {}, found);
        line << " moved:" << found.size();
        outcome.frames.push_back(line.str());
    }
    outcome.pendingLeft = physics.pendingIntake();
    world.Shutdown();
    return outcome;
}

TEST(PhysicsIntake, SpreadIntakeMatchesTakingEveryColliderInAtOnce) {
    Debug::SetConsoleEnabled(false);
    const Outcome whole = RunDeck(0);
    ASSERT_EQ(whole.pendingAfterBuild, 0);
    // The run itself shows contacts, trigger messages and hits, so equal runs compare something.
    const std::string all = [&] {
        std::string s;
        for (auto& f : whole.frames) s += f;
        return s;
    }();
    EXPECT_NE(all.find("Ball 0:CollisionEnter:Tile"), std::string::npos);
    EXPECT_NE(all.find("Sensor:TriggerEnter:Tile"), std::string::npos);
    EXPECT_NE(all.find("Volume"), std::string::npos);
    EXPECT_NE(all.find("cast:Pillar"), std::string::npos);
    EXPECT_NE(all.find("moved:1"), std::string::npos);

    constexpr int kStatics = 400 + 6 + 3;
    struct Case {
        int budget;
        bool stillWaitingAtEnd; // 40 frames do not take in everything at one a frame
    };
    for (const Case& c : {Case{1, true}, Case{16, false}, Case{100, false}, Case{5000, false}}) {
        SCOPED_TRACE("budget " + std::to_string(c.budget));
        const Outcome spread = RunDeck(c.budget);
        EXPECT_EQ(spread.pendingAfterBuild, std::max(0, kStatics - c.budget));
        EXPECT_EQ(spread.pendingLeft > 0, c.stillWaitingAtEnd);
        ASSERT_EQ(spread.frames.size(), whole.frames.size());
        for (size_t i = 0; i < whole.frames.size(); ++i) {
            EXPECT_EQ(spread.frames[i], whole.frames[i]) << "frame " << i + 1;
            // Contacts form in another order, so the solver's sums differ in the last digits.
            for (size_t b = 0; b < whole.poses[i].size(); ++b) ExpectNear(spread.poses[i][b], whole.poses[i][b], 0.02f);
        }
    }
    Debug::SetConsoleEnabled(true);
}

} // namespace
