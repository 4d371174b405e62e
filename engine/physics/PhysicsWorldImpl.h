#pragma once
// Internal to engine_physics: the Bullet world behind a PhysicsWorld.
#include "engine/core/Ref.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::physics {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // Pairs with a trigger in them keep overlapping collider pairs rather than contact
    // manifolds (TriggerPairs.cpp): one record per such pair of Bullet's, listed for the
    // messages. Declared before the Bullet world, whose pairs remove themselves from it.
    struct TriggerPair {
        const btCollisionObject* obj0 = nullptr;
        const btCollisionObject* obj1 = nullptr;
        std::vector<std::pair<ColliderState*, ColliderState*>> overlaps; // obj0's part, obj1's
        size_t slot = 0; // its place in `triggerOverlaps`
    };
    std::vector<TriggerPair*> triggerOverlaps;
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> triggerCreateFuncs;
    void InstallTriggerPairs();

    // Bullet world.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;

    // Members, by instance id (ordered, so sync and messages run in a stable order).
    std::map<int, std::unique_ptr<ColliderState>> colliders;
    // The same colliders in a flat list the sync runs down (in no order), each entry with
    // what tells at a glance that nothing needs doing: the hierarchy stamp and layer the
    // collider was last synced at. Only the entries that differ take the full check, in id
    // order. A stamp of 0 always differs.
    struct Watched {
        ColliderState* state = nullptr;
        const Transform* transform = nullptr;
        const GameObject* object = nullptr;
        uint64_t stamp = 0;
        int layer = 0;
    };
    std::vector<Watched> watched;
    std::vector<ColliderState*> syncScratch; // the entries that differ, reused
    void Watch(ColliderState& c);
    void Unwatch(ColliderState& c);
    std::map<int, std::unique_ptr<BodyState>> bodies;
    // The same bodies in id order, for the walks of every step (by index: a body made
    // meanwhile leaves no walk dangling).
    std::vector<BodyState*> bodyList;
    // Objects carrying a registered body (with how many), so placing a collider with none
    // above it skips the component search up its parents.
    std::unordered_map<const Transform*, int> bodyOwners;
    // Joints by instance id; declared after the bodies so they go first.
    std::map<int, std::unique_ptr<JointState>> joints;
    bool attachmentsDirty = false; // a body came or went: colliders re-check which body they belong to

    // Collision settings.
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
    std::array<uint32_t, 32> layerCollides; // bit j of entry i: layers i and j collide
    std::set<std::pair<int, int>> ignoredPairs; // collider instance ids, smaller first

    // Touching pairs of the last step, sorted by key (collider ids, smaller first). Kept with
    // the scratch below from step to step, so a steady set of pairs allocates nothing.
    struct PairRecord {
        std::pair<int, int> key;
        Ref<Collider> a;
        Ref<Collider> b;
        bool trigger = false;
        bool announced = false; // its Enter went out: a later leave owes an Exit
    };
    std::vector<PairRecord> touching;
    PairRecord* FindTouching(std::pair<int, int> key);
    // What DeliverMessages works on (PhysicsEvents.cpp), reused from step to step.
    enum class Phase { Enter, Stay, Exit };
    struct ContactRef {
        std::pair<int, int> key;
        int order = 0; // manifolds and their points in the dispatcher's order
        ColliderState* a = nullptr; // lower instance id
        ColliderState* b = nullptr;
        const btManifoldPoint* point = nullptr;
        bool aIsBody0 = false; // the pair's lower-id collider is the manifold's first object
        bool trigger = false;
        bool active = false; // either object awake
    };
    struct Touch {
        std::pair<int, int> key;
        ColliderState* a = nullptr;
        ColliderState* b = nullptr;
        bool trigger = false;
        bool asleep = true;
        size_t first = 0, count = 0; // its points in `contacts`
        PairRecord* old = nullptr; // the pair in the last step's `touching`
    };
    struct Message {
        bool trigger = false;
        Phase phase = Phase::Enter;
        std::pair<int, int> key;
        Ref<Collider> a, b;
        Collision forA, forB; // collisions only
    };
    struct ContactScratch {
        std::vector<ContactRef> contacts;
        std::vector<Touch> touches;
        std::vector<char> oldLeft; // per `touching` entry: not touching now
        std::vector<PairRecord> next;
    };
    ContactScratch contactScratch;
    // Messages are built in a list taken from here and given back after sending, so a
    // receiver that runs another step cannot write into the list being sent. Entries past
    // the used ones keep their contact buffers.
    std::vector<Message> spareMessages;

    // Shared, so a step runs a copy of the list (a handler may add or remove handlers) without
    // copying every handler's closure on every step.
    using PreSimulationHandler = std::shared_ptr<const std::function<void(float)>>;
    std::vector<std::pair<int, PreSimulationHandler>> preSimulation;
    std::vector<PreSimulationHandler> preSimulationRun; // the step's copy, kept for its capacity
    int nextHandlerId = 0;
    int steps = 0;
    // Static colliders join the broadphase through a queue, at most `intakeBudget` a frame, so
    // a scene waking thousands of them spreads the cost. Until taken in they are still found:
    // queries test the queue's bounds, and a step first takes in those near moving objects.
    std::vector<ColliderState*> intake; // null where one left the queue
    size_t intakeHead = 0;
    size_t pendingCount = 0;
    int intakeBudget = 512; // 0: no limit
    int intakeFrame = -1;
    int intakeLeft = 0;
    // Bodies kept out of Bullet's world (BodyState::parked), with the layers their colliders
    // are on, so a query whose mask has none of them skips the list.
    std::vector<BodyState*> parkedBodies;
    uint32_t parkedLayers = 0;
    bool parkCheckDue = false; // a body became kinematic: bodies jointed to it may park now
    bool parkedBoundsStale = true; // `parkedUnion` needs working out again
    // Parked bodies (and their compounds' colliders) are synced only when a query may find
    // them: set when a sync passed over one.
    bool parkedPosesStale = false;
    std::vector<BodyState*> parkedScratch;
    static bool InParkedCompound(const ColliderState& c) { return c.body && c.body->parked && !c.object; }
    void SyncParked();
    // Whether a query may find colliders of parked bodies; if so they are brought up to date.
    bool FindsParked(const QueryFilter& f);
    btVector3 parkedUnionMin{0, 0, 0}, parkedUnionMax{0, 0, 0};
    // Tree passes owed for the additions taken in; paid a few a frame.
    int rebalanceOwed = 0;
    bool shuttingDown = false;
    bool inStep = false;
    // Frame stamp of the last sync, so queries sync at most once per frame unless asked.
    int syncedFrame = -1;
    float syncedFixedTime = -1;

    // Registration and sync (PhysicsWorld.cpp).
    void Place(ColliderState& c);
    // The intake queue (PhysicsWorld.cpp).
    void Enqueue(ColliderState& c);
    void Withdraw(ColliderState& c);
    void TakeIn(ColliderState& c);
    void TakeInWithinBudget();
    void TakeInNearMovers(float dt);
    void TakeInAll();
    void Rebalance();
    void Detach(ColliderState& c);
    void RebuildBody(BodyState& b);
    void RemoveBodyFromWorld(BodyState& b);
    // Parking (PhysicsWorld.cpp).
    bool ShouldPark(const BodyState& b) const;
    void Park(BodyState& b);
    void Unpark(BodyState& b);
    void RefreshParkedLayers();
    // The body's pose changed: its broadphase box (or parked box) follows.
    void BodyMoved(BodyState& b);
    void RefreshObject(ColliderState& c);
    void UpdateStandalonePose(ColliderState& c);
    btTransform ColliderPose(const ColliderState& c) const;
    btTransform BodyFrame(const BodyState& b) const;
    void Sync();
    void SyncBody(BodyState& b);
    void SyncCollider(ColliderState& c);
    void SyncWatched(ColliderState& c); // SyncCollider, and the watch list's entry after it
    void SyncIfStale();
    void Step(float dt);
    void WriteBack();

    // Joints (Joint.cpp). A body leaving the simulation drops its constraints; Sync builds
    // the missing ones once both bodies are back.
    bool BuildJoint(JointState& j);
    void BuildJoints();
    void DropJoint(JointState& j);
    void DropJointsOf(const BodyState& b);
    void RemoveAllJoints();
    void BreakJoints();

    // Filters (PhysicsWorld.cpp).
    bool LayersCollide(int a, int b) const { return (layerCollides[a & 31] >> (b & 31) & 1u) != 0; }
    bool CanCollide(const ColliderState& a, const ColliderState& b) const;
    bool ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b) const;

    // Messages (PhysicsEvents.cpp).
    void DeliverMessages();
    void SendExitsFor(Collider* leaving);

    // Queries (PhysicsQueries.cpp). Filters reaching these have UseGlobal resolved.
    bool Accept(const ColliderState& c, const QueryFilter& filter) const;
    float RayLength(Vector3 origin, Vector3 direction, float maxDistance, bool withParked);
    btTransform CurrentPose(const ColliderState& c) const;
    // The accepted colliders of the objects whose bounds a ray (grown by `grow`) or a box touches.
    void CandidatesAlongRay(Vector3 from, Vector3 to, Vector3 grow, const QueryFilter& filter,
                            std::vector<ColliderState*>& out);
    void CandidatesInBox(btVector3 min, btVector3 max, const QueryFilter& filter, std::vector<ColliderState*>& out);
    void RayQuery(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter, bool all,
                  std::vector<RaycastHit>& hits);
    void SweepQuery(const QueryShape& shape, Vector3 direction, float maxDistance, const QueryFilter& filter, bool all,
                    std::vector<RaycastHit>& hits);
    // needDepth: overlapping pairs get their true penetration (else any overlap is enough).
    void ContactQuery(const QueryShape& shape, float maxDistance, const QueryFilter& filter, bool firstOnly,
                      bool needDepth, std::vector<ShapeContact>& contacts);
};

// Bullet shapes for query volumes.
std::unique_ptr<btConvexShape> BuildQueryShape(const QueryShape& shape, btTransform& pose);

} // namespace engine::physics
