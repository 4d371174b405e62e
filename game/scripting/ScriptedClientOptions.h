#pragma once
// What the scripted client of a headless run does: tests and bots start it with flags to
// host or join a session by room code, or to find a public one, and read its log lines.
#include <string>

namespace Orvane::Scripting {

struct ScriptedClientOptions {
    std::string hostCode;
    std::string joinCode;
    bool publicGame = false;
    std::string region;
    int players = 0;
    std::string appVersion;
    int probeTicks = 120;
    // The scripted client goes through the game's own flow: from the menu state it hosts,
    // joins or quick-matches the mission's session, and logs the map state and the crew.
    bool sessionFlow = false;
    // The player's name for this run (any run, scripted or not); never saved.
    std::string nickname;
    // In the session flow, the local ape walks to and fro, two seconds each way, once another ape is in the map.
    bool walk = false;
    // In the session flow, the master client launches the mission once this many players are
    // in its crew (0: never), and then logs how the mission goes.
    int launchWhenCrew = 0;
    // In the session flow, this peer's session runner takes the debug short mission (the ship
    // races to its destination and lands in three seconds) whenever this peer is the master.
    bool fastWin = false;
    // In the session flow, the master client presses the summary's next button once the
    // summary is shown, so the crew plays again in the next room.
    bool playAgain = false;
    // With playAgain and launchWhenCrew: every room's mission is launched and played again, in a loop.
    bool keepPlaying = false;
    // From the main menu: press the menu's tutorial entry, play the tutorial to its end and quit.
    bool tutorial = false;

    bool WantsScriptedClient() const { return !hostCode.empty() || !joinCode.empty() || publicGame || tutorial; }
};

} // namespace Orvane::Scripting
