#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::packaging_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* passLine = "Quelvo bundle self-check passed; no media or network started.\n";
constexpr const char* failLine = "Quelvo bundle self-check failed.\n";

// The program laid out as `cmake --install` lays it out, with no display to reach.
class InstalledTree {
  public:
    InstalledTree() {
        fs::create_directories(root.path() / "bin");
        fs::create_directories(root.path() / "share");
        fs::copy_file(QUELVO_APP_EXECUTABLE, executable());
        fs::copy(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo", resources(),
                 fs::copy_options::recursive);
    }
    fs::path executable() const { return root.path() / "bin" / "zorvanta-quelvo"; }
    fs::path resources() const { return root.path() / "share" / "zorvanta-quelvo"; }

    peers::ChildOutcome run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), executable().string());
        return peers::ChildProcess::run(arguments, 30s, {"DISPLAY", "WAYLAND_DISPLAY"});
    }

  private:
    peers::TemporaryFolder root;
};

void expectFailed(const peers::ChildOutcome& outcome) {
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardError, failLine);
    EXPECT_EQ(outcome.standardOutput, "");
}

TEST(SelfCheckLaunchTest, TheBetaBuildPassesItsOwnCheckAndNotThePrivateOne) {
    const InstalledTree tree;
    const peers::ChildOutcome beta = tree.run({"--beta-self-check"});
    EXPECT_EQ(beta.exit.code, 0);
    EXPECT_EQ(beta.standardOutput, passLine);
    EXPECT_EQ(beta.standardError, "");
    expectFailed(tree.run({"--private-self-check"}));
    // With both switches the private rules apply.
    expectFailed(tree.run({"--beta-self-check", "--private-self-check"}));
}

TEST(SelfCheckLaunchTest, ADamagedInstallationFailsWithoutNamingTheStep) {
    struct Case {
        const char* name;
        std::function<void(const InstalledTree&)> damage;
    };
    const Case cases[] = {
        {"logo removed", [](const InstalledTree& t) { fs::remove(t.resources() / "kq-logo.png"); }},
        {"licence removed",
         [](const InstalledTree& t) { fs::remove(t.resources() / "Licenses/x264-LICENSE.txt"); }},
        {"no Info.json", [](const InstalledTree& t) { fs::remove(t.resources() / "Info.json"); }},
        {"Info.json not JSON",
         [](const InstalledTree& t) { std::ofstream(t.resources() / "Info.json") << "{"; }},
        {"no resource folder", [](const InstalledTree& t) { fs::remove_all(t.resources()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstalledTree tree;
        c.damage(tree);
        expectFailed(tree.run({"--beta-self-check"}));
    }
}

TEST(SelfCheckLaunchTest, WithoutItsResourcesTheProgramStopsBeforeAnyWindow) {
    const InstalledTree tree;
    fs::remove_all(tree.resources());
    const peers::ChildOutcome outcome = tree.run({"--demo"});
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardError, "unable to find bundle named ZorvantaQuelvo_QuelvoApp\n");
}

TEST(SelfCheckLaunchTest, TheCheckOpensNoSocketAndNoCamera) {
    const InstalledTree tree;
    const peers::ChildOutcome traced = peers::ChildProcess::run(
        {"strace", "-f", "-e", "trace=socket,connect,openat", tree.executable().string(),
         "--beta-self-check"},
        // LeakSanitizer, where the build has it, cannot run traced.
        30s, {"DISPLAY", "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(traced.exit.code, 0) << traced.standardError;
    EXPECT_EQ(traced.standardOutput, passLine);
    EXPECT_NE(traced.standardError.find("openat("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("socket("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("connect("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("/dev/video"), std::string::npos);
}

}  // namespace
}  // namespace quelvo::packaging_test
