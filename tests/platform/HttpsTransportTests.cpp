#include "platform/HttpsTransport.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peers/HttpsStandIn.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {

void PrintTo(HttpsError error, std::ostream* out) {
    *out << describe(error);
}

namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using peers::StandInRequest;

constexpr auto patience = 10s;

// Every completion of one or more transfers, and whether each ran on the test's executor.
struct Completions {
    std::vector<HttpsResult> results;
    int offExecutor = 0;
};

class HttpsTransportTest : public ::testing::Test {
  protected:
    HttpsTransport::Completion recordInto(Completions& completions) {
        return [this, &completions](HttpsResult result) {
            if (!executor.isCurrent()) ++completions.offExecutor;
            completions.results.push_back(std::move(result));
        };
    }

    HttpsTransferHandle start(HttpsRequest request, Completions& completions) {
        return transport->send(std::move(request), executor, recordInto(completions));
    }

    // Sends one request and waits for its completion.
    HttpsResult fetch(HttpsRequest request) {
        Completions completions;
        start(std::move(request), completions);
        EXPECT_TRUE(executor.runUntil([&] { return !completions.results.empty(); }, patience));
        EXPECT_EQ(completions.results.size(), 1u);
        EXPECT_EQ(completions.offExecutor, 0);
        if (completions.results.empty()) return HttpsError::cancelled;
        return completions.results.front();
    }

    HttpsRequest get(const std::string& pathAndQuery) const {
        HttpsRequest request;
        request.url = standIn.url(pathAndQuery);
        return request;
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    std::unique_ptr<HttpsTransport> transport = std::make_unique<HttpsTransport>(
        HttpsTransport::Configuration{standIn.caCertificatePath()});
};

TEST_F(HttpsTransportTest, GetsAJsonReplyAndSendsItsHeaders) {
    StandInReply reply = StandInReply::json(R"([{"id":"g1"}])");
    reply.headers.add("X-Request-Trace", "abc");
    reply.contentType = "application/json; charset=utf-8";
    standIn.on("GET", "/rest/v1/games", reply);

    HttpsRequest request = get("/rest/v1/games?broadcast_code=eq.ABC123");
    request.headers.add("apikey", "client-key");
    request.headers.add("Authorization", "Bearer client-key");
    const HttpsResult result = fetch(request);

    ASSERT_TRUE(result.ok()) << describe(result.error());
    EXPECT_EQ(result.reply().status, 200);
    EXPECT_EQ(result.reply().body, R"([{"id":"g1"}])");
    EXPECT_EQ(result.reply().mediaType(), "application/json");
    EXPECT_EQ(result.reply().headers.find("x-request-trace"), "abc");
    EXPECT_EQ(result.reply().url, request.url);

    const auto received = standIn.requestsTo("/rest/v1/games");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].query, "broadcast_code=eq.ABC123");
    EXPECT_EQ(received[0].headers.find("APIKEY"), "client-key");
    EXPECT_EQ(received[0].headers.find("authorization"), "Bearer client-key");
    EXPECT_FALSE(received[0].headers.contains("Cookie"));

    // The scheme is a scheme in any letter case.
    HttpsRequest upperCase;
    upperCase.url = "HTTPS://127.0.0.1:" + std::to_string(standIn.port()) + "/rest/v1/games";
    EXPECT_TRUE(fetch(upperCase).ok());
}

TEST_F(HttpsTransportTest, NeverSendsBackACookie) {
    StandInReply reply = StandInReply::json("{}");
    reply.headers.add("Set-Cookie", "session=abc; Path=/; Secure");
    standIn.on("GET", "/cookie", reply);
    ASSERT_TRUE(fetch(get("/cookie")).ok());
    ASSERT_TRUE(fetch(get("/cookie")).ok());
    const auto received = standIn.requestsTo("/cookie");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[1].headers.contains("Cookie"));
}

