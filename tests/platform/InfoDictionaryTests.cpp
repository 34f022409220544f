/*
 * Checks how a JSON object file is read into an InfoDictionary and what its typed getters answer.
 * The fixture writes each text to a file of its own folder and reads it back, so the tests go
 * through the file reader as well as the getters. A getter gives nothing both for a missing key
 * and for a value of another type; contains tells the two apart. An absent file reads as empty,
 * while a file that holds something other than an object throws. The last test reads the installed
 * file instead.
 */
#include "platform/InfoDictionary.hpp"

#include <gtest/gtest.h>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

class InfoDictionaryTest : public testing::Test {
  protected:
    // The text goes through a real file, so a parse failure surfaces here as the exception that
    // read throws.
    InfoDictionary readInfo(const std::string& text) {
        return InfoDictionary::read(temporary.write("Info.json", text));
    }

    peers::TemporaryFolder temporary;
};

TEST_F(InfoDictionaryTest, ReadsEachTypeAndCountsAnotherTypeAsAbsent) {
    const InfoDictionary info = readInfo(R"({
        "QuelvoAdHocEnabled": false,
        "QuelvoEmbeddedScoringEnabled": "true",
        "QuelvoReleaseChannel": "private-next-pilot",
        "QuelvoUpdateChannel": 1,
        "Count": 16,
        "Fraction": 1.5,
        "QuelvoLocalRules": ["basketball", "soccer"],
        "Mixed": ["a", 1],
        "QuelvoNFHSGameSchools": {"game": "school"},
        "QuelvoScoringRehearsal": {"pageHost": "score.example.test", "enabled": true},
        "QuelvoOrganizationScopes": [{"id": "a"}, {"id": "b"}],
        "NotAllDictionaries": [{"id": "a"}, "b"]
    })");

    EXPECT_EQ(info.boolean("QuelvoAdHocEnabled"), false);
    // The text "true" is not taken for the boolean true.
    EXPECT_EQ(info.boolean("QuelvoEmbeddedScoringEnabled"), std::nullopt);
    EXPECT_EQ(info.string("QuelvoReleaseChannel"), "private-next-pilot");
    EXPECT_EQ(info.string("QuelvoUpdateChannel"), std::nullopt);
    EXPECT_TRUE(info.contains("QuelvoUpdateChannel"));
    EXPECT_EQ(info.integer("Count"), 16);
    // A fraction is not cut down to 1, and on the next line false is not read as 0.
    EXPECT_EQ(info.integer("Fraction"), std::nullopt);
    EXPECT_EQ(info.integer("QuelvoAdHocEnabled"), std::nullopt);
    EXPECT_EQ(info.stringArray("QuelvoLocalRules"), (StringArray{"basketball", "soccer"}));
    // One element of another type makes the whole array absent; "a" is not returned alone.
    EXPECT_EQ(info.stringArray("Mixed"), std::nullopt);
    EXPECT_EQ(info.stringArray("QuelvoReleaseChannel"), std::nullopt);
    EXPECT_EQ(info.stringDictionary("QuelvoNFHSGameSchools"),
              (StringDictionary{{"game", "school"}}));
    EXPECT_EQ(info.stringDictionary("QuelvoScoringRehearsal"), std::nullopt);

    const auto rehearsal = info.dictionary("QuelvoScoringRehearsal");
    ASSERT_TRUE(rehearsal);
    EXPECT_EQ(rehearsal->string("pageHost"), "score.example.test");
    EXPECT_EQ(rehearsal->boolean("enabled"), true);
    EXPECT_EQ(info.dictionary("QuelvoLocalRules"), std::nullopt);

    const auto scopes = info.dictionaryArray("QuelvoOrganizationScopes");
    // Stops the test here when the array is absent, since the lines below dereference it.
    ASSERT_TRUE(scopes);
    ASSERT_EQ(scopes->size(), 2u);
    EXPECT_EQ((*scopes)[1].string("id"), "b");
    EXPECT_EQ(info.dictionaryArray("NotAllDictionaries"), std::nullopt);
    EXPECT_EQ(info.dictionaryArray("QuelvoNFHSGameSchools"), std::nullopt);

    EXPECT_EQ(info.boolean("Missing"), std::nullopt);
    EXPECT_FALSE(info.contains("Missing"));
}

TEST_F(InfoDictionaryTest, AMissingFileIsTheEmptyDictionary) {
    const InfoDictionary info = InfoDictionary::read(temporary.path() / "absent.json");
    EXPECT_TRUE(info.empty());
    EXPECT_EQ(info.string("QuelvoReleaseChannel"), std::nullopt);
}

TEST_F(InfoDictionaryTest, AFileThatIsNotAnObjectIsReported) {
    for (const std::string text : {"[]", "{\"QuelvoAdHocEnabled\": tru", "", "null"}) {
        EXPECT_THROW(readInfo(text), FileError) << text;
    }
}

TEST(InstalledInfoDictionary, IsFoundNextToTheProgramWithTheShippedSwitches) {
    const std::filesystem::path path = InfoDictionary::installedPath();
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    const InfoDictionary info = InfoDictionary::installed();
    EXPECT_EQ(info.boolean("QuelvoAdHocEnabled"), true);
    EXPECT_EQ(info.boolean("QuelvoEmbeddedScoringEnabled"), false);
}

}  // namespace
}  // namespace quelvo
