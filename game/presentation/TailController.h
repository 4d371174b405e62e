#pragma once
// The ape's tail as a chain of bones that trails behind the body: each link follows a goal
// beside its parent with damping (harder the more it is stretched), curls, waves, never
// stretches past a limit, bends at most a limited angle from its parent, and is pushed out
// of the backpack. Switched off it holds a fixed default pose. The avatar tells it each
// frame whether it is valid, interacting, climbing overhead or frozen on a defeat screen.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <optional>
#include <vector>

namespace engine {
class GameObject;
} // namespace engine
namespace engine::physics {
class Collider;
class SphereCollider;
} // namespace engine::physics

namespace Orvane::Presentation {

class TailController : public engine::Behaviour {
    ENGINE_COMPONENT(TailController)
public:
    std::vector<engine::Ref<engine::Transform>> tailBones; // root first, each the child of the one before
    engine::Vector3 jointOrientation;
    float curl = 0.1f;
    float damping = 0.2f;
    float waveInfluence = 0;
    float waveFrequency = 4;
    float waveSpeed = 1;
    float maxStretchRatio = 1.25f;
    float limitAngleBetweenBones = 45;
    engine::Ref<engine::physics::Collider> backpackCollider;
    float jointRadius = 0.025f;
    int collisionCheckNodes = 2;
    int collisionSkipNodes = 2;
    float skin = 0.001f;
    bool tailAnimationEnabled = true;
    std::vector<engine::Vector3> defaultPoseRotations{{0, 0, 0},   {0, 15, 10}, {0, 30, 20}, {0, 45, 30},
                                                      {0, 60, 40}, {0, 75, 50}, {0, 90, 60}};
    bool previewDefaultPose = false;

    // What the avatar says about itself this frame.
    struct AvatarState {
        bool valid = true;       // the avatar exists and the game is not being left
        bool interacting = false;
        bool overheadClimbing = false;
        bool frozen = false;     // a defeat summary holds the tail still
    };
    void SetAvatarState(const AvatarState& state) { avatar = state; }

    // No effect when unchanged. Enabling resumes from the starting pose; disabling snaps the
    // tail into its default pose.
    void SetTailAnimationEnabled(bool enabled);
    bool IsTailAnimationEnabled() const { return tailAnimationEnabled; }
    engine::GameObject* probe() const;

    // ---- the maths, one step at a time
    // Each bone's default Euler angles: the listed entries, then the last one continued by
    // (0, 15, 10) a bone. Empty when nothing is listed.
    static std::vector<engine::Vector3> DefaultPoseEulers(const std::vector<engine::Vector3>& entries, size_t bones);
    // The last link offset tested against the backpack, counted from the first one tested.
    static int LastCheck(int collisionCheckNodes, int boneCount);
    static bool TestsCollision(int link, int collisionSkipNodes, int lastCheck) {
        return link >= collisionSkipNodes && link <= collisionSkipNodes + lastCheck;
    }
    // How far a link moves toward its goal this frame: faster when stretched, not at all
    // while compressed enough.
    static float FollowFactor(float deltaTime, float damping, float stretch);
    // Each angle in -180..180, then within +-limit.
    static engine::Vector3 ClampBend(engine::Vector3 euler, float limit);
    // `child` moved onto the line from `parent` at `maxLength` when farther.
    static engine::Vector3 ClampStretch(engine::Vector3 parent, engine::Vector3 child, float maxLength);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool BonesAlive() const;
    void BuildDefaultPose();
    void RestoreStartingPose();
    void ApplyDefaultPose();
    void Simulate();

    AvatarState avatar;
    bool started = false;
    std::vector<engine::Vector3> startLocalPos, prevPos;
    std::vector<float> restLen, maxLen;
    engine::Quaternion startingRotation;
    std::vector<engine::Quaternion> defaultPoseQuaternions, startingPoseQuaternions;
    std::vector<engine::Vector3> startingPosePositions;
    engine::Ref<engine::GameObject> probeObject;
    engine::Ref<engine::physics::SphereCollider> probeCollider;
    bool wasInteracting = false;
};

} // namespace Orvane::Presentation
