/*
 * Builds a throwaway chain with OpenSSL: a self-signed P-256 authority, then a server certificate
 * signed with its key. Both certificates and the server's key go as PEM files into a temporary
 * folder that the destructor removes. The authority's own key is never written and lives only as
 * long as the constructor runs, so nothing more can be signed afterwards. The helpers report
 * failure through check, which throws.
 */
#include "peers/TestCertificateAuthority.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::peers {
namespace {

// Turns an OpenSSL free function into a stateless deleter type, so a unique_ptr also releases its
// object when check throws half way.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* pointer) const {
        Free(pointer);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate authority: ") + what);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The context names both certificates because values such as "hash" and "keyid:always" are worked
// out from them; the subject's public key must therefore be set before this is called.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    // The certificate stores its own copy, so the extension is still ours to free; -1 appends it
    // after those already there.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A null issuer makes a self-signed certificate: it then names itself as issuer, and issuerKey
// must be the private half of the same key.
Certificate makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer,
                            EVP_PKEY* issuerKey, bool authority,
                            const std::vector<std::string>& hostNames = {}) {
    Certificate certificate(X509_new());
    X509* cert = certificate.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial has at most 127 bits, so its DER form needs no leading
    // zero byte and stays within 16 bytes.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    // Starting an hour in the past tolerates a clock that runs slightly behind; the end is two
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (authority) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Copies the issuer's subject key identifier, which the authority's certificate must
        // already carry.
        addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        std::string names = "IP:127.0.0.1,DNS:localhost";
        for (const std::string& host : hostNames) names += ",DNS:" + host;
        addExtension(cert, signer, NID_subject_alt_name, names.c_str());
    }
    // Signing comes last because the signature covers everything set above; a later change would
    // invalidate it.
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signing");
    return certificate;
}

void writePem(const std::string& path, const auto& write) {
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "writing a PEM file");
    // The PEM writers return 1 on success. The result is kept until the file is closed, so a
    // failure does not leak the handle.
    const bool ok = write(file) == 1;
    std::fclose(file);
    check(ok, "PEM encoding");
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::vector<std::string>& hostNames) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelvo-ca.XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    folder_ = pattern;
    caCertificatePath_ = folder_ + "/ca.pem";
    serverCertificatePath_ = folder_ + "/server.pem";
    serverKeyPath_ = folder_ + "/server-key.pem";

    Key caKey = makeKey();
    Certificate ca = makeCertificate("Quelvo Test CA", caKey.get(), nullptr, caKey.get(), true);
    Key serverKey = makeKey();
    Certificate server =
        makeCertificate("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), false, hostNames);

    writePem(caCertificatePath_, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    writePem(serverCertificatePath_, [&](FILE* f) { return PEM_write_X509(f, server.get()); });
    writePem(serverKeyPath_, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

TestCertificateAuthority::~TestCertificateAuthority() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quelvo::peers
