#include "base/OrganizationSecret.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quelvo {
namespace {

const std::string body43 = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde";

TEST(OrganizationSecret, AcceptsThePrefixAndFortyThreeTokenCharacters) {
    ASSERT_EQ(body43.size(), 43u);
    EXPECT_TRUE(validOrganizationSecret("qod_" + body43, "qod_"));
    EXPECT_TRUE(validOrganizationSecret("qoat_" + body43, "qoat_"));
}

TEST(OrganizationSecret, RefusesEveryOtherForm) {
    const std::string prefix = "qod_";
    for (const std::string& value : {
             prefix + body43.substr(0, 42),
             prefix + body43 + "f",
             "qox_" + body43,
             "qoat_" + body43.substr(0, 42),
             body43.substr(0, 4) + body43,
             prefix + body43.substr(0, 42) + "+",
             prefix + body43.substr(0, 42) + "/",
             prefix + body43.substr(0, 42) + "=",
             prefix + body43.substr(0, 42) + " ",
             // A non-ASCII letter, also when the byte count would fit.
             prefix + body43.substr(0, 41) + "\u00e9",
             prefix + body43.substr(0, 42) + "\u00e9",
             std::string(),
         }) {
        EXPECT_FALSE(validOrganizationSecret(value, prefix)) << value;
    }
}

}  // namespace
}  // namespace quelvo
