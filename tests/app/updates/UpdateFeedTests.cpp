/*
 * Checks how UpdateFeed turns feed text and signature text into values, without any network. A
 * good item and enclosure are read back field by field, and a table of malformed feeds must then
 * fail with one and the same error code.
 */
#include <gtest/gtest.h>

#include "base/ByteEncoding.hpp"
#include "updates/UpdateError.hpp"
#include "updates/UpdateFeed.hpp"

namespace quelvo::updates_test {
namespace {

// The right length but signed by no key: parsing looks at the form only.
const std::string signature = base64::encode(Bytes(64, 9));

// Takes the attributes as plain text, so a case can leave one out or misspell its value.
std::string feedWith(const std::string& item, const std::string& enclosure) {
    return "<feed><item " + item + "><enclosure " + enclosure + "/></item></feed>";
}

const std::string goodItem = "build=\"43\" version=\"1.4.0\" architecture=\"x86_64\"";
const std::string goodEnclosure =
    "url=\"https://updates.quelvo.test/a.tar.gz\" length=\"1200\" signature=\"" + signature + "\"";

TEST(UpdateFeedTest, ReadsTheOneItemWithItsEnclosure) {
    const UpdateItem item =
        UpdateFeed::parse(feedWith(goodItem + " channel=\"beta\"", goodEnclosure));
    EXPECT_EQ(item.build, "43");
    EXPECT_EQ(item.version, "1.4.0");
    EXPECT_EQ(item.architecture, "x86_64");
    EXPECT_EQ(item.channel, "beta");
    EXPECT_EQ(item.url, "https://updates.quelvo.test/a.tar.gz");
    EXPECT_EQ(item.length, 1200);
    EXPECT_EQ(item.signature, Bytes(64, 9));
    // A missing channel is read as no value, not as an empty string.
    EXPECT_EQ(UpdateFeed::parse(feedWith(goodItem, goodEnclosure)).channel, std::nullopt);
}

TEST(UpdateFeedTest, RefusesEveryOtherShape) {
    const std::string url = "url=\"https://updates.quelvo.test/a.tar.gz\" ";
    // The underscore is needed because `signed` is a keyword.
    const std::string signed_ = " signature=\"" + signature + "\"";
    // Lengths must be plain digits from 1 up to a gigabyte: "+5" and "5 MB" fail, and 1073741825
    // is one more than 2^30.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "feed"},
        {"another root", "<updates><item/></updates>"},
        {"no item", "<feed/>"},
        {"no enclosure", "<feed><item " + goodItem + "/></feed>"},
        {"two enclosures", "<feed><item " + goodItem + "><enclosure " + goodEnclosure +
                               "/><enclosure " + goodEnclosure + "/></item></feed>"},
        {"no build", feedWith("version=\"1\" architecture=\"x86_64\"", goodEnclosure)},
        {"empty architecture",
         feedWith("build=\"4\" version=\"1\" architecture=\"\"", goodEnclosure)},
        {"no length", feedWith(goodItem, url + signed_)},
        {"length zero", feedWith(goodItem, url + "length=\"0\"" + signed_)},
        {"length with a sign", feedWith(goodItem, url + "length=\"+5\"" + signed_)},
        {"length in words", feedWith(goodItem, url + "length=\"5 MB\"" + signed_)},
        {"length above a gigabyte", feedWith(goodItem, url + "length=\"1073741825\"" + signed_)},
        {"63-byte signature", feedWith(goodItem, url + "length=\"5\" signature=\"" +
                                                     base64::encode(Bytes(63, 1)) + "\"")},
        {"signature not Base64", feedWith(goodItem, url + "length=\"5\" signature=\"%%%%\"")},
        {"document type",
         "<!DOCTYPE feed [<!ENTITY e \"x\">]>" + feedWith(goodItem, goodEnclosure)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        try {
            UpdateFeed::parse(text);
            // Does not end the test, so the remaining cases still run and the trace names the one
            // that was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.domain(), softwareUpdateDomain);
            EXPECT_EQ(error.code(), int(UpdateFailure::feedInvalid));
        }
    }
}

TEST(UpdateFeedTest, TheFeedSignatureIsSixtyFourBytesOfStrictBase64) {
    EXPECT_EQ(UpdateFeed::signature(signature + "\n"), Bytes(64, 9));
    // One byte too many, a leading space and an empty text all fail, although the line end above
    // is accepted.
    for (const std::string& text :
         {base64::encode(Bytes(65, 9)), std::string(" ") + signature, std::string()}) {
        EXPECT_THROW(UpdateFeed::signature(text), UpdateError) << text;
    }
}

}  // namespace
}  // namespace quelvo::updates_test
