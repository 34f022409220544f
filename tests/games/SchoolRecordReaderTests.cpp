#include "games/SchoolRecordReader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"
#include "graphics/GameScoreboard.hpp"
#include "peers/HttpsStandIn.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using peers::StandInRequest;

// Must stay longer than the ten seconds after which a read gives up, or the timeout test would end
// before its error arrives.
constexpr auto patience = 20s;
constexpr std::string_view schoolsPath = "/rest/v1/schools";
const std::string unavailable = "Game service unavailable. Check the connection and try again.";
// Handed to the configuration as the prefix that marks a publishable key. The default key of
// reader() begins with it and "service-key-7" does not, which decides whether a bearer header is
// sent.
const std::string prefix = "pk_test_public_";
const Uuid schoolID = *Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

// What a read reported: its value, or the kind and text of its error.
template <class T>
struct Reported {
    // Set by the callback. run() waits for it and also uses it to notice a second completion.
    bool done = false;
    // Stays default-constructed after a failure, so a test should check the error before it trusts
    // an empty value.
    T value{};
    std::string error;  // "" when the read succeeded
};

// Rethrows the error to recover its type and puts the type's name in front, so one string
// comparison checks both kind and text. A JsonError contributes its path, as in "JsonError:
// $[0].colors". Whatever else is thrown becomes "unknown" instead of escaping from the callback.
std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const QuelvoError& e) {
        return "QuelvoError: " + e.message();
    } catch (const HttpsFailure& e) {
        // The inner call is not a recursion: it picks the overload that takes an error code.
        return "HttpsFailure: " + std::string(describe(e.code()));
    } catch (const JsonError& e) {
        return "JsonError: " + e.path();
    } catch (...) {
        return "unknown";
    }
}

class SchoolRecordReaderTest : public ::testing::Test {
  protected:
    // Replies by the "select" item of the request, as the server decodes it.
    void serve(std::map<std::string, StandInReply> replies) {
        // The map is captured by copy because the handler outlives this call. Tests call serve()
        // repeatedly and count on the newest handler answering. A selection that is not in the map
        // gets a 404, so an unexpected query shows up as an error and not as an empty result.
        standIn.on("GET", std::string(schoolsPath), [replies](const StandInRequest& request) {
            const auto found = replies.find(selectOf(request));
            return found == replies.end() ? StandInReply::json("[]", 404) : found->second;
        });
    }

    static std::string selectOf(const StandInRequest& request) {
        for (const auto& item : Url::parse("?" + request.query)->queryItems()) {
            if (item.name == "select") return item.value.value_or("");
        }
        return "";
    }

    // The school reads use only the sports backend; the live one stays unset.
    static GameServiceConfiguration configuration(const HttpsStandIn& server, std::string key) {
        // The values are matched by position: live URL, live key, sports URL, sports key, prefix.
        // The two keys have the same type, so exchanging them would still compile.
        return {Url(), Secret(), *Url::parse(server.origin()), Secret(std::move(key)), prefix};
    }

    SchoolRecordReader reader(std::string key = "pk_test_public_0123456789abcdefghijklmnopqrstu") {
        return SchoolRecordReader(GameService(configuration(standIn, std::move(key)), *transport));
    }

    // Starts one read and drives the executor on this thread until the callback has run or
    // patience is over. T appears in no parameter from which it could be deduced, so callers name
    // it.
    template <class T, class Read>
    Reported<T> run(Read read) {
        Reported<T> reported;
        read([&](Outcome<T> outcome) {
            EXPECT_FALSE(reported.done) << "completed twice";
            // The result has to arrive on the executor that was passed in, not on a thread of the
            // transport.
            EXPECT_TRUE(executor.isCurrent());
            reported.done = true;
            if (outcome.ok()) {
                reported.value = std::move(outcome).value();
            } else {
                reported.error = describe(outcome.error());
            }
        });
        // An ASSERT cannot stand here, because GoogleTest allows fatal assertions only in
        // functions that return void.
        EXPECT_TRUE(executor.runUntil([&] { return reported.done; }, patience));
        return reported;
    }