TEST_F(HttpsTransportTest, IgnoresProxySettingsOfTheEnvironment) {
    standIn.on("GET", "/direct", StandInReply::json("{}"));
    const char* const names[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    for (const char* name : names) ::setenv(name, "http://127.0.0.1:9", 1);
    const HttpsResult result = fetch(get("/direct"));
    for (const char* name : names) ::unsetenv(name);
    ASSERT_TRUE(result.ok()) << describe(result.error());
    EXPECT_EQ(standIn.requestsTo("/direct").size(), 1u);
}

TEST_F(HttpsTransportTest, PostsTheBodyWithOnlyTheContentTypeTheCallerGave) {
    standIn.on("POST", "/functions/v1/broadcast-branding", StandInReply::json(R"({"ok":true})"));
    const std::string body = R"({"school":"5D1C"})" + std::string(4000, ' ');
    struct Case {
        std::optional<std::string> contentType;
    };
    for (const Case& c : {Case{"application/json"}, Case{std::nullopt}}) {
        HttpsRequest request = get("/functions/v1/broadcast-branding");
        request.method = HttpsMethod::post;
        request.body = body;
        if (c.contentType) request.headers.add("Content-Type", *c.contentType);
        const HttpsResult result = fetch(request);
        ASSERT_TRUE(result.ok()) << describe(result.error());
        EXPECT_EQ(result.reply().body, R"({"ok":true})");

        const StandInRequest received = standIn.requests().back();
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.body, body);
        EXPECT_EQ(received.headers.find("Content-Type"), c.contentType);
        EXPECT_FALSE(received.headers.contains("Expect"));
    }
}

TEST_F(HttpsTransportTest, DeliversEveryRedirectAsItsStatusWithoutFollowingIt) {
    standIn.on("GET", "/target", StandInReply::json("{}"));
    for (const int status : {301, 302, 303, 307, 308}) {
        const std::string path = "/moved-" + std::to_string(status);
        standIn.on("GET", path, StandInReply::redirect(status, standIn.url("/target")));
        const HttpsResult result = fetch(get(path));
        ASSERT_TRUE(result.ok()) << describe(result.error());
        EXPECT_EQ(result.reply().status, status);
        EXPECT_EQ(result.reply().headers.find("Location"), standIn.url("/target"));
        EXPECT_EQ(result.reply().url, standIn.url(path));
    }
    EXPECT_TRUE(standIn.requestsTo("/target").empty());
}

TEST_F(HttpsTransportTest, FollowsAnAllowedRedirectOnlyToHttps) {
    standIn.on("GET", "/target", StandInReply::json(R"({"here":1})"));
    standIn.on("GET", "/to-https", StandInReply::redirect(302, standIn.url("/target")));
    standIn.on("GET", "/to-http",
               StandInReply::redirect(
                   302, "http://127.0.0.1:" + std::to_string(standIn.port()) + "/target"));

    HttpsRequest request = get("/to-https");
    request.followRedirects = true;
    const HttpsResult followed = fetch(request);
    ASSERT_TRUE(followed.ok()) << describe(followed.error());
    EXPECT_EQ(followed.reply().status, 200);
    EXPECT_EQ(followed.reply().body, R"({"here":1})");
    EXPECT_EQ(followed.reply().url, standIn.url("/target"));
    EXPECT_FALSE(followed.reply().headers.contains("Location"));

    request = get("/to-http");
    request.followRedirects = true;
    const HttpsResult refused = fetch(request);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), HttpsError::redirectNotHTTPS);
    EXPECT_EQ(standIn.requestsTo("/target").size(), 1u);

    request = get("/to-https");
    request.followRedirects = true;
    request.headers.add("apikey", "client-key");
    const HttpsResult withKey = fetch(request);
    ASSERT_FALSE(withKey.ok());
    EXPECT_EQ(withKey.error(), HttpsError::invalidRequest);
    EXPECT_EQ(standIn.requestsTo("/to-https").size(), 1u);
}

