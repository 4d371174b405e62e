/*
 * Checks that repeated log lines are held back per kind and later summed up, that text from peers
 * is made harmless before it is logged, and that the log file rotates by size. The limiter tests
 * share a fixture whose clock is a plain number moved by hand, so a window ends without waiting.
 * Lines go through the limiter into a capture, and the tests count what came out.
 */
#include "engine/log/Log.h"
#include "engine/log/LogLimiter.h"
#include "engine/text/LogText.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace {

struct LimiterFixture : ::testing::Test {
    // Declared before the limiter because the limiter's clock lambda reads it through this;
    // members are built in this order and destroyed in reverse.
    double now = 0;
    LogCapture capture;
    testkit::QuietConsole quiet;
    // Three lines per kind in a window of 1.0 second, and four kinds in total, the shared "other"
    // slot included.
    LogLimiter limiter{[this] { return now; }, LogLimiter::Options{3, 1.0, 4}};
};

} // namespace

TEST_F(LimiterFixture, AFloodIsCutToTheBurstAndSummarisedWhenTheWindowEnds) {
    for (int i = 0; i < 4003; ++i) limiter.Warn("refused rpc", "refused rpc " + std::to_string(i));
    EXPECT_EQ(capture.Count(LogType::Warning), 3u);
    now = 1.5;
    EXPECT_TRUE(limiter.Warn("refused rpc", "refused rpc again"));
    const auto lines = capture.Messages(LogType::Warning);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "refused rpc: \u2026 and 4,000 more in the last second");
    EXPECT_EQ(lines[4], "refused rpc again");
    EXPECT_EQ(limiter.suppressedTotal(), 4000u);
}

TEST_F(LimiterFixture, KindsCountApartAndFlushSummarisesOnlyWhatWasHeld) {
    for (int i = 0; i < 5; ++i) limiter.Warn("a", "a");
    limiter.Write(LogType::Error, "b", "b");
    limiter.Flush();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "a: \u2026 and 2 more in the last second"));
    EXPECT_FALSE(capture.Contains(LogType::Warning, "b: \u2026"));
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

// The kind ends at the first digit or bracket, not at the colon after "Runner". The space before
// the cut stays, hence "object : " in the summary.
TEST_F(LimiterFixture, AKindIsTheTextBeforeItsFirstDetail) {
    for (int i = 0; i < 5; ++i) limiter.WarnOfKind("Runner: refused state for unknown object " + std::to_string(i));
    for (int i = 0; i < 5; ++i) limiter.WarnOfKind("Runner: refused an RPC from [Player:" + std::to_string(i) + "]");
    EXPECT_EQ(capture.Count(LogType::Warning), 6u);
    limiter.Flush();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Runner: refused state for unknown object : \u2026 and 2 more"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Runner: refused an RPC from : \u2026 and 2 more"));
}

// Of 1000 lines, 3 pass under their own kinds and 3 in the shared slot, which leaves 994 held.
TEST_F(LimiterFixture, InventedKindsShareOneSlotSoMemoryStaysBounded) {
    for (int i = 0; i < 1000; ++i) limiter.Warn("kind " + std::to_string(i), "line");
    // Three own kinds, then everything else in "other" with its burst of three.
    EXPECT_EQ(capture.Count(LogType::Warning), 6u);
    limiter.Flush();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "other: \u2026 and 994 more"));
}

TEST(LogText, PeerTextCannotForgeLinesOrColourTheTerminal) {
    struct Case {
        std::string in;
        size_t max;
        std::string out;
    };
    // The backslash is escaped too, so an escape in the output cannot be confused with one typed
    // by the peer. The NUL case passes its length because a plain literal would end at the NUL.
    const Case cases[] = {
        {"eu-west", 64, "eu-west"},
        {"x\nSessionService: session ABCD created", 64, "x\\x0aSessionService: session ABCD created"},
        {"\x1b[31mred", 64, "\\x1b[31mred"},
        {"a\\b'c", 64, "a\\x5cb'c"},
        {"caf\xc3\xa9", 64, "caf\\xc3\\xa9"},
        {std::string("a\0b", 3), 64, "a\\x00b"},
        {"abcdefgh", 4, "abcd\u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeForLog(c.in, c.max), c.out) << c.in;
}

TEST(LogText, AddressesLoseTheirLastPart) {
    EXPECT_EQ(PartialAddress("192.168.1.20"), "192.168.1.x");
    EXPECT_EQ(PartialAddress("127.0.0.1:40123"), "127.0.0.x");
    EXPECT_EQ(PartialAddress("[2001:db8::1]:9000"), "2001:\u2026:x");
    EXPECT_EQ(PartialAddress("nonsense"), "x");
}

TEST(Log, TheFileRotatesPastItsLimitAndKeepsTheNewestOnes) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("orvane-logrot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const auto path = (dir / "relay.log").string();
    testkit::QuietConsole quiet;
    ASSERT_TRUE(Debug::OpenLogFile(path, LogFileMode::Truncate));
    Debug::SetLogFileRotation(1000, 2);
    // Each line has over 46 characters, so 100 lines fill the 1000-byte limit more than four
    // times, enough to show that a third old file is not kept.
    for (int i = 0; i < 100; ++i) Debug::Log("line " + std::to_string(i) + std::string(40, '.'));
    Debug::SetLogFileRotation(0, 1);
    Debug::OpenLogFile("");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_TRUE(fs::exists(path + ".2"));
    EXPECT_FALSE(fs::exists(path + ".3"));
    // The slack of 100 bytes leaves room for the line that crosses the limit.
    for (const auto& p : {path, path + ".1", path + ".2"}) EXPECT_LE(fs::file_size(p), 1100u) << p;
    std::ifstream newest(path);
    std::string all((std::istreambuf_iterator<char>(newest)), {});
    EXPECT_NE(all.find("line 99"), std::string::npos);
    fs::remove_all(dir);
}
