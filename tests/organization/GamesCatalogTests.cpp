#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stop_token>
#include <string>
#include <vector>

#include "OrganizationFixtures.hpp"
#include "TaskRunning.hpp"
#include "base/InternetDate.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "peers/HttpsStandIn.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using peers::StandInRequest;
using testing::credentialFor;
using testing::outcomeName;
using testing::runToEnd;
using testing::schoolBinding;
using Capability = QuelvoOrganizationCapability;

const std::string catalogPath = "/functions/v1/quelvo-connections/catalog/games";
// 2026-03-01T00:00:00Z
const SystemTime from{std::chrono::seconds(1772323200)};
// 31 × 86,400 seconds, the longest window the client accepts: one second more is refused without a
// request.
constexpr auto thirtyOneDays = std::chrono::seconds(2'678'400);

// The index becomes the last group as twelve lower-case hex digits, so 100 ends in 000000000064.
// The zero padding keeps the order of the texts equal to the order of the indexes, which the
// sorting tests depend on.
std::string eventId(int index) {
    return fmt::format("00000000-0000-4000-8000-{:012x}", index);
}

// The offset counts from the shared start and may be negative: 1h gives 2026-03-01T01:00:00.000Z,
// and -1ms falls just before a window that opens at `from`.
std::string at(Nanoseconds offset) {
    return formatInternetDateMilliseconds(from + offset);
}

// Passes the page checks as long as `startsAt` lies inside the window asked for. Level and venue
// are left out, so the cases that accept this game also show that both may be absent.
nlohmann::json game(int index, std::string startsAt) {
    return {{"eventId", eventId(index)}, {"title", "Varsity game"}, {"startsAt", startsAt},
            {"sport", "basketball"},     {"homeTeam", "Northside"}, {"awayTeam", "Southside"}};
}

// Changes one field of an otherwise sound game, or adds it when `game` leaves it out, so a refusal
// can be put down to that field alone.
nlohmann::json gameWith(const std::string& key, nlohmann::json value) {
    nlohmann::json one = game(1, at(1h));
    one[key] = std::move(value);
    return one;
}

// `from` belongs to the window and `until` does not, so two halves can share their midpoint
// without sharing a game. The defaulted comparison lets a whole list of windows be checked in one
// expectation.
struct Window {
    SystemTime from;
    SystemTime until;
    Nanoseconds length() const { return until - from; }
    friend bool operator==(const Window&, const Window&) = default;
};

Window windowOf(const StandInRequest& request) {
    const auto body = nlohmann::json::parse(request.body);
    return {*parseInternetDate(body.at("from").get<std::string>(), FractionalSeconds::allowed),
            *parseInternetDate(body.at("until").get<std::string>(), FractionalSeconds::allowed)};
}

// The reply body is the bare JSON array, with no object around it.
StandInReply page(nlohmann::json games) {
    return StandInReply::json(games.dump());
}

// The status alone tells the client that the window is too busy, and only on the catalog path:
// elsewhere a 400 counts as unavailable.
StandInReply tooBusy() {
    return StandInReply::json("{}", 400);
}

