#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "peers/HttpsStandIn.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "web/WebKitPregameSource.hpp"

namespace quelvo::web_test {
namespace {

using namespace std::chrono_literals;
using peers::HttpsStandIn;
using peers::StandInReply;
using Source = WebKitPregameSource;

// The page's colour block, as the capture must show it.
constexpr std::uint8_t blockRed = 0x1e, blockGreen = 0x90, blockBlue = 0xff;

StandInReply html(std::string body, int status = 200) {
    StandInReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body =
        "<!doctype html><html><head><meta charset=utf-8></head>" + std::move(body) + "</html>";
    return reply;
}

const std::string paintedBody =
    "<body style='margin:0;background:#1e90ff'><p>Starting soon</p></body>";

class WebKitPregameSourceTest : public testing::Test {
  protected:
    WebKitPregameSourceTest() {
        view_test::startGtk();
        server.on("GET", "/paint", html(paintedBody));
        server.on("GET", "/white", html("<body style='margin:0;background:#fff'></body>"));
        StandInReply endless = html(paintedBody + std::string(256 * 1024, ' '));
        endless.trickleBytes = 1024;
        endless.tricklePause = 1s;
        server.on("GET", "/endless", endless);
        // Ten megabytes of text the page never shows, before what it paints.
        server.on("GET", "/large",
                  html("<body style='margin:0;background:#1e90ff'><div hidden>" +
                       std::string(10 * 1024 * 1024, 'x') + "</div></body>"));
        server.on("GET", "/missing", html(paintedBody, 404));
        StandInReply silent = html(paintedBody);
        silent.delay = 120s;
        server.on("GET", "/silent", silent);
        StandInReply binary = StandInReply::bytes(4096);
        server.on("GET", "/binary", binary);
        server.on("GET", "/elsewhere", StandInReply::redirect(302, otherHost() + "/paint"));
        server.on("GET", "/leaves",
                  html(paintedBody + "<script>setTimeout(() => location.href = '" + otherHost() +
                       "/paint', 300)</script>"));
        server.on("GET", "/otherport",
                  StandInReply::redirect(
                      302, "https://127.0.0.1:" + std::to_string(server.port() + 1) + "/paint"));
        server.on("GET", "/framed",
                  html("<body style='margin:0;background:#1e90ff'><iframe src='" + otherHost() +
                       "/white'></iframe></body>"));
        server.on("GET", "/popup",
                  html(paintedBody + "<script>window.open('/paint', '_blank')</script>"));
        server.on("GET", "/loops",
                  html(paintedBody + "<script>setTimeout(() => { for (;;) {} }, 1500)</script>"));
        server.on("GET", "/microphone",
                  html(paintedBody + "<script>navigator.mediaDevices.getUserMedia({audio: true})"
                                     ".then(() => document.title = 'granted',"
                                     " () => document.title = 'denied')</script>"));
        source->onIssue = [this](const std::string& issue) { issues.push_back(issue); };
    }
    // A source whose deadlines are the program's but for those `shorten` makes the test's own:
    // only the deadline a test is about may be shorter, as a busy machine's pages take seconds to
    // start answering.
    void shortened(const std::function<void(Source::Timing&)>& shorten) {
        source.reset();
        view_test::drainEvents();
        Source::Timing timing;
        shorten(timing);
        source = makeSource(timing);
        source->onIssue = [this](const std::string& issue) { issues.push_back(issue); };
    }
    std::shared_ptr<Source> makeSource(Source::Timing timing) {
        return Source::create({main, std::make_shared<SystemContinuousClock>(),
                               std::make_shared<FramePool>(), timing,
                               Source::TrustedCertificate{server.serverCertificatePath(),
                                                          {"127.0.0.1", "localhost"}}});
    }
    static void shortReadiness(Source::Timing& timing) { timing.readiness = 5s; }
    static void shortRequest(Source::Timing& timing) { timing.request = 3s; }
    static void shortUnresponsive(Source::Timing& timing) {
        timing.probeInterval = 200ms;
        timing.unresponsive = 1500ms;
    }
    ~WebKitPregameSourceTest() override {
        source.reset();
        view_test::drainEvents();
    }

