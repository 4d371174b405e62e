// The game's network set-up from its flags: which room codes the command line lets through,
// and the embedded relay on the default port or, when that is taken, on a free one.
#include "engine/core/Application.h"
#include "game/setup/NetCommandLine.h"
#include "tests/support/ScopedTestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(NetSetup, TheCommandLineLetsThroughTheCodesTheGameAccepts) {
    struct Case {
        const char* code;
        bool sessionFlow;
        const char* problem; // empty: accepted
    };
    const Case cases[] = {
        {"SPACE1", true, ""},
        {"space-1", true, ""}, // as the join screen takes it
        {"BOAT1", true, "'O' is not in the room code alphabet"},
        {"SPACE_1", true, "'_' is not in the room code alphabet"},
        {"ABCDEFGHIJKLM", true, "longer than 12 characters"},
        {"--", true, "the room code is empty"},
        {"ROOM1", false, ""}, // the probe client's session names are not room codes
        {"ROOM 1", false, "a session name is 1 to 32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string problem = Orvane::Setup::RoomCodeProblem(c.code, c.sessionFlow);
        if (*c.problem == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(NetSetup, TheEmbeddedRelayTakesAFreePortWhenTheDefaultOneIsTaken) {
    testkit::TempFolder data;
    engine::Application::SetPersistentDataPath(data.path().string());
    // Hold the default port (if another program on this machine holds it, it is taken all the same).
    int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(Orvane::Setup::kDefaultRelayPort);
    ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    (void)::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at);

    Orvane::Setup::NetOptions options;
    options.discover = "off";
    std::string why;
    {
        Orvane::Setup::NetSetup setup;
        ASSERT_TRUE(setup.Install(options, why)) << why;
        EXPECT_NE(setup.EmbeddedRelayPort(), 0);
        EXPECT_NE(setup.EmbeddedRelayPort(), Orvane::Setup::kDefaultRelayPort);
    }
    // Named on the command line, a taken port is an error that says so.
    options.localRelayPort = Orvane::Setup::kDefaultRelayPort;
    Orvane::Setup::NetSetup named;
    EXPECT_FALSE(named.Install(options, why));
    EXPECT_NE(why.find("the embedded relay cannot start"), std::string::npos) << why;
    ::close(holder);
}

} // namespace
