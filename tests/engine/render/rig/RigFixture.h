/*
 * Sets up a world for tests that load content: the constructor registers render, physics and rig
 * types, Write puts files under a temporary folder that serves as the content root, and
 * LoggedError and Errors read back the error log.
 */
#pragma once
// A headless world with a content folder of its own and the rig's types registered.
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/rig/RigTypes.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace rig_tests {

class RigFixture : public testkit::WorldFixture {
protected:
    RigFixture() {
        engine::render::RegisterRenderTypes();
        engine::physics::RegisterPhysicsTypes();
        engine::render::RegisterRigTypes();
    }
    void Write(const std::string& path, const std::string& text) {
        auto file = folder.path() / path;
        // A stream does not create missing folders, so a nested path needs its parents made first.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // when Write returns.
        std::ofstream(file) << text;
    }
    bool LoggedError(const std::string& text) const {
        for (auto& m : log.Messages(engine::LogType::Error))
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Errors() const {
        std::string all;
        for (auto& m : log.Messages(engine::LogType::Error)) all += m + "\n";
        return all;
    }
    testkit::TempFolder folder;
    // Built from folder's path, so it must stay declared after folder; it is also destroyed first.
    testkit::ScopedContentRoot root{folder.path().string()};
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace rig_tests
