/*
 * Runs tween routines on the shared host as one flat routine each. StartOnHost wraps a body in
 * Inline, which steps nested routines from its own stack, so the host sees only single-frame
 * waits. Outer builds such a body around a step and the end action, while Advance supplies the
 * clamped progress for each frame.
 */
#include "game/utilities/RoutineTween.h"

#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "game/utilities/Static.h"

#include <cmath>
#include <memory>
#include <variant>
#include <vector>

namespace Orvane::Utilities::RoutineTween {

engine::Routine Inline(engine::Routine body) {
    std::vector<std::shared_ptr<engine::Routine>> stack;
    stack.push_back(std::make_shared<engine::Routine>(std::move(body)));
    while (!stack.empty()) {
        std::shared_ptr<engine::Routine> top = stack.back();
        if (!top->MoveNext()) {
            stack.pop_back();
            continue;
        }
        // No frame is yielded on this path, so the nested routine takes its first step at once.
        if (auto* nested = std::get_if<std::shared_ptr<engine::Routine>>(&top->Current())) {
            stack.push_back(*nested);
            continue;
        }
        co_yield nullptr;
    }
}

engine::Coroutine StartOnHost(engine::Routine body) {
    engine::Behaviour* host = Static::Host();
    if (!host) throw engine::InvalidOperationException("Static.Host does not exist yet; tweens need the routine host.");
    return host->StartCoroutine(Inline(std::move(body)));
}

float NonNegative(float duration) { return duration > 0 ? duration : 0.0f; }

float Advance(float progress, float duration) {
    // The negated test also catches NaN. With duration 0.25 and a frame of 0.05, progress 0.9
    // becomes 1.1 and is clamped to 1.
    if (!(duration > 0)) return 1.0f;
    const float dt = engine::Time::deltaTime();
    if (std::isfinite(dt)) progress += dt / duration;
    if (progress > 1.0f) return 1.0f;
    if (!(progress > 0.0f)) return 0.0f;
    return progress;
}

engine::Routine DummyCoroutine() { co_yield nullptr; }

engine::Routine Outer(std::function<std::optional<engine::Routine>()> build, EndAction endAction,
                      std::function<bool()> targetAlive) {
    // Sampled before the build and the wait, so the later check can tell a target lost on the way
    // from one never there.
    const bool tracked = targetAlive && targetAlive();
    std::optional<engine::Routine> step = build();
    if (step) {
        co_yield std::move(*step);
    } else {
        co_yield nullptr;
    }
    if (tracked && !targetAlive()) co_return;
    if (endAction) endAction();
}

engine::Routine Outer(std::function<std::optional<engine::Routine>()> build, EndAction endAction,
                      engine::Ref<engine::Object> target) {
    return Outer(std::move(build), std::move(endAction), std::function<bool()>([target] { return target.IsAlive(); }));
}

} // namespace Orvane::Utilities::RoutineTween
