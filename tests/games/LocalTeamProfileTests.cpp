/*
 * Checks the JSON form of LocalTeamProfile, its defaults and its equality. Small helpers build the
 * input: pngHeader makes just enough of a PNG to be accepted as a logo, profileJson makes the text
 * of a profile, and decode reads such text back. Written text is compared whole, so the order of
 * keys is part of what is tested, and one written profile is decoded again to close the circle.
 */
#include "games/LocalTeamProfile.hpp"

#include <gtest/gtest.h>

#include "base/JsonWriter.hpp"

namespace quelvo {
namespace {

// The highest byte comes first, as PNG stores its numbers: 4097 becomes 00 00 10 01. The casts are
// needed because a braced list of char does not accept narrowing.
std::string bigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xff),
            static_cast<char>(value >> 8 & 0xff), static_cast<char>(value & 0xff)};
}

// The opening of a PNG file announcing its size; the profile reads no further.
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    // The lengths 8 and 5 are given because the last literal contains zero bytes; without its
    // length the string would stop after two bytes. The 13 is the size of the IHDR data: 4 for the
    // width, 4 for the height and 5 for the rest.
    const std::string head = std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian32(13) + "IHDR" +
                             bigEndian32(width) + bigEndian32(height) +
                             std::string("\x08\x06\0\0\0", 5);
    return {head.begin(), head.end()};
}

// The profile is wrapped in an object under the key "team", so that it is read as a required
// field, the way a nested value is.
LocalTeamProfile decode(const std::string& json) {
    return parseJsonObject(R"({"team":)" + json + "}", 16 << 20).required<LocalTeamProfile>("team");
}

// Kept in capitals because the writer puts out ids that way and the tests compare the text
// exactly.
const std::string idText = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The extra text goes in unchanged before the closing brace, so it must be empty or begin with a
// comma.
std::string profileJson(const std::string& extra) {
    return R"({"id":")" + idText +
           R"(","name":"Tigers","mascot":"Stripes","primary":"#17365D","secondary":"#F0B429")" +
           extra + "}";
}

TEST(LocalTeamProfile, StartsWithTheDefaultColoursAndAFreshIdentity) {
    const LocalTeamProfile a;
    const LocalTeamProfile b;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.mascot, "");
    EXPECT_EQ(a.primary, "#17365D");
    EXPECT_EQ(a.secondary, "#F0B429");
    EXPECT_EQ(a.logo, std::nullopt);
}

// An empty mascot is still written, while an absent logo leaves out its key altogether.
TEST(LocalTeamProfile, WritesItsKeysInTheirOrderAndTheLogoOnlyWhenThereIsOne) {
    LocalTeamProfile profile;
    profile.id = *Uuid::parse(idText);
    profile.name = "Tigers";
    EXPECT_EQ(writeJson(toJson(profile)),
              R"({"id":")" + idText +
                  R"(","name":"Tigers","mascot":"","primary":"#17365D","secondary":"#F0B429"})");

    profile.logo = Bytes(pngHeader(64, 64));
    const std::string written = writeJson(toJson(profile));
    EXPECT_EQ(written, R"({"id":")" + idText +
                           R"(","name":"Tigers","mascot":"","primary":"#17365D","secondary":)"
                           R"("#F0B429","logo":")" +
                           base64::encode(*profile.logo) + R"("})");
    EXPECT_EQ(decode(written), profile);
}

TEST(LocalTeamProfile, ReadsTheJsonForm) {
    const Bytes logo = pngHeader(256, 256);
    // A null logo reads the same as a missing one, and an unknown key is ignored.
    struct Case {
        std::string extra;
        std::optional<Bytes> logo;
    } const cases[] = {
        {"", std::nullopt},
        {R"(,"logo":null)", std::nullopt},
        {R"(,"logo":")" + base64::encode(logo) + "\"", logo},
        {R"(,"tagline":"ignored")", std::nullopt},
    };
    for (const Case& c : cases) {
        const LocalTeamProfile profile = decode(profileJson(c.extra));
        EXPECT_EQ(profile.id, *Uuid::parse(idText)) << c.extra;
        EXPECT_EQ(profile.name, "Tigers");
        EXPECT_EQ(profile.mascot, "Stripes");
        EXPECT_EQ(profile.logo, c.logo) << c.extra;
    }
    // Colours are kept as written, valid or not.
    const auto odd = decode(R"({"id":")" + idText +
                            R"(","name":"","mascot":"","primary":"red","secondary":""})");
    EXPECT_EQ(odd.primary, "red");
}

TEST(LocalTeamProfile, RefusesAnUnreadableProfile) {
    const std::string pngBase64 = base64::encode(pngHeader(16, 16));
    // The first five cases have a missing, malformed or wrongly typed field; the rest spoil the
    // logo. Dropping one character leaves a base64 length that is no multiple of four, the GIF is
    // valid base64 but no PNG, and 4097 is too wide. The run of 7 << 20 letters is well-formed
    // base64 too, for over five million zero bytes.
    const std::string cases[] = {
        R"({"name":"T","mascot":"","primary":"#17365D","secondary":"#F0B429"})",
        R"({"id":"not-a-uuid","name":"T","mascot":"","primary":"#17365D","secondary":"#F0B429"})",
        R"({"id":")" + idText + R"(","name":"T","primary":"#17365D","secondary":"#F0B429"})",
        R"({"id":")" + idText + R"(","name":7,"mascot":"","primary":"#17365D","secondary":"x"})",
        R"({"id":")" + idText + R"(","name":"T","mascot":null,"primary":"a","secondary":"b"})",
        profileJson(R"(,"logo":"not base64!")"),
        profileJson(R"(,"logo":")" + pngBase64.substr(1) + "\""),
        profileJson(R"(,"logo":")" + base64::encode(asBytes("GIF89a....")) + "\""),
        profileJson(R"(,"logo":")" + base64::encode(pngHeader(4097, 16)) + "\""),
        profileJson(R"(,"logo":")" + std::string(7 << 20, 'A') + "\""),
        profileJson(R"(,"logo":12)"),
    };
    for (const std::string& json : cases) {
        // The message is cut to 120 characters, since one case is several megabytes long.
        EXPECT_THROW(decode(json), JsonError) << json.substr(0, 120);
    }
}

TEST(LocalTeamProfile, ComparesEveryField) {
    LocalTeamProfile a;
    a.name = "Tigers";
    LocalTeamProfile sameButId = a;
    sameButId.id = Uuid::random();
    EXPECT_NE(a, sameButId);

    LocalTeamProfile withLogo = a;
    // Bytes{} sets a logo that is present but empty, which differs from having none. A bare {}
    // would clear the optional instead.
    withLogo.logo = Bytes{};
    EXPECT_NE(a, withLogo);
    LocalTeamProfile otherLogo = a;
    otherLogo.logo = Bytes{1};
    EXPECT_NE(withLogo, otherLogo);
    EXPECT_EQ(a, LocalTeamProfile(a));
}

}  // namespace
}  // namespace quelvo
