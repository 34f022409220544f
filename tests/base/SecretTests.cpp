#include "base/Secret.hpp"

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quelvo {
namespace {

// A record as the clients describe theirs: the identifier shows, the token does not.
struct DeviceCredential {
    std::string deviceId;
    Secret token;
};

std::ostream& operator<<(std::ostream& out, const DeviceCredential& credential) {
    return out << "DeviceCredential(deviceID: " << credential.deviceId
               << ", token: " << credential.token << ")";
}

TEST(Secret, NeverPrintsItsValue) {
    const DeviceCredential credential{"6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                      Secret("qdt_supersecretvalue")};
    std::ostringstream stream;
    stream << credential;
    EXPECT_EQ(stream.str(),
              "DeviceCredential(deviceID: 6F9619FF-8B86-D011-B42D-00C04FC964FF, token: "
              "[redacted])");
    EXPECT_EQ(fmt::format("token={} padded={:>12}", credential.token, credential.token),
              "token=[redacted] padded=  [redacted]");
    EXPECT_EQ(::testing::PrintToString(credential.token).find("supersecret"), std::string::npos);
    EXPECT_EQ(credential.token.reveal(), "qdt_supersecretvalue");
}

TEST(Secret, ComparesByValue) {
    EXPECT_EQ(Secret("abc"), Secret("abc"));
    EXPECT_NE(Secret("abc"), Secret("abd"));
    EXPECT_NE(Secret("abc"), Secret("abcd"));
    EXPECT_TRUE(Secret().empty());
}

}  // namespace
}  // namespace quelvo
