#include "peers/TestCertificateAuthority.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quelvo::peers {
namespace {

int verify(const std::string& caPath, const std::string& certificatePath) {
    const std::string command = "openssl verify -purpose sslserver -CAfile '" + caPath + "' '" +
                                certificatePath + "' > /dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(TestCertificateAuthority, ServerCertificateVerifiesOnlyAgainstItsOwnAuthority) {
    TestCertificateAuthority authority;
    TestCertificateAuthority stranger;
    EXPECT_EQ(verify(authority.caCertificatePath(), authority.serverCertificatePath()), 0);
    EXPECT_NE(verify(stranger.caCertificatePath(), authority.serverCertificatePath()), 0);
}

}  // namespace
}  // namespace quelvo::peers
