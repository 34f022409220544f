/*
 * Plays clips through a running engine and checks what comes out. The first test makes ffmpeg
 * sources with a known brightness ramp and tone, plays them during a recording, then decodes the
 * recorded segment and measures it tick by tick. The second plays a three-clip playlist in pregame
 * and judges the order from the titles in the status reports. Control goes to the engine by plain
 * calls; results come back through its status callback into `watch`, on which the tests wait with
 * time-outs. Recording has to be stopped before the manifest and the segment are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>

#include "peers/AbsentParts.hpp"
#include "peers/ClipEngineAssembly.hpp"
#include "peers/EngineShutdown.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/WorkerPool.hpp"
#include "replays/HighlightPlaylist.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Five seconds at 30 ticks per second, which matches the `duration=5` and `r=30` given to ffmpeg
// below.
constexpr int clipTicks = 150;
// ffmpeg's sine source has an amplitude of 1/8. `volume=2` doubles it for the movie, while the
// horn keeps 0.125, so the two tones can be told apart by level.
constexpr double videoTone = 0.25;
constexpr double soundTone = 0.125;

// The brightness of the clip's picture n: a ramp, so each tick's picture is told apart.
double rampLuma(int n) {
    // Repeats the `20+N*1.4` of the geq filter, so the two have to change together. Picture 0 is
    // 20 and picture 149 is 228.6, which still fits in a byte.
    return 20 + 1.4 * n;
}

std::vector<char> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 1 kHz amplitude of one tick of decoded stereo sound (its left channel) that starts
// `lead` frames before the pictures.
double toneAmplitude(const std::vector<float>& stereo, std::size_t lead, std::size_t tick) {
    // 48000 / 30, the sound frames of one tick.
    constexpr std::size_t frames = 1600;
    std::complex<double> sum;
    for (std::size_t i = 0; i < frames; ++i) {
        // Samples are interleaved, so frame k has its left sample at 2k. With a lead of 960, tick
        // 2 starts at frame 960 + 3200 = 4160, which is sample 8320.
        const std::size_t at = (lead + tick * frames + i) * 2;
        // A tick that runs past the end of the sound counts as silent, even if part of it is
        // there.
        if (at >= stereo.size()) return 0;
        const double phase = 2 * std::numbers::pi * 1000.0 * double(i) / 48000.0;
        sum += double(stereo[at]) * std::polar(1.0, -phase);
    }
    // Correlating a sine of amplitude A with a unit phasor over N frames sums to about A * N / 2
    // whatever its phase, hence the factor 2 / N. The result is approximate, because a tick holds
    // 33 1/3 periods and not a whole number.
    return 2 * std::abs(sum) / frames;
}

// The whole engine on its own media queue, recording the test pattern, with the real clip
// importer and clip player.
class ClipEngineTest : public ::testing::Test {
  protected:
    ClipEngineTest() : engine(peers::engineWithClips(CapturePlatform{video, audio, localCameras})) {
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
    }
    // Runs before the members are destroyed, so the status callback, which captures `this`, still
    // finds `watch` alive during the shutdown.
    ~ClipEngineTest() override { peers::shutDown(engine); }

    fs::path made(const std::string& name, std::vector<std::string> arguments) const {
        return peers::ffmpegFile(drops.path(), name, std::move(arguments));
    }

    // Drives the asynchronous import to its answer on a local executor, for at most 120 s. No
    // answer is a non-fatal failure and yields an empty clip, so callers check the clip's kind
    // before they rely on it.
    BroadcastClip imported(const fs::path& source) {
        ManualExecutor caller;
        std::optional<Outcome<BroadcastClip>> clip =
            peers::runToEnd(caller, engine->importBroadcastClip(source, root.path()), {}, 120s);
        EXPECT_TRUE(clip) << "the import never answered";
        return clip ? std::move(*clip).value() : BroadcastClip{};
    }

    // Puts the clip on `slot` and waits until its lane has played it to its end.
    void playThrough(const BroadcastClip& clip, int slot) {
        const bool sound = clip.kind == BroadcastClip::Kind::audio;
        // Sound clips and visual clips are reported in separate slot fields, so the waits have to
        // look at the one for this clip's kind.
        const auto onAir = [sound](const EngineStatus& s) {
            return sound ? s.clips.audioSlot : s.clips.visualSlot;
        };
        engine->toggleClip(clip, slot);
        ASSERT_TRUE(watch.waitFor([&](const EngineStatus& s) { return onAir(s) == slot; }, 60s))
            << watch.latest().clips.issue.value_or("");
        // The wait for the slot to appear has to come first: before the clip starts the field is
        // empty too, and this wait would pass at once. A failed ASSERT leaves just this helper,
        // and the calling test goes on.
        ASSERT_TRUE(watch.waitFor([&](const EngineStatus& s) { return !onAir(s); }, 60s));
        EXPECT_FALSE(watch.latest().clips.issue) << *watch.latest().clips.issue;
    }

    // Members are built in the order of declaration, and the engine's initialiser uses the three
    // capture members, so they have to come before `engine`.
    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    peers::NoLocalCameras localCameras;
    peers::EngineStatusWatch watch;
    peers::TemporaryFolder drops;
    peers::TemporaryFolder root;
    peers::TemporaryFolder decoded;
    std::unique_ptr<QuelvoEngine> engine;
};

TEST_F(ClipEngineTest, ClipsReplaceThePictureAndAddTheirToneToTheRecordedMix) {
    // The geq filter gives picture N one flat brightness, so the mean over a scaled-down picture
    // is enough to recognise it later.
    const fs::path movie = made(
        "ramp.mov",
        {"-f", "lavfi", "-i", "color=c=black:s=320x180:r=30:d=5,format=gray,geq=lum='20+N*1.4'",
         "-f", "lavfi", "-i", "sine=frequency=1000:duration=5,volume=2", "-c:v", "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"});
    const fs::path horn = made("horn.wav", {"-f", "lavfi", "-i", "sine=frequency=1000:duration=5"});
    engine->start({});
    engine->startRecording(root.path());
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.recording; }, 30s))
        << watch.latest().lastError.value_or("");
    const fs::path folder = *watch.latest().recordingDirectory;

    // Both imports finish before anything plays, so the gap between the clips does not depend on
    // how long an import takes.
    const BroadcastClip pictureClip = imported(movie);
    ASSERT_EQ(pictureClip.kind, BroadcastClip::Kind::video);
    EXPECT_NEAR(pictureClip.duration, 5.0, 0.04);
    const BroadcastClip soundClip = imported(horn);
    ASSERT_EQ(soundClip.kind, BroadcastClip::Kind::audio);
    playThrough(pictureClip, 0);
    // A second of the program's own picture and silence between the two.
    const double ended = watch.latest().elapsed;
    ASSERT_TRUE(watch.waitFor([&](const EngineStatus& s) { return s.elapsed > ended + 1; }, 30s));
    playThrough(soundClip, 1);
    ManualExecutor caller;
    ASSERT_TRUE(peers::runToEnd(caller, engine->stopRecording()));

    const auto manifest = RecordingManifest::decode(*AtomicFile::read(folder / "manifest.json"));
    // One segment means that neither clip made the recording start a new file, so the packet times
    // of this file cover both clips.
    ASSERT_EQ(manifest.segments.size(), 1u);
    const fs::path segment = folder / manifest.segments[0].file;
    const auto probe = peers::MediaProbe::ofFile(segment);
    // The difference of the two start times, turned into sound frames: 0.02 s gives a lead of 960.
    const std::size_t lead = std::size_t(std::lround(
        (probe.firstStream("video").startTime - probe.firstStream("audio").startTime) * 48000));
    const std::string& base = probe.firstStream("video").timeBase;
    // Takes the part after the slash as units per second, which holds for a numerator of 1. A time
    // base of 1/15360 gives 512 units per tick.
    const double unitsPerTick = std::stod(base.substr(base.find('/') + 1)) / 30.0;
    std::vector<long> ticks;
    for (const auto& [pts, duration] : peers::MediaProbe::videoPacketTimes(segment)) {
        ticks.push_back(std::lround(double(pts) / unitsPerTick));
    }
    const fs::path lumaFile = decoded.path() / "luma.raw";
    const fs::path soundFile = decoded.path() / "sound.raw";
    // `passthrough` keeps ffmpeg from repeating or dropping pictures to even out the rate, so
    // decoded picture i belongs to `ticks[i]`. The size check below relies on this, with 32 * 18 =
    // 576 gray bytes per picture.
    peers::runFfmpeg({"-i", "file:" + segment.string(), "-vf", "scale=32:18,format=gray",
                      "-fps_mode", "passthrough", "-f", "rawvideo", "file:" + lumaFile.string(),
                      "-f", "f32le", "-ac", "2", "-ar", "48000", "file:" + soundFile.string()});
    const std::vector<char> luma = bytesOf(lumaFile);
    const std::vector<char> soundBytes = bytesOf(soundFile);
    std::vector<float> sound(soundBytes.size() / sizeof(float));
    std::memcpy(sound.data(), soundBytes.data(), sound.size() * sizeof(float));
    constexpr std::size_t pixels = 32 * 18;
    ASSERT_EQ(luma.size(), ticks.size() * pixels);
    const auto meanLuma = [&](std::size_t frame) {
        double sum = 0;
        // `char` may be signed, and from about picture 77 on the ramp is above 127, so without the
        // cast bright pixels would count as negative.
        for (std::size_t i = 0; i < pixels; ++i) sum += (unsigned char)luma[frame * pixels + i];
        return sum / pixels;
    };

    // The clip's 150 pictures, one per tick in order, and nothing of it before or after.
    std::optional<std::size_t> first;
    // Adding on the left avoids an unsigned subtraction that would wrap when the recording has
    // fewer than 150 pictures.
    for (std::size_t frame = 0; frame + clipTicks <= ticks.size() && !first; ++frame) {
        bool all = true;
        for (int n = 0; n < clipTicks && all; ++n) {
            all = std::abs(meanLuma(frame + n) - rampLuma(n)) < 5;
        }
        if (all) first = frame;
    }
    ASSERT_TRUE(first) << "the clip's ramp is not in the recording";
    const long start = ticks[*first];
    for (int n = 0; n < clipTicks; ++n) {
        // The search above looks at the order of the pictures and not at their times. A picture
        // that is in order but a tick late is caught here.
        EXPECT_EQ(ticks[*first + n], start + n) << "picture " << n << " on its own tick";
    }
    // The video's own tone plays with its pictures, and stops with them.
    for (int n = 1; n < clipTicks - 1; ++n) {
        // Ticks 0 and 149 of the clip are left out, where the edges of the tone can lower the
        // amplitude.
        EXPECT_NEAR(toneAmplitude(sound, lead, std::size_t(start + n)), videoTone, 0.03) << n;
    }
    // Measured with one tick of margin on both sides, since the tick next to the clip can still
    // carry some of the coded tone.
    EXPECT_LT(toneAmplitude(sound, lead, std::size_t(start - 2)), 0.01);
    EXPECT_LT(toneAmplitude(sound, lead, std::size_t(start + clipTicks + 1)), 0.01);

    // The sound clip: five seconds of its tone under the program's own picture.
    std::optional<long> soundStart;
    for (long tick = start + clipTicks; tick < ticks.back() && !soundStart; ++tick) {
        // Half the level, 0.0625, separates tone from silence. The search begins after the last
        // tick of the video clip, so that its tone is not taken for the horn.
        if (toneAmplitude(sound, lead, std::size_t(tick)) > soundTone / 2) soundStart = tick;
    }
    ASSERT_TRUE(soundStart);
    long loud = 0;
    // Five ticks past the expected end are looked at too, so a clip that plays on is counted: 149
    // to 151 loud ticks pass, 152 fail.
    for (long tick = *soundStart; tick < *soundStart + clipTicks + 5; ++tick) {
        const double amplitude = toneAmplitude(sound, lead, std::size_t(tick));
        if (amplitude > soundTone / 2) ++loud;
        // The onset and the end tick carry the encoder's edges.
        const bool inside = tick > *soundStart && tick < *soundStart + clipTicks - 1;
        if (inside) {
            EXPECT_NEAR(amplitude, soundTone, 0.02) << tick;
        }
    }
    EXPECT_NEAR(loud, clipTicks, 1);
}

TEST_F(ClipEngineTest, APlaylistPlaysOnTheWaitingScreenInShuffledRoundsWithoutRepeats) {
    std::vector<fs::path> files;
    for (const char* colour : {"red", "green", "blue"}) {
        files.push_back(
            made(std::string(colour) + ".mov",
                 {"-f", "lavfi", "-i", "color=c=" + std::string(colour) + ":s=160x90:r=30:d=1",
                  "-c:v", "libx264", "-preset", "ultrafast"}));
    }
    ManualExecutor preparing;
    WorkerPool pool{1};
    HttpsTransport transport;
    auto prepared = peers::runToEnd(
        preparing,
        HighlightPlaylist::prepare({transport, preparing, pool, root.path() / "highlights"},
                                   std::nullopt, files),
        {}, 120s);
    ASSERT_TRUE(prepared && !prepared->error());
    const HighlightPlaylist playlist = std::move(*prepared).value();
    ASSERT_EQ(playlist.clips.size(), 3u);

    // Every title seen, in order, with when it was first and last seen.
    struct Run {
        std::string title;
        double first = 0;
        double last = 0;
    };
    struct Seen {
        // Guards `runs`, which the status callback extends while the test's wait reads its size.
        std::mutex lock;
        std::vector<Run> runs;
    };
    // Shared with the engine's reports, which go on until the fixture stops the engine.
    const auto seen = std::make_shared<Seen>();
    // Replaces the callback set by the fixture, so it has to pass the status on to `watch` itself,
    // or the waits below would time out. It is installed before `start`, so the first titles are
    // not missed.
    engine->setOnStatus([this, seen](EngineStatus status) {
        {
            std::lock_guard guard(seen->lock);
            std::vector<Run>& runs = seen->runs;
            if (status.highlightTitle) {
                // A report extends the last run if it has the same title within 0.5 s. A longer
                // gap opens a new run, so a title that returns after a break shows up as a repeat.
                if (runs.empty() || runs.back().title != *status.highlightTitle ||
                    status.elapsed - runs.back().last > 0.5) {
                    runs.push_back({*status.highlightTitle, status.elapsed, status.elapsed});
                } else {
                    runs.back().last = status.elapsed;
                }
            }
        }
        // The inner block has released `seen->lock` by now. The predicate of the wait below takes
        // the same lock, so it should not be held across this call.
        watch.set(std::move(status));
    });
    engine->start({});
    engine->setPregame(true, nullptr, playlist);
    ASSERT_TRUE(watch.waitFor(
        [&](const EngineStatus&) {
            std::lock_guard guard(seen->lock);
            // Eight runs cover two rounds of three and the start of a third, so the checks below
            // see both seams between rounds, such as the third title against the fourth.
            return seen->runs.size() >= 8;
        },
        60s));
    const EngineStatus status = watch.latest();
    EXPECT_FALSE(status.highlightIssue) << *status.highlightIssue;
    std::lock_guard guard(seen->lock);
    const std::vector<Run>& runs = seen->runs;
    std::set<std::string> titles;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        titles.insert(runs[i].title);
        // A clip shown twice in a row would stay on for two seconds.
        EXPECT_LT(runs[i].last - runs[i].first, 1.5) << runs[i].title;
        if (i > 0) {
            // Catches a repeat with a gap before it. A repeat without a gap merges into one long
            // run and is caught by the length check above.
            EXPECT_NE(runs[i].title, runs[i - 1].title) << i;
        }
    }
    EXPECT_EQ(titles, (std::set<std::string>{"red", "green", "blue"}));
}

}  // namespace
}  // namespace quelvo
