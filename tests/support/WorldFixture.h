#pragma once
// A headless world on a manual clock, current for the test's thread while it lives.
#include "engine/log/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testkit {

// Records lifecycle calls as "name:Hook" lines, shared by the components of a test.
struct Trace {
    std::vector<std::string> lines;
    void Add(const std::string& who, const std::string& what) { lines.push_back(who + ":" + what); }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
    void Clear() { lines.clear(); }
};

class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() : scope(world) {
        engine::Debug::SetConsoleEnabled(false);
        // Scene loads measure their frame budget on the manual clock, which stands still
        // inside a frame: a load's frames never depend on the machine's speed.
        world.SetLoadClock([this] { return double(world.time().realtimeSinceStartup); });
    }
    ~WorldFixture() override { engine::Debug::SetConsoleEnabled(true); }
    // Shut down while the test's own members still exist: OnDestroy handlers may use them.
    void TearDown() override { world.Shutdown(); }

    // One frame of `dt` seconds.
    void Frame(float dt = 0.02f) { world.Step(dt); }
    void Frames(int n, float dt = 0.02f) { world.StepFrames(n, dt); }

    Trace trace; // outlives the world: components may record while it shuts down
    engine::World world{"test"};
    engine::World::Scope scope;
    engine::LogCapture log;
};

} // namespace testkit
