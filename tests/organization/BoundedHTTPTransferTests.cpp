#include "platform/BoundedHTTPTransfer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TaskRunning.hpp"
#include "peers/HttpsStandIn.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using testing::outcomeName;
using testing::runToEnd;

// The largest body accepted, in bytes; the tests send exactly this much and one byte more.
constexpr std::int64_t limit = 4096;
// Longer than the 20 s the transfers get, so a transfer reaches its own deadline before a test
// gives up waiting.
constexpr auto patience = 30s;

class BoundedHTTPTransferTest : public ::testing::Test {
  protected:
    HttpsRequest post(const std::string& path) const {
        HttpsRequest request;
        request.method = HttpsMethod::post;
        request.url = standIn.url(path);
        request.body = "{}";
        return request;
    }

    std::optional<Outcome<HttpsReply>> send(const std::string& path, Nanoseconds timeout = 20s) {
        return runToEnd(executor,
                        BoundedHTTPTransfer::send(transport, executor, post(path), timeout, limit));
    }

    // What one transfer object completed with, counting every completion. Waits until the
    // transport let go of the transfer, so a late second completion would be seen.
    struct Completions {
        int count = 0;
        int offExecutor = 0;
        std::string last;
    };
    // The callback keeps a reference, so the Completions object has to live until the transfer is
    // done with; settle waits for that.
    BoundedHTTPTransfer::Completion recordInto(Completions& completions) {
        return [this, &completions](Outcome<HttpsReply> outcome) {
            ++completions.count;
            if (!executor.isCurrent()) ++completions.offExecutor;
            completions.last = outcomeName(outcome.error());
        };
    }
    // The transfer comes in by reference because a copied pointer would keep use_count above 1 and
    // the wait would never succeed.
    void settle(std::shared_ptr<BoundedHTTPTransfer>& transfer, const Completions& completions) {
        ASSERT_TRUE(executor.runUntil(
            [&] { return completions.count > 0 && transfer.use_count() == 1; }, patience));
        // A second completion might be queued but not yet run; running the queue lets it be
        // counted.
        executor.runUntilIdle();
    }

    enum class CancelAt { beforeStart, duringTheBody, afterCompletion, racingTheReply };

    // One transfer of `path`, cancelled from another thread at `moment`; the later the round,
    // the later a racing cancel comes.
    Completions cancelled(CancelAt moment, const std::string& path, int round) {
        auto transfer = BoundedHTTPTransfer::make(transport, executor, limit);
        Completions completions;
        // The join means that cancel has returned before the test goes on, so only the calling
        // thread differs and not the order of events.
        const auto cancelFromAnotherThread = [&] {
            std::thread([&] { transfer->cancel(); }).join();
        };
        if (moment == CancelAt::beforeStart) cancelFromAnotherThread();
        std::atomic<bool> started{false};
        std::thread racer;
        if (moment == CancelAt::racingTheReply) {
            racer = std::thread([&, round] {
                while (!started.load()) std::this_thread::yield();
                // Round 0 cancels at once and round 59 only after 5900 yields, which spreads the
                // cancel across the time the reply takes.
                for (int spin = 0; spin < round * 100; ++spin) std::this_thread::yield();
                transfer->cancel();
            });
        }
        const std::size_t before = standIn.requests().size();
        transfer->start(post(path), 20s, recordInto(completions));
        // Set after start has returned, so a racing cancel never turns into one that comes before
        // the start.
        started.store(true);
        // The thread uses the transfer and the flag by reference, so it has to end before this
        // function does.
        if (racer.joinable()) racer.join();
        if (moment == CancelAt::duringTheBody) {
            EXPECT_TRUE(standIn.waitForRequests(before + 1, patience));
            cancelFromAnotherThread();
        }
        settle(transfer, completions);
        // The transfer has already completed here; running the queue again would expose a second
        // completion caused by the cancel.
        if (moment == CancelAt::afterCompletion) {
            cancelFromAnotherThread();
            executor.runUntilIdle();
        }
        return completions;
    }

    HttpsStandIn standIn;
    ManualExecutor executor;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
};

