// The listener sits between the camera and the ape's ears, clamped to that segment.
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/audio/Registration.h"
#include "game/audio/ThirdPersonListenerPositionSetter.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace Orvane::Audio;

namespace {

// Camera, ears and listener are bare objects placed by hand, and the setter is handed the camera
// and the listener directly. On each Frame() it puts the listener a fraction t of the way from the
// camera to the listener's target, or at the camera while there is no target. The rotation comes
// from the camera, not from the target.
class ListenerPlacementTest : public testkit::WorldFixture {};

TEST_F(ListenerPlacementTest, TheListenerFollowsTheCameraTowardsItsTarget) {
    RegisterGameAudioTypes();
    audio::AudioSystem::Of(world);
    auto* camera = GameObject::Create("Camera")->transform();
    camera->SetPositionAndRotation(Vector3(0, 2, -4), Quaternion::Euler(10, 0, 0));
    auto* ears = GameObject::Create("Ears")->transform();
    ears->SetPosition(Vector3(0, 1, 0));
    auto* managed = GameObject::Create("Listener")->AddComponent<KestrumGames::Audio::ManagedAudioListener>();
    auto* setter = GameObject::Create("Setter")->AddComponent<ThirdPersonListenerPositionSetter>();
    setter->cameraTransform = camera;
    setter->listener = managed;
    Frame();
    EXPECT_EQ(managed->transform()->position(), Vector3(0, 2, -4)) << "no target: at the camera";
    managed->listenerTarget = ears;
    // From (0, 2, -4) to (0, 1, 0), t = 0.5 gives the midpoint (0, 1.5, -2); 2 is held at the ears
    // and -1 at the camera.
    struct Case {
        float t;
        Vector3 at;
    } cases[] = {{0.5f, Vector3(0, 1.5f, -2)}, {2.0f, Vector3(0, 1, 0)}, {-1.0f, Vector3(0, 2, -4)}};
    for (const auto& c : cases) {
        setter->t = c.t;
        Frame();
        EXPECT_LT((managed->transform()->position() - c.at).magnitude(), 1e-4f) << c.t;
    }
    EXPECT_LT(Quaternion::Angle(managed->transform()->rotation(), camera->rotation()), 1e-3f);
}

} // namespace
