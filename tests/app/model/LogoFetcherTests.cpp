/*
 * Fetches logos over real HTTPS connections to a small server inside the test and checks which
 * replies become a logo. Team and school addresses are turned into candidates, fetchFirst tries
 * them in order, and the fixture drives the resulting task on a hand-run executor until it ends or
 * time runs out. A reply that is refused ends as an empty result, not as an error. The server also
 * logs its requests, so tests can tell an address that was refused unasked from one whose reply
 * was refused.
 */
#include "model/LogoFetcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "games/SchoolBroadcastBranding.hpp"
#include "media/LogoImage.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/ImageFiles.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::StandInReply;

// Writes the highest byte first: bigEndian(300, 2) shifts by 8 for 0x01, then by 0 for 0x2c. bytes
// may be at most 4, since a 32-bit value cannot be shifted by 32 or more.
std::string bigEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    return out;
}

// Stops after the header's fields, so it states a size but holds no pixels. The 13 is the length
// of those fields: 4 for width, 4 for height and the last 5. The lengths given to std::string are
// needed, because a plain literal would end at its first zero byte.
std::string pngHead(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" + bigEndian(width, 4) +
           bigEndian(height, 4) + std::string("\x08\x06\0\0\0", 5);
}

std::string jpegHead(std::uint32_t width, std::uint32_t height) {
    // JPEG puts height before width, the reverse of PNG. The frame is 1 + 2 + 2 + 4 = 9 bytes, and
    // the length written below is 11 because it counts its own two bytes.
    const std::string frame =
        "\x08" + bigEndian(height, 2) + bigEndian(width, 2) + std::string("\x01\x01\x11\x00", 4);
    return std::string("\xff\xd8\xff\xc0") + bigEndian(frame.size() + 2, 2) + frame;
}

// Small real files, made once.
const std::string& smallPng() {
    static const std::string file = peers::solidPng("8x8");
    return file;
}
const std::string& smallJpeg() {
    static const std::string file = peers::solidJpeg("300x200");
    return file;
}

// A reply of exactly `size` bytes that begins with `file`; decoders stop at the file's end.
StandInReply image(const std::string& file, std::size_t size = 2048, bool announce = true) {
    StandInReply reply;
    reply.body = file + std::string(size - file.size(), '\x42');
    reply.contentType = "image/png";
    reply.announceLength = announce;
    return reply;
}

class LogoFetcherTest : public ::testing::Test {
  protected:
    std::string url(const std::string& path) const { return standIn.url(path); }

    // What fetching the candidates of `team` and `school` gave, as the model asks for them.
    std::optional<std::optional<LogoFile>> fetch(const std::string& team,
                                                 std::optional<std::string> school = std::nullopt) {
        return run(fetcher.fetchFirst(SchoolBroadcastBranding::logoCandidates(team, school)));
    }
    // The outer optional is empty when the task has not ended within 20 seconds, the inner one
    // when it ended without a logo. value() throws if the task itself failed.
    std::optional<std::optional<LogoFile>> run(Task<std::optional<LogoFile>> fetch) {
        std::optional<std::optional<LogoFile>> result;
        spawn(executor, std::move(fetch), [&](Outcome<std::optional<LogoFile>> outcome) {
            result = std::move(outcome).value();
        });
        executor.runUntil([&] { return result.has_value(); }, 20s);
        return result;
    }
    // False for a refused logo and also for a fetch that ran out of time. Tests that must tell the
    // two apart call fetch or run and check the outer optional first.
    bool accepted(const std::string& path) {
        const auto result = fetch(url(path));
        return result && result->has_value();
    }

    // The order matters: the transport is built with the server's certificate path, and the
    // fetcher with the transport, workers and executor, so each comes after what it uses and is
    // destroyed before it.
    peers::HttpsStandIn standIn;
    ManualExecutor executor;
    WorkerPool workers{1};
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    LogoFetcher fetcher{transport, workers, executor};
};

