/*
 * Checks the two debug print channels and the mapping from Steam language names to ISO codes. A
 * print passes its channel's switch, gets a prefix of channel, file and member, and lands in the
 * plain or the warning log, where the fixture's capture reads it. The helpers that cut the member
 * and file names out of longer strings are also tested directly, without a world.
 */
#include "game/utilities/DebugHelper.h"
#include "game/utilities/SteamLanguageMapper.h"
#include "game/utilities/SteamStubs.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

using engine::LogType;

namespace {

struct Menu {
    void Refresh(DebugHelper::LogLevel level) { DebugHelper::VobranPrint("Loaded", level); }
    void Open() {
        // Printing from a lambda gives a signature in which Open is only the enclosing function.
        auto inner = [] { DebugHelper::ZunnPrint("[Throw] inner"); };
        inner();
    }
};

class DebugChannels : public testkit::GameWorldFixture {};

} // namespace

TEST_F(DebugChannels, LinesNameAuthorFileAndMemberAndUseTheWarningLogForWarningsAndErrors) {
    // Both path styles must shrink to the bare name: the slash path and the backslash path each
    // give Menu.
    DebugHelper::VobranPrint("Loaded", DebugHelper::LogLevel::warning, "Refresh", "/any/folder/Menu.cs");
    DebugHelper::VobranPrint("Loaded", DebugHelper::LogLevel::error, "Refresh", "C:\\src\\Menu.cpp");
    DebugHelper::ZunnPrint("quiet", DebugHelper::LogLevel::log, "Tick", "Menu");
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{"Vobran: Menu: Refresh: Loaded", "Vobran: Menu: Refresh: Loaded"}));
    EXPECT_EQ(log.Messages(LogType::Log), std::vector<std::string>{"Zunn: Menu: Tick: quiet"});
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(DebugChannels, TheCallSiteFillsInMemberAndFile) {
    Menu menu;
    menu.Refresh(DebugHelper::LogLevel::verbose);
    menu.Open();
    // No names were passed, so they come from the place of the call. For the lambda that is Open,
    // not inner.
    EXPECT_EQ(log.Messages(LogType::Log), (std::vector<std::string>{"Vobran: DebugHelperTest: Refresh: Loaded",
                                                                    "Zunn: DebugHelperTest: Open: [Throw] inner"}));
}

TEST_F(DebugChannels, EachChannelSwitchesOffAlone) {
    DebugHelper::SetZunnLoggingEnabled(false);
    // Error level shows that a channel switched off drops even its most serious lines.
    DebugHelper::ZunnPrint("gone", DebugHelper::LogLevel::error, "A", "B.cs");
    DebugHelper::VobranPrint("kept", DebugHelper::LogLevel::log, "A", "B.cs");
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains(LogType::Log, "Vobran: B: A: kept"));
    // Per world: another world still has both channels on.
    engine::World other("other");
    // Until the test ends, the other world is the current one, so the getter reads its switch and
    // not the one turned off above.
    engine::World::Scope scope(other);
    EXPECT_TRUE(DebugHelper::ZunnLoggingEnabled());
}

TEST(DebugHelperNames, MemberNamesFromCompilerSignatures) {
    // The wanted name stands before the parameter list, without return type, qualifiers, template
    // notes or lambda suffix. For operator() the bracket inside the name already ends it, which
    // leaves "operator".
    const std::pair<const char*, const char*> rows[] = {
        {"void Menu::Refresh()", "Refresh"},
        {"void ns::inner::Menu::Refresh(int) const", "Refresh"},
        {"{anonymous}::Menu::Open()::<lambda()>", "Open"},
        {"void Pool<T>::Spawn(const std::vector<int>&) [with T = Foo]", "Spawn"},
        {"T Get() [with T = int]", "Get"},
        {"void Refresh()", "Refresh"},
        {"bool Menu::operator()(int)", "operator"},
    };
    for (auto [signature, member] : rows) EXPECT_EQ(DebugHelper::MemberName(signature), member) << signature;
    // Only the last extension is cut, so inner dots survive.
    EXPECT_EQ(DebugHelper::FileNameWithoutExtension("/a/b/Menu.test.cs"), "Menu.test");
    EXPECT_EQ(DebugHelper::FileNameWithoutExtension("Menu"), "Menu");
    EXPECT_EQ(DebugHelper::FileNameWithoutExtension(""), "");
}

TEST_F(DebugChannels, SteamLanguagesMapToIsoCodes) {
    // The mixed and upper case inputs show that the lookup ignores case.
    EXPECT_EQ(Orvane::Utilities::SteamLanguageMapper::ToIsoCode("Brazilian"), "pt");
    EXPECT_EQ(Orvane::Utilities::SteamLanguageMapper::ToIsoCode("schinese"), "zh");
    EXPECT_EQ(Orvane::Utilities::SteamLanguageMapper::ToIsoCode("KOREANA"), "ko");
    EXPECT_EQ(log.Entries().size(), 0u);
    // An unknown language falls back to English and leaves one log line; the known ones above left
    // none.
    EXPECT_EQ(Orvane::Utilities::SteamLanguageMapper::ToIsoCode("Klingon"), "en");
    EXPECT_EQ(log.Messages(LogType::Log),
              std::vector<std::string>{"[SteamLanguageMapper] Unknown Steam language: Klingon"});
    EXPECT_EQ(Orvane::Utilities::SteamLanguageMapper::SteamToIsoMap().size(), 25u);
    EXPECT_FALSE(Orvane::Utilities::SteamManager::Initialized());
}
