/*
 * Tests how AdHocBroadcast checks, trims and stores a setup, and what scoreboard follows from the
 * result. Most tests take one accepted setup, change a few fields through an Edit lambda and build
 * a broadcast from the copy. Refusals are compared by message text, so rows with two faults also
 * pin which check runs first. The later tests hand the broadcast to scoreboardOf and
 * scoreboardColorsOf and compare the values they return.
 */
#include "games/AdHocBroadcast.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/QuelvoError.hpp"
#include "graphics/DemoTeamLogos.hpp"
#include "graphics/GameScoreboard.hpp"
#include "graphics/ScoreboardPrinter.hpp"

namespace quelvo {
namespace {

using Fields = AdHocBroadcast::Setup;
using Edit = std::function<void(Fields&)>;

// One message serves the title, sport, team, level and venue checks, so a row expecting it shows
// that some text was refused, not which one.
const std::string fieldsMessage =
    "Enter a title and sport or subject; sports also need both team names. Keep fields under 160 "
    "characters.";
const std::string watchMessage = "Use a valid HTTPS YouTube watch link, or leave it blank.";
// Three emoji joined by two zero-width joiners: five code points and 18 UTF-8 bytes. A limit
// counted in bytes or code points would give other results than the table below expects.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character
// A plain e followed by a combining accent, two code points in three bytes.
const std::string accented = "e\u0301";                                   // one character

// A published volleyball game with every field filled in.
Fields validFields() {
    // isSportsEvent, localOnly and the brandings keep their defaults. The tests rely on those
    // defaults meaning a published sports event: the blank team rows would not be refused
    // otherwise.
    Fields setup;
    setup.title = "Senior Night";
    setup.sport = "Volleyball";
    setup.level = "Girls Varsity";
    setup.home = "Tigers";
    setup.away = "Bulldogs";
    setup.venue = "Main Gym";
    setup.scheduled = std::chrono::system_clock::now();
    setup.streamKey = Secret("abcd-efgh-ijkl-mnop");
    setup.server = "rtmp://a.rtmp.youtube.com/live2";
    setup.watchLink = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
    return setup;
}

// Edits a fresh setup on each call, so no row can leak a change into the next one.
Fields edited(const Edit& edit) {
    Fields setup = validFields();
    edit(setup);
    return setup;
}

// Builds a broadcast only to run the constructor's checks. The "(accepted)" marker lets accepted
// and refused rows share one message column; an exception of another type escapes and fails the
// test.
std::string refusal(const Fields& setup) {
    try {
        AdHocBroadcast broadcast(setup);
    } catch (const QuelvoError& error) {
        return error.message();
    }
    return "(accepted)";
}

// The fill constructor of std::string repeats a single char, while the characters repeated here
// span several bytes.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(AdHocBroadcast, ChecksTextsInOrder) {
    const std::string accepted = "(accepted)";
    struct Case {
        const char* name;
        Edit edit;
        std::string message;
    };
    // The title limit counts blanks before they are trimmed: 1 + 158 + 1 = 160 passes, while 2 +
    // 158 + 1 = 161 is refused although only 158 characters would be stored. Characters are
    // counted as the reader sees them, so 160 family emoji pass at 2880 bytes.
    const Case cases[] = {
        {"160 ending in an emoji", [](Fields& s) { s.title = std::string(159, 'a') + family; },
         accepted},
        {"160 ending in a combining mark",
         [](Fields& s) { s.title = std::string(159, 'a') + accented; }, accepted},
        {"160 emoji", [](Fields& s) { s.title = repeated(family, 160); }, accepted},
        {"161 with an emoji last", [](Fields& s) { s.title = std::string(160, 'a') + family; },
         fieldsMessage},
        {"161 combining clusters", [](Fields& s) { s.title = repeated(accented, 161); },
         fieldsMessage},
        {"title of blanks", [](Fields& s) { s.title = " \t\n\u00A0"; }, fieldsMessage},
        {"158 visible inside blanks",
         [](Fields& s) { s.title = " " + std::string(158, 'a') + " "; }, accepted},
        {"over 160 only with its blanks",
         [](Fields& s) { s.title = "  " + std::string(158, 'a') + " "; }, fieldsMessage},
        {"sport blank", [](Fields& s) { s.sport = "   "; }, fieldsMessage},
        {"sport of 161", [](Fields& s) { s.sport = std::string(161, 's'); }, fieldsMessage},
        {"blank away team", [](Fields& s) { s.away = " "; }, fieldsMessage},
        {"empty home team", [](Fields& s) { s.home = ""; }, fieldsMessage},
        {"event without teams",
         [](Fields& s) {
             // Team names are required for sports only; an event passes with both empty.
             s.isSportsEvent = false;
             s.home = "";
             s.away = "";
         },
         accepted},
        {"venue of 161", [](Fields& s) { s.venue = std::string(161, 'v'); }, fieldsMessage},
        {"venue of 161 for an event",
         [](Fields& s) {
             // The venue limit holds for events as well as for sports.
             s.isSportsEvent = false;
             s.venue = std::string(161, 'v');
         },
         fieldsMessage},
        {"level of 161", [](Fields& s) { s.level = std::string(160, 'l') + accented; },
         fieldsMessage},
        {"away name of 161 for an event",
         [](Fields& s) {
             // An event may leave a team name out, but a name that is given must still fit the
             // limit.
             s.isSportsEvent = false;
             s.away = std::string(161, 'a');
         },
         fieldsMessage},
        {"bad title wins over a bad link",
         [](Fields& s) {
             // Both fields are bad here, and the expected message shows that texts are checked
             // before the watch link.
             s.title = "";
             s.watchLink = "http://www.youtube.com/watch?v=dQw4w9WgXcQ";
         },
         fieldsMessage},
        {"bad link wins over a bad key",
         [](Fields& s) {
             // An empty key is refused by the destination, as a later test shows, so getting the
             // link message means the watch link is read before the destination.
             s.watchLink = "ftp://x";
             s.streamKey = Secret("");
         },
         watchMessage},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(edited(c.edit)), c.message) << c.name;
}

TEST(AdHocBroadcast, StoresTrimmedTexts) {
    // The blanks to strip include tabs, line breaks and the ideographic space U+3000, not just the
    // ASCII space. The level consists of blanks alone and is stored as empty instead of being
    // refused, because a level is optional.
    const AdHocBroadcast broadcast(edited([](Fields& s) {
        s.title = " " + std::string(158, 'a') + " ";
        s.sport = "\tVolleyball\n";
        s.level = "  ";
        s.home = " Tigers ";
        s.away = "\u3000Bulldogs";
        s.venue = " Main Gym\r\n";
    }));
    EXPECT_EQ(broadcast.title(), std::string(158, 'a'));
    EXPECT_EQ(broadcast.sport(), "Volleyball");
    EXPECT_EQ(broadcast.level(), "");
    EXPECT_EQ(broadcast.home(), "Tigers");
    EXPECT_EQ(broadcast.away(), "Bulldogs");
    EXPECT_EQ(broadcast.venue(), "Main Gym");
    EXPECT_FALSE(broadcast.isDemo());
}

TEST(AdHocBroadcast, ReadsTheWatchLink) {
    struct Case {
        std::string link;
        // For the blank links in the first two rows, nothing means accepted without a watch URL;
        // the loop tells these apart from refused links.
        std::optional<std::string> watch;  // nothing: refused
    } const cases[] = {
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {" https://youtu.be/dQw4w9WgXcQ\n", "https://youtu.be/dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ",
         "https://www.youtube.com/watch?v=dQw4w9WgXcQ"},
        {"http://www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://fan@www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://fan:pw@www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://www.youtube.com/", std::nullopt},
        {"https://vimeo.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
    };
    for (const Case& c : cases) {
        const Fields setup = edited([&](Fields& s) { s.watchLink = c.link; });
        // Blank here means made of spaces and newlines only. A new row with other blanks, such as
        // a tab, would be expected to be refused unless this set grows too.
        const bool blank = c.link.find_first_not_of(" \n") == std::string::npos;
        if (blank) {
            EXPECT_EQ(AdHocBroadcast(setup).watchURL(), std::nullopt) << c.link;
        } else if (c.watch) {
            // Stops the test before the next line dereferences an empty optional.
            ASSERT_TRUE(AdHocBroadcast(setup).watchURL().has_value()) << c.link;
            EXPECT_EQ(AdHocBroadcast(setup).watchURL()->text(), *c.watch);
        } else {
            EXPECT_EQ(refusal(setup), watchMessage) << c.link;
        }
    }
}

TEST(AdHocBroadcast, BuildsTheYouTubeDestination) {
    const AdHocBroadcast published(edited([](Fields& s) {
        s.server = " rtmp://a.rtmp.youtube.com/live2\n";
        s.streamKey = Secret(" abcd-efgh ");
    }));
    ASSERT_TRUE(published.destination().has_value());
    EXPECT_EQ(published.destination()->provider(), BroadcastProvider::youtube);
    EXPECT_EQ(published.destination()->server(), "rtmps://a.rtmps.youtube.com:443/live2");
    EXPECT_EQ(published.destination()->streamKey().reveal(), "abcd-efgh");

    // An empty server or key would normally be refused. With localOnly set both are accepted, and
    // the broadcast simply has no destination.
    const AdHocBroadcast localOnly(edited([](Fields& s) {
        s.localOnly = true;
        s.server = "";
        s.streamKey = Secret("");
    }));
    EXPECT_EQ(localOnly.destination(), std::nullopt);

    // The destination's own refusal passes through unchanged.
    for (const auto& [server, key] : {std::pair{"rtmp://a.rtmp.youtube.com/live2", ""},
                                      {"rtmp://example.com/live", "key"},
                                      {"", "key"}}) {
        // The expected text is taken from PublishDestination itself, so rewording its messages
        // does not break this test; only a changed or replaced message on the way through does.
        std::string expected;
        try {
            PublishDestination::validated(server, Secret(key), false, BroadcastProvider::youtube);
        } catch (const QuelvoError& error) {
            expected = error.message();
        }
        // If the destination accepted one of these pairs, there would be no message to compare, so
        // the test stops here with the server named.
        ASSERT_FALSE(expected.empty()) << server;
        EXPECT_EQ(refusal(edited([&](Fields& s) {
                      s.server = server;
                      s.streamKey = Secret(key);
                  })),
                  expected)
            << server;
    }
}

TEST(AdHocBroadcast, StartsTheScoreboard) {
    struct Case {
        const char* name;
        Edit edit;
        bool enabled;
        std::string sport;
        bool volleyball;
        std::string detail;
    };
    // The detail line joins stage, level and sport with middle dots, and an empty level drops out
    // together with its dot. The volleyball flag needs the whole sport name, ignoring case, so
    // "Beach Volleyball" does not set it. An event gets the sport "generic" and a disabled board,
    // while its own text still appears in the detail.
    const Case cases[] = {
        {"volleyball with a level", [](Fields&) {}, true, "Volleyball", true,
         "PRE-GAME \u00B7 Girls Varsity \u00B7 Volleyball"},
        {"without a level", [](Fields& s) { s.level = ""; }, true, "Volleyball", true,
         "PRE-GAME \u00B7 Volleyball"},
        {"beach volleyball", [](Fields& s) { s.sport = "Beach Volleyball"; }, true,
         "Beach Volleyball", false, "PRE-GAME \u00B7 Girls Varsity \u00B7 Beach Volleyball"},
        {"in capitals", [](Fields& s) { s.sport = "VOLLEYBALL"; }, true, "VOLLEYBALL", true,
         "PRE-GAME \u00B7 Girls Varsity \u00B7 VOLLEYBALL"},
        {"an event",
         [](Fields& s) {
             s.isSportsEvent = false;
             s.sport = "Volleyball";
             s.level = "";
         },
         false, "generic", false, "PRE-GAME \u00B7 Volleyball"},
    };
    for (const Case& c : cases) {
        // The whole struct is compared, so fields not set below, such as sets, logos and colours,
        // must keep their default values.
        Scoreboard expected;
        expected.enabled = c.enabled;
        expected.home = "Tigers";
        expected.away = "Bulldogs";
        expected.homeScore = 0;
        expected.awayScore = 0;
        expected.sport = c.sport;
        expected.volleyball = c.volleyball;
        expected.stage = "PRE-GAME";
        expected.detail = c.detail;
        EXPECT_EQ(scoreboardOf(AdHocBroadcast(edited(c.edit))), expected) << c.name;
        EXPECT_EQ(scoreboardColorsOf(AdHocBroadcast(edited(c.edit))), ScoreboardColors()) << c.name;
    }
}

TEST(AdHocBroadcast, TakesColoursAndLogosFromTheBrandings) {
    // Each team has one readable and one unreadable colour, and only the home team has a logo, so
    // mixed-up sides or fallbacks would show.
    LocalTeamProfile home;
    home.primary = "#aa0000";
    home.secondary = "not a colour";
    home.logo = Bytes{1, 2, 3};
    LocalTeamProfile away;
    away.primary = "blue";
    away.secondary = "#00FF00";
    const AdHocBroadcast broadcast(edited([&](Fields& s) {
        s.homeBranding = home;
        s.awayBranding = away;
    }));
    // The board carries colour text exactly as entered, even "blue". ScoreboardColors normalises
    // instead: "#aa0000" becomes "#AA0000", and the unreadable home secondary gives nothing,
    // without falling back to the away team's valid "#00FF00".
    const Scoreboard board = scoreboardOf(broadcast);
    EXPECT_EQ(board.homeLogo, LogoFile(*home.logo));
    EXPECT_EQ(board.awayLogo, std::nullopt);
    EXPECT_EQ(board.homePrimaryHex, "#aa0000");
    EXPECT_EQ(board.awayPrimaryHex, "blue");
    EXPECT_EQ(scoreboardColorsOf(broadcast).primary(), "#AA0000");
    EXPECT_EQ(scoreboardColorsOf(broadcast).secondary(), std::nullopt);
    EXPECT_EQ(broadcast.homeBranding(), home);
}

TEST(AdHocBroadcast, SampleBroadcast) {
    const AdHocBroadcast sample = AdHocBroadcast::demo();
    EXPECT_TRUE(sample.isDemo());
    EXPECT_EQ(sample.title(), "Sample Volleyball \u00B7 Tigers vs Bulldogs");
    EXPECT_EQ(sample.sport(), "Volleyball");
    EXPECT_EQ(sample.level(), "Girls Varsity");
    EXPECT_EQ(sample.venue(), "Demo Gym");
    EXPECT_EQ(sample.destination(), std::nullopt);
    EXPECT_EQ(sample.watchURL(), std::nullopt);
    EXPECT_EQ(sample.homeBranding(), std::nullopt);
    // Two calls to demo() give broadcasts with different ids, so the sample is not one shared
    // object.
    EXPECT_NE(sample.id(), AdHocBroadcast::demo().id());
    EXPECT_EQ(scoreboardColorsOf(sample), ScoreboardColors("#17365D", "#F0B429"));

    // Without this check, two missing logos would compare equal further down and the logo
    // comparison would prove nothing.
    ASSERT_TRUE(DemoTeamLogos::home().has_value());
    Scoreboard expected;
    expected.enabled = true;
    expected.volleyball = true;
    expected.home = "Tigers";
    expected.away = "Bulldogs";
    expected.homeScore = 18;
    expected.awayScore = 16;
    // One set won and none lost fits the stage below, with the second set in play.
    expected.homeSets = 1;
    expected.awaySets = 0;
    expected.sport = "Volleyball";
    expected.stage = "SET 2";
    expected.homePrimaryHex = "#17365D";
    expected.awayPrimaryHex = "#509FD0";
    // The sample's detail differs from the pre-game format: level and sport are joined by a space,
    // and DEMO is added at the end.
    expected.detail = "SET 2 \u00B7 Girls Varsity Volleyball \u00B7 DEMO";
    expected.homeLogo = DemoTeamLogos::home();
    expected.awayLogo = DemoTeamLogos::away();
    EXPECT_EQ(scoreboardOf(sample), expected);
}

}  // namespace
}  // namespace quelvo
