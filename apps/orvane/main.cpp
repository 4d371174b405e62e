// The game: windowed, or headless with --headless (game/setup/GameProgram.h).
#include "game/setup/window/WindowedGame.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    Orvane::GameOptions options;
    CLI::App cli{"Orvane"};
    Orvane::AddGameOptions(cli, options);
    CLI11_PARSE(cli, argc, argv);
    return Orvane::RunWindowedGame(std::move(options));
}
