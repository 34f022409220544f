#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "engine/QuelvoEngine.hpp"
#include "outputs/RecordingManifest.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ClipEngineAssembly.hpp"
#include "peers/EngineShutdown.hpp"
#include "peers/EngineStatusWatch.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/ManualExecutor.hpp"
#include "web/WebKitPregameSource.hpp"

namespace quelvo::web_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The colour of the page, and of the block on the other page and its background, as 0xRRGGBB.
constexpr std::uint32_t pageColour = 0x1e90ff;
constexpr std::uint32_t blockBackground = 0x303030;

// The pixel at (x, y) of a BGRA picture, as 0xRRGGBB.
std::uint32_t colourAt(const std::uint8_t* pixels, int bytesPerRow, int x, int y) {
    const std::uint8_t* pixel = pixels + std::ptrdiff_t(y) * bytesPerRow + x * 4;
    return std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0];
}

std::uint32_t middleOf(const FrameRef& frame) {
    if (!frame) return 0;
    return colourAt(reinterpret_cast<const std::uint8_t*>(frame->bytes().data()),
                    frame->bytesPerRow(), frame->width() / 2, frame->height() / 2);
}

// Each channel within `tolerance` of the other colour's, as after an encoder's round trip.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 16) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > tolerance) return false;
    }
    return true;
}

// The publisher's side of every tick the engine renders: whether it went to the recorder (the
// picture was converted for it) and whether the page's block was in its middle.
class TickLog final : public ProgramPublishing {
  public:
    struct Tick {
        bool recorded = false;
        bool showsBlock = false;
    };

    void stop() override {}
    bool active() const override { return false; }
    void submit(ProgramPacket packet) override {
        const Tick tick{packet.i420 != nullptr, middleOf(packet.video) == pageColour};
        std::lock_guard lock(mutex_);
        ticks_[packet.tick] = tick;
    }

    std::map<std::int64_t, Tick> ticks() const {
        std::lock_guard lock(mutex_);
        return ticks_;
    }
    // Ticks after `since` that went to the recorder and show the block or not as `block` says.
    std::size_t recordedAfter(std::int64_t since, bool block) const {
        std::lock_guard lock(mutex_);
        return std::size_t(std::count_if(ticks_.upper_bound(since), ticks_.end(), [&](auto& t) {
            return t.second.recorded && t.second.showsBlock == block;
        }));
    }
    std::int64_t last() const {
        std::lock_guard lock(mutex_);
        return ticks_.empty() ? -1 : ticks_.rbegin()->first;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::int64_t, Tick> ticks_;
};

// A recorded picture, scaled down to 32x18 by averaging, as ffmpeg decodes it.
struct RecordedPicture {
    static constexpr int width = 32, height = 18;
    std::int64_t tick = 0;
    std::uint32_t middle = 0;
    std::uint32_t corner = 0;
};

// Every picture of the segment with its tick, counted from the recording's first tick.
std::vector<RecordedPicture> recordedPictures(const fs::path& segment, const fs::path& scratch) {
    const std::string base = peers::MediaProbe::ofFile(segment).firstStream("video").timeBase;
    const double unitsPerTick = std::stod(base.substr(base.find('/') + 1)) / 30.0;
    const fs::path raw = scratch / "pictures.raw";
    peers::runFfmpeg({"-i", "file:" + segment.string(), "-vf", "scale=32:18:flags=area",
                      "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo",
                      "file:" + raw.string()});
    const std::string bytes = AtomicFile::read(raw).value_or("");
    constexpr int bytesPerRow = RecordedPicture::width * 4;
    constexpr std::size_t pictureBytes = std::size_t(bytesPerRow) * RecordedPicture::height;
    const auto times = peers::MediaProbe::videoPacketTimes(segment);
    EXPECT_EQ(bytes.size(), times.size() * pictureBytes);
    std::vector<RecordedPicture> pictures;
    for (std::size_t i = 0; i < times.size() && (i + 1) * pictureBytes <= bytes.size(); ++i) {
        const auto* picture =
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * pictureBytes;
        pictures.push_back({std::lround(double(times[i].first) / unitsPerTick),
                            colourAt(picture, bytesPerRow, 16, 9),
                            colourAt(picture, bytesPerRow, 2, 2)});
    }
    return pictures;
}

// The whole engine on its media queue with the waiting page as the waiting screen's source.
class WaitingPageProgramTest : public testing::Test {
  protected:
    WaitingPageProgramTest() {
        view_test::startGtk();
        peers::StandInReply page;
        page.contentType = "text/html";
        page.body = "<!doctype html><body style='margin:0;background:#1e90ff'></body>";
        server.on("GET", "/paint", page);
        // A block of half the page's width and height in its middle.
        page.body =
            "<!doctype html><body style='margin:0;background:#303030'><div style='position:"
            "absolute;left:25%;top:25%;width:50%;height:50%;background:#1e90ff'></div></body>";
        server.on("GET", "/block", page);
        engine->setOnStatus([this](EngineStatus status) { watch.set(std::move(status)); });
    }
    ~WaitingPageProgramTest() override {
        peers::shutDown(engine);
        source.reset();
        view_test::drainEvents();
    }
    bool programMiddleBecomes(bool page) {
        return view_test::iterateUntil(
            [&] { return (middleOf(engine->frames().latest()) == pageColour) == page; }, 60);
    }

