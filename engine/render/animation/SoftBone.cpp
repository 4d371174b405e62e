/*
 * Simulates a bone chain as particles and bends the bones to follow them. Gather records the
 * chain, its local pose and its rest lengths; Update restores that pose, and LateUpdate runs
 * Simulate on what the animator has written since. Particle positions are in world space and carry
 * over between frames, while the restored local pose keeps last frame's bend out of the animated
 * places.
 */
#include "engine/render/animation/SoftBone.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine::render {

void SoftBone::Reflect(FieldVisitor& v) {
    v("root", root);
    v("damping", damping);
    v("elasticity", elasticity);
    v("stiffness", stiffness);
    v("gravity", gravity);
    v("force", force);
}

Transform* SoftBone::Root() const {
    Transform* r = root.Get();
    return r ? r : transform();
}

void SoftBone::Gather() {
    particles_.clear();
    Transform* parent = nullptr;
    for (Transform* t = Root(); t; t = t->childCount() > 0 ? t->GetChild(0) : nullptr) {
        Particle p;
        p.bone = t;
        p.localPosition = t->localPosition();
        p.localRotation = t->localRotation();
        // Measured in world space at gathering, so a later change of scale needs another Gather.
        p.restLength = parent ? Vector3::Distance(parent->position(), t->position()) : 0.0f;
        particles_.push_back(p);
        parent = t;
    }
    ResetParticles();
}

void SoftBone::ResetParticles() {
    for (auto& p : particles_)
        if (Transform* t = p.bone.Get()) p.position = p.previous = t->position();
    reset_ = false;
}

void SoftBone::Awake() { Gather(); }

// Only marks the reset; LateUpdate does it, once the animator has written this frame's pose.
void SoftBone::OnEnable() { reset_ = true; }

void SoftBone::Update() {
    // Back to the gathered pose: the animator then writes only what it animates.
    if (rootTurned_ && !particles_.empty())
        if (Transform* r = particles_[0].bone.Get(); r && r->localRotation() == rootWritten_) r->SetLocalRotation(rootAnimated_);
    // Cleared so that a frame in which Simulate does not finish leaves no turn to undo.
    rootTurned_ = false;
    for (size_t i = 1; i < particles_.size(); ++i)
        if (Transform* t = particles_[i].bone.Get())
            t->SetLocalPositionAndRotation(particles_[i].localPosition, particles_[i].localRotation);
}

void SoftBone::LateUpdate() {
    if (particles_.empty()) return;
    if (reset_) ResetParticles();
    Simulate(Time::deltaTime());
}

void SoftBone::Simulate(float dt) {
    const float keep = 1.0f - Mathf::Clamp01(damping);
    const float pull = Mathf::Clamp01(elasticity);
    const float slack = 1.0f - Mathf::Clamp01(stiffness);
    // Already a displacement per step: 10 units per second squared at a dt of 0.02 adds 0.004
    // units.
    const Vector3 acceleration = (gravity + force) * (dt * dt);

    // The animated places, read before any bone moves.
    std::vector<Vector3> animated(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        Transform* t = particles_[i].bone.Get();
        // A missing bone ends the step before any bone has moved.
        if (!t) return;
        animated[i] = t->position();
    }
    particles_[0].position = particles_[0].previous = animated[0];
    for (size_t i = 1; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        Vector3 velocity = (p.position - p.previous) * keep;
        p.previous = p.position;
        p.position += velocity + acceleration;
        p.position += (animated[i] - p.position) * pull;
        // A rest length of 2 with a stiffness of 0.25 allows 1.5 units; a stiffness of 1 allows
        // none and pins the particle to its animated place.
        float maxOffset = p.restLength * slack;
        Vector3 offset = p.position - animated[i];
        if (offset.magnitude() > maxOffset)
            p.position = animated[i] + (maxOffset > 0 ? offset.normalized() * maxOffset : Vector3::zero);
        // The length comes last and so wins over the limits above. It needs the parent's final
        // position, hence the order from root to tip.
        Vector3 fromParent = p.position - particles_[i - 1].position;
        float length = fromParent.magnitude();
        if (length > 1e-6f) p.position = particles_[i - 1].position + fromParent * (p.restLength / length);
    }
    // Turn each bone so that its child lies on the simulated chain.
    rootAnimated_ = particles_[0].bone->localRotation();
    for (size_t i = 0; i + 1 < particles_.size(); ++i) {
        Transform* t = particles_[i].bone.Get();
        Transform* child = particles_[i + 1].bone.Get();
        // Read afresh for each bone, since turning the bones above has already carried this one
        // along.
        Vector3 current = child->position() - t->position();
        Vector3 wanted = particles_[i + 1].position - t->position();
        if (current.sqrMagnitude() > 1e-12f && wanted.sqrMagnitude() > 1e-12f)
            t->SetRotation(Quaternion::FromToRotation(current, wanted) * t->rotation());
        // Sets the exact place, even where the turn was skipped or the distance differs.
        child->SetPosition(particles_[i + 1].position);
    }
    // Read back from the transform, so Update's equality test compares with what it really holds.
    rootWritten_ = particles_[0].bone->localRotation();
    rootTurned_ = true;
}

} // namespace engine::render
