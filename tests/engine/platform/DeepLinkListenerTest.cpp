/*
 * Runs a listener and a forwarding caller in one process, with the socket kept in a temporary
 * runtime folder. A forwarded link crosses to the listener's thread and is raised as a deep link
 * event in a later world frame, so the tests subscribe, forward, then run frames until the link
 * shows up. Start must come before a forward can succeed, and destroying the listener ends that
 * again.
 */
#include "engine/platform/DeepLinkListener.h"

#include "engine/platform/DeepLinks.h"
#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using engine::platform::DeepLinkListener;
using engine::platform::DeepLinks;
using testkit::ScopedEnv;
using testkit::TempFolder;

namespace {

class DeepLinkListenerTest : public testkit::WorldFixture {
protected:
    // Frames until `count` links arrived (the minute is a failure guard only).
    void FramesUntil(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    TempFolder runtime;
    // Initialised from runtime, so it has to be declared after it.
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    std::vector<std::string> received;
};

TEST_F(DeepLinkListenerTest, ASecondStartHandsItsLinkToTheRunningGame) {
    EXPECT_FALSE(DeepLinkListener::ForwardToRunningGame("zrt://auth?code=1"));
    DeepLinks::deepLinkActivated().Add([&](const std::string& url) { received.push_back(url); });
    auto listener = DeepLinkListener::Start(world);
    ASSERT_NE(listener, nullptr);
    struct stat st{};
    ASSERT_EQ(::stat((runtime.path() / "orvane").c_str(), &st), 0);
    // The mask leaves the permission bits: the folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Only one game listens.
    EXPECT_EQ(DeepLinkListener::Start(world), nullptr);

    ASSERT_TRUE(DeepLinkListener::ForwardToRunningGame("zrt://auth?code=a+b#code=z"));
    // Handed over on the listener's thread, raised in the world's frame.
    EXPECT_TRUE(received.empty());
    FramesUntil(1);
    EXPECT_EQ(received, (std::vector<std::string>{"zrt://auth?code=a+b#code=z"}));
    // The listener is still up here, so the refusal comes from the length, one byte over the
    // limit.
    EXPECT_FALSE(DeepLinkListener::ForwardToRunningGame(std::string(DeepLinkListener::kMaxLinkBytes + 1, 'x')));
    // The forwarded link carries a login code, which must not end up in the log.
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("code="), std::string::npos) << e.message;

    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(DeepLinkListener::SocketPath()));
    EXPECT_FALSE(DeepLinkListener::ForwardToRunningGame("zrt://auth"));
}

TEST_F(DeepLinkListenerTest, ASocketLeftByAnEndedGameIsTakenOver) {
    std::filesystem::create_directories(runtime.path() / "orvane");
    // A plain file at the socket path plays the leftover; Start has to replace it rather than see
    // a running game.
    testkit::WriteFile(DeepLinkListener::SocketPath(), "stale");
    auto listener = DeepLinkListener::Start(world);
    ASSERT_NE(listener, nullptr);
    DeepLinks::deepLinkActivated().Add([&](const std::string& url) { received.push_back(url); });
    ASSERT_TRUE(DeepLinkListener::ForwardToRunningGame("zrt://auth"));
    FramesUntil(1);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
