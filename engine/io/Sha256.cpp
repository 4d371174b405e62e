/*
 * Computes digests in one call to OpenSSL; the text overloads view their characters as bytes and
 * end in the span overload.
 */
#include "engine/io/Sha256.h"

#include "engine/base/Exceptions.h"
#include "engine/text/Hex.h"

#include <openssl/evp.h>

namespace engine {

Sha256::Digest Sha256::Hash(std::span<const std::uint8_t> bytes) {
    Digest digest{};
    unsigned int length = 0;
    // A digest of another length is refused too, so callers get 32 filled bytes or an exception.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != DigestLength)
        throw InvalidOperationException("The SHA-256 digest is not available from the crypto library.");
    return digest;
}

Sha256::Digest Sha256::Hash(std::string_view text) {
    return Hash(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Sha256::HexDigest(std::string_view text) { return ToHexLower(Hash(text)); }

} // namespace engine
