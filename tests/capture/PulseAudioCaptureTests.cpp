/*
 * Drives the audio capture end to end against a PulseAudio server peer whose inputs the tests
 * load, feed, unload and crash. Sound goes from server.feed through the PulseAudioDirectory into a
 * DeviceCapture, which works on the media and control executors, and comes out as blocks and
 * status lines in a CaptureRecorder. A test that feeds sound first selects an input and waits for
 * its connected status. Results arrive from other threads, so they are awaited with waitFor, and
 * the recorder's mutex is taken when its lists are used outside such a wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureRecorder.hpp"
#include "capture/DeviceCapture.hpp"
#include "capture/ThreadExecutor.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/PulseAudioServer.hpp"
#include "platform/PulseAudioDirectory.hpp"

namespace quelvo {
namespace {

using peers::NoLocalCameras;

using namespace std::chrono_literals;

// Fills the video place in the capture platform with an empty list, a null device and a default
// watch, so that the statuses and blocks under test come from audio alone.
class NoVideoDevices final : public VideoCaptureDirectory {
  public:
    std::vector<CaptureDevice> devices() override { return {}; }
    std::unique_ptr<VideoCaptureDevice> open(const std::string&) override { return nullptr; }
    std::unique_ptr<DeviceWatch> watch(DeviceChangeHandler) override {
        return std::make_unique<DeviceWatch>();
    }
};

// Counted in floats, not stereo frames. The values within one period are distinct, so a single
// sample tells its place in the period.
constexpr std::size_t rampPeriod = 2000;

// Rises from -1.0 at index 0 through 0.0 at 1000 to 0.999 at 1999, then starts again. A length
// that is a multiple of the period, such as 48000 (24 periods), joins up with itself when sent
// twice.
std::vector<float> ramp(std::size_t floats) {
    std::vector<float> samples(floats);
    for (std::size_t i = 0; i < floats; ++i) {
        // The remainder becomes an int before 1000 is taken off; in unsigned arithmetic index 0
        // would wrap to a huge number instead of giving -1000.
        samples[i] = static_cast<float>(static_cast<int>(i % rampPeriod) - 1000) / 1000.0f;
    }
    return samples;
}

// Members are destroyed in reverse order: the two executors join their threads first, while the
// recorder, directory and server still exist, and the directory goes before the clock and the
// server it was built with. New members must keep to that order.
class PulseAudioCapture : public ::testing::Test {
  protected:
    // The directory needs the address of the server, which is a member already constructed by now.
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        directory = std::make_unique<PulseAudioDirectory>(hostClock, server.address());
        ASSERT_TRUE(directory->connected());
    }

    // Attaches the recorder before handing the capture out, so that the statuses of a later select
    // are recorded. The caller owns the capture, which ends with the test body, before the
    // fixture's members do.
    std::unique_ptr<DeviceCapture> makeCapture() {
        auto capture = std::make_unique<DeviceCapture>(
            media, control, CapturePlatform{video, *directory, localCameras});
        recorder.attach(*capture);
        return capture;
    }

    // Takes no lock, unlike capturedSamples; the tests call it inside conditions given to
    // recorder.waitFor. A stereo frame counts as two.
    std::size_t capturedFloats() {
        std::size_t total = 0;
        for (const auto& block : recorder.audio) total += block.samples.size();
        return total;
    }

    // Sends `sound` into `input` again and again until `heard` comes true: a sound server drops
    // what a source sends before the capture stream is attached to it and, when busy, holds
    // back the end of a burst until more follows, as a microphone's sound always does.
    bool feedUntil(const std::string& input, const std::vector<float>& sound,
                   const std::function<bool()>& heard) {
        // Five rounds of at most two seconds each, so a silent input fails after about ten. Blocks
        // from earlier rounds stay in the recorder, so a count checked by `heard` adds up across
        // rounds.
        for (int sent = 0; sent < 5; ++sent) {
            server.feed(input, sound);
            if (recorder.waitFor(heard, 2s)) return true;
        }
        return false;
    }

    // Joins the blocks in the order they arrived, so that a check can run across their borders. It
    // locks the recorder's mutex itself, so call it before taking that lock.
    std::vector<float> capturedSamples() {
        std::lock_guard lock(recorder.mutex);
        std::vector<float> all;
        for (const auto& block : recorder.audio) {
            all.insert(all.end(), block.samples.begin(), block.samples.end());
        }
        return all;
    }

    peers::PulseAudioServer server;
    SystemMonotonicClock hostClock;
    std::unique_ptr<PulseAudioDirectory> directory;
    NoVideoDevices video;
    NoLocalCameras localCameras;
    CaptureRecorder recorder;
    ThreadExecutor media;
    ThreadExecutor control;
};

// A null sink brings a monitor source of its own, program-out.monitor. It has to be missing from
// the list and also refused by open when asked for by its exact name.
TEST_F(PulseAudioCapture, ListsInputsByNameAndDescriptionButNotOutputMonitors) {
    server.loadPipeSource("booth-mic", 48000, 2);
    server.loadNullSink("program-out");
    server.loadPipeSource("crowd-mic", 48000, 1);

    const auto devices = directory->devices();

    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (CaptureDevice{"booth-mic", "booth-mic"}));
    EXPECT_EQ(devices[1], (CaptureDevice{"crowd-mic", "crowd-mic"}));
    EXPECT_EQ(directory->open("program-out.monitor"), nullptr);
    EXPECT_EQ(directory->open("/dev/snd/pcmC0D0c"), nullptr);
}

TEST_F(PulseAudioCapture, DeliversTheFedSamplesInSmallBlocksOnTheHostClock) {
    server.loadPipeSource("booth-mic", 48000, 2);
    auto capture = makeCapture();
    capture->select("", "booth-mic", VideoInputMode::automatic, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "booth-mic"}); }));

    const auto fed = ramp(48000);  // half a second of stereo, whole periods of the ramp
    const double before = toSeconds(hostClock.now());
    ASSERT_TRUE(feedUntil("booth-mic", fed, [&] { return capturedFloats() >= fed.size(); }));
    const double after = toSeconds(hostClock.now());

    // Wherever it begins, every sample goes on with the ramp where the one before left it:
    // none changed, reordered or missing.
    const auto samples = capturedSamples();
    // The first captured float fixes the offset into the ramp: if it is -0.5, start points at
    // index 500. One period is enough to search, since later periods repeat the same values.
    const auto start = std::find(fed.begin(), fed.begin() + rampPeriod, samples.front());
    ASSERT_NE(start, fed.begin() + rampPeriod);
    std::vector<float> expected(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The index wraps because feedUntil may send the burst again: with start at 500, sample
        // 47500 is compared with fed[0].
        expected[i] = fed[(std::size_t(start - fed.begin()) + i) % fed.size()];
    }
    EXPECT_EQ(samples, expected);
    // Taken only here because capturedSamples above locks the same mutex.
    std::lock_guard lock(recorder.mutex);
    double previous = 0;
    for (const auto& block : recorder.audio) {
        // About 10 ms fragments: never the server's default of seconds.
        EXPECT_LE(block.samples.size(), 2u * 4800u);
        // A block may be stamped up to half a second before the feeding began, but not after it
        // ended, and times never run backwards from one block to the next.
        EXPECT_GT(block.time, before - 0.5);
        EXPECT_LT(block.time, after);
        EXPECT_GE(block.time, previous);
        previous = block.time;
    }
}

TEST_F(PulseAudioCapture, UnloadingTheSourceIsAnUnplugAndLoadingItAgainAReplug) {
    const int module = server.loadPipeSource("booth-mic", 48000, 2);
    auto capture = makeCapture();
    capture->select("", "booth-mic", VideoInputMode::automatic, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "booth-mic"}); }));

    server.unloadModule(module);
    ASSERT_TRUE(recorder.waitFor([&] {
        return recorder.sawStatus({"audio", false, "Disconnected — waiting for selected device"});
    }));
    {
        std::lock_guard lock(recorder.mutex);
        // The status of the first connection would satisfy the wait after the reload at once, so
        // it is forgotten before the source returns.
        recorder.statuses.clear();
    }

    server.loadPipeSource("booth-mic", 48000, 2);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "booth-mic"}); }));
    const auto fed = ramp(9600);
    EXPECT_TRUE(feedUntil("booth-mic", fed, [&] { return capturedFloats() >= fed.size(); }));
}

TEST_F(PulseAudioCapture, AStaleIdentifierWaitsAndStartsWhenThatInputAppears) {
    auto capture = makeCapture();
    capture->select("", "usb-mic-gone", VideoInputMode::automatic, false);
    ASSERT_TRUE(recorder.waitFor([&] {
        return recorder.sawStatus({"audio", false, "Disconnected — waiting for selected device"});
    }));

    // Loading the source is enough: the selection made before it existed still stands, and no
    // second select is made.
    server.loadPipeSource("usb-mic-gone", 48000, 2);
    EXPECT_TRUE(recorder.waitFor([&] {
        return recorder.sawStatus({"audio", true, "usb-mic-gone"});
    }));
}

// The server converts a 44.1 kHz mono input to the program's format, as the capture asks:
// the operator hears the microphone instead of reading a refusal.
TEST_F(PulseAudioCapture, AMono44100InputArrivesAsProgramStereoAtItsOwnPitch) {
    server.loadPipeSource("old-mic", 44100, 1);
    auto capture = makeCapture();
    capture->select("", "old-mic", VideoInputMode::automatic, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "old-mic"}); }));

    std::vector<float> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 44100.0));
    }
    // A whole number of cycles, so that the tone sent again joins up.
    ASSERT_TRUE(feedUntil("old-mic", tone, [&] { return capturedFloats() >= 2u * 40000u; }));

    const auto samples = capturedSamples();
    int crossings = 0;
    const std::size_t frames = 40000;
    // The first 1000 frames are left out of the measurement, which also makes frame - 1 a valid
    // index. The last index used is 79999, within the 80000 floats waited for above.
    for (std::size_t frame = 1000; frame < frames; ++frame) {
        // The one input channel is copied to both sides, so left and right must agree.
        EXPECT_FLOAT_EQ(samples[2 * frame], samples[2 * frame + 1]);
        if ((samples[2 * (frame - 1)] < 0) != (samples[2 * frame] < 0)) ++crossings;
    }
    // 39000 frames last 0.8125 s. A 1000 Hz tone changes sign twice a cycle, so about 1625
    // crossings are expected, and 1625 / 0.8125 / 2 is 1000. Samples passed on unconverted would
    // measure about 1088 Hz and miss the margin of 20.
    const double seconds = (frames - 1000) / 48000.0;
    EXPECT_NEAR(crossings / seconds / 2.0, 1000.0, 20.0);
    EXPECT_FALSE(
        recorder.sawStatus({"audio", false, "Unsupported PCM format — select another input"}));
}

// A sound server that crashes and comes back is an unplug and a replug of every input: the
// list, its notifications and the commentary and ambient captures return without anyone asking.
TEST_F(PulseAudioCapture, AfterTheServerRestartsTheInputsAndTheirSoundComeBackByThemselves) {
    server.loadPipeSource("booth-mic", 48000, 2);
    server.loadPipeSource("crowd-mic", 48000, 2);
    std::mutex changesLock;
    std::vector<std::pair<std::string, bool>> changes;
    // The list and its lock are declared before the watch, so they outlive the handler that refers
    // to them.
    const auto watch = directory->watch([&](const DeviceChange& change) {
        std::lock_guard lock(changesLock);
        changes.emplace_back(change.id, change.connected);
    });
    auto commentary = makeCapture();
    CaptureRecorder ambientRecorder;
    // The second capture shares the directory and both executors with the first but has its own
    // recorder, so one input's recovery cannot pass for the other's.
    DeviceCapture ambient(media, control, CapturePlatform{video, *directory, localCameras});
    ambientRecorder.attach(ambient);
    commentary->select("", "booth-mic", VideoInputMode::automatic, false);
    ambient.select("", "crowd-mic", VideoInputMode::automatic, false);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "booth-mic"}); }));
    ASSERT_TRUE(ambientRecorder.waitFor([&] {
        return ambientRecorder.sawStatus({"audio", true, "crowd-mic"});
    }));

    server.crashAndRestart();
    const StatusLine waiting{"audio", false, "Disconnected — waiting for selected device"};
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus(waiting); }));
    ASSERT_TRUE(ambientRecorder.waitFor([&] { return ambientRecorder.sawStatus(waiting); }));
    EXPECT_TRUE(directory->devices().empty());
    // Statuses and blocks from before the crash would satisfy the waits below, so both recorders
    // start empty again.
    for (auto* each : {&recorder, &ambientRecorder}) {
        std::lock_guard lock(each->mutex);
        each->statuses.clear();
        each->audio.clear();
    }

    const auto returned = std::chrono::steady_clock::now();
    server.loadPipeSource("booth-mic", 48000, 2);
    server.loadPipeSource("crowd-mic", 48000, 2);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.sawStatus({"audio", true, "booth-mic"}); }));
    ASSERT_TRUE(ambientRecorder.waitFor([&] {
        return ambientRecorder.sawStatus({"audio", true, "crowd-mic"});
    }));
    const auto fed = ramp(4800);
    bool commentaryHeard = false;
    bool ambientHeard = false;
    // Both inputs are fed in each round, for at most 20 rounds of up to a second. Recorded blocks
    // are kept, so an input heard once is found again at once in later rounds.
    for (int sent = 0; sent < 20 && !(commentaryHeard && ambientHeard); ++sent) {
        server.feed("booth-mic", fed);
        server.feed("crowd-mic", fed);
        commentaryHeard = recorder.waitFor([&] { return !recorder.audio.empty(); }, 500ms);
        ambientHeard =
            ambientRecorder.waitFor([&] { return !ambientRecorder.audio.empty(); }, 500ms);
    }
    EXPECT_TRUE(commentaryHeard);
    EXPECT_TRUE(ambientHeard);
    // Goes into the test report as a measurement; no limit is asserted on it.
    RecordProperty("millisecondsFromReturnToSound",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - returned)
                                      .count()));

    const std::vector<CaptureDevice> listed = directory->devices();
    EXPECT_EQ(listed,
              (std::vector<CaptureDevice>{{"booth-mic", "booth-mic"}, {"crowd-mic", "crowd-mic"}}));
    std::lock_guard lock(changesLock);
    // Looks for the change anywhere in the list, because the order between the two inputs is not
    // part of the check. It relies on changesLock being held here.
    const auto seen = [&](std::pair<std::string, bool> change) {
        return std::find(changes.begin(), changes.end(), change) != changes.end();
    };
    EXPECT_TRUE(seen({"booth-mic", false}));
    EXPECT_TRUE(seen({"booth-mic", true}));
    EXPECT_TRUE(seen({"crowd-mic", false}));
    EXPECT_TRUE(seen({"crowd-mic", true}));
}

TEST(PulseAudioDirectoryWithoutServer, ListsNothingAndTheCaptureWaitsForItsInput) {
    SystemMonotonicClock hostClock;
    // The path names no server, yet the constructor must return normally: the directory is then
    // unconnected and empty, and the capture reports the same waiting status as for an input that
    // is unplugged.
    PulseAudioDirectory directory(hostClock, "unix:/nonexistent/quelvo-pulse/native");
    EXPECT_FALSE(directory.connected());
    EXPECT_TRUE(directory.devices().empty());

    NoVideoDevices video;
    NoLocalCameras localCameras;
    ThreadExecutor media;
    ThreadExecutor control;
    CaptureRecorder recorder;
    DeviceCapture capture(media, control, CapturePlatform{video, directory, localCameras});
    recorder.attach(capture);
    capture.select("", "booth-mic", VideoInputMode::automatic, false);
    EXPECT_TRUE(recorder.waitFor([&] {
        return recorder.sawStatus({"audio", false, "Disconnected — waiting for selected device"});
    }));
}

}  // namespace
}  // namespace quelvo
