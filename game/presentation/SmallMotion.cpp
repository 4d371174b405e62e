/*
 * Moves transforms a little each frame, or adds up frame time and derives a position or a hide
 * from the total. Scaling by the frame's delta time keeps speeds independent of the frame rate.
 */
#include "game/presentation/SmallMotion.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace Orvane::Presentation {

void SimpleAnimRotation::Reflect(engine::FieldVisitor& v) { v("rotationSpeed", rotationSpeed); }

void SimpleAnimRotation::Update() { transform()->Rotate(rotationSpeed * engine::Time::deltaTime()); }

void RotateOverTime::Reflect(engine::FieldVisitor& v) {
    v("Transform", Transform);
    v("Rotation", Rotation);
}

void RotateOverTime::Update() {
    if (engine::Transform* t = Transform.Get()) t->Rotate(Rotation * engine::Time::deltaTime());
}

void ShakeOverTime::Reflect(engine::FieldVisitor& v) {
    v("Transform", Transform);
    v("Shake", Shake);
    v("Duration", Duration);
}

engine::Vector3 ShakeOverTime::PositionAt(engine::Vector3 shake, float duration, float time) {
    // The negated test also catches a NaN duration, so the division below has a positive divisor.
    if (!(duration > 0.0f)) return -shake;
    float cycles = time / duration;
    // Keeps the fraction of the current cycle. With a duration of 2, time 2.5 is 1.25 cycles, so
    // phase 0.25: halfway from -shake to shake, which is zero.
    float phase = engine::Mathf::Clamp01(cycles - std::floor(cycles));
    if (phase < 0.5f) return engine::Vector3::LerpUnclamped(-shake, shake, 2.0f * phase);
    return engine::Vector3::LerpUnclamped(shake, -shake, 2.0f * (phase - 0.5f));
}

void ShakeOverTime::Update() {
    currentTime += engine::Time::deltaTime();
    if (engine::Transform* t = Transform.Get()) t->SetLocalPosition(PositionAt(Shake, Duration, currentTime));
}

void HideAfterDuration::Reflect(engine::FieldVisitor& v) { v("Duration", Duration); }

// Restarts the count, so an object shown again gets its full duration.
void HideAfterDuration::OnEnable() { currentTime = 0.0f; }

void HideAfterDuration::Update() {
    currentTime += engine::Time::deltaTime();
    if (currentTime >= Duration) gameObject()->SetActive(false);
}

} // namespace Orvane::Presentation
