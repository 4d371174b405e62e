#include "framework/textfilter/DashFormatter.h"
#include "game/session/RoomCode.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The field formatter sits below the game and keeps its own copy of the room-code
// alphabet; the two must not drift apart.
TEST(RoomCodeField, FormatterAcceptsExactlyTheRoomCodeAlphabet) {
    EXPECT_EQ(KestrumGames::UI::Common::DashFormatter::kValidChars,
              std::string_view(RoomCode::ValidChars.data(), RoomCode::ValidChars.size()));
}

} // namespace