TEST_F(LogoFetcherTest, TakesOnlyPngAndJpegFilesOfARenderableSize) {
    const StandInReply png = image(smallPng());
    standIn.on("GET", "/png", png);
    standIn.on("GET", "/jpeg", image(smallJpeg()));
    standIn.on("GET", "/tall", image(pngHead(4096, 4097)));
    standIn.on("GET", "/html",
               StandInReply{200, {}, "<html><body>Not found</body></html>", "text/html"});
    standIn.on("GET", "/garbage", image(std::string(16, '\x07')));
    standIn.on("GET", "/nocontent", StandInReply{204, {}, "", ""});
    standIn.on("GET", "/missing", StandInReply{404, {}, pngHead(8, 8), "image/png"});

    const auto bytes = fetch(url("/png"));
    ASSERT_TRUE(bytes && bytes->has_value());
    // The whole 2,048-byte body is kept, filler included; the file is not cut back to where the
    // image ends.
    EXPECT_EQ((*bytes)->bytes(), Bytes(png.body.begin(), png.body.end()));
    EXPECT_TRUE(accepted("/jpeg"));
    for (const char* refused : {"/tall", "/html", "/garbage", "/nocontent", "/missing"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(accepted(refused));
    }
}

TEST_F(LogoFetcherTest, TakesOnlyBytesThatDecodeWhole) {
    const std::string png = smallPng();
    const std::string jpeg = smallJpeg();
    const struct Case {
        const char* name;
        StandInReply reply;
    } cases[] = {
        {"the first 24 bytes of a PNG", StandInReply{200, {}, png.substr(0, 24), "image/png"}},
        {"half of a PNG", StandInReply{200, {}, png.substr(0, png.size() / 2), "image/png"}},
        {"half of a JPEG", StandInReply{200, {}, jpeg.substr(0, jpeg.size() / 2), "image/jpeg"}},
        {"a PNG header before filler", image(pngHead(64, 64))},
        {"a JPEG header before filler", image(jpegHead(300, 200))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.on("GET", "/logo", c.reply);
        EXPECT_FALSE(accepted("/logo"));
    }
}

TEST_F(LogoFetcherTest, ASingleAddressIsTakenAsWritten) {
    standIn.on("GET", "/png", image(smallPng()));
    const std::string host = "127.0.0.1:" + std::to_string(standIn.port());
    // A space around the address or a scheme in capitals is neither trimmed nor lowered. The empty
    // request log below shows that both are refused before a connection is used.
    for (const std::string& address : {" " + url("/png") + " ", "HTTPS://" + host + "/png"}) {
        SCOPED_TRACE(address);
        const auto result = run(fetcher.fetchLogo(address));
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->has_value());
    }
    EXPECT_TRUE(standIn.requests().empty());
    const auto result = run(fetcher.fetchLogo(url("/png")));
    EXPECT_TRUE(result && result->has_value());
}

TEST_F(LogoFetcherTest, CountsTheByteCapWhileReading) {
    const std::size_t cap = LogoImage::maxBytes;
    // 5 x 1024 x 1024 bytes. The cap itself is allowed and one byte more is not; both bodies begin
    // with the same good PNG, so size alone decides.
    ASSERT_EQ(cap, 5'242'880u);
    // Without an announced length there is nothing to compare beforehand, so the limit has to be
    // applied to the bytes as they arrive.
    for (bool announce : {true, false}) {
        SCOPED_TRACE(announce ? "with length" : "chunked");
        standIn.on("GET", "/exact", image(smallPng(), cap, announce));
        standIn.on("GET", "/over", image(smallPng(), cap + 1, announce));
        EXPECT_TRUE(accepted("/exact"));
        EXPECT_FALSE(accepted("/over"));
    }
}

TEST_F(LogoFetcherTest, KeepsNoBytePastALyingLengthAndCarriesNoneToTheNextFetch) {
    const StandInReply good = image(smallPng());
    standIn.on("GET", "/good", good);
    struct Case {
        const char* name;
        std::size_t announced;
        // The bytes of the 2,048-byte body that the fetch keeps; none for no logo.
        std::optional<std::size_t> kept;
    } const cases[] = {
        {"announces more than it sends, then hangs up", 4096, std::nullopt},
        {"sends more than it announces", 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInReply liar = image(smallPng());
        liar.lyingLength = c.announced;
        standIn.on("GET", "/liar", liar);
        const auto result = fetch(url("/liar"));
        ASSERT_TRUE(result);
        ASSERT_EQ(result->has_value(), c.kept.has_value());
        if (c.kept) {
            EXPECT_EQ((*result)->bytes(), Bytes(liar.body.begin(), liar.body.begin() + *c.kept));
        }

        // Whatever the liar left on its connection reaches no later reply.
        const auto next = fetch(url("/good"));
        ASSERT_TRUE(next && next->has_value());
        EXPECT_EQ((*next)->bytes(), Bytes(good.body.begin(), good.body.end()));
    }
}

TEST_F(LogoFetcherTest, ADripFeedEndsAtTheTotalDeadline) {
    StandInReply drip = image(smallPng(), 100'000);
    // 100,000 bytes in pieces of 100 make 1,000 pieces, about 100 seconds at 100 ms each. No
    // single pause is long, so a limit on silence would not end it; a limit on the whole fetch
    // does.
    drip.trickleBytes = 100;
    drip.tricklePause = 100ms;
    standIn.on("GET", "/drip", drip);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(accepted("/drip"));
    // Below the 20 seconds that run waits, so the fixture giving up cannot pass for the fetcher's
    // own deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
}

TEST_F(LogoFetcherTest, FollowsNoRedirectAndSendsNothingButHttps) {
    standIn.on("GET", "/png", image(smallPng()));
    // Points to a logo that would be taken if asked for directly, so the refusal comes from the
    // redirect and not from the image.
    standIn.on("GET", "/moved", StandInReply::redirect(302, url("/png")));
    EXPECT_FALSE(accepted("/moved"));

    const std::string host = "127.0.0.1:" + std::to_string(standIn.port());
    for (const std::string& address : {"HTTPS://" + host + "/png", "http://" + host + "/png",
                                       std::string("data:image/png;base64,iVBORw0KGgo=")}) {
        SCOPED_TRACE(address);
        const auto result = fetch(address);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->has_value());
    }
    // One request for the whole test: the redirect's target was not asked for, and the three
    // addresses above sent nothing to the server.
    ASSERT_EQ(standIn.requests().size(), 1u);
    EXPECT_EQ(standIn.requests()[0].path, "/moved");
}

TEST_F(LogoFetcherTest, TriesTheSchoolLogoWhenTheTeamLogoFails) {
    standIn.on("GET", "/team", StandInReply{404, {}, "", ""});
    standIn.on("GET", "/school", image(smallPng()));
    const auto result = fetch(url("/team"), url("/school"));
    ASSERT_TRUE(result && result->has_value());
    ASSERT_EQ(standIn.requests().size(), 2u);
    EXPECT_EQ(standIn.requests()[1].path, "/school");
}

TEST_F(LogoFetcherTest, CancellingBetweenCandidatesRequestsNoMore) {
    StandInReply slow = image(smallPng());
    // A 404 would normally lead on to the school's logo. The 300 ms delay leaves time to cancel
    // while the first reply is still outstanding.
    slow.status = 404;
    slow.delay = 300ms;
    standIn.on("GET", "/team", slow);
    standIn.on("GET", "/school", image(smallPng()));
    std::stop_source stop;
    std::optional<bool> cancelled;
    spawn(
        executor,
        fetcher.fetchFirst(SchoolBroadcastBranding::logoCandidates(url("/team"), url("/school"))),
        [&](Outcome<std::optional<LogoFile>> outcome) { cancelled = outcome.cancelled(); },
        stop.get_token());
    executor.runUntilIdle();
    // Waits until the first request has arrived, so the stop falls in the middle of a fetch and
    // not before it began.
    ASSERT_TRUE(standIn.waitForRequests(1, 10s));
    stop.request_stop();
    executor.runUntil([&] { return cancelled.has_value(); }, 10s);
    EXPECT_EQ(cancelled, true);
    // Waits a full second for a second request, longer than the delay of the first reply, so a
    // late move to the school's logo would be seen.
    EXPECT_FALSE(standIn.waitForRequests(2, 1s));
}

}  // namespace
}  // namespace quelvo
