/*
 * Pins down the text encodings of bytes: hex in both letter cases, Base64 with strict padding, and
 * SHA-256 digests as hex. Valid text must decode to the exact bytes, while malformed text must
 * give nullopt and not a partial result.
 */
#include "base/ByteEncoding.hpp"

#include <gtest/gtest.h>

#include "base/Sha256.hpp"

namespace quelvo {
namespace {

TEST(Hex, EncodesAndDecodes) {
    const Bytes bytes{0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(hex::encode(bytes), "000fa5ff");
    EXPECT_EQ(hex::encode(bytes, hex::LetterCase::upper), "000FA5FF");
    EXPECT_EQ(hex::decode("000fa5ff"), bytes);
    EXPECT_EQ(hex::decode("000FA5fF"), bytes);
    EXPECT_EQ(hex::decode(""), Bytes{});
}

TEST(Hex, RefusesAnythingButPairsOfDigits) {
    // Odd lengths fail for want of a pair. "0x00", "+1" and "-1" have an even length and would
    // pass a lenient number parser, so they show that each character must be a hex digit.
    for (const char* text : {"0", "abc", "0x00", "+1", "-1", "0g", " 00", "00 ", "0 0", "zz"}) {
        EXPECT_EQ(hex::decode(text), std::nullopt) << text;
    }
}

TEST(Hex, DecodesOneByteFromExactlyTwoDigits) {
    EXPECT_EQ(hex::decodeByte("60"), 0x60);
    EXPECT_EQ(hex::decodeByte("fF"), 0xff);
    EXPECT_EQ(hex::decodeByte("0a"), 0x0a);
    for (const char* text : {"", "6", "600", "+F", "-1", " F", "F ", "0x", "g0"}) {
        EXPECT_EQ(hex::decodeByte(text), std::nullopt) << text;
    }
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The lengths 1 to 6 cover both paddings and none. The last row reaches the two symbols of the
    // alphabet: fb ff bf splits into the six-bit values 62, 63, 62, 63, which are "+/+/".
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64::encode(asBytes(c.bytes)), c.text);
        const auto decoded = base64::decode(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.bytes);
    }
}

TEST(Base64, RefusesWhiteSpaceJunkAndWrongPadding) {
    // In "Zh==" the h is 33, binary 100001, and a single byte uses just its top two bits. The four
    // left over are 0001, so the text is refused, though "Zg==" with zeros there is valid.
    for (const char* text : {
             "Zg",        // padding missing
             "Zg=",       // padding short
             "Zg===",     // padding long
             "Z===",      // one data character
             "====",      // padding only
             "Zm9v\n",    // line break
             "Zm 9v",     // space
             " Zm9v",     // leading space
             "Zm9-",      // URL-safe alphabet
             "Zm9_",      //
             "Zm9*",      // junk
             "Zg==Zm9v",  // padding in the middle
             "Zm=v",      // padding inside a group
             "Zh==",      // unused bits not zero
             "Zm9=",      //
         }) {
        EXPECT_EQ(base64::decode(text), std::nullopt) << text;
    }
}

TEST(Sha256, MatchesTheStandardVectors) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex::encode(sha256(asBytes("abc"))), sha256Hex("abc"));
}

}  // namespace
}  // namespace quelvo
