/*
 * Checks that a UUID is read from its hyphenated text form in either letter case and printed back,
 * that other spellings are refused, and that generated values are distinct and well formed.
 */
#include "base/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quelvo {
namespace {

TEST(Uuid, WritesUpperAndLowerCaseText) {
    const auto uuid = Uuid::parse("6f9619FF-8b86-D011-b42d-00C04FC964FF");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->upperText(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(uuid->lowerText(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(Uuid::parse(uuid->lowerText()), uuid);
    EXPECT_EQ(uuid->bytes()[0], 0x6f);
    EXPECT_EQ(uuid->bytes()[15], 0xff);
}

TEST(Uuid, ParsesOnlyTheCanonicalForm) {
    // The shifted hyphen, the plus sign and the G keep the length at 36, so a length check alone
    // would accept them.
    for (const char* text : {
             "6F9619FF8B86D011B42D00C04FC964FF",
             "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
             "urn:uuid:6F9619FF-8B86-D011-B42D-00C04FC964FF",
             " 6F9619FF-8B86-D011-B42D-00C04FC964FF",
             "6F9619FF-8B86-D011-B42D-00C04FC964F",
             "6F9619FF-8B86-D011-B42D-00C04FC964FFF",
             "6F9619FF-8B86-D011-B42D-00C04FC964FG",
             "6F9619F-F8B86-D011-B42D-00C04FC964FF",
             "6F9619FF+8B86-D011-B42D-00C04FC964FF",
             "",
         }) {
        EXPECT_EQ(Uuid::parse(text), std::nullopt) << text;
    }
}

TEST(Uuid, GeneratesDistinctVersionFourUuids) {
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const Uuid uuid = Uuid::random();
        // Byte 6 holds the version in its high four bits and byte 8 the variant in its top two:
        // 0x4A >> 4 is 4, and 0xB3 >> 6 is 2.
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
        EXPECT_TRUE(seen.insert(uuid).second);
    }
}

}  // namespace
}  // namespace quelvo
