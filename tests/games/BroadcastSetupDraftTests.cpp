/*
 * Tests the editable draft behind a step-by-step broadcast setup: its defaults, the order of its
 * steps, the validation of each step and the broadcast it finally makes. Step tables run through
 * expectStep, which edits a complete draft, validates one step and compares the optional message,
 * where nothing means the step passes. The review step runs the earlier checks again in step order
 * and reports the first failure. makeBroadcast refuses a draft with a bad title and otherwise
 * turns the draft into an AdHocBroadcast.
 */
#include "games/BroadcastSetupDraft.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/QuelvoError.hpp"
#include "graphics/GameScoreboard.hpp"

namespace quelvo {
namespace {

using Draft = BroadcastSetupDraft;
using Step = BroadcastSetupDraft::Step;
using Edit = std::function<void(Draft&)>;

// Unlike AdHocBroadcast, which answers text faults with one shared message, the draft has a
// message per group of fields. The tables can therefore tell which check failed.
const std::string titleMessage = "Enter a broadcast title (up to 160 characters).";
const std::string subjectMessage = "Enter a subject (up to 160 characters).";
const std::string subtitleMessage = "Keep the subtitle and venue under 160 characters.";
const std::string teamsMessage = "Enter both team names (up to 160 characters each).";
const std::string mascotMessage = "Keep mascot names under 160 characters.";
const std::string watchMessage = "Use a valid HTTPS YouTube watch link, or leave it blank.";
// Five code points that count as one character, used to place a multi-byte character right at the
// limit.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// A volleyball game between two named teams, published with a stream key.
Draft completeDraft() {
    // Sport, date, server and team colours stay at their defaults. The stream key has to be set
    // because the default is empty and the destination step refuses that.
    Draft draft;
    draft.title = "Senior Night";
    draft.home.name = "Tigers";
    draft.away.name = "Bulldogs";
    draft.streamKey = Secret("abcd-efgh-ijkl-mnop");
    return draft;
}

// Starts from a new complete draft each time, so a failing step can be blamed on the edit alone.
Draft edited(const Edit& edit) {
    Draft draft = completeDraft();
    edit(draft);
    return draft;
}

// Asks PublishDestination for its own refusal, which the draft is expected to pass on unchanged.
// If it accepted the input, the "(accepted)" text would not match any validation message and the
// row would fail.
std::string destinationMessage(const std::string& server, const std::string& key) {
    try {
        PublishDestination::validated(server, Secret(key), false, BroadcastProvider::youtube);
    } catch (const QuelvoError& error) {
        return error.message();
    }
    return "(accepted)";
}

TEST(BroadcastSetupDraft, StartsAsANewVolleyballGame) {
    const Draft draft;
    EXPECT_TRUE(draft.isSport);
    EXPECT_EQ(draft.sport, BroadcastSport::volleyball);
    EXPECT_EQ(draft.topic(), "Volleyball");
    EXPECT_EQ(draft.server, "rtmps://a.rtmps.youtube.com:443/live2");
    EXPECT_TRUE(draft.streamKey.empty());
    EXPECT_FALSE(draft.localOnly);
    // The two teams are separate profiles from the start, so their ids must differ even before
    // names are entered.
    EXPECT_NE(draft.home.id, draft.away.id);
    EXPECT_EQ(draft.home.primary, "#17365D");
    EXPECT_EQ(draft.away.secondary, "#F0B429");
    // The date is taken when the draft is constructed; the minute leaves room for a slow run.
    EXPECT_LE(std::chrono::system_clock::now() - draft.date, std::chrono::minutes(1));
    // A new draft has no title yet, so the first step already holds it back.
    EXPECT_EQ(draft.validation(Step::event), titleMessage);
    // The default server is one the destination accepts.
    EXPECT_EQ(destinationMessage(draft.server, "key"), "(accepted)");
}

TEST(BroadcastSetupDraft, PublishesToTheConfiguredIngest) {
    StreamingEndpoints endpoints = StreamingEndpoints::standard();
    endpoints.youtubeIngestHosts = {"a.rtmp.ingest.test", "b.rtmp.ingest.test",
                                    "a.rtmps.ingest.test", "b.rtmps.ingest.test"};
    endpoints.youtubeWatchHost = "watch.test";
    Draft draft(endpoints);
    draft.title = "Scrimmage";
    draft.home.name = "Blue";
    draft.away.name = "Gold";
    draft.streamKey = Secret("key-1");
    // The link is on the replaced watch host, so review passes only if the watch link check uses
    // the draft's endpoints as well.
    draft.watchLink = "https://watch.test/watch?v=dQw4w9WgXcQ";
    EXPECT_EQ(draft.server, "rtmps://a.rtmps.ingest.test:443/live2");
    EXPECT_EQ(draft.validation(Step::review), std::nullopt);
    // The endpoints must travel on into the broadcast, or building it would refuse the ingest host
    // that the draft has just accepted.
    EXPECT_EQ(draft.makeBroadcast().destination()->server(),
              "rtmps://a.rtmps.ingest.test:443/live2");
    // The standard ingest is not one of these endpoints.
    draft.server = "rtmps://a.rtmps.youtube.com:443/live2";
    // Only some refusal is required here; the wording is left to the destination.
    EXPECT_NE(draft.validation(Step::destination), std::nullopt);
}

TEST(BroadcastSetupDraft, StepsInOrder) {
    const std::pair<Step, const char*> steps[] = {{Step::event, "Event"},
                                                  {Step::branding, "Branding"},
                                                  {Step::destination, "YouTube"},
                                                  {Step::review, "Review"}};
    // Checks that the list, the lookup by index and the titles agree. The destination step is
    // shown to the user as "YouTube".
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Draft::allSteps[i], steps[i].first);
        EXPECT_EQ(setupStep(i), steps[i].first);
        EXPECT_EQ(title(steps[i].first), steps[i].second);
    }
    // Indexes just outside 0 to 3 give nothing, so a caller moving back from the first step or on
    // from the last gets no step.
    EXPECT_EQ(setupStep(-1), std::nullopt);
    EXPECT_EQ(setupStep(4), std::nullopt);
}