TEST_F(BoundedHTTPTransferTest, ReturnsAnyStatusWithItsBodyUpToExactlyTheLimit) {
    standIn.on("POST", "/error", StandInReply::json(R"({"error":"boom"})", 500));
    standIn.on("POST", "/exact", StandInReply::bytes(limit));
    // In pieces of 1000 bytes the body arrives as four full ones and a last one of 96, so the
    // running total reaches 4096 exactly and must still be accepted.
    StandInReply chunked = StandInReply::bytes(limit, false);
    chunked.trickleBytes = 1000;
    standIn.on("POST", "/exact-chunked", chunked);

    auto error = send("/error");
    ASSERT_EQ(outcomeName(error), "ok");
    EXPECT_EQ(error->value().status, 500);
    EXPECT_EQ(error->value().body, R"({"error":"boom"})");
    for (const char* path : {"/exact", "/exact-chunked"}) {
        auto exact = send(path);
        ASSERT_EQ(outcomeName(exact), "ok") << path;
        EXPECT_EQ(exact->value().body.size(), static_cast<std::size_t>(limit));
    }
}

TEST_F(BoundedHTTPTransferTest, OneByteOverTheLimitFailsAnnouncedOrArrivingLater) {
    standIn.on("POST", "/announced", StandInReply::bytes(limit + 1));
    // After four pieces the total is 4000, within the limit; the last 97 bytes bring it to 4097.
    StandInReply late = StandInReply::bytes(limit + 1, false);
    late.trickleBytes = 1000;  // the excess comes in the last piece
    standIn.on("POST", "/late", late);
    for (const char* path : {"/announced", "/late"}) {
        EXPECT_EQ(outcomeName(send(path)), "dataLengthExceedsMaximum") << path;
    }
}

TEST_F(BoundedHTTPTransferTest, RefusesEveryRedirectWithoutContactingItsTarget) {
    standIn.on("POST", "/target", StandInReply::json("{}"));
    for (const int status : {301, 302, 303, 307, 308}) {
        standIn.on("POST", "/moved", StandInReply::redirect(status, standIn.url("/target")));
        EXPECT_EQ(outcomeName(send("/moved")), "httpTooManyRedirects") << status;
    }
    EXPECT_TRUE(standIn.requestsTo("/target").empty());
}

TEST_F(BoundedHTTPTransferTest, EndsAStallAndAnEndlessTrickleAtTheDeadline) {
    StandInReply stalled = StandInReply::json("{}");
    stalled.delay = 60s;  // cut short when the stand-in stops
    standIn.on("POST", "/stalled", stalled);
    // One byte every 50 ms would take over 200 s for 4096 bytes, far beyond the 1 s allowed below.
    StandInReply endless = StandInReply::bytes(limit);
    endless.trickleBytes = 1;
    endless.tricklePause = 50ms;  // bytes keep coming, so only the total deadline ends it
    standIn.on("POST", "/endless", endless);
    EXPECT_EQ(outcomeName(send("/stalled", 500ms)), "timedOut");
    EXPECT_EQ(outcomeName(send("/endless", 1s)), "timedOut");
}

TEST_F(BoundedHTTPTransferTest, PassesTheTransportsOwnFailuresOnUnchanged) {
    HttpsTransport untrusting;  // the system's authorities, which never signed the stand-in
    standIn.on("POST", "/ok", StandInReply::json("{}"));
    const auto result = runToEnd(
        executor, BoundedHTTPTransfer::send(untrusting, executor, post("/ok"), 20s, limit));
    // The transport's error has to come through as itself and not be replaced by one of the
    // transfer's own, such as a timeout.
    EXPECT_EQ(outcomeName(result), "transport: " + std::string(describe(HttpsError::tlsFailure)));
}

TEST_F(BoundedHTTPTransferTest, EveryRequestHasAConnectionOfItsOwn) {
    standIn.on("POST", "/ok", StandInReply::json("{}"));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(outcomeName(send("/ok")), "ok");
    const auto requests = standIn.requestsTo("/ok");
    ASSERT_EQ(requests.size(), 2u);
    // A reused connection would show the same client port twice.
    EXPECT_NE(requests[0].remotePort, requests[1].remotePort);
}

