/*
 * Wraps OpenSSL's X25519 so that a fresh key can give out its raw public half and derive a shared
 * secret from a peer's raw public key, with refusals thrown as CryptoFailure.
 */
#include "base/X25519PrivateKey.hpp"

#include <openssl/evp.h>

#include "base/CryptoFailure.hpp"
#include "base/RawKey.hpp"

namespace quelvo {

X25519PrivateKey X25519PrivateKey::generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    if (!key) throwCrypto(CryptoFailure::failure);
    return X25519PrivateKey({key, &EVP_PKEY_free});
}

Bytes X25519PrivateKey::publicKey() const {
    return rawKey(key_.get(), KeyHalf::publicHalf);
}

Bytes X25519PrivateKey::sharedSecret(ByteView peer) const {
    if (peer.size() != 32) throwCrypto(CryptoFailure::keyFormat);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> peerKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), peer.size()),
        &EVP_PKEY_free);
    if (!peerKey) throwCrypto(CryptoFailure::keyFormat);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new(key_.get(), nullptr), &EVP_PKEY_CTX_free);
    Bytes secret(32);
    std::size_t length = secret.size();
    // The context has to be initialised before the peer is set, and the peer set before deriving;
    // the || chain keeps that order and stops at the first refusal. length goes in as the buffer's
    // capacity and comes back as the bytes written, hence the last test.
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
        EVP_PKEY_derive_set_peer(context.get(), peerKey.get()) != 1 ||
        EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length != 32) {
        throwCrypto(CryptoFailure::keyAgreement);
    }
    return secret;
}

}  // namespace quelvo
