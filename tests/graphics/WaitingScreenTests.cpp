/*
 * Checks the value rules behind the waiting screen: which web addresses are accepted, when two
 * addresses share an origin, and how screen kinds and break messages are turned into text and
 * back. Two kinds of reader run through the tests. The strict ones return nothing for an unknown
 * string, while the ones for stored values fall back to a default. The tests share no state, and
 * most of them walk a table of cases in a loop, so a new rule usually means a new row.
 */
#include "base/PregameURL.hpp"
#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "graphics/PregameScreen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quelvo {
namespace {

// Validation trims white space around the address and otherwise keeps the text as it was given: an
// upper-case scheme comes back in upper case, and port, query and fragment survive.
TEST(PregameURL, AcceptsHttpsAddressesWithAHost) {
    struct Case {
        std::string text;
        std::string validated;
    };
    const Case cases[] = {
        {"  https://example.test/wait \n", "https://example.test/wait"},
        {"HTTPS://Example.test/", "HTTPS://Example.test/"},
        {"https://example.test:8443/a/b?c=d&e#f", "https://example.test:8443/a/b?c=d&e#f"},
        {"https://[::1]/wait", "https://[::1]/wait"},
    };
    for (const auto& c : cases) {
        const auto url = PregameURL::validated(c.text);
        // Asserted rather than expected, because the next line dereferences the optional.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->text(), c.validated);
    }
}

TEST(PregameURL, RefusesOtherAddresses) {
    const std::string cases[] = {
        "http://example.test/wait",
        "https:/wait/only",
        "https:wait",
        "/relative/wait",
        "example.test/wait",
        "https://user@example.test/",
        "https://user:pw@example.test/",
        "https://:pw@example.test/",
        "https://@example.test/",
        "https://",
        "ftp://example.test/",
        "",
        "https://exa mple.test/",
    };
    for (const auto& text : cases) {
        EXPECT_EQ(PregameURL::validated(text), std::nullopt) << text;
    }
}

// Scheme, host and port decide the origin. Letter case in scheme and host is ignored, and so are
// path and query.
TEST(PregameURL, ComparesOrigins) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"https://example.test/a", "HTTPS://EXAMPLE.test/b?c", true},
        {"https://example.test/", "https://example.test:443/x", true},
        {"https://example.test:8443/", "https://example.test:8443/y", true},
        {"https://example.test:8443/", "https://example.test/", false},
        {"https://example.test/", "https://other.test/", false},
        {"https://example.test/", "http://example.test/", false},
        // 443 stands in for a missing port whatever the scheme.
        {"http://example.test/", "http://example.test:443/", true},
        {"/path", "/other", true},
        {"/path", "https://example.test/", false},
    };
    for (const auto& c : cases) {
        // sameOrigin takes parsed addresses, not validated ones, which is why http and relative
        // texts can be compared here. Every text in the table has to parse, as the result is
        // dereferenced directly.
        EXPECT_EQ(PregameURL::sameOrigin(*Url::parse(c.a), *Url::parse(c.b)), c.same)
            << c.a << " " << c.b;
    }
}

TEST(PregameURL, HasAFormerKioskThatItselfValidates) {
    EXPECT_TRUE(PregameURL::validated(PregameURL::formerKiosk));
}

TEST(PregameScreen, ReadsAStoredKindBackAsAnOfferedOne) {
    EXPECT_EQ(storedPregameScreen("webpage"), PregameScreen::webpage);
    EXPECT_EQ(storedPregameScreen("quelvo"), PregameScreen::quelvo);
    // A known kind that isn't among the offered ones reads back as the default, just like a wrong
    // letter case or a missing value.
    EXPECT_EQ(storedPregameScreen("playlist"), PregameScreen::quelvo);
    EXPECT_EQ(storedPregameScreen("Webpage"), PregameScreen::quelvo);
    EXPECT_EQ(storedPregameScreen(std::nullopt), PregameScreen::quelvo);
    EXPECT_EQ(visiblePregameScreens.size(), 2u);
}

TEST(PregameScreen, HasExactRawValuesAndTitles) {
    const char* raws[] = {"quelvo", "webpage", "playlist"};
    const char* titles[] = {"Default", "URL", "Highlight playlist"};
    // The two tables run parallel to allPregameScreens, so the order of that list matters. A kind
    // added there needs an entry in both tables, because the loop is bounded by the list and not
    // by them.
    for (std::size_t i = 0; i < allPregameScreens.size(); ++i) {
        EXPECT_EQ(rawValue(allPregameScreens[i]), raws[i]);
        EXPECT_EQ(title(allPregameScreens[i]), titles[i]);
        EXPECT_EQ(pregameScreen(raws[i]), allPregameScreens[i]);
    }
    // The beginning of a raw value is not a match; the strict reader wants the whole word.
    EXPECT_EQ(pregameScreen("web"), std::nullopt);
}

TEST(BreakMessage, HasItsFixedTextsAndStoredForm) {
    EXPECT_EQ(title(BreakMessage::startingSoon), "Starting soon");
    EXPECT_EQ(subtitle(BreakMessage::startingSoon), "The broadcast will begin shortly");
    EXPECT_EQ(title(BreakMessage::intermission), "Intermission");
    EXPECT_EQ(subtitle(BreakMessage::intermission), "We'll be right back");
    EXPECT_EQ(rawValue(BreakMessage::startingSoon), "startingSoon");
    EXPECT_EQ(breakMessage("intermission"), BreakMessage::intermission);
    // The strict reader gives nothing for a wrong letter case, while the stored reader below turns
    // the same text into startingSoon.
    EXPECT_EQ(breakMessage("Intermission"), std::nullopt);
    EXPECT_EQ(storedBreakMessage("intermission"), BreakMessage::intermission);
    EXPECT_EQ(storedBreakMessage("Intermission"), BreakMessage::startingSoon);
    EXPECT_EQ(storedBreakMessage("halftime"), BreakMessage::startingSoon);
    EXPECT_EQ(storedBreakMessage(std::nullopt), BreakMessage::startingSoon);
}

TEST(BreakScreenDetails, ComparesTextsCanonicallyAndLogosByByte) {
    const BreakScreenDetails a{"Caf\u00E9 Cup", "Varsity", LogoFile({1, 2})};
    // The first text holds é as one code point, this one as e followed by the combining accent
    // U+0301. Their bytes differ, but they are canonically equivalent and must compare equal.
    EXPECT_EQ(a, (BreakScreenDetails{"Cafe\u0301 Cup", "Varsity", LogoFile({1, 2})}));
    EXPECT_NE(a, (BreakScreenDetails{"Caf\u00E9 Cup", "Varsity", LogoFile({1, 3})}));
    EXPECT_NE(a, (BreakScreenDetails{"Caf\u00E9 Cup", "Varsity", std::nullopt}));
}

}  // namespace
}  // namespace quelvo
