#pragma once
// MD5 digests as hexadecimal text. MD5 is a checksum, not a security measure: anything
// that must resist tampering uses SHA-256.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KestrumGames::Common::Utility {

class HashUtility {
public:
    static constexpr int HashBytesLength = 16;

    // The MD5 digest (RFC 1321) of `bytes` as 32 lower-case hexadecimal digits.
    static std::string CreateHash(std::span<const std::uint8_t> bytes);
    // Two lower-case hexadecimal digits per byte, in order.
    static std::string HashBytesToString(std::span<const std::uint8_t> bytes);
    // One byte per pair of hexadecimal digits (either case); a last odd character is
    // ignored, a pair that is not hexadecimal is a FormatException.
    static std::vector<std::uint8_t> HashStringToBytes(std::string_view hash);

    HashUtility() = delete;
};

} // namespace KestrumGames::Common::Utility
