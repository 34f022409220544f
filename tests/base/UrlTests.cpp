#include "base/Url.hpp"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using Text = std::optional<std::string>;

TEST(Url, KeepsComponentsAsWritten) {
    const auto url = Url::parse("HTTPS://User:Pa%20ss@Example.COM:8443/a/b%2Fc?x=1&y#Top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "HTTPS");
    EXPECT_EQ(url->user(), "User");
    EXPECT_EQ(url->password(), "Pa%20ss");
    EXPECT_EQ(url->host(), "Example.COM");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a/b%2Fc");
    EXPECT_EQ(url->query(), "x=1&y");
    EXPECT_EQ(url->fragment(), "Top");
    EXPECT_EQ(url->text(), "HTTPS://User:Pa%20ss@Example.COM:8443/a/b%2Fc?x=1&y#Top");
}

TEST(Url, TellsEmptyFromAbsent) {
    struct Case {
        const char* text;
        Text user;
        Text password;
        Text query;
        Text fragment;
        std::string path;
    };
    const Case cases[] = {
        {"https://a.example", {}, {}, {}, {}, ""},
        {"https://a.example/", {}, {}, {}, {}, "/"},
        {"https://a.example/?", {}, {}, "", {}, "/"},
        {"https://a.example#", {}, {}, {}, "", ""},
        {"https://a.example/?#", {}, {}, "", "", "/"},
        {"https://@a.example/", "", {}, {}, {}, "/"},
        {"https://u:@a.example/", "u", "", {}, {}, "/"},
        {"https://a.example//x", {}, {}, {}, {}, "//x"},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->user(), c.user) << c.text;
        EXPECT_EQ(url->password(), c.password) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->text(), c.text);
    }
}

TEST(Url, ExactSchemeCheckSeesTheWrittenCase) {
    const auto upper = Url::parse("HTTPS://example.com/");
    const auto lower = Url::parse("https://example.com/");
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper->scheme(), "https");
    EXPECT_EQ(lower->scheme(), "https");
}

TEST(Url, ReadsHostsAndPorts) {
    struct Case {
        const char* text;
        Text host;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"https://[::1]:8443/x", "::1", 8443},
        {"https://[2001:db8::7]/", "2001:db8::7", {}},
        {"rtmp://127.0.0.1:1935/live", "127.0.0.1", 1935},
        {"https://example.com:/", "example.com", {}},
        {"https://example.com:0", "example.com", 0},
        {"https://example.com:65535", "example.com", 65535},
        {"https:///path", "", {}},
        {"mailto:someone@example.com", {}, {}},
        {"relative/path", {}, {}},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->text(), c.text);
    }
    EXPECT_EQ(Url::parse("relative/path")->scheme(), std::nullopt);
    EXPECT_EQ(Url::parse("mailto:someone@example.com")->path(), "someone@example.com");
}

TEST(Url, RefusesTextThatIsNoUrl) {
    for (const char* text :
         {"https://exa mple.com/", "https://example.com:65536/", "https://example.com:12a/",
          "https://[::1/", "https://a/%zz", "https://a/\n", "https://a/é", " https://a/"}) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(Url, DecodesQueryItems) {
    const auto url = Url::parse("https://a/watch?v=abc%20def&empty=&flag&v=2&plus=a+b&eq=x=y");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryItems(), (std::vector<QueryItem>{{"v", "abc def"},
                                                         {"empty", ""},
                                                         {"flag", std::nullopt},
                                                         {"v", "2"},
                                                         {"plus", "a+b"},
                                                         {"eq", "x=y"}}));
    EXPECT_TRUE(Url::parse("https://a/?")->queryItems().empty());
    EXPECT_TRUE(Url::parse("https://a/")->queryItems().empty());
}

TEST(Url, BuildsRequestUrlsWithEncodedQueries) {
    const auto origin = Url::parse("https://sports.example:8443");
    ASSERT_TRUE(origin);
    const Url request = origin->appendingPath("rest/v1/schools")
                            .withQueryItems({{"select", "logo_url,scoreboard_name"},
                                             {"id", "eq.6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                                             {"note", "a&b=c+d #e/é"},
                                             {"flag", std::nullopt}});
    EXPECT_EQ(request.text(),
              "https://sports.example:8443/rest/v1/schools?select=logo_url,scoreboard_name"
              "&id=eq.6F9619FF-8B86-D011-B42D-00C04FC964FF&note=a%26b%3Dc%2Bd%20%23e/%C3%A9"
              "&flag");
    // What we write reads back to the same items.
    const auto reread = Url::parse(request.text());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->queryItems().at(2), (QueryItem{"note", "a&b=c+d #e/é"}));
    // Embedded rows and their punctuation need no escaping.
    EXPECT_EQ(origin->withQueryItems({{"select", "id,team:teams!fkey(name),x;y*'$@?"}}).text(),
              "https://sports.example:8443?select=id,team:teams!fkey(name),x%3By*'$@?");

    // An item with an empty name is still an item of its own.
    const Url empty = origin->withQueryItems({{"", std::nullopt}, {"a", "1"}, {"", ""}});
    EXPECT_EQ(empty.text(), "https://sports.example:8443?&a=1&=");
    EXPECT_EQ(Url::parse(empty.text())->queryItems(),
              (std::vector<QueryItem>{{"", std::nullopt}, {"a", "1"}, {"", ""}}));

    EXPECT_EQ(Url::parse("https://a/base/")->appendingPath("v2/devices/pair").text(),
              "https://a/base/v2/devices/pair");
    EXPECT_EQ(Url::parse("https://a/base")->appendingPath("x y?#").text(),
              "https://a/base/x%20y%3F%23");
}

TEST(Url, DecodesPercentEscapes) {
    EXPECT_EQ(percentDecode("a%2Fb%2e%2E"), "a/b..");
    EXPECT_EQ(percentDecode("plain"), "plain");
    for (const char* bad : {"%", "%2", "%zz", "a%G1", "%%"}) {
        EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace quelvo