TEST_F(HttpsTransportTest, AReplyThatBrokeItsFramingDoesNotSpoilTheNextReply) {
    // No body may follow a 204, yet this server sends one (with its length).
    standIn.on("GET", "/empty", StandInReply::json(R"({"stray":"body"})", 204));
    standIn.on("GET", "/next", StandInReply::json(R"({"next":1})"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const HttpsResult empty = fetch(get("/empty"));
        ASSERT_TRUE(empty.ok()) << describe(empty.error());
        EXPECT_EQ(empty.reply().status, 204);
        EXPECT_EQ(empty.reply().body, "");
        const HttpsResult next = fetch(get("/next"));
        ASSERT_TRUE(next.ok()) << describe(next.error());
        EXPECT_EQ(next.reply().status, 200);
        EXPECT_EQ(next.reply().body, R"({"next":1})");
    }
    EXPECT_EQ(standIn.requestsTo("/next").size(), 3u);
}

TEST_F(HttpsTransportTest, AReplyInNoHttpVersionIsMalformedWhetherOrNotRedirectsAreFollowed) {
    // A status of other than three digits is no HTTP/1.1 status line.
    for (const int status : {99, 1000}) {
        for (const bool followRedirects : {false, true}) {
            SCOPED_TRACE(testing::Message() << status << (followRedirects ? " following" : ""));
            standIn.on("GET", "/odd", StandInReply::json("{}", status));
            HttpsRequest request = get("/odd");
            request.followRedirects = followRedirects;
            const HttpsResult result = fetch(request);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), HttpsError::badReply);
        }
    }
}

TEST_F(HttpsTransportTest, HoldsTheBodyToItsLimitWithAndWithoutAnnouncedLength) {
    constexpr std::size_t limit = 8192;
    struct Case {
        std::size_t size;
        bool announced;
        std::size_t trickleBytes;
        bool accepted;
    };
    const Case cases[] = {
        {limit, true, 0, true},
        {limit + 1, true, 0, false},
        {limit, false, 0, true},
        {limit + 1, false, 0, false},
        // The excess arrives in a later piece.
        {limit + 1, false, 1000, false},
        // One byte a second: only a refusal on the announced length ends this before the deadline.
        {limit + 1, true, 1, false},
        {0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.announced ? " announced" : " chunked")
                                        << " in pieces of " << c.trickleBytes);
        StandInReply reply = StandInReply::bytes(c.size, c.announced);
        reply.trickleBytes = c.trickleBytes;
        if (c.trickleBytes == 1) reply.tricklePause = 1s;
        standIn.on("GET", "/blob", reply);
        HttpsRequest request = get("/blob");
        request.totalDeadline = 5s;
        request.maximumBytes = limit;
        const HttpsResult result = fetch(request);
        if (c.accepted) {
            ASSERT_TRUE(result.ok()) << describe(result.error());
            EXPECT_EQ(result.reply().body.size(), c.size);
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), HttpsError::tooLarge);
        }
    }
}

TEST_F(HttpsTransportTest, TotalDeadlineEndsATransferThatKeepsTrickling) {
    StandInReply reply = StandInReply::bytes(100, false);
    reply.trickleBytes = 5;
    reply.tricklePause = 100ms;  // 2 s in all
    standIn.on("GET", "/trickle", reply);

    HttpsRequest request = get("/trickle");
    request.totalDeadline = 500ms;
    request.idleDeadline = 5s;
    const HttpsResult result = fetch(request);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), HttpsError::timedOut);
}

TEST_F(HttpsTransportTest, IdleDeadlineRestartsWithEveryByte) {
    // 2.5 s in all, longer than the idle deadline; each pause far shorter than it, so that a busy
    // machine's late byte still comes in time.
    StandInReply reply = StandInReply::bytes(25, true);
    reply.trickleBytes = 1;
    reply.tricklePause = 100ms;
    standIn.on("GET", "/steady", reply);

    HttpsRequest request = get("/steady");
    request.idleDeadline = 1500ms;
    const HttpsResult result = fetch(request);
    ASSERT_TRUE(result.ok()) << describe(result.error());
    EXPECT_EQ(result.reply().body.size(), 25u);
}

