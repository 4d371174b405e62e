/*
 * Checks that links and their event belong to the current world: a scope on another world sees
 * neither the event nor the stored link. Activation raises the event at once, without a frame.
 */
#include "engine/platform/DeepLinks.h"

#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using engine::platform::DeepLinks;

namespace {

class DeepLinksTest : public testkit::WorldFixture {};

TEST_F(DeepLinksTest, ActivationReachesSubscribersOfItsWorldOnly) {
    std::vector<std::string> here, there;
    DeepLinks::deepLinkActivated().Add([&](const std::string& url) { here.push_back(url); });
    engine::World other("other");
    {
        engine::World::Scope scope(other);
        DeepLinks::deepLinkActivated().Add([&](const std::string& url) { there.push_back(url); });
    }
    EXPECT_EQ(DeepLinks::absoluteURL(), "");
    DeepLinks::Activate("zrt://auth?code=a+b");
    // The empty link raises nothing, while the repeated one is raised again, hence two entries.
    DeepLinks::Activate("");
    DeepLinks::Activate("zrt://auth?code=a+b");
    EXPECT_EQ(here, (std::vector<std::string>{"zrt://auth?code=a+b", "zrt://auth?code=a+b"}));
    EXPECT_TRUE(there.empty());
    EXPECT_EQ(DeepLinks::absoluteURL(), "zrt://auth?code=a+b");
    {
        engine::World::Scope scope(other);
        EXPECT_EQ(DeepLinks::absoluteURL(), "");
    }
}

} // namespace
