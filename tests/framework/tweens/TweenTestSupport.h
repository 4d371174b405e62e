#pragma once
// A world with a tween manager, stepped in frames of exactly representable length.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/tweens/Tweens.h"
#include "tests/support/WorldFixture.h"

#include <string>
#include <vector>

namespace tween_tests {

class TweenWorld : public testkit::WorldFixture {
protected:
    TweenWorld() {
        engine::Time::SetFixedDeltaTime(0.125f);
        manager = engine::GameObject::Create("Tweens")->AddComponent<KestrumGames::Tweens::TweenManager>();
        target = engine::GameObject::Create("Target")->transform();
    }

    // One frame of 0.125 s (one fixed step each).
    void Step(int frames = 1) { Frames(frames, 0.125f); }

    // A callback that records `what` in `events`.
    KestrumGames::Tweens::TweenAction Record(std::string what) {
        return [this, what] { events.push_back(what); };
    }
    std::string Events() {
        std::string out;
        for (auto& e : events) out += (out.empty() ? "" : " ") + e;
        events.clear();
        return out;
    }

    KestrumGames::Tweens::TweenManager* manager = nullptr;
    engine::Transform* target = nullptr;
    std::vector<std::string> events;
};

} // namespace tween_tests
