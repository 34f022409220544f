#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "engine/QuelvoEngine.hpp"
#include "peers/AbsentParts.hpp"
#include "peers/ClipEngineAssembly.hpp"
#include "peers/HttpsStandIn.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "web/WebKitPregameSource.hpp"

namespace quelvo::web_test {
namespace {

using namespace std::chrono_literals;

// The colour of the page, as 0xRRGGBB.
constexpr std::uint32_t pageColour = 0x1e90ff;

std::uint32_t middleOf(const FrameRef& frame) {
    if (!frame) return 0;
    const auto* pixel =
        reinterpret_cast<const std::uint8_t*>(frame->row(frame->height() / 2).data()) +
        frame->width() / 2 * 4;
    return std::uint32_t(pixel[2]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[0];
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
    }
    ~WaitingPageProgramTest() override {
        std::promise<void> stopped;
        engine->stop([&] { stopped.set_value(); });
        stopped.get_future().wait_for(30s);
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
    std::unique_ptr<QuelvoEngine> engine =
        peers::engineWithClips(CapturePlatform{video, audio, localCameras});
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

}  // namespace
}  // namespace quelvo::web_test
