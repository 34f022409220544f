/*
 * Runs a LocalCameraReceiver against a real SrtCameraSender on a free local port and checks the
 * status texts and frames it reports. Reports supplies both handlers and stores what they receive
 * under one mutex, and a condition variable wakes the test thread whenever something is added. A
 * typical test builds the sender, then Reports, then the receiver, waits for a text or a frame
 * count, calls stop() and polls until the receiver has finished. The final test needs no
 * connection and checks only how connect failures map to texts.
 */
#include "cameras/LocalCameraReceiver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cameras/LocalCameraFailure.hpp"
#include "peers/SrtCameraSender.hpp"
#include "platform/Clock.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using peers::SrtCameraSender;

constexpr const char* secret = "00112233445566778899AABBCCDDEEFF";
constexpr const char* connecting = "Connecting to local camera…";
constexpr const char* connected = "Connected — waiting for camera video";

// What a receiver reported, for tests to wait on.
class Reports {
  public:
    // The two extra times bracket the arrival: before is when the latest status was recorded,
    // after is when the frame handler was entered. A frame received once the connected text is out
    // must satisfy before <= arrival <= after.
    struct Frame {
        CapturedVideoFrame picture;
        double arrival = 0;
        double before = 0;
        double after = 0;
    };

    // The returned handler captures this, so the Reports object must outlive the receiver that
    // holds it. The tests get this by declaring Reports first, since locals are destroyed in
    // reverse order.
    LocalCameraFrameHandler frameHandler() {
        return [this](CapturedVideoFrame picture, double arrival) {
            // Read before taking the lock, so time spent waiting for a busy mutex does not loosen
            // the upper bound on arrival.
            const double after = toSeconds(clock_.now());
            std::lock_guard guard(lock_);
            frames_.push_back({std::move(picture), arrival, lastStatusTime_, after});
            changed_.notify_all();
        };
    }
    LocalCameraStatusHandler statusHandler() {
        return [this](bool ok, std::string message) {
            std::lock_guard guard(lock_);
            // Sticky: one healthy report keeps this true whatever follows, so a test can check at
            // the end that none ever came.
            healthy_ = healthy_ || ok;
            statuses_.push_back(std::move(message));
            lastStatusTime_ = toSeconds(clock_.now());
            changed_.notify_all();
        };
    }

    // The predicate runs with lock_ held and gets the data as arguments. It must not call
    // statuses(), frames() or frameCount(), which would lock the same non-recursive mutex again.
    // The result is false if the predicate still fails when patience runs out.
    bool waitFor(const std::function<bool(const std::vector<std::string>&, std::size_t)>& done,
                 std::chrono::seconds patience = 60s) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, patience, [&] { return done(statuses_, frames_.size()); });
    }
    // Counts exact matches over the whole history, so a text reported before the call already
    // satisfies it. To wait for a new occurrence, pass the earlier count plus one.
    bool waitForStatus(const std::string& text, std::size_t count = 1) {
        return waitFor([&](const auto& statuses, std::size_t) {
            return std::size_t(std::count(statuses.begin(), statuses.end(), text)) >= count;
        });
    }
    // The count is a total since construction, not the number of frames still to come.
    bool waitForFrames(std::size_t count) {
        return waitFor([&](const auto&, std::size_t frames) { return frames >= count; });
    }

    // Returns a copy, as frames() does, so a test can iterate over it while handlers go on
    // appending.
    std::vector<std::string> statuses() const {
        std::lock_guard guard(lock_);
        return statuses_;
    }
    std::vector<Frame> frames() const {
        std::lock_guard guard(lock_);
        return frames_;
    }
    std::size_t frameCount() const {
        std::lock_guard guard(lock_);
        return frames_.size();
    }
    bool everHealthy() const {
        std::lock_guard guard(lock_);
        return healthy_;
    }

  private:
    SystemMonotonicClock clock_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> statuses_;
    std::vector<Frame> frames_;
    double lastStatusTime_ = 0;
    bool healthy_ = false;
};

LocalCameraEndpoint endpointAt(int port, const std::string& key = secret,
                               const std::string& host = "127.0.0.1") {
    // The optional is dereferenced unchecked, so callers must pass values that make() accepts,
    // such as a port from 1 to 65535 and a host that is not empty.
    return *LocalCameraEndpoint::make("cam-1", "Sideline", host, port, key);
}

