// The tutorial from the main menu's entry to its end in the real program: a headless game with
// the scripted tutorial player presses the menu's tutorial entry, plays every state of the
// tutorial on the ship's map and is back in the menu afterwards ("TUTORIAL ..." lines of
// game/scripting/TutorialScript.h). Every wait is for a line; the program's own time limit
// (--quit-after) only guards against a hang.
#include "tests/e2e/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using e2e::ChildProcess;

namespace {
constexpr double kTutorialLineWait = 300;
}

TEST(TutorialE2E, TheMenusTutorialEntryPlaysTheWholeTutorialAndComesBackToTheMenu) {
    if (!std::filesystem::exists(ORVANE_BIN)) GTEST_SKIP() << "needs the program " << ORVANE_BIN << ", which is not built";
    const auto dir = std::filesystem::path(E2E_WORK_DIR) / "TutorialFromTheMenu";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ChildProcess game("tutorial", {ORVANE_BIN, "--headless", "--content", CONTENT_DIR, "--data-dir", (dir / "data").string(),
                                   "--quit-after", "540", "--discover", "machine", "--tutorial"});
    // Each line after the one before it: the states in their order.
    size_t from = 0;
    auto expect = [&](const std::string& pattern) {
        const int line = game.WaitLine(pattern, kTutorialLineWait, from);
        EXPECT_GE(line, 0) << "never printed /" << pattern << "/ after line " << from;
        if (line >= 0) from = static_cast<size_t>(line) + 1;
        return line >= 0;
    };
    bool ok = expect(R"(TUTORIAL pressing the menu's tutorial entry)");
    for (const char* state : {"Init", "FadeIn", "DrVegaIntro", "StrapInPrompt", "LaunchSequence", "ThrottleTask", "PlanFlight",
                              "ReflexHammer", "ReflexBonk2", "ReflexWiggles", "WigglesExplodes", "MedSpray", "SprayWiggles",
                              "Welder", "PatchHull", "SeatForLanding", "Landing", "Complete"})
        ok = ok && expect(std::string("TUTORIAL state ") + state + "$");
    ok = ok && expect(R"(\[TutorialStateManager\] Tutorial complete, leaving to the menu)");
    ok = ok && expect(R"(TUTORIAL back in the menu after Complete tasks=3)");
    if (ok) {
        EXPECT_EQ(game.WaitExit(60), std::optional<int>(0));
    }
    if (HasFailure()) std::cerr << game.Dump();
    std::filesystem::remove_all(dir);
}
