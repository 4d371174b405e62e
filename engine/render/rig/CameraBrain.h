#pragma once
// The brain sits on a Camera and shows the live virtual camera of the highest priority (ties:
// the one activated last). When that choice changes it blends from what was shown to the new
// camera by the blend for the pair (`customBlends`, else `defaultBlend`); a change during a
// blend starts from the blended view of that moment. It writes the result to its transform
// and its Camera's lens after every late update of the frame (render and network render hooks
// included), so cameras moved in late update show the same frame. With no live camera it
// leaves the Camera alone.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldSystem.h"
#include "engine/render/rig/CameraBlend.h"
#include "engine/render/rig/CameraImpulse.h"
#include "engine/render/rig/CameraState.h"

#include <vector>

namespace engine {
class World;
}

namespace engine::render {

class VirtualCamera;

class CameraBrain final : public Behaviour {
    ENGINE_COMPONENT(CameraBrain)
public:
    CameraBlendDefinition defaultBlend;
    Ref<CameraBlendSettings> customBlends;
    // Blend and damp on unscaled time.
    bool ignoreTimeScale = false;
    void Reflect(FieldVisitor& v) override;

    // The camera shown (blended towards), or null.
    VirtualCamera* liveVirtualCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // The incoming camera's weight in the running blend (1 when not blending).
    float blendWeight() const { return blendWeight_; }
    // The camera blended from, when it is still a camera (null for a mid-blend view).
    VirtualCamera* blendFrom() const { return blendFromLive_ ? blendFrom_.Get() : nullptr; }
    const CameraState& outputState() const { return output_; }
    // The blend used from one camera to another.
    CameraBlendDefinition BlendFor(const VirtualCamera* from, const VirtualCamera* to) const;

    // Chooses, blends and writes the Camera; the rig system calls it once per frame.
    void ManualUpdate(float deltaTime);

protected:
    void OnEnable() override;

private:
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    bool blendFromLive_ = false;
    Ref<VirtualCamera> blendFrom_;
    CameraState blendFromState_;
    CameraBlendDefinition blend_;
    float blendElapsed_ = 0;
    float blendWeight_ = 1;
    CameraState output_;
};

// The rig of one world: its virtual cameras, brains and impulses.
class CameraRigSystem final : public WorldSystem {
public:
    CameraRigSystem() { order = 40; } // after the network render hooks, before the UI
    static CameraRigSystem& Get(World& world);
    static CameraRigSystem& Current();

    void Add(VirtualCamera* camera);
    void Remove(VirtualCamera* camera);
    void Add(CameraBrain* brain);
    // The live camera of the highest priority (ties: the latest activation), or null.
    VirtualCamera* Choose() const;
    long long NextStamp() { return ++stamp_; }
    ImpulseManager& impulses() { return impulses_; }

    void PostLateUpdate() override;
    void Shutdown() override;

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
    long long stamp_ = 0;
    ImpulseManager impulses_;
};

} // namespace engine::render