struct StepCase {
    const char* name;
    Edit edit;
    // Nothing means the step lets the user continue.
    std::optional<std::string> message;
};

// Uses EXPECT, not ASSERT, so one failing row does not hide the rows after it.
void expectStep(Step step, const std::vector<StepCase>& cases) {
    for (const StepCase& c : cases) EXPECT_EQ(edited(c.edit).validation(step), c.message) << c.name;
}

TEST(BroadcastSetupDraft, EventStep) {
    // The title is required for sports and events alike, while the subject matters only when
    // isSport is off. Subtitle and venue may stay empty but share the limit of 160.
    expectStep(
        Step::event,
        {
            {"one character", [](Draft& d) { d.title = "x"; }, std::nullopt},
            {"160 with an emoji", [](Draft& d) { d.title = std::string(159, 't') + family; },
             std::nullopt},
            {"161", [](Draft& d) { d.title = std::string(160, 't') + family; }, titleMessage},
            {"blanks", [](Draft& d) { d.title = " \n "; }, titleMessage},
            {"event without a subject", [](Draft& d) { d.isSport = false; }, subjectMessage},
            {"event with a blank subject",
             [](Draft& d) {
                 d.isSport = false;
                 d.subject = "\t ";
             },
             subjectMessage},
            {"subject of 161 after trimming",
             [](Draft& d) {
                 d.isSport = false;
                 d.subject = " " + std::string(161, 's') + " ";
             },
             subjectMessage},
            {"subject of 160 inside blanks",
             [](Draft& d) {
                 // The subject is measured after trimming: 2 + 160 + 2 = 164 characters are
                 // entered, but the 160 that remain pass.
                 d.isSport = false;
                 d.subject = "  " + std::string(160, 's') + "  ";
             },
             std::nullopt},
            {"subtitle of 161", [](Draft& d) { d.subtitle = std::string(161, 'l'); },
             subtitleMessage},
            {"venue of 161", [](Draft& d) { d.venue = std::string(161, 'v'); }, subtitleMessage},
            {"title first",
             [](Draft& d) {
                 // Title and venue are both bad, and the title is reported because it is checked
                 // first.
                 d.title = "";
                 d.venue = std::string(161, 'v');
             },
             titleMessage},
        });
}

TEST(BroadcastSetupDraft, BrandingStep) {
    expectStep(
        Step::branding,
        {
            {"both named", [](Draft&) {}, std::nullopt},
            {"blank away", [](Draft& d) { d.away.name = "  "; }, teamsMessage},
            {"empty home", [](Draft& d) { d.home.name = ""; }, teamsMessage},
            {"event without names",
             [](Draft& d) {
                 // Events need no teams, so empty names pass this step.
                 d.isSport = false;
                 d.home.name = "";
                 d.away.name = "";
             },
             std::nullopt},
            {"event with a name of 161",
             [](Draft& d) {
                 // The limit still applies to a name given for an event, and the same message is
                 // used as for missing names.
                 d.isSport = false;
                 d.away.name = std::string(161, 'n');
             },
             teamsMessage},
            {"mascot of 161", [](Draft& d) { d.home.mascot = std::string(161, 'm'); },
             mascotMessage},
            {"empty mascots", [](Draft& d) { d.home.mascot = d.away.mascot = ""; }, std::nullopt},
            {"colours and logos unchecked",
             [](Draft& d) {
                 // Neither an unreadable colour nor a logo of one zero byte holds the user back at
                 // this step.
                 d.home.primary = "plaid";
                 d.away.logo = Bytes{0};
             },
             std::nullopt},
        });
}