TEST_F(HttpsTransportTest, IdleDeadlineEndsATransferToAStalledServer) {
    struct Case {
        const char* name;
        StandInReply reply;
    };
    StandInReply silent = StandInReply::json("{}");
    silent.delay = 30s;
    StandInReply stalledBody = StandInReply::bytes(100, true);
    stalledBody.trickleBytes = 10;
    stalledBody.tricklePause = 30s;
    for (const Case& c : {Case{"no reply", silent}, Case{"body stops", stalledBody}}) {
        SCOPED_TRACE(c.name);
        standIn.on("GET", "/stalled", c.reply);
        HttpsRequest request = get("/stalled");
        request.totalDeadline = 60s;
        request.idleDeadline = 300ms;
        const HttpsResult result = fetch(request);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), HttpsError::timedOut);
    }
}

TEST_F(HttpsTransportTest, RefusesAServerItsAuthoritiesDoNotVouchFor) {
    standIn.on("GET", "/secret", StandInReply::json("{}"));
    peers::TestCertificateAuthority stranger;
    for (const std::string& caFile : {stranger.caCertificatePath(), std::string()}) {
        SCOPED_TRACE(caFile.empty() ? "system store" : "another authority");
        transport = std::make_unique<HttpsTransport>(HttpsTransport::Configuration{caFile});
        HttpsRequest request = get("/secret");
        request.headers.add("Authorization", "Bearer token");
        const HttpsResult result = fetch(request);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), HttpsError::tlsFailure);
    }
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(HttpsTransportTest, RefusesABadRequestWithoutSendingIt) {
    const std::string port = std::to_string(standIn.port());
    standIn.on("GET", "/x", StandInReply::json("{}"));
    struct Case {
        std::string url;
        HttpsHeaders headers;
        std::string body;
        HttpsError error;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port + "/x", {}, "", HttpsError::notHTTPS},
        {"HTTP://127.0.0.1:" + port + "/x", {}, "", HttpsError::notHTTPS},
        {"ftp://127.0.0.1:" + port + "/x", {}, "", HttpsError::notHTTPS},
        {"127.0.0.1:" + port + "/x", {}, "", HttpsError::invalidURL},
        {"https://user:secret@127.0.0.1:" + port + "/x", {}, "", HttpsError::invalidURL},
        {"https:///x", {}, "", HttpsError::invalidURL},
        {"https://127.0.0.1:" + port + "/x y", {}, "", HttpsError::invalidURL},
        {standIn.url("/x"), {{"X-Note", "a\r\nInjected: yes"}}, "", HttpsError::invalidRequest},
        {standIn.url("/x"), {{"Bad Name", "v"}}, "", HttpsError::invalidRequest},
        {standIn.url("/x"), {}, "a body", HttpsError::invalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpsRequest request;
        request.url = c.url;
        request.headers = c.headers;
        request.body = c.body;
        const HttpsResult result = fetch(request);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_THROW(result.reply(), HttpsFailure);
    }
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(HttpsTransportTest, ReportsARefusedConnection) {
    // A bound socket that does not listen refuses connections to its port.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);

    HttpsRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    const HttpsResult result = fetch(request);
    ::close(socket);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), HttpsError::connectionFailed);
}

TEST_F(HttpsTransportTest, CancelDuringATransferCompletesOnceAsCancelled) {
    StandInReply slow = StandInReply::json("{}");
    slow.delay = 30s;
    standIn.on("GET", "/slow", slow);

    Completions completions;
    const HttpsTransferHandle handle = start(get("/slow"), completions);
    ASSERT_TRUE(standIn.waitForRequests(1, patience));
    std::thread([&] { handle.cancel(); }).join();
    handle.cancel();

    ASSERT_TRUE(executor.runUntil([&] { return !completions.results.empty(); }, patience));
    executor.runUntil([] { return false; }, 200ms);
    ASSERT_EQ(completions.results.size(), 1u);
    EXPECT_EQ(completions.results[0].error(), HttpsError::cancelled);
    EXPECT_EQ(completions.offExecutor, 0);
}