// Polls every 10 ms for up to 60 s, so a receiver that never ends fails the test instead of
// hanging it.
bool waitUntilFinished(const LocalCameraReceiver& receiver) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!receiver.finished()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(LocalCameraReceiverTest, FramesArriveWithTheHostClockAfterTwoTexts) {
    const int port = SrtCameraSender::freePort();
    SrtCameraSender sender(port, secret);
    Reports reports;
    LocalCameraReceiver receiver(endpointAt(port), reports.frameHandler(), reports.statusHandler());
    ASSERT_TRUE(reports.waitForFrames(30)) << ::testing::PrintToString(reports.statuses());
    const auto statuses = reports.statuses();
    ASSERT_GE(statuses.size(), 2u);
    // A listener that was not ready yet gives a failed first attempt; the texts that matter
    // are the first one and the one right before the video.
    EXPECT_EQ(statuses.front(), connecting);
    EXPECT_EQ(statuses.back(), connected);
    // Even if the first attempt failed and was repeated, the connecting text appears once: retries
    // do not announce themselves with it again.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), connecting), 1);
    // The connected text also comes with ok set to false, so the flag cannot be used here to tell
    // that a connection is up.
    EXPECT_FALSE(reports.everHealthy());
    const auto frames = reports.frames();
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.picture.format, CapturePixelFormat::nv12);
        EXPECT_EQ(frame.picture.width, 1280);
        EXPECT_EQ(frame.picture.height, 720);
        // NV12 holds a full-size luma plane and half as many bytes of chroma: 1280 * 720 = 921600,
        // plus 460800, makes 1382400 bytes.
        EXPECT_EQ(frame.picture.bytes->size(), 1280u * 720u * 3u / 2u);
        EXPECT_GE(frame.arrival, frame.before);
        EXPECT_LE(frame.arrival, frame.after);
    }
    // BGRA takes four bytes a pixel, so a row is 1280 * 4 = 5120 bytes, which is also the stride
    // passed below.
    std::vector<std::uint8_t> bgra(1280 * 720 * 4);
    EXPECT_NO_THROW(frames.back().picture.convertToBGRA(bgra.data(), 1280 * 4, 1280, 720));
    receiver.stop();
    EXPECT_TRUE(waitUntilFinished(receiver));
}

TEST(LocalCameraReceiverTest, ALostSenderIsRetriedWithoutBackoffUntilItReturns) {
    const int port = SrtCameraSender::freePort();
    auto sender = std::make_unique<SrtCameraSender>(port, secret);
    Reports reports;
    LocalCameraReceiver receiver(endpointAt(port), reports.frameHandler(), reports.statusHandler());
    ASSERT_TRUE(reports.waitForFrames(10));
    sender->kill();
    ASSERT_TRUE(reports.waitForStatus("Camera disconnected — retrying"));
    // Taken after the loss is reported, so the ten further frames awaited below have to come from
    // the new sender.
    const std::size_t before = reports.frameCount();
    const auto lost = reports.statuses();
    // With one connected text before the loss, the wait below needs a second; waiting for the text
    // alone would succeed at once on the old one.
    const auto connectedBefore = std::size_t(std::count(lost.begin(), lost.end(), connected));
    // Uses the same port because the receiver keeps its endpoint. The new sender is constructed
    // before the assignment destroys the old one, which has already been killed by then.
    sender = std::make_unique<SrtCameraSender>(port, secret);
    ASSERT_TRUE(reports.waitForStatus(connected, connectedBefore + 1));
    ASSERT_TRUE(reports.waitForFrames(before + 10));
    const auto statuses = reports.statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), connecting), 1);
    receiver.stop();
    EXPECT_TRUE(waitUntilFinished(receiver));
}