TEST(BroadcastSetupDraft, DestinationStep) {
    expectStep(Step::destination,
               {
                   {"published", [](Draft&) {}, std::nullopt},
                   {"local only with nothing set",
                    [](Draft& d) {
                        // With localOnly set, the server and key are not checked at all, so they
                        // may be empty here or wrong as in the next row.
                        d.localOnly = true;
                        d.server = "";
                        d.streamKey = Secret("");
                    },
                    std::nullopt},
                   {"local only with a bad server",
                    [](Draft& d) {
                        d.localOnly = true;
                        d.server = "http://example.com";
                    },
                    std::nullopt},
                   {"no stream key", [](Draft& d) { d.streamKey = Secret(""); },
                    destinationMessage("rtmps://a.rtmps.youtube.com:443/live2", "")},
                   {"another server", [](Draft& d) { d.server = "rtmp://example.com/live"; },
                    destinationMessage("rtmp://example.com/live", "key")},
                   {"blank watch link", [](Draft& d) { d.watchLink = "  "; }, std::nullopt},
                   {"http watch link",
                    [](Draft& d) { d.watchLink = "http://youtu.be/dQw4w9WgXcQ"; }, watchMessage},
                   {"http watch link, local only",
                    [](Draft& d) {
                        // Local recording skips the server and key checks but not the watch link,
                        // which is validated either way.
                        d.localOnly = true;
                        d.watchLink = "http://youtu.be/dQw4w9WgXcQ";
                    },
                    watchMessage},
               });
}

TEST(BroadcastSetupDraft, ReviewStepReportsTheFirstStep) {
    // The rows with two faults show that event and branding problems are reported ahead of
    // destination problems, so the user is sent to the earliest step that needs work.
    expectStep(Step::review, {
                                 {"complete", [](Draft&) {}, std::nullopt},
                                 {"bad title and bad key",
                                  [](Draft& d) {
                                      d.title = "";
                                      d.streamKey = Secret("");
                                  },
                                  titleMessage},
                                 {"bad team and bad key",
                                  [](Draft& d) {
                                      d.away.name = "";
                                      d.streamKey = Secret("");
                                  },
                                  teamsMessage},
                                 {"bad key only", [](Draft& d) { d.streamKey = Secret(""); },
                                  destinationMessage("rtmps://a.rtmps.youtube.com:443/live2", "")},
                             });
}

TEST(BroadcastSetupDraft, MakesTheBroadcast) {
    // The sport reaches the broadcast as its display title, not its raw value, and the subtitle
    // becomes the trimmed level.
    const Draft game = edited([](Draft& d) {
        d.sport = BroadcastSport::flag_football;
        d.subtitle = " JV ";
        d.venue = "Field 2";
    });
    const AdHocBroadcast broadcast = game.makeBroadcast();
    EXPECT_EQ(broadcast.sport(), "Flag Football");
    EXPECT_EQ(broadcast.level(), "JV");
    EXPECT_EQ(broadcast.venue(), "Field 2");
    EXPECT_EQ(broadcast.away(), "Bulldogs");
    EXPECT_EQ(broadcast.scheduled(), game.date);
    EXPECT_EQ(broadcast.homeBranding(), game.home);
    EXPECT_EQ(broadcast.awayBranding(), game.away);
    ASSERT_TRUE(broadcast.destination().has_value());
    EXPECT_EQ(broadcast.destination()->streamKey().reveal(), "abcd-efgh-ijkl-mnop");
    // Two broadcasts made from the same draft get different ids, so keeping a draft and making it
    // again does not reuse an identity.
    EXPECT_NE(game.makeBroadcast().id(), game.makeBroadcast().id());

    // The away name stays "Bulldogs" in this draft on purpose, to show that an event drops the
    // away team and its branding.
    const Draft event = edited([](Draft& d) {
        d.isSport = false;
        d.subject = "  Spring Concert ";
        d.home.name = "";
        d.home.primary = "#224466";
        d.localOnly = true;
    });
    const AdHocBroadcast concert = event.makeBroadcast();
    EXPECT_FALSE(concert.isSportsEvent());
    EXPECT_EQ(concert.sport(), "Spring Concert");
    EXPECT_EQ(concert.away(), "");
    EXPECT_EQ(concert.awayBranding(), std::nullopt);
    // The home branding is kept even though its name is empty, because the event's colours come
    // from it: "#224466" shows up as the primary colour below.
    EXPECT_EQ(concert.homeBranding(), event.home);
    // The draft still holds a valid server and stream key, but localOnly wins and no destination
    // is made.
    EXPECT_EQ(concert.destination(), std::nullopt);
    EXPECT_EQ(scoreboardColorsOf(concert).primary(), "#224466");

    // Making the broadcast does not depend on the caller having validated the steps first; a bad
    // draft throws.
    EXPECT_THROW(edited([](Draft& d) { d.title = ""; }).makeBroadcast(), QuelvoError);
}

}  // namespace
}  // namespace quelvo
