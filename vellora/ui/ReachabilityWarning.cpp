/*
 * Runs the offline indicator as a single coroutine. Network up and down events and each enable
 * call Check, which drops a running coroutine and starts a new one only when the device is
 * offline. CoShow then carries the fades and the pulse, asking for the reachability again on each
 * pulse frame. Awake must have hidden both groups first, as CoShow starts from the object's active
 * state and alpha.
 */
#include "vellora/ui/ReachabilityWarning.h"

#include "engine/core/Application.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/core/Time.h"
#include "vellora/NetworkingEvents.h"

namespace Vellora::Common {

namespace {
bool Offline() { return engine::Application::internetReachability() == engine::NetworkReachability::NotReachable; }
} // namespace

void ReachabilityWarning::Reflect(engine::FieldVisitor& v) {
    v("canvasGroup", canvasGroup);
    v("canvasSubGroupAnimated", canvasSubGroupAnimated);
}

void ReachabilityWarning::Awake() {
    if (auto* g = canvasGroup.Get()) {
        g->SetAlpha(0.0f);
        g->gameObject()->SetActive(false);
    }
    if (auto* s = canvasSubGroupAnimated.Get()) s->SetAlpha(0.0f);
}

void ReachabilityWarning::OnEnable() {
    Events::NetworkingEvents::OnNetworkWentUp() += {this, &ReachabilityWarning::Check};
    Events::NetworkingEvents::OnNetworkWentDown() += {this, &ReachabilityWarning::Check};
    Check();
}

void ReachabilityWarning::OnDisable() {
    Events::NetworkingEvents::OnNetworkWentUp() -= {this, &ReachabilityWarning::Check};
    Events::NetworkingEvents::OnNetworkWentDown() -= {this, &ReachabilityWarning::Check};
    if (routineReachability) StopCoroutine(routineReachability);
    routineReachability = {};
}

void ReachabilityWarning::Check() {
    if (routineReachability) StopCoroutine(routineReachability);
    routineReachability = {};
    // CoShow uses both groups without null checks, so it is started only when both are set.
    if (Offline() && canvasGroup && canvasSubGroupAnimated) routineReachability = StartCoroutine(CoShow());
}

engine::Routine ReachabilityWarning::CoShow() {
    auto* group = canvasGroup.Get();
    auto* pulse = canvasSubGroupAnimated.Get();
    // A group that is already showing keeps its alpha, so a restarted routine fades on from there:
    // from 0.4 it needs another 0.6 s.
    if (!group->gameObject()->activeSelf()) {
        group->gameObject()->SetActive(true);
        group->SetAlpha(0.0f);
        pulse->SetAlpha(1.0f);
    }
    float a = group->alpha();
    while (a < 1.0f) {
        a = engine::Mathf::Min(1.0f, a + engine::Time::deltaTime());
        group->SetAlpha(a);
        co_yield nullptr;
    }
    // Both halves of the pulse also test Offline, so neither has to run to its end once the
    // network is back.
    while (Offline()) {
        a = pulse->alpha();
        while (a > 0.0f && Offline()) {
            a = engine::Mathf::Max(0.0f, a - engine::Time::deltaTime());
            pulse->SetAlpha(a);
            co_yield nullptr;
        }
        while (a < 1.0f && Offline()) {
            a = engine::Mathf::Min(1.0f, a + engine::Time::deltaTime());
            pulse->SetAlpha(a);
            co_yield nullptr;
        }
        // Yields even if both inner loops were skipped, so the outer loop cannot spin within one
        // frame.
        co_yield nullptr;
    }
    a = group->alpha();
    while (a > 0.0f) {
        a = engine::Mathf::Max(0.0f, a - 4.0f * engine::Time::deltaTime());
        group->SetAlpha(a);
        co_yield nullptr;
    }
    pulse->SetAlpha(0.0f);
    group->SetAlpha(0.0f);
    group->gameObject()->SetActive(false);
}

} // namespace Vellora::Common
