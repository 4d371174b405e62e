/*
 * Runs a world's camera rig once per frame. Brains register when enabled, and PostLateUpdate calls
 * ManualUpdate on the active ones. Each brain takes the winner from Choose, starts or advances a
 * blend, updates the cameras involved and writes the resulting state to its transform and Camera.
 * The output_ state carries over between frames, because a blend that is interrupted continues
 * from it.
 */
#include "engine/render/rig/CameraBrain.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/rig/VirtualCamera.h"

#include <algorithm>

namespace engine::render {

void CameraBrain::Reflect(FieldVisitor& v) {
    v("defaultBlend", defaultBlend);
    v("customBlends", customBlends);
    v("ignoreTimeScale", ignoreTimeScale);
}

// Needs no matching removal: PostLateUpdate skips disabled brains and drops dead ones, and Add
// ignores a brain already listed.
void CameraBrain::OnEnable() { CameraRigSystem::Get(world()).Add(this); }

// Returns a copy, so a running blend keeps its style and time when the settings asset is edited.
CameraBlendDefinition CameraBrain::BlendFor(const VirtualCamera* from, const VirtualCamera* to) const {
    if (auto* settings = customBlends.Get()) {
        if (auto* found = settings->Find(from ? from->gameObject()->name() : "", to ? to->gameObject()->name() : ""))
            return *found;
    }
    return defaultBlend;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    auto& rig = CameraRigSystem::Get(world());
    VirtualCamera* chosen = rig.Choose();
    VirtualCamera* previous = live_.Get();
    if (chosen != previous) {
        CameraBlendDefinition blend = previous && chosen ? BlendFor(previous, chosen) : CameraBlendDefinition{};
        // Blending needs a camera on both sides; coming from none, or from one that has been
        // destroyed, is a cut.
        if (previous && chosen && !blend.IsCut()) {
            if (blending_) {
                // output_ still holds the last mixed view. Starting from that fixed state avoids a
                // jump back to either camera of the interrupted blend.
                blendFromState_ = output_;
                blendFromLive_ = false;
                blendFrom_ = nullptr;
            } else {
                blendFromState_ = previous->state();
                blendFromLive_ = true;
                blendFrom_ = previous;
            }
            blend_ = blend;
            blendElapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
        }
        live_ = chosen;
        if (chosen) chosen->UpdateCameraState(-1.0f);
    } else if (chosen) {
        chosen->UpdateCameraState(deltaTime);
        // Not advanced on the frame of the switch, so a blend's first frame is evaluated at t = 0.
        if (blending_) blendElapsed_ += deltaTime;
    }
    // Returns before any write, so the transform, lens and output_ keep their last values.
    if (!chosen) {
        blending_ = false;
        blendWeight_ = 1;
        return;
    }
    if (blending_ && blendFromLive_) {
        // The outgoing camera is no longer the chosen one, so it has to be updated here to keep
        // moving while it fades out.
        if (VirtualCamera* from = blendFrom_.Get(); from && from != chosen) blendFromState_ = from->UpdateCameraState(deltaTime);
        else blendFromLive_ = false; // gone: blend from where it was
    }
    if (blending_ && blendElapsed_ >= blend_.time) blending_ = false;
    // IsCut has ruled out a time of 0, so the division holds. With a time of 2 and 0.5 elapsed, t
    // is 0.25 and EaseInOut gives about 0.16.
    blendWeight_ = blending_ ? blend_.Evaluate(blendElapsed_ / blend_.time) : 1.0f;
    output_ = blending_ ? CameraState::Lerp(blendFromState_, chosen->state(), blendWeight_) : chosen->state();

    transform()->SetPositionAndRotation(output_.position, output_.finalRotation());
    if (auto* camera = GetComponent<Camera>()) {
        camera->fieldOfView = output_.lens.fieldOfView;
        camera->nearClipPlane = output_.lens.nearClipPlane;
        camera->farClipPlane = output_.lens.farClipPlane;
    }
}

// ---- The rig system ----

CameraRigSystem& CameraRigSystem::Get(World& world) {
    if (auto* s = world.GetSystem<CameraRigSystem>()) return *s;
    return world.AddSystem<CameraRigSystem>();
}

// Goes through Get, so it creates the system if the world has none yet.
CameraRigSystem& CameraRigSystem::Current() { return Get(World::Require()); }

void CameraRigSystem::Add(VirtualCamera* camera) {
    // Removing first keeps a camera from being listed twice when it is added again.
    Remove(camera);
    cameras_.emplace_back(camera);
}

void CameraRigSystem::Remove(VirtualCamera* camera) {
    cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                  [camera](const Ref<VirtualCamera>& c) { return !c.IsAlive() || c.Get() == camera; }),
                   cameras_.end());
}

void CameraRigSystem::Add(CameraBrain* brain) {
    for (auto& b : brains_)
        if (b.Get() == brain) return;
    brains_.emplace_back(brain);
}

VirtualCamera* CameraRigSystem::Choose() const {
    VirtualCamera* best = nullptr;
    for (auto& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->isLive()) continue;
        // Priority 10 beats 5 whatever the stamps; at equal priority, stamp 7 beats stamp 3.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationStamp() > best->activationStamp()))
            best = c;
    }
    return best;
}

void CameraRigSystem::PostLateUpdate() {
    brains_.erase(std::remove_if(brains_.begin(), brains_.end(), [](const Ref<CameraBrain>& b) { return !b.IsAlive(); }),
                  brains_.end());
    // Loops over a copy, since a brain enabled during an update adds itself to brains_ and could
    // invalidate the iterators.
    auto brains = brains_;
    for (auto& ref : brains) {
        CameraBrain* brain = ref.Get();
        if (!brain || !brain->isActiveAndEnabled()) continue;
        auto& time = World::Require().time();
        // Caught per brain, so one that throws does not keep the others from updating.
        try {
            brain->ManualUpdate(brain->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

void CameraRigSystem::Shutdown() {
    cameras_.clear();
    brains_.clear();
    impulses_.Clear();
}

} // namespace engine::render