TEST_F(BoundedHTTPTransferTest, ACancelAtAnyMomentCompletesTheWaiterExactlyOnce) {
    StandInReply slow = StandInReply::bytes(limit);
    // 4096 bytes in pieces of 16 make 256 pieces, so a cancel after the request has arrived lands
    // while the body is still coming.
    slow.trickleBytes = 16;
    slow.tricklePause = 50ms;  // 13 s for the whole body
    standIn.on("POST", "/slow", slow);
    standIn.on("POST", "/ok", StandInReply::json("{}"));
    struct Case {
        CancelAt moment;
        std::string path;
        int rounds;
        // The final outcomes allowed; only a real race may have more than one.
        std::set<std::string> outcomes;
    };
    const std::vector<Case> cases = {
        {CancelAt::beforeStart, "/never", 50, {"cancelled"}},
        {CancelAt::duringTheBody, "/slow", 20, {"cancelled"}},
        {CancelAt::afterCompletion, "/ok", 20, {"ok"}},
        // Whichever comes first decides, but only once.
        {CancelAt::racingTheReply, "/ok", 60, {"ok", "cancelled"}},
    };
    for (const Case& each : cases) {
        for (int round = 0; round < each.rounds; ++round) {
            const Completions completions = cancelled(each.moment, each.path, round);
            EXPECT_EQ(completions.count, 1) << each.path << " round " << round;
            EXPECT_EQ(completions.offExecutor, 0);
            EXPECT_TRUE(each.outcomes.count(completions.last)) << completions.last;
        }
    }
    // A transfer cancelled before its start opens nothing.
    EXPECT_TRUE(standIn.requestsTo("/never").empty());
}

TEST_F(BoundedHTTPTransferTest, StoppingTheTaskCancelsTheTransferAndDropsALateReply) {
    StandInReply stalled = StandInReply::json("{}");
    stalled.delay = 60s;
    standIn.on("POST", "/stalled", stalled);
    std::stop_source stop;
    std::optional<Outcome<HttpsReply>> result;
    spawn(
        executor, BoundedHTTPTransfer::send(transport, executor, post("/stalled"), 20s, limit),
        [&](Outcome<HttpsReply> outcome) { result.emplace(std::move(outcome)); }, stop.get_token());
    // Takes the task as far as its wait for the reply, so the stop below meets a request already
    // under way.
    executor.runUntilIdle();
    ASSERT_TRUE(standIn.waitForRequests(1, patience));
    std::thread([&] { stop.request_stop(); }).join();
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, patience));
    EXPECT_EQ(outcomeName(result), "cancelled");

    // A task stopped before it runs opens nothing.
    std::stop_source early;
    // The token is stopped before the task is spawned, so the request list for this path must stay
    // empty.
    early.request_stop();
    EXPECT_EQ(
        outcomeName(runToEnd(
            executor, BoundedHTTPTransfer::send(transport, executor, post("/early"), 20s, limit),
            early.get_token())),
        "cancelled");
    EXPECT_TRUE(standIn.requestsTo("/early").empty());
}

// Waits for `transfer` with `guard` in its frame, so a test sees when the frame is freed.
Task<void> holding([[maybe_unused]] std::shared_ptr<int> guard, Task<HttpsReply> transfer) {
    // The guard is a parameter and so lives in the coroutine frame until the frame is destroyed,
    // even while the task is suspended here.
    co_await std::move(transfer);
}

TEST_F(BoundedHTTPTransferTest, AWaitWhoseExecutorWentIsFreedWithItsTransfer) {
    StandInReply stalled = StandInReply::json("{}");
    stalled.delay = 60s;  // cut short when the stand-in stops
    standIn.on("POST", "/stalled", stalled);
    auto guard = std::make_shared<int>(0);
    const std::weak_ptr<int> task = guard;
    {
        // Declared before the transport, so it is destroyed after it and can still take the
        // cancelled completion.
        ManualExecutor gone;
        HttpsTransport transfers{HttpsTransport::Configuration{standIn.caCertificatePath()}};
        // The guard is moved in and the test keeps only a weak pointer, so that pointer expires
        // only when the waiting frame is destroyed.
        spawn(gone,
              holding(std::move(guard),
                      BoundedHTTPTransfer::send(transfers, gone, post("/stalled"), 20s, limit)),
              [](Outcome<void>) {});
        gone.runUntilIdle();
        ASSERT_TRUE(standIn.waitForRequests(1, patience));
        // The transport completes the transfer as cancelled onto the executor, which goes
        // without running it.
    }
    EXPECT_TRUE(task.expired()) << "the waiting task was never freed";
}

}  // namespace
}  // namespace quelvo
