/*
 * Converts between bytes and hexadecimal text, and hashes bytes with OpenSSL's one-shot digest
 * call. CreateHash passes its digest through HashBytesToString, and HashStringToBytes reverses
 * that text form.
 */
#include "framework/utilities/HashUtility.h"

#include "engine/base/Exceptions.h"
#include "engine/text/Hex.h"

#include <openssl/evp.h>

namespace KestrumGames::Common::Utility {

namespace {
// Returns 0 to 15, or -1 for any other character, which the caller must test before shifting.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string HashUtility::CreateHash(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The length check ensures that exactly 16 bytes of the larger buffer are passed on.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
        length != static_cast<unsigned>(HashBytesLength))
        throw engine::InvalidOperationException("The MD5 digest is not available from the crypto library.");
    return HashBytesToString(std::span<const std::uint8_t>(digest, length));
}

std::string HashUtility::HashBytesToString(std::span<const std::uint8_t> bytes) { return engine::ToHexLower(bytes); }

std::vector<std::uint8_t> HashUtility::HashStringToBytes(std::string_view hash) {
    std::vector<std::uint8_t> out(hash.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int high = HexValue(hash[2 * i]), low = HexValue(hash[2 * i + 1]);
        if (high < 0 || low < 0)
            throw engine::FormatException("Could not find any recognizable digits in '" +
                                          std::string(hash.substr(2 * i, 2)) + "'.");
        // The first digit is the high half: "a7" gives 10 and 7, so 10 * 16 + 7 = 167.
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return out;
}

} // namespace KestrumGames::Common::Utility
