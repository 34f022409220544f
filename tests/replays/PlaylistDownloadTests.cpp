#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/PlaylistDownload.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using peers::StandInReply;

constexpr std::int64_t limit = 4096;

// What a fetch ended with: "ok", an operator's text, or the kind of failure.
std::string outcomeName(const std::optional<Outcome<void>>& outcome) {
    if (!outcome) return "never ended";
    if (!outcome->error()) return "ok";
    try {
        std::rethrow_exception(outcome->error());
    } catch (const QuelvoError& error) {
        return error.what();
    } catch (const TaskCancelled&) {
        return "cancelled";
    } catch (const HttpsFailure& failure) {
        return "transport: " + std::string(describe(failure.code()));
    } catch (const std::exception& other) {
        return std::string("other: ") + other.what();
    }
}

// Points the system's temporary folder ($TMPDIR) at `folder` while it lives.
class TemporaryFilesIn {
  public:
    explicit TemporaryFilesIn(const fs::path& folder) {
        if (const char* previous = std::getenv("TMPDIR")) previous_ = previous;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFilesIn() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

  private:
    std::optional<std::string> previous_;
};

class PlaylistDownloadTest : public ::testing::Test {
  protected:
    std::string fetch(const std::string& source, std::stop_token stop = {},
                      PlaylistDownload::Deadlines deadlines = {}) {
        return outcomeName(peers::runToEnd(
            executor,
            PlaylistDownload::fetch(transport, executor, source, destination(), limit, deadlines),
            stop));
    }
    fs::path destination() const { return folder.path() / "clip.mp4"; }
    std::string fetchInto(const fs::path& file) {
        return outcomeName(peers::runToEnd(
            executor,
            PlaylistDownload::fetch(transport, executor, standIn.url("/clip"), file, limit)));
    }
    // Starts a fetch that reports into `result`, and lets it send its request.
    void startFetch(const std::string& path, std::stop_token stop) {
        spawn(
            executor,
            PlaylistDownload::fetch(transport, executor, standIn.url(path), destination(), limit),
            [this](Outcome<void> outcome) { result.emplace(std::move(outcome)); }, stop);
        executor.runUntilIdle();
    }
    // Nothing of a failed fetch stays in the folder or among the temporary files.
    bool folderEmpty() const {
        return fs::is_empty(folder.path()) && fs::is_empty(temporaries.path());
    }

