/*
 * Wraps OpenSSL's EVP calls for random bytes, key derivation and authenticated encryption. Sealing
 * and opening share one helper that checks sizes and starts a cipher context, then feed the
 * associated data before the payload, an order GCM requires, and deal with the tag last. Contexts
 * sit in a unique_ptr, so a throw frees them.
 */
#include "base/SymmetricCrypto.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

#include "base/CryptoFailure.hpp"

namespace quelvo {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OpenSSL gets bare pointers and reads 32 key bytes and 12 nonce bytes whatever the views'
// lengths, so both are checked first.
CipherContext aesGcm(ByteView key, ByteView nonce, bool encrypt) {
    if (key.size() != 32 || nonce.size() != aesGcmNonceSize)
        throwCrypto(CryptoFailure::parameterSize);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(),
                                      nonce.data(), encrypt ? 1 : 0) != 1) {
        throwCrypto(CryptoFailure::failure);
    }
    return context;
}

void addAssociatedData(EVP_CIPHER_CTX* context, ByteView data) {
    int length = 0;
    // A null output pointer marks the input as associated data: authenticated, not encrypted.
    if (EVP_CipherUpdate(context, nullptr, &length, data.data(), static_cast<int>(data.size())) !=
        1) {
        throwCrypto(CryptoFailure::failure);
    }
}

}  // namespace

Bytes secureRandomBytes(std::size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1)
        throwCrypto(CryptoFailure::failure);
    return out;
}

Bytes hkdfSha256(ByteView keyMaterial, ByteView salt, ByteView info, std::size_t length) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
    Bytes out(length);
    std::size_t written = length;
    // The || chain stops at the first failing call. A length above 255 * 32 = 8160 bytes, the
    // limit of HKDF with SHA-256, makes the derivation fail and so throws.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) !=
            1 ||
        EVP_PKEY_CTX_set1_hkdf_key(context.get(), keyMaterial.data(),
                                   static_cast<int>(keyMaterial.size())) != 1 ||
        EVP_PKEY_CTX_add1_hkdf_info(context.get(), info.data(), static_cast<int>(info.size())) !=
            1 ||
        EVP_PKEY_derive(context.get(), out.data(), &written) != 1 || written != length) {
        throwCrypto(CryptoFailure::failure);
    }
    return out;
}

Bytes aesGcmSeal(ByteView key, ByteView plaintext, ByteView associatedData) {
    // A fresh nonce per call matters because repeating one under the same key breaks GCM. It
    // doubles as the first 12 bytes of the output.
    Bytes out = secureRandomBytes(aesGcmNonceSize);
    CipherContext context = aesGcm(key, out, true);
    addAssociatedData(context.get(), associatedData);
    // The cipher context has taken the nonce by now, so the resize may move the buffer. Five
    // plaintext bytes give 12 + 5 + 16 = 33.
    out.resize(aesGcmNonceSize + plaintext.size() + aesGcmTagSize);
    int length = 0;
    if (EVP_CipherUpdate(context.get(), out.data() + aesGcmNonceSize, &length, plaintext.data(),
                         static_cast<int>(plaintext.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + aesGcmNonceSize + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, aesGcmTagSize,
                            out.data() + aesGcmNonceSize + plaintext.size()) != 1) {
        throwCrypto(CryptoFailure::failure);
    }
    return out;
}

Bytes aesGcmOpen(ByteView key, ByteView sealed, ByteView associatedData) {
    // Without this test the subtraction below would wrap around for short input. A 33-byte input
    // splits into nonce 0 to 11, body 12 to 16 and tag 17 to 32.
    if (sealed.size() < aesGcmNonceSize + aesGcmTagSize) throwCrypto(CryptoFailure::parameterSize);
    const ByteView nonce = sealed.first(aesGcmNonceSize);
    const ByteView body =
        sealed.subspan(aesGcmNonceSize, sealed.size() - aesGcmNonceSize - aesGcmTagSize);
    Bytes tag(sealed.end() - aesGcmTagSize, sealed.end());
    CipherContext context = aesGcm(key, nonce, false);
    addAssociatedData(context.get(), associatedData);
    Bytes plaintext(body.size());
    int length = 0;
    if (EVP_CipherUpdate(context.get(), plaintext.data(), &length, body.data(),
                         static_cast<int>(body.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, aesGcmTagSize, tag.data()) != 1) {
        throwCrypto(CryptoFailure::failure);
    }
    // The final call compares the tag set above; until it succeeds the plaintext is unverified and
    // stays local.
    if (EVP_CipherFinal_ex(context.get(), plaintext.data() + length, &length) != 1)
        throwCrypto(CryptoFailure::authentication);
    return plaintext;
}

}  // namespace quelvo
