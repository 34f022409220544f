#include "base/Text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quelvo {
namespace {

const std::string eAcute = "\u00E9";                                      // é precomposed
const std::string eCombining = "e\u0301";                                 // e + combining acute
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // man ZWJ woman ZWJ girl
const std::string flag = "\U0001F1E8\U0001F1E6";                          // regional indicators C A
const std::string thumbsDark = "\U0001F44D\U0001F3FF";                    // thumbs up + skin tone

TEST(Text, CountsUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {eAcute, 1},
        {eCombining, 1},
        {"e\u0301\u0302\u0323", 1},  // several combining marks on one base
        {family, 1},
        {flag, 1},
        {flag + flag, 2},
        {thumbsDark, 1},
        {"\r\n", 1},
        {"a" + family + "b", 3},
        {"\xFF", 1},  // an ill-formed byte counts as one character
    };
    for (const Case& c : cases) EXPECT_EQ(text::characterCount(c.text), c.count) << c.text;
}

TEST(Text, CountsUtf16CodeUnits) {
    struct Case {
        std::string text;
        std::size_t units;
    } const cases[] = {
        {"", 0},     {"abc", 3}, {eAcute, 1},   {eCombining, 2}, {"\U0001F600", 2},
        {family, 8}, {flag, 4},  {"\u20AC", 1}, {"\xFF", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(text::utf16Length(c.text), c.units) << c.text;
}

TEST(Text, KeepsAPrefixOfWholeCharacters) {
    EXPECT_EQ(text::prefixCharacters("ab" + eCombining + "cd", 3), "ab" + eCombining);
    EXPECT_EQ(text::prefixCharacters(family + flag + "x", 2), family + flag);
    EXPECT_EQ(text::prefixCharacters("short", 80), "short");
    EXPECT_EQ(text::prefixCharacters("abc", 0), "");
    const std::string eighty(80, 'x');
    EXPECT_EQ(text::prefixCharacters(eighty + " tail", 80), eighty);
    EXPECT_EQ(text::prefixCharacters(std::string(79, 'x') + " tail", 80),
              std::string(79, 'x') + " ");
}

TEST(Text, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEnds) {
    EXPECT_EQ(text::trimmed(" \t\n\u00A0\u2028\u3000Central High\u3000\u2029\r\n\u0085"),
              "Central High");
    EXPECT_EQ(text::trimmed("inner \u00A0 space"), "inner \u00A0 space");
    EXPECT_EQ(text::trimmed(" \u00A0\u3000 "), "");
    EXPECT_EQ(text::trimmed(""), "");
    // A zero-width space is a format character, not white space.
    EXPECT_EQ(text::trimmed("\u200Bx\u200B"), "\u200Bx\u200B");
}

TEST(Text, SplitsAtWhiteSpaceDroppingEmptyPieces) {
    EXPECT_EQ(text::splitAtWhiteSpace("  Senior\u00A0Night \n\n vs.\u2028East  "),
              (std::vector<std::string>{"Senior", "Night", "vs.", "East"}));
    EXPECT_TRUE(text::splitAtWhiteSpace(" \t ").empty());
}

TEST(Text, AsciiRulesLeaveOtherScriptsAlone) {
    EXPECT_EQ(text::asciiLowercased("A.RTMP.YouTube.COM"), "a.rtmp.youtube.com");
    // The Kelvin sign and a capital I with dot stay as they are.
    EXPECT_EQ(text::asciiLowercased("\u212A\u0130Z"), "\u212A\u0130z");
    for (char c : std::string("azAZ09_-")) EXPECT_TRUE(text::isAsciiTokenCharacter(c)) << c;
    for (char c : std::string(" .+/=:\x80\xff")) EXPECT_FALSE(text::isAsciiTokenCharacter(c)) << c;
}

TEST(Text, FindsWhiteSpaceAnywhere) {
    for (const char* text : {"key ", "\tkey", "ke\ny", "key\u00A0", "key\u2028", "key\u3000"}) {
        EXPECT_TRUE(text::containsWhiteSpace(text)) << text;
    }
    for (const char* text : {"", "abc-DEF_123", "key\u200B"}) {
        EXPECT_FALSE(text::containsWhiteSpace(text)) << text;
    }
}

TEST(Text, MapsCaseIndependentlyOfLocale) {
    EXPECT_EQ(text::uppercased("straße é i"), "STRASSE É I");
    EXPECT_EQ(text::lowercased("ÉCOLE IRIS"), "école iris");
    EXPECT_EQ(text::capitalized("ON AIR"), "On Air");
    EXPECT_EQ(text::capitalized("ice hockey  girls"), "Ice Hockey  Girls");
    EXPECT_EQ(text::capitalized("école o'neil 3rd"), "École O'neil 3rd");
}

TEST(Text, FindsPartsIgnoringCase) {
    EXPECT_TRUE(text::containsIgnoringCase("Pair this local camera again", "PAIR"));
    EXPECT_TRUE(text::containsIgnoringCase("STRASSE", "straße"));
    EXPECT_FALSE(text::containsIgnoringCase("Connecting", "reconnect"));
}

TEST(Text, ComparesByCanonicalEquivalence) {
    EXPECT_TRUE(text::canonicallyEquivalent(eAcute, eCombining));
    EXPECT_TRUE(text::canonicallyEquivalent("Jos" + eAcute, "Jos" + eCombining));
    EXPECT_FALSE(text::canonicallyEquivalent(eAcute, "e"));
    // Compatibility forms are not canonical ones: the "fi" ligature stays distinct.
    EXPECT_FALSE(text::canonicallyEquivalent("\uFB01", "fi"));
    EXPECT_EQ(text::composed(eCombining), eAcute);
}

TEST(Text, ComparesOptionalTextsByCanonicalEquivalence) {
    using Optional = std::optional<std::string>;
    EXPECT_TRUE(text::canonicallyEquivalentOptional(Optional(eAcute), Optional(eCombining)));
    EXPECT_TRUE(text::canonicallyEquivalentOptional(Optional(), Optional()));
    EXPECT_FALSE(text::canonicallyEquivalentOptional(Optional(""), Optional()));
    EXPECT_FALSE(text::canonicallyEquivalentOptional(Optional(), Optional("")));
}

TEST(Text, KeepsOnlyLettersAndNumbers) {
    EXPECT_EQ(text::keepingLettersAndNumbers("Track & Field"), "TrackField");
    EXPECT_EQ(text::keepingLettersAndNumbers("water_polo-2 (JV)!"), "waterpolo2JV");
    EXPECT_EQ(text::keepingLettersAndNumbers(" \t-- "), "");
    // A letter keeps its combining accent; a digit of another script and a vulgar fraction are
    // numbers; an emoji is neither.
    EXPECT_EQ(text::keepingLettersAndNumbers("Caf" + eCombining + " \u0663\u00BD\U0001F3C0"),
              "Caf" + eCombining + "\u0663\u00BD");
}

TEST(Text, FindsAndRemovesControlAndFormatCharacters) {
    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {"plain name", false},
        {"tab\there", true},         // Cc
        {"line\nbreak", true},       // Cc
        {"zero\u200Bwidth", true},   // Cf
        {"joiner\u200Dhere", true},  // Cf
        {"over\u202Eride", true},    // Cf
        {"\u007F", true},            // DEL, Cc
        {"\u0085", true},            // next line, Cc
        {family, true},              // the ZWJ inside an emoji sequence is Cf too
        {flag + eCombining, false},
        {"\u00A0", false},  // no-break space is white space, not control
    };
    for (const Case& c : cases) EXPECT_EQ(text::containsControlOrFormat(c.text), c.found) << c.text;
    EXPECT_EQ(text::removingControlAndFormat("Ca\tm\u200D\u202Ee\u0001ra 1"), "Camera 1");
}

TEST(Text, ChecksUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ascii", true},
        {eAcute + family, true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC3", false},              // truncated
        {"\xC3\x28", false},          // bad continuation
        {"\x80", false},              // stray continuation
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(text::isValidUtf8(c.text), c.valid);
}

TEST(TextColorHex, NormalisesValidColourTexts) {
    struct Case {
        std::string text;
        std::string hex;
    };
    const Case cases[] = {
        {"  #17365d \n", "#17365D"},
        {"#091626", "#091626"},
        {"#aBcDeF", "#ABCDEF"},
        {"\u00A0#000000\t", "#000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::colorHex(c.text), c.hex) << c.text;
}

TEST(TextColorHex, RefusesEverythingButHashAndSixHexDigits) {
    const std::string cases[] = {
        "17365D",        "#17365",  "#17365DA", "#17365G", "#GGGGGG", "",        "#",
        "#+12345",       "#-12345", "# 12345",  "#0x1234", "##12345", "#12 345",
        "#１２３４５６",  // full-width digits
        "#12345\u0301",   // seven user-perceived characters only by a combining mark
    };
    for (const auto& text : cases) {
        EXPECT_EQ(text::colorHex(text), std::nullopt) << text;
    }
    EXPECT_EQ(text::colorHex(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quelvo