    peers::TemporaryFolder folder;
    // The stand-in keeps its own files in the system's temporary folder.
    peers::HttpsStandIn standIn;
    peers::TemporaryFolder temporaries;
    TemporaryFilesIn temporaryFiles{temporaries.path()};
    // The executor outlives the transport, whose stopped transfers still end on it.
    ManualExecutor executor;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
    std::optional<Outcome<void>> result;
};

TEST_F(PlaylistDownloadTest, BodiesUpToTheLimitArriveWholeAndLargerOnesNever) {
    struct Case {
        StandInReply reply;
        std::string outcome;
    };
    StandInReply understated = StandInReply::bytes(10);
    understated.lyingLength = limit + 1;
    const Case cases[] = {
        {StandInReply::bytes(limit), "ok"},
        {StandInReply::bytes(limit, false), "ok"},
        {StandInReply::bytes(limit + 1), PlaylistDownload::tooLarge},
        {StandInReply::bytes(limit + 1, false), PlaylistDownload::tooLarge},
        // Cut off on the announced length alone.
        {understated, PlaylistDownload::tooLarge},
        {StandInReply::json("{}", 404), PlaylistDownload::failed},
        {StandInReply::json("{}", 500), PlaylistDownload::failed},
        {StandInReply::json("{}", 304), PlaylistDownload::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome + " " + std::to_string(c.reply.status));
        standIn.on("GET", "/clip", c.reply);
        EXPECT_EQ(fetch(standIn.url("/clip")), c.outcome);
        if (c.outcome == "ok") {
            EXPECT_EQ(fs::file_size(destination()), c.reply.body.size());
            fs::remove(destination());
        }
        EXPECT_TRUE(folderEmpty());
    }
}

TEST_F(PlaylistDownloadTest, AFailedMoveIntoPlaceReportsTheFileSystemsError) {
    standIn.on("GET", "/clip", StandInReply::bytes(10));
    const fs::path missing = folder.path() / "gone" / "clip.mp4";
    EXPECT_EQ(fetchInto(missing), "other: Could not move the download into place " +
                                      missing.string() + ": No such file or directory.");
    EXPECT_TRUE(fs::is_empty(temporaries.path()));

    // Never over a file that is there already.
    folder.write("clip.mp4", "kept");
    EXPECT_EQ(fetchInto(destination()), "other: Could not move the download into place " +
                                            destination().string() + ": File exists.");
    EXPECT_EQ(folder.read("clip.mp4"), "kept");
    EXPECT_TRUE(fs::is_empty(temporaries.path()));
}

TEST_F(PlaylistDownloadTest, AddressesThatAreNotHttpsAreRefusedBeforeAnythingIsSent) {
    for (const std::string& source :
         {"http://127.0.0.1:" + std::to_string(standIn.port()) + "/clip",
          "https://user:secret@127.0.0.1:" + std::to_string(standIn.port()) + "/clip",
          std::string("https:///clip"), std::string("file:///etc/hostname"),
          std::string("not a link")}) {
        EXPECT_EQ(fetch(source), PlaylistDownload::notHttps) << source;
    }
    EXPECT_TRUE(standIn.requests().empty());
    EXPECT_TRUE(folderEmpty());
}

TEST_F(PlaylistDownloadTest, EveryRedirectIsCheckedAndTheirNumberIsBounded) {
    standIn.on("GET", "/moved", StandInReply::redirect(302, "/clip"));
    standIn.on("GET", "/clip", StandInReply::bytes(100));
    EXPECT_EQ(fetch(standIn.url("/moved")), "ok") << "a relative redirect is followed";
    EXPECT_EQ(fs::file_size(destination()), 100u);
    fs::remove(destination());

    standIn.on("GET", "/plain",
               StandInReply::redirect(
                   301, "http://127.0.0.1:" + std::to_string(standIn.port()) + "/clip"));
    standIn.on("GET", "/login",
               StandInReply::redirect(
                   307, "https://user:pw@127.0.0.1:" + std::to_string(standIn.port()) + "/clip"));
    standIn.on("GET", "/nowhere", StandInReply::redirect(302, ""));
    for (const std::string path : {"/plain", "/login", "/nowhere"}) {
        const std::size_t before = standIn.requests().size();
        EXPECT_EQ(fetch(standIn.url(path)), PlaylistDownload::redirectNotHttps) << path;
        EXPECT_EQ(standIn.requests().size(), before + 1) << "the target is never asked";
    }

    standIn.on("GET", "/loop", StandInReply::redirect(302, "/loop"));
    const std::size_t before = standIn.requestsTo("/loop").size();
    EXPECT_EQ(fetch(standIn.url("/loop")), PlaylistDownload::failed);
    EXPECT_EQ(standIn.requestsTo("/loop").size() - before,
              std::size_t(PlaylistDownload::maximumRedirects + 1));
    EXPECT_TRUE(folderEmpty());
}

TEST_F(PlaylistDownloadTest, NoCookieIsKeptBetweenHops) {
    StandInReply first = StandInReply::redirect(302, "/clip");
    first.headers.add("Set-Cookie", "session=abc; Path=/");
    standIn.on("GET", "/start", first);
    standIn.on("GET", "/clip", StandInReply::bytes(10));
    EXPECT_EQ(fetch(standIn.url("/start")), "ok");
    const auto requests = standIn.requestsTo("/clip");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].headers.contains("Cookie"));
    EXPECT_FALSE(requests[0].headers.contains("Authorization"));
}

TEST_F(PlaylistDownloadTest, StalledOrSlowTransfersTimeOutAndLeaveNothing) {
    StandInReply stalled = StandInReply::bytes(2000);
    stalled.trickleBytes = 1000;
    stalled.tricklePause = 60s;
    standIn.on("GET", "/stalled", stalled);
    EXPECT_EQ(fetch(standIn.url("/stalled"), {}, {250ms, 120s}),
              "transport: The request timed out.");
    EXPECT_TRUE(folderEmpty());

    StandInReply slow = StandInReply::bytes(4000);
    slow.trickleBytes = 100;
    slow.tricklePause = 50ms;
    standIn.on("GET", "/slow", slow);
    EXPECT_EQ(fetch(standIn.url("/slow"), {}, {30s, 500ms}), "transport: The request timed out.")
        << "the whole fetch has its own limit";
    EXPECT_TRUE(folderEmpty());
}

TEST_F(PlaylistDownloadTest, StoppingTheTaskCancelsTheTransfer) {
    StandInReply stalled = StandInReply::bytes(2000);
    stalled.trickleBytes = 1000;
    stalled.tricklePause = 60s;
    standIn.on("GET", "/stalled", stalled);
    std::stop_source stop;
    startFetch("/stalled", stop.get_token());
    ASSERT_TRUE(standIn.waitForRequests(1, 30s));
    stop.request_stop();
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(outcomeName(result), "cancelled");
    EXPECT_FALSE(fs::exists(destination()));
}

TEST_F(PlaylistDownloadTest, AFileThatArrivedJustBeforeTheStopGoesWithIt) {
    standIn.on("GET", "/clip", StandInReply::bytes(1000));
    std::stop_source stop;
    startFetch("/clip", stop.get_token());
    // The whole body is on disk and its completion queued when the owner stops.
    ASSERT_TRUE(executor.waitForWork(30s));
    stop.request_stop();
    executor.runUntilIdle();
    EXPECT_EQ(outcomeName(result), "cancelled");
    EXPECT_TRUE(folderEmpty());
}

}  // namespace
}  // namespace quelvo
