/*
 * Creates room codes, writes a region into their first character and reads it back, and tidies
 * codes typed by hand. All of it rests on character positions in ValidChars and region positions
 * in RegionCodes, so peers must share the same order of both tables.
 */
#include "game/session/RoomCode.h"

#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"

#include <openssl/rand.h>

#include <cctype>

const std::array<std::string, 16> RoomCode::RegionCodes = {"asia", "au", "cae", "cn", "eu", "hk", "in", "jp",
                                                           "za",   "sa", "kr",  "tr", "uae", "us", "usw", "ussc"};

namespace {

// One index in 0..34 without bias: bytes of 245 and more are drawn again (245 = 7 x 35).
int SecureIndex() {
    for (;;) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) throw engine::InvalidOperationException("No secure random source for room codes");
        // A byte of 72 gives 72 % 35 = 2, the character 'C'.
        if (byte < 245) return byte % 35;
    }
}

} // namespace

std::string RoomCode::Create(int length) {
    std::string code;
    for (int i = 0; i < length; ++i) code += ValidChars[static_cast<size_t>(SecureIndex())];
    return code;
}

int RoomCode::IndexOf(char c) {
    for (size_t i = 0; i < ValidChars.size(); ++i)
        if (ValidChars[i] == c) return static_cast<int>(i);
    return -1;
}

std::string RoomCode::EncodeRoomCodeWithRegion(const std::string& roomCode, const std::string& region) {
    if (roomCode.empty()) throw engine::ArgumentException("The code must have at least one character");
    char first = 'A';
    bool found = false;
    for (size_t i = 0; i < RegionCodes.size(); ++i)
        if (RegionCodes[i] == region) {
            // "eu" is region 4 and is written as ValidChars[5], so "XK42" becomes "FK42".
            first = ValidChars[i + 1];
            found = true;
        }
    if (!found) engine::Debug::LogError("Region " + region + " not found in region codes");
    return first + roomCode.substr(1);
}

std::optional<std::string> RoomCode::DecodeRegionFromRoomCode(const std::string& roomCode) {
    if (roomCode.empty()) return std::nullopt;
    int index = IndexOf(roomCode[0]);
    // Index 0 is 'A' and -1 an unknown character; 'R' at 16 is the last region, "ussc".
    if (index <= 0 || index > 16) return std::nullopt;
    return RegionCodes[static_cast<size_t>(index - 1)];
}

std::string RoomCode::NormalizeTypedCode(const std::string& typed) {
    std::string code;
    for (char c : typed) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // One foreign character, such as the letter O, rejects the whole code.
        if (IndexOf(up) < 0) return {};
        code += up;
    }
    // Measured after the separators are gone, so dashes and blanks do not count.
    if (code.size() > kMaxTypedLength) return {};
    return code;
}
