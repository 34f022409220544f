/*
 * Wraps OpenSSL's one-shot Ed25519 check so that a wrong length, a key or context that could not
 * be made and a bad signature all come back as false.
 */
#include "updates/Ed25519.hpp"

#include <openssl/evp.h>

#include <memory>

namespace quelvo {

bool verifyEd25519(ByteView publicKey, ByteView message, ByteView signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!key || !context) return false;
    // Ed25519 does its own hashing, so no digest is named; OpenSSL may report failure as 0 or a
    // negative number, hence the comparison with 1.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

}  // namespace quelvo