class GamesCatalogTest : public ::testing::Test {
  protected:
    std::optional<Outcome<std::vector<QuelvoOrganizationGame>>> list(
        SystemTime start, SystemTime end,
        std::vector<Capability> capabilities = {Capability::gamesRead}) {
        return runToEnd(executor, client.games(credentialFor(standIn.origin(), schoolBinding(),
                                                             std::move(capabilities)),
                                               start, end));
    }
    // Gives the windows in the order the requests were recorded, which is what lets the tests tell
    // depth-first splitting from any other order.
    std::vector<Window> windowsSeen() const {
        std::vector<Window> windows;
        for (const StandInRequest& request : standIn.requestsTo(catalogPath)) {
            windows.push_back(windowOf(request));
        }
        return windows;
    }
    // Keeps the order of the returned list, since that order is what the callers check. It reads
    // the outcome's value, so assert that the outcome is "ok" first.
    std::vector<std::string> eventIdsOf(
        const std::optional<Outcome<std::vector<QuelvoOrganizationGame>>>& outcome) const {
        std::vector<std::string> ids;
        for (const QuelvoOrganizationGame& each : outcome->value()) {
            ids.push_back(each.eventId.lowerText());
        }
        return ids;
    }
    // Answers too busy for windows longer than `busyAbove`, else `games` for that window.
    void busyAbove(
        Nanoseconds limit, std::function<nlohmann::json(const Window&)> games = [](const Window&) {
            return nlohmann::json::array();
        }) {
        // The handler runs after this function has returned, so it holds its own copies of the
        // limit and the callback.
        standIn.on("POST", catalogPath, [limit, games](const StandInRequest& request) {
            const Window window = windowOf(request);
            // A window of exactly the limit is answered with games; only a longer one is too busy.
            return window.length() > limit ? tooBusy() : page(games(window));
        });
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    SystemWallClock clock;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    QuelvoOrganizationClient client{*Url::parse(standIn.origin()), schoolBinding(),
                                    QuelvoOrganizationClient::defaultTransport(transport, executor),
                                    clock};
};

TEST_F(GamesCatalogTest, AWindowOrCredentialOutsideTheRulesSendsNothing) {
    standIn.on("POST", catalogPath, page(nlohmann::json::array()));
    EXPECT_EQ(outcomeName(list(from, from + thirtyOneDays + 1s)), "unauthorized");
    EXPECT_EQ(outcomeName(list(from, from)), "unauthorized");
    EXPECT_EQ(outcomeName(list(from, from - 1s)), "unauthorized");
    EXPECT_EQ(outcomeName(list(from, from + 1h, {Capability::scorekeeping})), "unauthorized");
    // This must come before the valid call below, which does send a request.
    EXPECT_TRUE(standIn.requests().empty());

    ASSERT_EQ(outcomeName(list(from, from + thirtyOneDays)), "ok");
    const auto sent = standIn.requestsTo(catalogPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto body = nlohmann::json::parse(sent[0].body);
    EXPECT_EQ(body["from"], "2026-03-01T00:00:00.000Z");
    EXPECT_EQ(body["until"], "2026-04-01T00:00:00.000Z");
    EXPECT_EQ(body["binding"]["resourceId"], "6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c");
    EXPECT_EQ(sent[0].headers.find("Authorization"), "Bearer " + testing::deviceToken);
}

// One bad game spoils the whole page: the call fails and does not return the sound games. Breaking
// a rule on a value gives "invalidResponse", while a missing required field gives
// "decodingFailed".
TEST_F(GamesCatalogTest, EachPageIsCheckedWhole) {
    const auto gamesOf = [](int count) {
        nlohmann::json games = nlohmann::json::array();
        // Starts are a minute apart, so even 51 games end at 00:50, well inside the 24-hour
        // window. Only the count can then cause the refusal.
        for (int index = 0; index < count; ++index) games.push_back(game(index, at(1min * index)));
        return games;
    };
    struct Case {
        std::string label;
        nlohmann::json games;
        std::string expected;
    };
    // Most limits are tested on both sides, such as 80 and 81 characters for the level. The title
    // with a leading space is 1 + 159 = 160 characters, so it shows that the space is allowed and
    // that 160 still fits.
    const std::vector<Case> cases = {
        {"50 games", gamesOf(50), "ok"},
        {"51 games", gamesOf(51), "invalidResponse"},
        {"an event twice", {game(1, at(1h)), game(1, at(2h))}, "invalidResponse"},
        {"a start at the window's start", {game(1, at(0s))}, "ok"},
        {"a start at the window's end", {game(1, at(24h))}, "invalidResponse"},
        {"a start before the window", {game(1, at(-1ms))}, "invalidResponse"},
        {"a start without fractional seconds", {game(1, "2026-03-01T10:00:00Z")}, "ok"},
        {"a start that is no date", {game(1, "2026-03-01 10:00")}, "invalidResponse"},
        {"an empty level", {gameWith("level", "")}, "invalidResponse"},
        {"a level of 80", {gameWith("level", std::string(80, 'l'))}, "ok"},
        {"a level of 81", {gameWith("level", std::string(81, 'l'))}, "invalidResponse"},
        {"a null venue", {gameWith("venue", nullptr)}, "ok"},
        {"a venue of 161", {gameWith("venue", std::string(161, 'v'))}, "invalidResponse"},
        {"a title of 160 with a leading space",
         {gameWith("title", " " + std::string(159, 't'))},
         "ok"},
        {"a title of 161", {gameWith("title", std::string(161, 't'))}, "invalidResponse"},
        {"a title of spaces", {gameWith("title", "   ")}, "invalidResponse"},
        {"a title with a line break", {gameWith("title", "Varsity\ngame")}, "invalidResponse"},
        {"a sport of 61", {gameWith("sport", std::string(61, 's'))}, "invalidResponse"},
        {"an away team with a joiner",
         {gameWith("awayTeam", "South\u200Dside")},
         "invalidResponse"},
        {"a game without a home team",
         {[] {
             nlohmann::json one = game(1, at(1h));
             one.erase("homeTeam");
             return one;
         }()},
         "decodingFailed"},
    };
    for (const Case& each : cases) {
        standIn.on("POST", catalogPath, page(each.games));
        const std::size_t before = standIn.requests().size();
        EXPECT_EQ(outcomeName(list(from, from + 24h)), each.expected) << each.label;
        // One request per case proves that a bad page is final: it is neither retried nor treated
        // as a busy window and halved.
        EXPECT_EQ(standIn.requests().size(), before + 1) << each.label << ": split or not sent";
    }
}

TEST_F(GamesCatalogTest, TooBusyWindowsAreHalvedDepthFirstDownToAMinute) {
    busyAbove(60s, [](const Window& window) {
        // A game at the start of every minute window, so both halves' lists join.
        const int minute = static_cast<int>((window.from - from) / 1min);
        // The ids fall from 100 to 97 as the minutes rise, so a list sorted by id alone would come
        // out reversed and fail the check on the order.
        return nlohmann::json::array(
            {game(100 - minute, formatInternetDateMilliseconds(window.from))});
    });
    const auto outcome = list(from, from + 240s);
    ASSERT_EQ(outcomeName(outcome), "ok");
    const auto s = [](int seconds) { return from + std::chrono::seconds(seconds); };
    // Seven requests: three busy windows (240 s, then 120 s twice) and four answered minutes. The
    // first half is finished down to its minutes before the second half is asked for.
    const std::vector<Window> expected = {{s(0), s(240)},  {s(0), s(120)},   {s(0), s(60)},
                                          {s(60), s(120)}, {s(120), s(240)}, {s(120), s(180)},
                                          {s(180), s(240)}};
    EXPECT_EQ(windowsSeen(), expected);
    EXPECT_EQ(eventIdsOf(outcome),
              (std::vector<std::string>{eventId(100), eventId(99), eventId(98), eventId(97)}));
}

// A busy window of exactly 60 s ends the call after one request, while one of 61 s is still
// halved.
TEST_F(GamesCatalogTest, AMinuteIsTheShortestWindowThatIsSplit) {
    standIn.on("POST", catalogPath, tooBusy());
    EXPECT_EQ(outcomeName(list(from, from + 60s)), "rangeTooBusy");
    EXPECT_EQ(windowsSeen().size(), 1u);

    busyAbove(60s);
    ASSERT_EQ(outcomeName(list(from, from + 61s)), "ok");
    // One request from the 60 s call above, plus three here: 61 s and its two halves of 30.5 s.
    EXPECT_EQ(windowsSeen().size(), 4u);
}

// Half of 61,001 ms is 30,500.5 ms, so the first half gets 30,500 ms and the second the remaining
// 30,501 ms. Both halves use the same midpoint, which leaves no gap or overlap between them.
TEST_F(GamesCatalogTest, TheMidpointIsTheMeanRoundedDownToTheMillisecond) {
    busyAbove(60s);
    ASSERT_EQ(outcomeName(list(from, from + 61001ms)), "ok");
    const std::vector<Window> expected = {
        {from, from + 61001ms}, {from, from + 30500ms}, {from + 30500ms, from + 61001ms}};
    EXPECT_EQ(windowsSeen(), expected);
}

// Depth-first halving of 31 days reaches a window under a minute after 16 halvings, so a
// service that is always too busy ends the call at the 17th request.
TEST_F(GamesCatalogTest, AServiceAlwaysTooBusyEndsTheCallAtTheFirstMinuteWindow) {
    standIn.on("POST", catalogPath, tooBusy());
    EXPECT_EQ(outcomeName(list(from, from + thirtyOneDays)), "rangeTooBusy");
    const std::vector<Window> seen = windowsSeen();
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t index = 1; index < seen.size(); ++index) {
        EXPECT_EQ(seen[index].from, from) << index;
        // Rounding down makes twice a half equal to its parent or 1 ms less. The first ten
        // halvings are exact; then 2,615,625 ms gives 1,307,812 ms.
        EXPECT_LE(seen[index].length() * 2 - seen[index - 1].length(), 1ms) << index;
    }
    EXPECT_LE(seen.back().length(), 60s);
    // After 15 halvings the window is 81,738 ms and may still be split; the 16th gives 40,869 ms,
    // which may not.
    EXPECT_GT(seen[15].length(), 60s);
}

// Windows fit only after 16 halvings, so covering all 31 days would take 65,536 answered windows
// and 65,535 busy ones. The call stops at 31 requests and drops the games lists it already has.
TEST_F(GamesCatalogTest, ThirtyOneRequestsUseUpTheBudgetAndNoPartialListIsReturned) {
    busyAbove(60s);
    const auto outcome = list(from, from + thirtyOneDays);
    EXPECT_EQ(outcomeName(outcome), "rangeTooBusy");
    EXPECT_EQ(windowsSeen().size(), 31u);
}

TEST_F(GamesCatalogTest, TiesAreOrderedByEventIdAndTextsByTheirCharacters) {
    busyAbove(60s, [](const Window& window) {
        if (window.from == from) {
            return nlohmann::json::array(
                {game(0xB, "2026-03-01T00:00:30Z"), game(0xA, "2026-03-01T00:00:30Z")});
        }
        // Both texts name the same instant, yet 0x9 comes first although its id is higher: "."
        // sorts before "Z", so starts are compared as texts before ids are.
        return nlohmann::json::array(
            {game(0x1, "2026-03-01T00:01:30Z"), game(0x9, "2026-03-01T00:01:30.000Z")});
    });
    const auto outcome = list(from, from + 120s);
    ASSERT_EQ(outcomeName(outcome), "ok");
    EXPECT_EQ(eventIdsOf(outcome),
              (std::vector<std::string>{eventId(0xA), eventId(0xB), eventId(0x9), eventId(0x1)}));
}

TEST_F(GamesCatalogTest, AGameInBothHalvesFailsTheCall) {
    // Each half's page is sound on its own; together they hold the same event twice.
    standIn.on("POST", catalogPath, [](const StandInRequest& request) {
        const Window window = windowOf(request);
        if (window.length() > 60s) return tooBusy();
        return page(nlohmann::json::array({game(7, formatInternetDateMilliseconds(window.from))}));
    });
    EXPECT_EQ(outcomeName(list(from, from + 120s)), "invalidResponse");
    EXPECT_EQ(windowsSeen().size(), 3u);
}

TEST_F(GamesCatalogTest, CancellingDuringTheFirstHalfNeverAsksForTheSecond) {
    standIn.on("POST", catalogPath, [](const StandInRequest& request) {
        if (windowOf(request).length() > 60s) return tooBusy();
        StandInReply stalled = page(nlohmann::json::array());
        // Holds the first half's reply back far longer than the test waits, so the cancel arrives
        // while that request is still open.
        stalled.delay = 60s;
        return stalled;
    });
    std::stop_source stop;
    std::optional<Outcome<std::vector<QuelvoOrganizationGame>>> result;
    spawn(
        executor,
        client.games(credentialFor(standIn.origin(), schoolBinding(), {Capability::gamesRead}),
                     from, from + 120s),
        [&](Outcome<std::vector<QuelvoOrganizationGame>> outcome) { result.emplace(outcome); },
        stop.get_token());
    // The executor moves only when it is run here, so the loop takes turns between running the
    // client and waiting up to 10 ms for the second request. The 2,000 tries bound the wait at
    // about 20 s.
    for (int tries = 0; tries < 2000 && !standIn.waitForRequests(2, 10ms); ++tries) {
        executor.runUntilIdle();
    }
    ASSERT_EQ(standIn.requests().size(), 2u);
    stop.request_stop();
    // The 20 s allowed is shorter than the 60 s stall, so a result in time must come from the
    // cancel and not from the reply.
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, 20s));
    EXPECT_EQ(outcomeName(result->error()), "cancelled");
    EXPECT_EQ(windowsSeen(), (std::vector<Window>{{from, from + 120s}, {from, from + 60s}}));
}

}  // namespace
}  // namespace quelvo