    Reported<SchoolColors> colors() {
        // The reader is a temporary that ends with this statement, while the reply is awaited
        // afterwards in run(). A read therefore has to keep alive whatever it still needs. The
        // same holds for the two helpers below.
        return run<SchoolColors>(
            [&](auto done) { reader().schoolColors(schoolID, executor, done); });
    }

    Reported<std::optional<SchoolBroadcastBranding>> branding() {
        return run<std::optional<SchoolBroadcastBranding>>(
            [&](auto done) { reader().schoolBroadcastBranding(schoolID, executor, done); });
    }

    Reported<ScorekeeperBranding> scorekeeper() {
        return run<ScorekeeperBranding>(
            [&](auto done) { reader().scorekeeperBranding(schoolID, executor, done); });
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    std::unique_ptr<HttpsTransport> transport = std::make_unique<HttpsTransport>(
        HttpsTransport::Configuration{standIn.caCertificatePath()});
};

TEST_F(SchoolRecordReaderTest, AsksForTheSchoolsRowWithTheKey) {
    serve({{"colors", StandInReply::json(R"([{"colors": {"primary": "#112233"}}])")}});
    ASSERT_EQ(colors().error, "");
    const auto received = standIn.requestsTo(schoolsPath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    // The id was parsed from lower-case text and goes out in capitals.
    EXPECT_EQ(received[0].query, "select=colors&id=eq.0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(received[0].headers.find("apikey"), "pk_test_public_0123456789abcdefghijklmnopqrstu");
    // A publishable key travels only as "apikey".
    EXPECT_FALSE(received[0].headers.contains("Authorization"));
    EXPECT_FALSE(received[0].headers.contains("Cookie"));
}

TEST_F(SchoolRecordReaderTest, SendsACustomKeyAsABearerTokenToo) {
    // An empty list is enough of a reply, since a missing row is no error and the headers are what
    // this test is about.
    serve({{"colors,logo_url", StandInReply::json("[]")}});
    const auto reported = run<ScorekeeperBranding>(
        [&](auto done) { reader("service-key-7").scorekeeperBranding(schoolID, executor, done); });
    ASSERT_EQ(reported.error, "");
    const auto received = standIn.requestsTo(schoolsPath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].headers.find("apikey"), "service-key-7");
    EXPECT_EQ(received[0].headers.find("Authorization"), "Bearer service-key-7");
}

TEST_F(SchoolRecordReaderTest, ReadsTheColoursOfTheSingleRow) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> primary;
        std::optional<std::string> secondary;
    };
    // The accent colour stands in for a secondary that is null or missing, but not for one that is
    // present and invalid such as "navy". Text that is no colour is dropped without an error.
    // "#+12345" has the right length and would get past a number parser that accepts a sign. Two
    // rows count as none, so neither "#111111" nor "#222222" is picked.
    const Case cases[] = {
        {"Both", R"([{"colors": {"primary": " #a1b2c3 ", "secondary": "#C3B2A1"}}])", "#A1B2C3",
         "#C3B2A1"},
        {"AccentForNullSecondary",
         R"([{"colors": {"primary": "#A1B2C3", "secondary": null, "accent": "#0f0f0f"}}])",
         "#A1B2C3", "#0F0F0F"},
        {"AccentForMissingSecondary", R"([{"colors": {"accent": "#0f0f0f"}}])", std::nullopt,
         "#0F0F0F"},
        {"NoAccentForInvalidSecondary",
         R"([{"colors": {"primary": "#A1B2C3", "secondary": "navy", "accent": "#0f0f0f"}}])",
         "#A1B2C3", std::nullopt},
        {"SignedHexRefused", R"([{"colors": {"primary": "#+12345"}}])", std::nullopt, std::nullopt},
        {"NullColors", R"([{"colors": null, "name": "Lincoln"}])", std::nullopt, std::nullopt},
        {"NoColors", R"([{}])", std::nullopt, std::nullopt},
        {"NoRow", "[]", std::nullopt, std::nullopt},
        {"TwoRows", R"([{"colors": {"primary": "#111111"}}, {"colors": {"primary": "#222222"}}])",
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        serve({{"colors", StandInReply::json(c.body)}});
        const auto reported = colors();
        EXPECT_EQ(reported.error, "") << c.name;
        // The comparison comes after scoreboardColorsOf(), so trimming, capitals and the accent
        // rule are checked for the reader and this conversion together.
        const ScoreboardColors board = scoreboardColorsOf(reported.value);
        EXPECT_EQ(board.primary(), c.primary) << c.name;
        EXPECT_EQ(board.secondary(), c.secondary) << c.name;
    }
}

TEST_F(SchoolRecordReaderTest, RefusesRepliesOtherThanStatus200) {
    // The 404 carries a usable row and 204 is a success code, yet both are refused: nothing but
    // the status may decide here.
    const std::pair<const char*, StandInReply> cases[] = {
        {"NotFound", StandInReply::json(R"([{"colors": {"primary": "#111111"}}])", 404)},
        {"ServerError", StandInReply::json("[]", 500)},
        {"NoContent", StandInReply::json("", 204)},
    };
    for (const auto& [name, reply] : cases) {
        serve({{"colors", reply}});
        EXPECT_EQ(colors().error, "QuelvoError: " + unavailable) << name;
    }
}

TEST_F(SchoolRecordReaderTest, JudgesA200ByItsBodyWhateverItsContentType) {
    for (const char* contentType : {"text/html", ""}) {
        StandInReply rows = StandInReply::json(R"([{"colors": {"primary": "#111111"}}])");
        rows.contentType = contentType;
        serve({{"colors", rows}});
        const auto read = colors();
        EXPECT_EQ(read.error, "") << contentType;
        EXPECT_EQ(read.value.primary, "#111111") << contentType;

        StandInReply page = StandInReply::json("<html>Maintenance</html>");
        page.contentType = contentType;
        serve({{"colors", page}});
        // The path "$" is the document's root: the page fails as JSON, whatever type was announced
        // for it.
        EXPECT_EQ(colors().error, "JsonError: $") << contentType;
    }
}

TEST_F(SchoolRecordReaderTest, FollowsNoRedirect) {
    // The target would answer with a valid row, so following the redirect would turn the expected
    // error into a success.
    standIn.on("GET", "/elsewhere", StandInReply::json(R"([{"colors": {"primary": "#111111"}}])"));
    serve({{"colors", StandInReply::redirect(302, standIn.url("/elsewhere"))}});
    EXPECT_EQ(colors().error, "QuelvoError: " + unavailable);
    EXPECT_TRUE(standIn.requestsTo("/elsewhere").empty()) << "the key went to the redirect";
}

TEST_F(SchoolRecordReaderTest, CapsTheReplyAtOneMebibyte) {
    const std::string row = R"([{"colors": {"primary": "#111111"}}])";
    // Trailing blanks are legal JSON white space, so the body can be given an exact size without
    // changing its value. The size must not be below the row's own, or the unsigned subtraction
    // would wrap around.
    const auto padded = [&](std::size_t size) { return row + std::string(size - row.size(), ' '); };
    // A body of exactly the cap is still read; one byte more, in the next case, is refused.
    serve({{"colors", StandInReply::json(padded(GameService::maximumTableBytes))}});
    const auto atTheCap = colors();
    EXPECT_EQ(atTheCap.error, "");
    EXPECT_EQ(atTheCap.value.primary, "#111111");

    serve({{"colors", StandInReply::json(padded(GameService::maximumTableBytes + 1))}});
    EXPECT_EQ(colors().error, "QuelvoError: " + unavailable);
    // Also when the length is not announced and the cap is met while reading.
    StandInReply chunked = StandInReply::json(padded(GameService::maximumTableBytes + 1));
    chunked.announceLength = false;
    serve({{"colors", chunked}});
    EXPECT_EQ(colors().error, "QuelvoError: " + unavailable);
}

TEST_F(SchoolRecordReaderTest, RefusesBodiesOfTheWrongShape) {
    struct Case {
        const char* name;
        std::string body;
        std::string error;
    };
    // A value of the wrong JSON type is an error whose path names the member, unlike text that is
    // merely no colour. A body that is not JSON, or whose root is no array, is reported at "$".
    const Case cases[] = {
        {"PrimaryAsNumber", R"([{"colors": {"primary": 17}}])", "JsonError: $[0].colors.primary"},
        {"ColorsAsText", R"([{"colors": "#111111"}])", "JsonError: $[0].colors"},
        {"AccentAsBool", R"([{"colors": {"accent": true}}])", "JsonError: $[0].colors.accent"},
        {"NotAnArray", R"({"colors": {}})", "JsonError: $"},
        {"JsonNull", "null", "JsonError: $"},
        {"NotJson", "<html>", "JsonError: $"},
    };
    for (const auto& c : cases) {
        serve({{"colors", StandInReply::json(c.body)}});
        EXPECT_EQ(colors().error, c.error) << c.name;
    }
}

TEST_F(SchoolRecordReaderTest, GivesUpAfterTenSeconds) {
    StandInReply stalled = StandInReply::json("[]");
    // Lies between the read's limit and patience, 10 < 12 < 20 seconds, so the read has to give up
    // before the reply comes and run() is still waiting when it does.
    stalled.delay = 12s;
    serve({{"colors", stalled}});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(colors().error, "HttpsFailure: " + std::string(describe(HttpsError::timedOut)));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that the read did wait, the upper one that it ended without the
    // delayed reply.
    EXPECT_GE(waited, 9s);
    EXPECT_LT(waited, 12s);
}

TEST_F(SchoolRecordReaderTest, ReportsATransportFailureUnchanged) {
    HttpsTransport untrusting;  // the stand-in's authority is not in the system store
    Reported<SchoolColors> reported = run<SchoolColors>([&](auto done) {
        SchoolRecordReader(GameService(configuration(standIn, "k"), untrusting))
            .schoolColors(schoolID, executor, done);
    });
    // A transport failure keeps its own code, whereas a refused status is turned into the general
    // message.
    EXPECT_EQ(reported.error, "HttpsFailure: " + std::string(describe(HttpsError::tlsFailure)));
}

TEST_F(SchoolRecordReaderTest, ReadsTheBrandingInTwoSteps) {
    // The logo address is plain http and still comes back as it is: this read does not judge it,
    // that is left to logoCandidates().
    serve({{"logo_url", StandInReply::json(R"([{"logo_url": "http://not-checked.test/l.png"}])")},
           {"scoreboard_name", StandInReply::json(R"([{"scoreboard_name": "LINCOLN"}])")}});
    const auto reported = branding();
    EXPECT_EQ(reported.error, "");
    EXPECT_EQ(reported.value,
              (SchoolBroadcastBranding{"LINCOLN", "http://not-checked.test/l.png"}));
    const auto received = standIn.requestsTo(schoolsPath);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(selectOf(received[0]), "logo_url");
    EXPECT_EQ(selectOf(received[1]), "scoreboard_name");
}

TEST_F(SchoolRecordReaderTest, KeepsTheBrandingWhenTheNameReadFails) {
    const std::string logoRow = R"([{"logo_url": "https://cdn.example.test/l.png"}])";
    StandInReply html = StandInReply::json("<html>Maintenance</html>");
    html.contentType = "text/html";
    // The name is an extra. Whether the second read meets a bad status, a redirect, a wrong shape
    // or simply no row, the result is the logo with no name and no error.
    const std::pair<const char*, StandInReply> failures[] = {
        {"ServerError", StandInReply::json(R"([{"scoreboard_name": "X"}])", 500)},
        {"JsonNull", StandInReply::json("null")},
        {"WrongType", StandInReply::json(R"([{"scoreboard_name": 5}])")},
        {"TwoRows", StandInReply::json(R"([{"scoreboard_name": "A"}, {"scoreboard_name": "B"}])")},
        {"NoRow", StandInReply::json("[]")},
        {"Redirect", StandInReply::redirect(307, "https://127.0.0.1:1/")},
        {"NotJson", html},
    };
    for (const auto& [name, failure] : failures) {
        serve({{"logo_url", StandInReply::json(logoRow)}, {"scoreboard_name", failure}});
        const auto reported = branding();
        EXPECT_EQ(reported.error, "") << name;
        EXPECT_EQ(reported.value,
                  (SchoolBroadcastBranding{std::nullopt, "https://cdn.example.test/l.png"}))
            << name;
    }
}

TEST_F(SchoolRecordReaderTest, GivesNoBrandingWithoutASingleLogoRow) {
    for (const std::string body : {"[]", R"([{"logo_url": "a"}, {"logo_url": "b"}])"}) {
        serve({{"logo_url", StandInReply::json(body)},
               {"scoreboard_name", StandInReply::json(R"([{"scoreboard_name": "X"}])")}});
        const auto reported = branding();
        EXPECT_EQ(reported.error, "") << body;
        EXPECT_EQ(reported.value, std::nullopt) << body;
    }
    // Two bodies with one logo request each make 2; a name read after either would raise the
    // count.
    EXPECT_EQ(standIn.requestsTo(schoolsPath).size(), 2u) << "no name read without a logo row";
}

TEST_F(SchoolRecordReaderTest, FailsTheBrandingWhenTheLogoReadFails) {
    serve({{"logo_url", StandInReply::json("[]", 500)}});
    EXPECT_EQ(branding().error, "QuelvoError: " + unavailable);
    serve({{"logo_url", StandInReply::json(R"([{"logo_url": ["x"]}])")}});
    EXPECT_EQ(branding().error, "JsonError: $[0].logo_url");
    // Again one request for each of the two calls, so a failed logo read must end the work before
    // the name is asked for.
    EXPECT_EQ(standIn.requestsTo(schoolsPath).size(), 2u);
}

TEST_F(SchoolRecordReaderTest, ReadsTheScorekeeperBranding) {
    struct Case {
        const char* name;
        std::string body;
        ScorekeeperBranding expected;
    };
    // The number given as secondary does no harm, because this read takes just the primary from
    // the colours. An invalid primary is dropped while the logo stays, and two rows give an empty
    // result, as no row does.
    const Case cases[] = {
        {"Both",
         R"([{"colors": {"primary": "#abcdef", "secondary": 1}, "logo_url": "l"}])",
         {"#ABCDEF", "l"}},
        {"InvalidPrimary",
         R"([{"colors": {"primary": "blue"}, "logo_url": "l"}])",
         {std::nullopt, "l"}},
        {"NullColors", R"([{"colors": null, "logo_url": "l"}])", {std::nullopt, "l"}},
        {"NoRow", "[]", {}},
        {"TwoRows", R"([{"logo_url": "a"}, {"logo_url": "b"}])", {}},
    };
    for (const auto& c : cases) {
        serve({{"colors,logo_url", StandInReply::json(c.body)}});
        const auto reported = scorekeeper();
        EXPECT_EQ(reported.error, "") << c.name;
        EXPECT_EQ(reported.value, c.expected) << c.name;
    }
    serve({{"colors,logo_url", StandInReply::json("[]", 404)}});
    EXPECT_EQ(scorekeeper().error, "QuelvoError: " + unavailable);
}

}  // namespace
}  // namespace quelvo
