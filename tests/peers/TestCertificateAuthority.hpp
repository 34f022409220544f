#pragma once

#include <string>
#include <vector>

namespace quelvo::peers {

// A certificate authority made when a test starts, and a server certificate it signed for
// 127.0.0.1, localhost and any further host names given. Clients under test trust it only
// through their own configuration; a second instance is an authority they must refuse.
class TestCertificateAuthority {
  public:
    explicit TestCertificateAuthority(const std::vector<std::string>& hostNames = {});
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& folder() const { return folder_; }
    const std::string& caCertificatePath() const { return caCertificatePath_; }
    const std::string& serverCertificatePath() const { return serverCertificatePath_; }
    const std::string& serverKeyPath() const { return serverKeyPath_; }

  private:
    std::string folder_;
    std::string caCertificatePath_;
    std::string serverCertificatePath_;
    std::string serverKeyPath_;
};

}  // namespace quelvo::peers
