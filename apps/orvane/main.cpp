// The game: windowed, or headless with --headless (game/setup/GameProgram.h).
#include "game/setup/window/WindowedGame.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    Orvane::Setup::GameOptions options;
    CLI::App cli{"Orvane"};
    Orvane::Setup::AddGameOptions(cli, options);
    CLI11_PARSE(cli, argc, argv);
    return Orvane::Setup::RunWindowedGame(std::move(options));
}