TEST_F(HttpsTransportTest, CancelBeforeTheCompletionRunsWinsAndAfterItChangesNothing) {
    standIn.on("GET", "/fast", StandInReply::json("{}"));

    Completions early;
    const HttpsTransferHandle earlyHandle = start(get("/fast"), early);
    ASSERT_TRUE(executor.waitForWork(patience));  // the reply is posted, not yet delivered
    earlyHandle.cancel();
    executor.runUntilIdle();
    ASSERT_EQ(early.results.size(), 1u);
    EXPECT_EQ(early.results[0].error(), HttpsError::cancelled);

    Completions late;
    const HttpsTransferHandle lateHandle = start(get("/fast"), late);
    ASSERT_TRUE(executor.runUntil([&] { return !late.results.empty(); }, patience));
    lateHandle.cancel();
    executor.runUntil([] { return false; }, 200ms);
    ASSERT_EQ(late.results.size(), 1u);
    EXPECT_TRUE(late.results[0].ok());
}

TEST_F(HttpsTransportTest, DestroyingTheTransportCompletesEveryTransferOnceAsCancelled) {
    StandInReply slow = StandInReply::json("{}");
    slow.delay = 30s;
    standIn.on("GET", "/slow", slow);
    constexpr std::size_t count = 5;
    std::vector<Completions> completions(count);
    for (auto& each : completions) start(get("/slow"), each);
    ASSERT_TRUE(standIn.waitForRequests(count, patience));
    // One more that the worker may not even have begun.
    Completions unstarted;
    start(get("/slow"), unstarted);

    transport.reset();
    executor.runUntilIdle();
    for (const auto& each : completions) {
        ASSERT_EQ(each.results.size(), 1u);
        EXPECT_EQ(each.results[0].error(), HttpsError::cancelled);
        EXPECT_EQ(each.offExecutor, 0);
    }
    ASSERT_EQ(unstarted.results.size(), 1u);
    EXPECT_EQ(unstarted.results[0].error(), HttpsError::cancelled);
}

TEST_F(HttpsTransportTest, CompletesManyConcurrentRequestsEachWithItsOwnReply) {
    standIn.on("GET", "/echo", [](const StandInRequest& request) {
        StandInReply reply = StandInReply::json("\"" + request.query + "\"");
        reply.delay = 20ms;
        return reply;
    });
    constexpr int count = 48;
    std::vector<Completions> completions(count);
    for (int i = 0; i < count; ++i) start(get("/echo?n=" + std::to_string(i)), completions[i]);

    ASSERT_TRUE(executor.runUntil(
        [&] {
            return std::all_of(completions.begin(), completions.end(),
                               [](const Completions& c) { return !c.results.empty(); });
        },
        patience));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(completions[i].results.size(), 1u);
        ASSERT_TRUE(completions[i].results[0].ok());
        EXPECT_EQ(completions[i].results[0].reply().body, "\"n=" + std::to_string(i) + "\"");
        EXPECT_EQ(completions[i].offExecutor, 0);
    }
}

class HttpsTransportFileTest : public HttpsTransportTest {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelvo-download.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::filesystem::path folder;
};

TEST_F(HttpsTransportFileTest, WritesTheBodyToANewFileKeptOnlyOnSuccess) {
    standIn.on("GET", "/clip", StandInReply::bytes(100000, false));
    HttpsRequest request = get("/clip");
    request.maximumBytes = 100000;
    request.bodyFile = folder / "clip.mp4";
    const HttpsResult written = fetch(request);
    ASSERT_TRUE(written.ok()) << describe(written.error());
    EXPECT_TRUE(written.reply().body.empty());
    EXPECT_EQ(contents(request.bodyFile), std::string(100000, 'x'));

    // An existing file is never replaced.
    const HttpsResult existing = fetch(request);
    ASSERT_FALSE(existing.ok());
    EXPECT_EQ(existing.error(), HttpsError::fileFailure);
    EXPECT_EQ(contents(request.bodyFile), std::string(100000, 'x'));

    request.bodyFile = folder / "too-large.mp4";
    request.maximumBytes = 99999;
    const HttpsResult tooLarge = fetch(request);
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_EQ(tooLarge.error(), HttpsError::tooLarge);
    EXPECT_FALSE(std::filesystem::exists(request.bodyFile));
}

}  // namespace
}  // namespace quelvo
