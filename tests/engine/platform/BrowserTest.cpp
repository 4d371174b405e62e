/*
 * Checks how an address gets to the desktop's browser: which ones are refused before anything is
 * launched, and that an accepted one travels as a single xdg-open argument. One test starts a real
 * process, found through a changed PATH, and reads what it received from a file; the other
 * replaces the launcher with a function that records the argument list.
 */
#include "engine/platform/Browser.h"

#include "tests/support/ScopedTestEnvironment.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using engine::platform::Browser;
using testkit::ScopedEnv;
using testkit::TempFolder;
namespace fs = std::filesystem;

namespace {

class BrowserTest : public testkit::WorldFixture {};

TEST_F(BrowserTest, TheAddressReachesXdgOpenAsOneArgumentWithoutAShell) {
    TempFolder folder;
    fs::path out = folder.path() / "args.txt";
    fs::path marker = folder.path() / "pwned";
    // The script writes one line per argument and renames the file when done, so the wait below
    // never sees a half-written args.txt.
    testkit::WriteFile(folder / "xdg-open",
                               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() +
                                   ".part\"\nmv \"" + out.string() + ".part\" \"" + out.string() + "\"\n");
    fs::permissions(folder.path() / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // The folder comes first so this xdg-open is the one found; the old entries stay because the
    // script needs mv.
    ScopedEnv path("PATH", folder.path().string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));

    // Blanks are not part of an address, so a shell would need ${IFS} to run these.
    std::string url = "https://verify.example.test/device?code=AB%20CD&x=$(touch${IFS}" + marker.string() +
                      ");`touch${IFS}" + marker.string() + "`;touch${IFS}" + marker.string();
    // Returning true does not mean the script has finished, hence the polling for its output.
    ASSERT_TRUE(Browser::OpenURL(url));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60); // a failure guard only
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A split address would give more lines, and an expanded one a different text.
    EXPECT_EQ(testkit::ReadFile(out.string()), url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    // The query may carry a login code, so the address must not appear in the log.
    for (auto& e : log.Entries()) EXPECT_EQ(e.message.find("verify.example.test"), std::string::npos) << e.message;
}

TEST_F(BrowserTest, OnlyWebAddressesAreOpened) {
    std::vector<std::vector<std::string>> launched;
    Browser::SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    // In order: empty, an option, three schemes other than http and https, a missing host, and a
    // line break inside the address.
    for (const char* refused : {"", "--help", "file:///etc/passwd", "javascript:alert(1)", "zrt://auth?code=1",
                                "https:///no-host", "https://a.test/\nsecond"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(Browser::OpenURL(refused));
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(Browser::OpenURL("https://publisher.example.test/tos/index.html"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(Browser::OpenURL("HTTP://publisher.example.test/contact.html"));
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://publisher.example.test/tos/index.html"}));

    // A launcher that reports failure makes OpenURL return false and log a warning.
    Browser::SetLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(Browser::OpenURL("https://publisher.example.test/"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "The browser could not be started"));
}

} // namespace
