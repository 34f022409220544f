#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

#include "peers/ChildProcess.hpp"

namespace quelvo::shell_test {
namespace {

using namespace std::chrono_literals;
using peers::ChildProcess;

const char* const windowTitle = "Zorvanta Quelvo \u2014 Local Broadcast";

// Whether the window `id` belongs to process `pid`, as the window's _NET_WM_PID says.
bool ownedBy(const std::string& id, pid_t pid) {
    const auto property = ChildProcess::run({"xprop", "-id", id, "_NET_WM_PID"}, 10s);
    return property.standardOutput.find("= " + std::to_string(pid) + "\n") != std::string::npos;
}

// Polls the display's window tree until the application's own main window is mapped there:
// tests beside it may show windows of the same title on the same display.
bool windowAppears(ChildProcess& application, std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until && !application.hasExited()) {
        std::istringstream tree(
            ChildProcess::run({"xwininfo", "-root", "-tree"}, 10s).standardOutput);
        for (std::string line; std::getline(tree, line);) {
            if (line.find(windowTitle) == std::string::npos) continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            if (ownedBy(id, application.pid())) return true;
        }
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

}  // namespace
}  // namespace quelvo::shell_test