TEST(LocalCameraReceiverTest, DataWithoutVideoStallsAfterEightSeconds) {
    const int port = SrtCameraSender::freePort();
    // The source is a sine tone encoded as AAC with no video input, so the connection carries data
    // that can never yield a picture.
    SrtCameraSender sender(
        port, secret,
        {"-re", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-c:a", "aac"});
    Reports reports;
    LocalCameraReceiver receiver(endpointAt(port), reports.frameHandler(), reports.statusHandler());
    ASSERT_TRUE(reports.waitForStatus("Camera data received, but video stalled — retrying"))
        << ::testing::PrintToString(reports.statuses());
    EXPECT_EQ(reports.frameCount(), 0u);
    receiver.stop();
    EXPECT_TRUE(waitUntilFinished(receiver));
}

TEST(LocalCameraReceiverTest, RefusalsReportTheirOwnTexts) {
    // The sender always encrypts with secret; key is what the receiver is given. The two differ
    // only in the passphrase case, so the other cases connect and are refused for their video. The
    // what field labels failures.
    struct Case {
        std::string what;
        std::vector<std::string> source;
        std::string key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"wrong passphrase", SrtCameraSender::testPattern(), "FFEEDDCCBBAA99887766554433221100",
         "Camera approval expired — reconnect through Nearby Cameras"},
        {"other codec",
         {"-re", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-c:v", "mpeg2video"},
         secret,
         "Camera video format unsupported — retrying"},
        {"8K",
         {"-re", "-f", "lavfi", "-i", "color=c=blue:size=7680x4320:rate=2", "-c:v", "libx264",
          "-preset", "ultrafast", "-tune", "zerolatency", "-g", "1"},
         secret,
         "Camera video too large — retrying"},
    };
    // Each case gets its own port, sender and Reports, and the checks are EXPECT, so one failing
    // case neither hides nor disturbs the next.
    for (const Case& refusal : cases) {
        const int port = SrtCameraSender::freePort();
        SrtCameraSender sender(port, secret, refusal.source);
        Reports reports;
        LocalCameraReceiver receiver(endpointAt(port, refusal.key), reports.frameHandler(),
                                     reports.statusHandler());
        EXPECT_TRUE(reports.waitForStatus(refusal.text))
            << refusal.what << ::testing::PrintToString(reports.statuses());
        EXPECT_EQ(reports.frameCount(), 0u) << refusal.what;
        receiver.stop();
        EXPECT_TRUE(waitUntilFinished(receiver));
    }
}

TEST(LocalCameraReceiverTest, NobodyListeningIsNotAnswering) {
    Reports reports;
    // The port is free and no sender is started on it, so nothing can answer the attempt.
    LocalCameraReceiver receiver(endpointAt(SrtCameraSender::freePort()), reports.frameHandler(),
                                 reports.statusHandler());
    ASSERT_TRUE(reports.waitForStatus("Camera not answering — reopen camera mode and pair again"));
    receiver.stop();
    EXPECT_TRUE(waitUntilFinished(receiver));
}

TEST(LocalCameraReceiverTest, HostsWithUrlCharactersNeverReachTheOptions) {
    // These hosts hold characters that start a path, query or fragment in a URL. make() accepts
    // them, so it is the receiver that has to refuse them, with the invalid address text.
    for (const char* host : {"a?passphrase=x", "a/b", "a#", "127.0.0.1?latency=0"}) {
        Reports reports;
        LocalCameraReceiver receiver(endpointAt(SrtCameraSender::freePort(), secret, host),
                                     reports.frameHandler(), reports.statusHandler());
        EXPECT_TRUE(reports.waitForStatus("Camera address invalid — pair again in Nearby Cameras"))
            << host;
        receiver.stop();
        EXPECT_TRUE(waitUntilFinished(receiver));
    }
}

// After stop() nothing but a progress text that raced it arrives, whatever phase it met.
void expectQuietStop(const std::function<bool(Reports&)>& phase, int port) {
    Reports reports;
    LocalCameraReceiver receiver(endpointAt(port), reports.frameHandler(), reports.statusHandler());
    // An ASSERT here returns from this helper only; the calling test carries on with its next
    // phase.
    ASSERT_TRUE(phase(reports));
    receiver.stop();
    // Both snapshots are taken after stop() has returned, so a frame delivered later shows up as a
    // difference in the count.
    const std::size_t frames = reports.frameCount();
    const auto statuses = reports.statuses();
    // The comparison has to wait for the receiver to finish, or a late report could arrive after
    // the check and go unnoticed.
    ASSERT_TRUE(waitUntilFinished(receiver));
    EXPECT_EQ(reports.frameCount(), frames);
    const auto after = reports.statuses();
    // Starts at the old size and so looks only at texts added since the snapshot. With two texts
    // then and three now, only index 2 is checked.
    for (std::size_t i = statuses.size(); i < after.size(); ++i)
        EXPECT_TRUE(after[i] == connecting || after[i] == connected) << after[i];
}

TEST(LocalCameraReceiverTest, StopEndsConnectingReceivingAndProbingQuietly) {
    // Connecting: nobody answers, and the attempt waits for its time-out.
    expectQuietStop([](Reports& r) { return r.waitForStatus(connecting); },
                    SrtCameraSender::freePort());
    // Receiving.
    {
        const int port = SrtCameraSender::freePort();
        SrtCameraSender sender(port, secret);
        expectQuietStop([](Reports& r) { return r.waitForFrames(5); }, port);
    }
    // Probing: connected, no picture yet.
    {
        const int port = SrtCameraSender::freePort();
        SrtCameraSender sender(port, secret, {"-re", "-f", "lavfi", "-i", "sine", "-c:a", "aac"});
        expectQuietStop([](Reports& r) { return r.waitForStatus(connected); }, port);
    }
}

TEST(LocalCameraFailureTest, RejectReasonsMapToTheirTexts) {
    using Kind = SrtConnectFailure::Kind;
    // For a rejection the number picks the text: 0 and 16 share one, 10 and 11 another, and the
    // remaining ones here are quoted in a general text, so 2 gives "rejected (2)".
    const std::vector<std::pair<SrtConnectFailure, std::string>> cases = {
        {{Kind::other, 0}, "Camera connection failed — retrying"},
        {{Kind::invalidAddress, 0}, "Camera address invalid — pair again in Nearby Cameras"},
        {{Kind::rejected, 0}, "Camera not answering — reopen camera mode and pair again"},
        {{Kind::rejected, 16}, "Camera not answering — reopen camera mode and pair again"},
        {{Kind::rejected, 10}, "Camera approval expired — reconnect through Nearby Cameras"},
        {{Kind::rejected, 11}, "Camera approval expired — reconnect through Nearby Cameras"},
        {{Kind::rejected, 2}, "Camera connection rejected (2) — retrying"},
        {{Kind::rejected, 17}, "Camera connection rejected (17) — retrying"},
        {{Kind::cannotConnect, 0}, "Camera connection could not open — retrying"},
    };
    for (const auto& [failure, text] : cases) EXPECT_EQ(LocalCameraFailure::message(failure), text);
}

}  // namespace
}  // namespace quelvo
