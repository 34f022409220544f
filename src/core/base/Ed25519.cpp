/*
 * Creates, exports and uses Ed25519 keys through OpenSSL's EVP interface, with smart pointers that
 * free the library's objects. Verification answers false for a key or signature it cannot use,
 * while key creation and signing throw a CryptoFailure. Signing and verifying each take a fresh
 * digest context, and failing to get one throws in both.
 */
#include "base/Ed25519.hpp"

#include <openssl/evp.h>

#include "base/CryptoFailure.hpp"
#include "base/RawKey.hpp"

namespace quelvo {

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Context newContext() {
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context) throwCrypto(CryptoFailure::failure);
    return context;
}

std::shared_ptr<EVP_PKEY> publicKeyOf(ByteView raw) {
    if (raw.size() != 32) return nullptr;
    // The library returns null for bytes it refuses; the pointer then tests false, which both
    // callers rely on, and EVP_PKEY_free accepts null.
    return {EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()),
            &EVP_PKEY_free};
}

}  // namespace

bool verifyEd25519(ByteView publicKey, ByteView message, ByteView signature) {
    if (signature.size() != 64) return false;
    const std::shared_ptr<EVP_PKEY> key = publicKeyOf(publicKey);
    if (!key) return false;
    Context context = newContext();
    // Ed25519 does its own hashing, so no digest is named and the message goes in whole, in one
    // call. Only 1 means valid; a library error also ends as false.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

void checkEd25519PublicKey(ByteView publicKey) {
    if (!publicKeyOf(publicKey)) throwCrypto(CryptoFailure::keyFormat);
}

Ed25519PrivateKey Ed25519PrivateKey::generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!key) throwCrypto(CryptoFailure::failure);
    return Ed25519PrivateKey({key, &EVP_PKEY_free});
}

Ed25519PrivateKey Ed25519PrivateKey::fromRaw(ByteView raw) {
    if (raw.size() != 32) throwCrypto(CryptoFailure::keyFormat);
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());
    if (!key) throwCrypto(CryptoFailure::keyFormat);
    return Ed25519PrivateKey({key, &EVP_PKEY_free});
}

Bytes Ed25519PrivateKey::raw() const {
    return rawKey(key_.get(), KeyHalf::privateHalf);
}

Bytes Ed25519PrivateKey::publicKey() const {
    return rawKey(key_.get(), KeyHalf::publicHalf);
}

Bytes Ed25519PrivateKey::sign(ByteView message) const {
    Context context = newContext();
    Bytes signature(64);
    // Goes in as the room available and comes back as the bytes written, hence the check
    // afterwards.
    std::size_t length = signature.size();
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) !=
            1 ||
        length != 64) {
        throwCrypto(CryptoFailure::failure);
    }
    return signature;
}

}  // namespace quelvo
