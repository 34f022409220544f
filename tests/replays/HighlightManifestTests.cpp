/*
 * Pins down which highlight manifests are accepted and how the others fail. Small builders make
 * the documents, and `verdict` sends their text through `decode` and then `validate`. A wrong
 * type, a missing key or an address that does not parse gives a JsonError, while a readable
 * document that breaks a limit, a uniqueness rule or an address rule gets the refusal. The last
 * test holds the size limit to the byte.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"
#include "replays/HighlightManifest.hpp"

namespace quelvo {
namespace {

using Json = nlohmann::json;

Json clip(const std::string& id, const std::string& url = "", const std::string& title = "Goal") {
    // An empty `url` asks for an address derived from the id, so clips with different ids get
    // different addresses. An empty address cannot be made here; the decoding test writes it into
    // the finished document.
    return {{"id", id}, {"title", title}, {"url", url.empty() ? "https://clips.test/" + id : url}};
}

// `version` is a Json value and not an int, so that a case can pass text. The vector becomes a
// JSON array even when it is empty, so a manifest without clips holds [] and not null.
Json manifest(std::vector<Json> clips, const std::string& title = "Season Highlights",
              Json version = 1) {
    return {{"version", version}, {"title", title}, {"clips", clips}};
}

std::vector<Json> clips(int count) {
    std::vector<Json> result;
    // The ids c0, c1 and so on differ, and so do the addresses made from them, so a case about the
    // number of clips cannot fail for a duplicate.
    for (int i = 0; i < count; ++i) result.push_back(clip("c" + std::to_string(i)));
    return result;
}

// Counts copies of the piece, not bytes: 120 copies of an e with a combining accent are 240 code
// points and 360 bytes.
std::string repeated(const std::string& piece, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += piece;
    return result;
}

// "valid", the refusal, or "decoding" for a document that is no manifest.
std::string verdict(const Json& document) {
    try {
        HighlightManifest::decode(document.dump()).validate();
    } catch (const QuelvoError& error) {
        // The std::string on one side makes this compare characters and not pointers. Another
        // message is returned as it is, so an unexpected error shows in the test's output.
        return error.what() == std::string(HighlightManifest::refusal) ? "refused" : error.what();
    } catch (const JsonError&) {
        return "decoding";
    }
    return "valid";
}

TEST(HighlightManifestTest, TheRulesOfTheFormat) {
    // Both spell the same letter, and NFC turns the second into the first. Ids that differ in just
    // this way count as duplicates, and in a title the two code points of the second count as one
    // character.
    const std::string eAcute = "\xC3\xA9";       // é, one code point
    const std::string eCombining = "e\xCC\x81";  // e and a combining acute accent
    struct Case {
        const char* name;
        Json document;
        std::string verdict;
    };
    // Limits come as the last accepted value and the first refused one: 20 and 21 clips, 120 and
    // 121 characters for the title and an id, 160 and 161 for a clip's title. Blank text is
    // refused as the manifest's title but passes as a clip's id or title, which just must not be
    // empty. An address has to be https in either case, with a host and without user details; if
    // it parses but breaks this it is refused, and if it does not parse the decoding fails.
    const Case cases[] = {
        {"one clip", manifest(clips(1)), "valid"},
        {"twenty clips", manifest(clips(20)), "valid"},
        {"no clips", manifest({}), "refused"},
        {"21 clips", manifest(clips(21)), "refused"},
        {"version 2", manifest(clips(1), "Season", 2), "refused"},
        {"version as text", manifest(clips(1), "Season", "1"), "decoding"},
        {"120-character title", manifest(clips(1), repeated("a", 120)), "valid"},
        {"121-character title", manifest(clips(1), repeated("a", 121)), "refused"},
        {"120 characters of 240 code points", manifest(clips(1), repeated(eCombining, 120)),
         "valid"},
        {"blank title", manifest(clips(1), "   \n "), "refused"},
        {"empty title", manifest(clips(1), ""), "refused"},
        {"spaces around 118", manifest(clips(1), " " + repeated("b", 118) + " "), "valid"},
        {"160-character clip title", manifest({clip("a", "", repeated("t", 160))}), "valid"},
        {"161-character clip title", manifest({clip("a", "", repeated("t", 161))}), "refused"},
        {"120-character id", manifest({clip(repeated("i", 120))}), "valid"},
        {"121-character id", manifest({clip(repeated("i", 121))}), "refused"},
        {"empty id", manifest({clip("", "https://clips.test/x")}), "refused"},
        {"empty clip title", manifest({clip("a", "", "")}), "refused"},
        {"blank id and clip title", manifest({clip("  ", "https://clips.test/x", "  ")}), "valid"},
        {"ids differing in case", manifest({clip("goal"), clip("Goal")}), "valid"},
        {"the same id",
         manifest({clip("goal", "https://a.test/1"), clip("goal", "https://a.test/2")}), "refused"},
        {"ids equal after NFC",
         manifest({clip("caf" + eAcute, "https://a.test/1"),
                   clip("caf" + eCombining, "https://a.test/2")}),
         "refused"},
        {"the same address",
         manifest({clip("a", "https://a.test/x"), clip("b", "https://a.test/x")}), "refused"},
        {"http", manifest({clip("a", "http://clips.test/a")}), "refused"},
        {"no host", manifest({clip("a", "https:///a")}), "refused"},
        {"user name", manifest({clip("a", "https://user@clips.test/a")}), "refused"},
        {"user and password", manifest({clip("a", "https://user:pw@clips.test/a")}), "refused"},
        {"a relative address", manifest({clip("a", "/a.mp4")}), "refused"},
        {"HTTPS in capitals", manifest({clip("a", "HTTPS://clips.test/a")}), "valid"},
        {"not an address", manifest({clip("a", "https://clips.test/a b")}), "decoding"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict(c.document), c.verdict) << c.name;
    }
}

TEST(HighlightManifestTest, DecodingIsStrictAboutItsKeysAndLeavesOthersAlone) {
    Json extra = manifest(clips(1));
    // Unknown keys are accepted at both levels, in the manifest and in a clip.
    extra["publisher"] = "Lions";
    extra["clips"][0]["duration"] = 12;
    EXPECT_EQ(verdict(extra), "valid");
    for (const char* key : {"version", "title", "clips"}) {
        // Built anew for each key, so that a key erased earlier cannot cause the failure.
        Json missing = manifest(clips(1));
        missing.erase(key);
        EXPECT_EQ(verdict(missing), "decoding") << key;
        // A key that is there but null fails just like a missing one.
        Json null = manifest(clips(1));
        null[key] = nullptr;
        EXPECT_EQ(verdict(null), "decoding") << key;
    }
    for (const char* key : {"id", "title", "url"}) {
        Json missing = manifest(clips(1));
        missing["clips"][0].erase(key);
        EXPECT_EQ(verdict(missing), "decoding") << key;
    }
    EXPECT_EQ(verdict(Json::array()), "decoding");
    // An empty text, a space in the path, and an IPv6 bracket that is not closed.
    for (const char* notAURL : {"", "https://clips.test/a b.mp4", "https://[::1/a.mp4"}) {
        Json unparsable = manifest(clips(1));
        unparsable["clips"][0]["url"] = notAURL;
        EXPECT_EQ(verdict(unparsable), "decoding") << '"' << notAURL << '"';
    }

    const HighlightManifest read = HighlightManifest::decode(
        manifest({clip("g", "https://clips.test/g.mp4", "Goal")}, " Final ").dump());
    EXPECT_EQ(read.title, " Final ") << "kept as written";
    ASSERT_EQ(read.clips.size(), 1u);
    EXPECT_EQ(read.clips[0].title, "Goal");
    EXPECT_EQ(read.clips[0].url.text(), "https://clips.test/g.mp4");
}

TEST(HighlightManifestTest, ADocumentAboveTheLimitIsNeverRead) {
    Json padded = manifest(clips(1));
    padded["padding"] = "";
    const std::size_t base = padded.dump().size();
    // `base` already counts the key and its empty quotes, and an x needs no escape, so each one
    // adds exactly one byte and the document ends at the limit.
    padded["padding"] = std::string(HighlightManifest::maximumBytes - base, 'x');
    const std::string atLimit = padded.dump();
    ASSERT_EQ(atLimit.size(), HighlightManifest::maximumBytes);
    EXPECT_NO_THROW(HighlightManifest::decode(atLimit).validate());
    // A trailing space is valid JSON, so one byte too many is the sole reason for this error.
    EXPECT_THROW(HighlightManifest::decode(atLimit + " "), JsonError);
}

}  // namespace
}  // namespace quelvo
