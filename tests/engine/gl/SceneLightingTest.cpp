// The frame's lighting read from the world headless: the global flicker amount dims the light
// now and then, never brightens it, and leaves it steady at 0.
#include "engine/gl/WorldPass.h"
#include "engine/render/ShaderProperties.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::render::Shader;
using engine::gl::SceneLighting;

class SceneLightingTest : public testkit::WorldFixture {};

TEST_F(SceneLightingTest, TheFlickerAmountDimsTheLightByUpToItsShare) {
    const struct {
        float amount, lowest;
    } cases[] = {{0, 1}, {0.5f, 0.5f}, {1, 0}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        Shader::SetGlobalFloat("_FlickerAmount", c.amount);
        float lowest = 1, highest = 0;
        int dropped = 0;
        // Ten seconds: a hundred draws of the flicker.
        for (int frame = 0; frame < 200; ++frame) {
            Frame(0.05f);
            const float level = SceneLighting().lightLevel;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
            if (level <= c.lowest + 1e-5f) ++dropped;
        }
        EXPECT_NEAR(lowest, c.lowest, 1e-5f) << "the light drops out by the amount";
        EXPECT_LE(highest, 1.0f);
        if (c.amount > 0) {
            EXPECT_GT(dropped, 10) << "now and then";
            EXPECT_LT(dropped, 80) << "not most of the time";
        }
    }
}

} // namespace
