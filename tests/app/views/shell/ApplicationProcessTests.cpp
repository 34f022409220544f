#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "app/views/shell/DisplayGL.hpp"
#include "peers/ChildProcess.hpp"

namespace quelvo::shell_test {
namespace {

using namespace std::chrono_literals;
using peers::ChildProcess;

const char* const windowTitle = "Zorvanta Quelvo \u2014 Local Broadcast";

// The process that owns the window `id`, as the window tells the display.
std::string ownerOf(const std::string& id) {
    const auto owner = ChildProcess::run({"xprop", "-id", id, "_NET_WM_PID"}, 10s);
    const auto equals = owner.standardOutput.find("= ");
    return equals == std::string::npos ? "" : owner.standardOutput.substr(equals + 2);
}

// Whether a main window of `pid` is mapped on the display; other tests' windows share it.
bool hasMainWindow(pid_t pid) {
    std::istringstream tree(ChildProcess::run({"xwininfo", "-root", "-tree"}, 10s).standardOutput);
    for (std::string line; std::getline(tree, line);) {
        if (line.find(windowTitle) == std::string::npos) continue;
        std::istringstream fields(line);
        std::string id;
        fields >> id;
        if (ownerOf(id) == std::to_string(pid) + "\n") return true;
    }
    return false;
}

bool windowAppears(ChildProcess& application, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until && !application.hasExited()) {
        if (hasMainWindow(application.pid())) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// As the desktop starts and ends it: its own process, a termination signal from outside.
TEST(ApplicationProcessTest, ATermSignalEndsTheDemoThroughTheOrderlyStopWithStatusZero) {
    ChildProcess application({QUELVO_APP_EXECUTABLE, "--demo"});
    ASSERT_TRUE(windowAppears(application, 60s)) << application.standardError();
    ASSERT_FALSE(application.hasExited());
    ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
    const auto exit = application.waitFor(60s);
    ASSERT_TRUE(exit) << "still running a minute after the signal";
    EXPECT_EQ(exit->signal, 0);
    EXPECT_EQ(exit->code, 0) << application.standardError();
}

// The web engine, its script engine and the filter library are loaded when a page or an import
// first needs them: the window shows without the loader's work on them.
TEST(ApplicationProcessTest, TheDemoWindowShowsWithoutTheLibrariesLoadedOnUse) {
    ChildProcess application({QUELVO_APP_EXECUTABLE, "--demo"});
    ASSERT_TRUE(windowAppears(application, 60s)) << application.standardError();
    std::ifstream maps("/proc/" + std::to_string(application.pid()) + "/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
    ASSERT_FALSE(mapped.empty());
    for (const char* library :
         {"libwebkitgtk-6.0.so", "libjavascriptcoregtk-6.0.so", "libavfilter.so"}) {
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
    }
    ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
    ASSERT_TRUE(application.waitFor(60s)) << "still running a minute after the signal";
}

// Only the exact switches act: anything else on the command line is no reason not to start.
TEST(ApplicationProcessTest, AnyOtherArgumentLaunchesAsIfItWereAbsent) {
    for (const char* argument :
         {"--private-self-check=1", "--Beta-Self-Check", "--demo=1", "recording.mov"}) {
        SCOPED_TRACE(argument);
        ChildProcess application({QUELVO_APP_EXECUTABLE, argument});
        EXPECT_TRUE(windowAppears(application, 60s)) << application.standardError();
        if (application.hasExited()) continue;
        ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
        const auto exit = application.waitFor(60s);
        ASSERT_TRUE(exit) << "still running a minute after the signal";
        EXPECT_EQ(exit->code, 0) << application.standardError();
    }
}

// The virtual display's GL is software only: without the operator's choice the windows are drawn
// with cairo and the log says so once; with it, the choice stands and nothing is said.
TEST(ApplicationProcessTest, OnSoftwareGLTheWindowsAreDrawnWithCairoUnlessARendererWasChosen) {
    if (glSwitchedOff()) GTEST_SKIP() << "GL is switched off here";
    const struct {
        const char* environment;
        bool said;
    } cases[] = {{"GSK_RENDERER", true}, {"GSK_RENDERER=gl", false}};
    const std::string line = "The display's GL is software only (llvmpipe";
    for (const auto& each : cases) {
        SCOPED_TRACE(each.environment);
        ChildProcess application({QUELVO_APP_EXECUTABLE}, {each.environment});
        ASSERT_TRUE(windowAppears(application, 60s)) << application.standardError();
        ASSERT_EQ(::kill(application.pid(), SIGTERM), 0);
        ASSERT_TRUE(application.waitFor(60s)) << "still running a minute after the signal";
        const std::string log = application.standardError();
        EXPECT_EQ(log.find(line) != std::string::npos, each.said) << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    }
}

}  // namespace
}  // namespace quelvo::shell_test
