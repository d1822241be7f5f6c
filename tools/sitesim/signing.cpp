/*
 * Signs module bytes with a fixed Ed25519 demo key through OpenSSL's one-shot EVP_DigestSign and
 * returns the signature as padded base64, which base64() builds by hand. signModule signs the
 * version text, a line feed and the bytes as one message, so a verifier must rebuild exactly that
 * message. A failure in key creation, context setup or signing yields an empty string.
 */
#include "signing.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace sitesim {

namespace {

// The demo key's private half (the raw 32-byte seed). Generated for the simulator; never a secret
// of anything real.
constexpr std::array<unsigned char, 32> DemoPrivateKey = {
    0x12, 0x0e, 0xb4, 0xba, 0xc6, 0x30, 0x99, 0x43, 0x28, 0x21, 0x8b, 0xaf, 0xbb, 0xdd, 0x42, 0x7f,
    0x3c, 0xb9, 0xf0, 0xe7, 0x61, 0x33, 0xa1, 0x41, 0xd6, 0x63, 0xb2, 0x68, 0xbc, 0xa4, 0xc2, 0xbf};

} // namespace

// Packs each three bytes into a 24-bit number and emits its four 6-bit groups; a tail of one or
// two bytes gives two or three characters plus "==" or "=". Example: "M" (0x4D) gives n =
// 0x4D0000, groups 19 and 16, so "TQ==". Empty input gives an empty string.
std::string base64(std::string_view bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += Alphabet[(n >> 6) & 63];
        out += Alphabet[n & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned n =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += Alphabet[(n >> 18) & 63];
        out += Alphabet[(n >> 12) & 63];
        out += Alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string signModule(std::string_view version, std::string_view bytes)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, DemoPrivateKey.data(), DemoPrivateKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs in one pass over the whole message, so the digest argument stays null and no
    // update calls are used.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    std::string message(version);
    message += '\n';
    message += bytes;
    // Ed25519 signatures are 64 bytes; length goes in as the buffer size and comes back as the
    // bytes written.
    std::array<unsigned char, 64> signature{};
    size_t length = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        return {};
    return base64(std::string_view(reinterpret_cast<const char*>(signature.data()), length));
}

} // namespace sitesim
