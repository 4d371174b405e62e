// The run mode and its preference.
#include "engine/core/PlayerPrefs.h"
#include "game/session/AppConstants.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

using Orvane::AppConstants;
using Mode = AppConstants::RunModeType;

namespace {

class AppConstantsTest : public testkit::WorldFixture {
protected:
    AppConstantsTest() { engine::PlayerPrefs::UseInMemoryStore(); }
    ~AppConstantsTest() override { AppConstants::SetRunModeValue(Mode::Debug); }
};

TEST_F(AppConstantsTest, ThePreferenceIsWrittenOnlyWhenItDiffersFromTheModeBefore) {
    EXPECT_EQ(AppConstants::RunMode(), Mode::Debug);
    // Stored 0 (absent) and Debug before: unchanged, although the mode changes.
    AppConstants::SetRunMode(Mode::Release);
    EXPECT_EQ(AppConstants::RunMode(), Mode::Release);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("DevelopmentBuildMode"));
    // Stored 0, Release before: written.
    AppConstants::SetRunMode(Mode::Playtest);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DevelopmentBuildMode"), 1);
    // A stored value out of range counts clamped (9 -> 2, Playtest before): written.
    engine::PlayerPrefs::SetInt("DevelopmentBuildMode", 9);
    AppConstants::SetRunMode(Mode::Debug);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DevelopmentBuildMode"), 0);
    EXPECT_EQ(AppConstants::TermsOfServiceURL().substr(AppConstants::TermsOfServiceURL().size() - 15), "/tos/index.html");
}

} // namespace
