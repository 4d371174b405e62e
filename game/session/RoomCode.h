#pragma once
// Room codes: the name of a private session and the text friends type to join it. The
// first character carries the region the host created the session in ('A': none).
#include <array>
#include <optional>
#include <string>

class RoomCode {
public:
    // The capital letters without O, then the digits; a character's position is its index.
    static constexpr std::array<char, 35> ValidChars = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L',
                                                        'M', 'N', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y',
                                                        'Z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The session service's region codes; region i is written as ValidChars[i + 1].
    static const std::array<std::string, 16> RegionCodes;
    // The longest code a player may type (the tutorial's is 10, a developer start's 12).
    static constexpr size_t kMaxTypedLength = 12;
    // A tutorial's room: this prefix and six characters of the alphabet.
    static constexpr const char* kTutorialPrefix = "TUT0";
    static bool IsTutorialCode(const std::string& roomCode) { return roomCode.rfind(kTutorialPrefix, 0) == 0; }

    // `length` characters drawn uniformly from ValidChars. The code is the only key to a
    // private game, so the characters come from a cryptographic source, not the game's
    // random generator.
    static std::string Create(int length);
    // The region's character followed by `roomCode` without its first character. A region
    // not in RegionCodes (compared exactly) logs an error and encodes as 'A'.
    // ArgumentException for an empty code.
    static std::string EncodeRoomCodeWithRegion(const std::string& roomCode, const std::string& region);
    // The region of the code's first character; none for 'A', for characters outside the
    // alphabet or beyond the 16 regions, and for an empty code.
    static std::optional<std::string> DecodeRegionFromRoomCode(const std::string& roomCode);
    static int IndexOf(char c);

    // A code as a player typed it: upper-cased, '-' and blanks removed. Empty when what is
    // left is empty, too long or holds characters outside the alphabet.
    static std::string NormalizeTypedCode(const std::string& typed);
};