    peers::HttpsStandIn server;
    GLibMainExecutor main;
    std::shared_ptr<WebKitPregameSource> source = WebKitPregameSource::create(
        {main,
         std::make_shared<SystemContinuousClock>(),
         std::make_shared<FramePool>(),
         {},
         WebKitPregameSource::TrustedCertificate{server.serverCertificatePath(), {"127.0.0.1"}}});
    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    peers::NoLocalCameras localCameras;
    std::shared_ptr<TickLog> log = std::make_shared<TickLog>();
    peers::EngineStatusWatch watch;
    std::unique_ptr<QuelvoEngine> engine =
        peers::engineWithClips(CapturePlatform{video, audio, localCameras}, log);
};

TEST_F(WaitingPageProgramTest, TheProgramShowsThePageAndTheSlateOnceItStops) {
    engine->start({});
    source->load(server.url("/paint"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return source->ready().get(); }, 60))
        << source->message().get();
    engine->setPregame(true, source->frames(), std::nullopt);
    ASSERT_TRUE(programMiddleBecomes(true)) << std::hex << middleOf(engine->frames().latest());

    source->stop();
    ASSERT_TRUE(programMiddleBecomes(false));
    EXPECT_NE(engine->frames().latest(), nullptr) << "the default slate stands in";
}

TEST_F(WaitingPageProgramTest, TheRecordingShowsThePageOnExactlyTheTicksItWasOnTheProgram) {
    const peers::TemporaryFolder root;
    engine->start({});
    source->load(server.url("/block"));
    ASSERT_TRUE(view_test::iterateUntil([&] { return source->ready().get(); }, 60))
        << source->message().get();
    engine->startRecording(root.path());
    ASSERT_TRUE(watch.waitFor([](const EngineStatus& s) { return s.recording; }, 30s))
        << watch.latest().lastError.value_or("");
    const fs::path folder = *watch.latest().recordingDirectory;
    // A second of the slate, a second and a half of the page, a second of the slate again.
    ASSERT_TRUE(view_test::iterateUntil([&] { return log->recordedAfter(-1, false) >= 30; }, 60));
    engine->setPregame(true, source->frames(), std::nullopt);
    ASSERT_TRUE(view_test::iterateUntil([&] { return log->recordedAfter(-1, true) >= 45; }, 60));
    engine->setPregame(false, nullptr, std::nullopt);
    std::int64_t off = log->last();
    ASSERT_TRUE(view_test::iterateUntil([&] { return log->recordedAfter(off, false) >= 30; }, 60));
    ManualExecutor caller;
    ASSERT_TRUE(peers::runToEnd(caller, engine->stopRecording()));

    const auto ticks = log->ticks();
    const auto firstRecorded = std::find_if(ticks.begin(), ticks.end(),
                                            [](const auto& tick) { return tick.second.recorded; });
    ASSERT_NE(firstRecorded, ticks.end());
    // The page was on the program for one unbroken run of ticks.
    std::optional<std::int64_t> pageFrom, pageTo;
    for (const auto& [tick, rendered] : ticks) {
        if (!rendered.showsBlock) continue;
        if (!pageFrom) pageFrom = tick;
        EXPECT_TRUE(!pageTo || *pageTo == tick - 1) << "the page is missing before tick " << tick;
        pageTo = tick;
    }
    ASSERT_TRUE(pageFrom);

    const auto manifest = RecordingManifest::decode(*AtomicFile::read(folder / "manifest.json"));
    ASSERT_EQ(manifest.segments.size(), 1u);
    const auto pictures = recordedPictures(folder / manifest.segments[0].file, root.path());
    std::size_t before = 0, during = 0, after = 0;
    for (const RecordedPicture& picture : pictures) {
        const std::int64_t tick = firstRecorded->first + picture.tick;
        const bool page = tick >= *pageFrom && tick <= *pageTo;
        SCOPED_TRACE("tick " + std::to_string(tick));
        EXPECT_EQ(near(picture.middle, pageColour), page) << std::hex << picture.middle;
        if (page) {
            EXPECT_TRUE(near(picture.corner, blockBackground)) << std::hex << picture.corner;
        }
        (page ? during : tick < *pageFrom ? before : after) += 1;
    }
    EXPECT_GE(before, 15u);
    EXPECT_GE(during, 30u);
    EXPECT_GE(after, 15u);
}

}  // namespace
}  // namespace quelvo::web_test
