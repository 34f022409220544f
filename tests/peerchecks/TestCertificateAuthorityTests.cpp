/*
 * Has openssl check a server certificate against the authority that issued it and against an
 * unrelated one.
 */
#include "peers/ChildProcess.hpp"
#include "peers/TestCertificateAuthority.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quelvo::peers {
namespace {

using namespace std::chrono_literals;

bool verifies(const std::string& caPath, const std::string& certificatePath) {
    return ChildProcess::run(
               {"openssl", "verify", "-purpose", "sslserver", "-CAfile", caPath, certificatePath},
               10s)
        .exit.succeeded();
}

TEST(TestCertificateAuthority, ServerCertificateVerifiesOnlyAgainstItsOwnAuthority) {
    TestCertificateAuthority authority;
    TestCertificateAuthority stranger;
    EXPECT_TRUE(verifies(authority.caCertificatePath(), authority.serverCertificatePath()));
    // False stands for any failing exit of openssl; the passing check above, with the same
    // certificate, ties this one to the authority.
    EXPECT_FALSE(verifies(stranger.caCertificatePath(), authority.serverCertificatePath()));
}

}  // namespace
}  // namespace quelvo::peers