    std::string otherHost() const { return "https://localhost:" + std::to_string(server.port()); }
    bool settle(const std::function<bool()>& done, double seconds = 60) {
        return view_test::iterateUntil(done, seconds);
    }
    bool becomesReady() {
        return settle([&] { return source->ready().get(); });
    }
    bool fails() {
        return settle([&] { return !issues.empty(); });
    }
    // The blue, green and red bytes at the middle of the captured frame.
    std::vector<std::uint8_t> middle() const {
        const FrameRef frame = source->frames()->latest();
        if (!frame) return {};
        const auto row = frame->row(frame->height() / 2);
        const auto* pixel =
            reinterpret_cast<const std::uint8_t*>(row.data()) + frame->width() / 2 * 4;
        return {pixel[0], pixel[1], pixel[2]};
    }

    HttpsStandIn server{{"localhost"}};
    GLibMainExecutor main;
    std::vector<std::string> issues;
    std::shared_ptr<Source> source = makeSource({});
};

TEST_F(WebKitPregameSourceTest, APaintedPageBecomesReadyAndItsPixelsReachTheStore) {
    source->load("  " + server.url("/paint") + "\n");
    EXPECT_TRUE(source->loading().get());
    EXPECT_EQ(source->message().get(), Source::loadingText);
    ASSERT_TRUE(becomesReady()) << source->message().get();
    EXPECT_FALSE(source->loading().get());
    EXPECT_EQ(source->message().get(), Source::readyText);
    EXPECT_EQ(middle(), (std::vector<std::uint8_t>{blockBlue, blockGreen, blockRed}));
    const FrameRef frame = source->frames()->latest();
    EXPECT_EQ(frame->width(), PregameRenderWindow::width);
    EXPECT_EQ(frame->height(), PregameRenderWindow::height);
    EXPECT_TRUE(issues.empty());
    // The capture goes on after the first frame: later snapshots keep arriving.
    const std::size_t delivered = source->snapshotsDelivered();
    EXPECT_TRUE(settle([&] { return source->snapshotsDelivered() > delivered + 10; }));

    source->stop();
    EXPECT_FALSE(source->ready().get());
    EXPECT_EQ(source->message().get(), "");
    EXPECT_EQ(source->frames()->latest(), nullptr);
    EXPECT_EQ(source->webView(), nullptr);
    source->stop();
    EXPECT_TRUE(issues.empty());
}

TEST_F(WebKitPregameSourceTest, PagesThatNeverShowAnythingTimeOut) {
    shortened(shortReadiness);
    for (const char* path : {"/white", "/endless"}) {
        SCOPED_TRACE(path);
        issues.clear();
        source->load(server.url(path));
        ASSERT_TRUE(fails());
        EXPECT_EQ(issues, std::vector<std::string>{Source::notReady});
        EXPECT_EQ(source->message().get(), Source::notReady);
        EXPECT_FALSE(source->loading().get());
        EXPECT_EQ(source->frames()->latest(), nullptr);
        EXPECT_EQ(source->webView(), nullptr);
    }
}

TEST_F(WebKitPregameSourceTest, ATenMegabytePageIsShownAndKeepsAnswering) {
    shortened(shortUnresponsive);
    source->load(server.url("/large"));
    ASSERT_TRUE(becomesReady()) << source->message().get();
    EXPECT_EQ(middle(), (std::vector<std::uint8_t>{blockBlue, blockGreen, blockRed}));
    // Three seconds of capture: twice the time after which a page that stopped answering is
    // given up.
    const std::size_t delivered = source->snapshotsDelivered();
    EXPECT_TRUE(settle([&] { return source->snapshotsDelivered() > delivered + 90; }));
    EXPECT_TRUE(issues.empty()) << issues.front();
    EXPECT_TRUE(source->ready().get());
    EXPECT_EQ(source->message().get(), Source::readyText);
}

TEST_F(WebKitPregameSourceTest, RefusedPagesStopTheSourceWithTheirText) {
    struct Case {
        const char* path;
        std::string text;
        bool timesOut = false;
    };
    const Case cases[] = {
        {"/missing", Source::unusablePage},
        {"/binary", Source::unusablePage},
        {"/elsewhere", Source::redirected},
        {"/leaves", Source::redirected},
        {"/otherport", Source::redirected},
        {"/silent", std::string(Source::couldNotLoad) + Source::requestTimedOut, true},
    };
    for (const auto& [path, text, timesOut] : cases) {
        SCOPED_TRACE(path);
        if (timesOut) shortened(shortRequest);
        issues.clear();
        source->load(server.url(path));
        ASSERT_TRUE(fails());
        EXPECT_EQ(issues, std::vector<std::string>{text});
        EXPECT_FALSE(source->ready().get());
        EXPECT_EQ(source->webView(), nullptr);
    }
}

TEST_F(WebKitPregameSourceTest, AddressesThatAreNotPlainHttpsAreRefusedBeforeAnyView) {
    for (const std::string& address :
         {std::string("http://127.0.0.1/paint"), std::string("https://user:secret@127.0.0.1/"),
          std::string("https:///paint"), std::string("   "), std::string("ftp://127.0.0.1/")}) {
        SCOPED_TRACE(address);
        issues.clear();
        source->load(address);
        EXPECT_EQ(issues, std::vector<std::string>{Source::invalidAddress});
        EXPECT_EQ(source->message().get(), Source::invalidAddress);
        EXPECT_EQ(source->webView(), nullptr);
        EXPECT_FALSE(source->loading().get());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebKitPregameSourceTest, AFrameFromAnotherSiteInsideThePageIsAllowed) {
    source->load(server.url("/framed"));
    ASSERT_TRUE(becomesReady()) << source->message().get();
    EXPECT_TRUE(server.waitForRequests(2, 20s));
    EXPECT_EQ(server.requestsTo("/white").size(), 1u);
    EXPECT_TRUE(issues.empty());
}

TEST_F(WebKitPregameSourceTest, APageOpensNoWindowAndGetsNoMicrophone) {
    source->load(server.url("/popup"));
    ASSERT_TRUE(becomesReady()) << source->message().get();
    EXPECT_TRUE(server.requestsTo("/paint").empty());

    source->load(server.url("/microphone"));
    ASSERT_TRUE(becomesReady()) << source->message().get();
    ASSERT_TRUE(settle([&] { return webkit_web_view_get_title(source->webView()) != nullptr; }));
    EXPECT_STREQ(webkit_web_view_get_title(source->webView()), "denied");
    EXPECT_TRUE(issues.empty());
}

TEST_F(WebKitPregameSourceTest, AKilledOrStuckPageStopsTheSource) {
    shortened(shortUnresponsive);
    source->load(server.url("/paint"));
    ASSERT_TRUE(becomesReady());
    webkit_web_view_terminate_web_process(source->webView());
    ASSERT_TRUE(fails());
    EXPECT_EQ(issues, std::vector<std::string>{Source::closedUnexpectedly});
    EXPECT_EQ(source->frames()->latest(), nullptr);

    issues.clear();
    source->load(server.url("/loops"));
    ASSERT_TRUE(becomesReady());
    ASSERT_TRUE(fails());
    EXPECT_EQ(issues, std::vector<std::string>{Source::stoppedResponding});
    EXPECT_EQ(source->frames()->latest(), nullptr);
}

TEST_F(WebKitPregameSourceTest, ALaterLoadDisarmsTheDeadlineOfAnEarlierOne) {
    // Long enough for the page between to become ready on a busy machine.
    shortened([](Source::Timing& timing) { timing.readiness = 10s; });
    source->load(server.url("/white"));
    source->load(server.url("/paint"));
    ASSERT_TRUE(becomesReady());
    // This load's deadline falls after the first one's, so its one text comes last.
    source->load(server.url("/white"));
    ASSERT_TRUE(fails());
    EXPECT_EQ(issues, std::vector<std::string>{Source::notReady});
}

TEST_F(WebKitPregameSourceTest, TheDefaultSlateReplacesAReadyPage) {
    source->load(server.url("/paint"));
    ASSERT_TRUE(becomesReady());
    source->previewDefault(BreakMessage::startingSoon, BreakScreenDetails{});
    EXPECT_TRUE(source->ready().get());
    EXPECT_FALSE(source->loading().get());
    EXPECT_EQ(source->message().get(), Source::defaultText);
    EXPECT_EQ(source->webView(), nullptr);
    ASSERT_NE(source->frames()->latest(), nullptr);
    EXPECT_NE(middle(), (std::vector<std::uint8_t>{blockBlue, blockGreen, blockRed}));
}

}  // namespace
}  // namespace quelvo::web_test
