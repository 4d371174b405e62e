#pragma once
// SHA-256 digests (FIPS 180-4), for checksums that must resist tampering.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Sha256 {
public:
    static constexpr size_t DigestLength = 32;
    using Digest = std::array<std::uint8_t, DigestLength>;

    static Digest Hash(std::span<const std::uint8_t> bytes);
    // The digest of the text's bytes (UTF-8 as stored).
    static Digest Hash(std::string_view text);
    // 64 lower-case hexadecimal digits, high nibble first (engine::ToHexLower of the digest).
    static std::string HexDigest(std::string_view text);

    Sha256() = delete;
};

} // namespace engine
