#include "base/ServiceOrigin.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvo {
namespace {

TEST(ServiceOrigin, NormalisesAPlainHttpsOrigin) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://org.example.test", "https://org.example.test"},
        {"HTTPS://Org.EXAMPLE.test/", "https://org.example.test"},
        {"https://org.example.test:443", "https://org.example.test"},
        {"https://org.example.test:8443/", "https://org.example.test:8443"},
        {"https://127.0.0.1:4433", "https://127.0.0.1:4433"},
        {"https://[::1]:4433", "https://[::1]:4433"},
    };
    for (const auto& [written, origin] : cases)
        EXPECT_EQ(serviceOrigin(written), origin) << written;
}

TEST(ServiceOrigin, RefusesAnythingButAPlainHttpsOrigin) {
    for (const char* written : {
             "http://org.example.test",
             "org.example.test",
             "https://",
             "https:///",
             "https://user@org.example.test",
             "https://user:secret@org.example.test",
             "https://@org.example.test",
             "https://org.example.test/path",
             "https://org.example.test//",
             "https://org.example.test?",
             "https://org.example.test?a=1",
             "https://org.example.test#",
             "https://org.example.test/#top",
             "https://org.example.test:0",
             "https://org.example.test:70000",
             "https://org.example.test /",
             " https://org.example.test",
             "",
         }) {
        EXPECT_EQ(serviceOrigin(written), std::nullopt) << written;
    }
}

}  // namespace
}  // namespace quelvo
