/*
 * Checks a production assignment's validation, console address, JSON decoding, equality and stream
 * output. The validation tests start from goodProduction(), change one field and pass the result
 * to valid(), so a refusal can be traced to that field. Hosts, key prefix and ingest address are
 * read from the shared standard endpoints, so the cases follow those settings. The decoding test
 * goes through GameService::decodeRows instead, where missing members and wrong types are refused
 * while placeholder texts such as the key "k" are accepted.
 */
#include "games/NFHSProduction.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/QuelvoError.hpp"
#include "games/GameService.hpp"

namespace quelvo {
namespace {

const StreamingEndpoints& endpoints = StreamingEndpoints::standard();

NFHSProduction goodProduction() {
    // Designated initialisers have to follow the declaration order of the struct's fields. The
    // revision literal must stay a well-formed UUID, because the parse result is dereferenced
    // without a check.
    return NFHSProduction{
        .provider = "nfhs",
        .server = endpoints.nfhsManualIngestUrl,
        .streamKey = Secret(endpoints.nfhsStreamKeyPrefix + "Ab_9-x"),
        .watchUrl = "https://www." + endpoints.nfhsWatchHosts.front() + "/events/gam123",
        .consoleUrl = "https://" + endpoints.nfhsConsoleHost + "/productions/42?tab=end#end",
        .revision = *Uuid::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
    };
}

// Turns validate()'s exception into a bool. An exception of another type is not caught here, so it
// fails the test rather than counting as a refusal.
bool valid(const NFHSProduction& production) {
    try {
        production.validate();
        return true;
    } catch (const QuelvoError& error) {
        // The same text is expected whichever field is broken, so the message does not tell the
        // fields apart. A mismatch is recorded without stopping, and the function still returns
        // false.
        EXPECT_EQ(error.message(),
                  "The NFHS production assignment is invalid. Check it in Velkaro.");
        return false;
    }
}

TEST(NFHSProduction, AcceptsAWellFormedAssignment) {
    EXPECT_TRUE(valid(goodProduction()));
    NFHSProduction upperHost = goodProduction();
    upperHost.watchUrl = "https://WWW." + endpoints.nfhsWatchHosts.front() + "/x";
    EXPECT_TRUE(valid(upperHost));
    NFHSProduction longestKey = goodProduction();
    // 125 characters after the prefix is the longest key accepted; 126 is among the refusals
    // below.
    longestKey.streamKey = Secret(endpoints.nfhsStreamKeyPrefix + std::string(125, '7'));
    EXPECT_TRUE(valid(longestKey));
}

TEST(NFHSProduction, RefusesEachBrokenField) {
    const std::string prefix = endpoints.nfhsStreamKeyPrefix;
    const std::string watchHost = endpoints.nfhsWatchHosts.front();
    const std::string console = endpoints.nfhsConsoleHost;
    using Change = std::function<void(NFHSProduction&)>;
    // Each change breaks one field. The accented letter and the Arabic digit show that key
    // characters are limited to ASCII, even where Unicode calls them letters or digits. Port 443
    // is refused although it is the default for https, so it is the written port that counts, not
    // its value. The two host cases swap watch and console hosts to show that neither stands in
    // for the other.
    const std::vector<std::pair<const char*, Change>> changes{
        {"provider in capitals", [](auto& p) { p.provider = "NFHS"; }},
        {"ingest with a slash", [](auto& p) { p.server += "/"; }},
        {"key of 126", [&](auto& p) { p.streamKey = Secret(prefix + std::string(126, 'a')); }},
        {"prefix alone", [&](auto& p) { p.streamKey = Secret(prefix); }},
        {"key with a space", [&](auto& p) { p.streamKey = Secret(prefix + "a b"); }},
        {"key with a dot", [&](auto& p) { p.streamKey = Secret(prefix + "a.b"); }},
        {"key with a non-ASCII letter", [&](auto& p) { p.streamKey = Secret(prefix + "\u00E9"); }},
        {"key with an Arabic digit", [&](auto& p) { p.streamKey = Secret(prefix + "\u0663"); }},
        {"prefix in capitals", [&](auto& p) { p.streamKey = Secret("NFH" + std::string("abc")); }},
        {"watch page with a fragment",
         [&](auto& p) { p.watchUrl = "https://" + watchHost + "/#a"; }},
        {"watch page over http", [&](auto& p) { p.watchUrl = "http://" + watchHost + "/a"; }},
        {"watch page HTTPS", [&](auto& p) { p.watchUrl = "HTTPS://" + watchHost + "/a"; }},
        {"watch page with port 443",
         [&](auto& p) { p.watchUrl = "https://" + watchHost + ":443/"; }},
        {"watch page with a user", [&](auto& p) { p.watchUrl = "https://u@" + watchHost + "/"; }},
        {"watch page on the console host", [&](auto& p) { p.watchUrl = "https://" + console; }},
        {"watch page elsewhere", [](auto& p) { p.watchUrl = "https://example.com/"; }},
        {"console page on a watch host", [&](auto& p) { p.consoleUrl = "https://" + watchHost; }},
        {"console page with a port",
         [&](auto& p) { p.consoleUrl = "https://" + console + ":8443"; }},
        {"console page with a password", [&](auto& p) { p.consoleUrl = "https://u:p@" + console; }},
        {"console page no URL", [](auto& p) { p.consoleUrl = "::not a url"; }},
    };
    for (const auto& [name, change] : changes) {
        // A new copy for each case keeps one change from hiding the effect of the next.
        NFHSProduction production = goodProduction();
        change(production);
        EXPECT_FALSE(valid(production)) << name;
    }
}

TEST(NFHSProduction, PageAddressesMayHold2048CharactersAndNoMore) {
    const std::string start = "https://" + endpoints.nfhsConsoleHost + "/";
    NFHSProduction production = goodProduction();
    // The limit covers the whole address, so the filler is shortened by the length of the start:
    // with a start of 30 characters it would be 2018. The single "a" appended later makes 2049.
    production.consoleUrl = start + std::string(2048 - start.size(), 'a');
    EXPECT_TRUE(valid(production));
    // consoleURL() must agree with validate() on both sides of the limit.
    EXPECT_TRUE(production.consoleURL());
    production.consoleUrl += "a";
    EXPECT_FALSE(valid(production));
    EXPECT_FALSE(production.consoleURL());
}

TEST(NFHSProduction, ConsoleUrlDependsOnTheConsoleAddressAlone) {
    NFHSProduction production = goodProduction();
    // The altered provider must not matter here, since consoleURL() judges the console address by
    // itself and returns its text unchanged.
    production.provider = "youtube";
    ASSERT_TRUE(production.consoleURL());
    EXPECT_EQ(production.consoleURL()->text(), production.consoleUrl);
    production.consoleUrl = "http://" + endpoints.nfhsConsoleHost + "/productions/42";
    EXPECT_FALSE(production.consoleURL());
}

TEST(NFHSProduction, DecodesSnakeAndCamelKeysAndRefusesGaps) {
    // The unknown member "extra" must be ignored. The camel-case row spells the same revision in
    // capitals, so the equality below also shows that UUID letters compare without regard to case.
    const std::string snake = R"([{"provider":"nfhs","server":"rtmp://x/manual","stream_key":"k",
        "watch_url":"https://w","console_url":"https://c",
        "revision":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","extra":1}])";
    const std::string camel = R"([{"provider":"nfhs","server":"rtmp://x/manual","streamKey":"k",
        "watchUrl":"https://w","consoleUrl":"https://c",
        "revision":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"}])";
    const NFHSProduction fromSnake = GameService::decodeRows<NFHSProduction>(snake).at(0);
    EXPECT_EQ(fromSnake.streamKey.reveal(), "k");
    EXPECT_EQ(fromSnake.consoleUrl, "https://c");
    EXPECT_EQ(fromSnake, GameService::decodeRows<NFHSProduction>(camel).at(0));

    // Each row has one fault: no revision, a null key, a number as key, or a cut-off revision. The
    // short texts in the other members are not what makes decoding throw.
    for (const char* broken :
         {R"([{"provider":"nfhs","server":"s","streamKey":"k","watchUrl":"w","consoleUrl":"c"}])",
          R"([{"provider":"nfhs","server":"s","streamKey":null,"watchUrl":"w","consoleUrl":"c",
               "revision":"3f2504e0-4f89-41d3-9a0c-0305e82c3301"}])",
          R"([{"provider":"nfhs","server":"s","streamKey":5,"watchUrl":"w","consoleUrl":"c",
               "revision":"3f2504e0-4f89-41d3-9a0c-0305e82c3301"}])",
          R"([{"provider":"nfhs","server":"s","streamKey":"k","watchUrl":"w","consoleUrl":"c",
               "revision":"3f2504e0"}])"}) {
        EXPECT_THROW(GameService::decodeRows<NFHSProduction>(broken), JsonError) << broken;
    }
}

TEST(NFHSProduction, EqualityCoversTheRevisionAndPrintingHidesTheKey) {
    NFHSProduction other = goodProduction();
    // Differs from the good revision in the last digit alone, so the inequality can come from
    // nothing else.
    other.revision = *Uuid::parse("3f2504e0-4f89-41d3-9a0c-0305e82c3302");
    EXPECT_NE(goodProduction(), other);
    EXPECT_EQ(goodProduction(), goodProduction());

    std::ostringstream out;
    out << goodProduction();
    // Both checks are needed: the marker shows that the key field is printed in masked form, and
    // the second search shows that the key's own characters do not appear elsewhere in the output.
    EXPECT_NE(out.str().find("[redacted]"), std::string::npos);
    EXPECT_EQ(out.str().find("Ab_9-x"), std::string::npos);
}

}  // namespace
}  // namespace quelvo
