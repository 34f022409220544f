/*
 * Checks the package lists of scripts/bootstrap against the packages installed on this machine,
 * then runs the script itself among fake tools. The fixture gets the "run" and "test" lists from
 * the script's --list, and packageOf and needed turn files and lists into package names through
 * dpkg-query and apt-cache. The last two tests give the script a folder of fake commands as its
 * PATH, so that what it asks of apt-get can be read back from a file while the system stays as it
 * is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

// The packages scripts/bootstrap installs for each purpose, held against the machine the tests run
// on, where scripts/test installed both lists.
namespace quelvo::scripts_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string bootstrap = QUELVO_SOURCE_DIR "/scripts/bootstrap";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

std::vector<std::string> listFor(const std::string& purpose) {
    const peers::ChildOutcome listed =
        peers::ChildProcess::run({bootstrap, "--list", purpose}, 30s);
    EXPECT_TRUE(listed.exit.succeeded()) << listed.standardError;
    return lines(listed.standardOutput);
}

// The package a file on this machine comes from.
std::string packageOf(const std::string& file) {
    const peers::ChildOutcome owner = peers::ChildProcess::run({"dpkg-query", "-S", file}, 30s);
    EXPECT_TRUE(owner.exit.succeeded()) << file << " is not installed: " << owner.standardError;
    // dpkg-query answers "package: /path", or "package:arch: /path" for packages kept per
    // architecture. "libgtest-dev:amd64: /usr/include/gtest/gtest.h" is cut at the first ": " to
    // "libgtest-dev:amd64", then at the colon to "libgtest-dev". "nginx: /usr/sbin/nginx" has no
    // colon left after the first cut and stays "nginx". Without the second cut the name would not
    // match the lists.
    const std::string name = owner.standardOutput.substr(0, owner.standardOutput.find(": "));
    return name.substr(0, name.find(':'));
}

// Every installed package that `packages` need, themselves included, recommendations left out
// as scripts/bootstrap leaves them.
std::set<std::string> needed(const std::vector<std::string>& packages) {
    std::vector<std::string> command{
        "apt-cache",     "depends",        "--recurse",   "--installed",   "--no-recommends",
        "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"};
    command.insert(command.end(), packages.begin(), packages.end());
    const peers::ChildOutcome depends = peers::ChildProcess::run(command, 60s);
    EXPECT_TRUE(depends.exit.succeeded()) << depends.standardError;
    std::set<std::string> result;
    for (const std::string& line : lines(depends.standardOutput)) {
        // apt-cache depends prints each package at the start of a line, its relations indented
        // below it, and purely virtual packages in angle brackets. Only the first kind names
        // something installed. The cut at ':' drops an architecture suffix, and the set absorbs
        // repeats.
        if (!line.empty() && line[0] != ' ' && line[0] != '<') {
            result.insert(line.substr(0, line.find(':')));
        }
    }
    return result;
}

bool holds(const std::vector<std::string>& list, const std::string& package) {
    return std::find(list.begin(), list.end(), package) != list.end();
}

// Google Test builds a new fixture for each test, so both lists are read from the script again
// every time. They are const, so a test that sorts or joins them works on a copy.
class BootstrapTest : public ::testing::Test {
  protected:
    const std::vector<std::string> run = listFor("run");
    const std::vector<std::string> test = listFor("test");
};

// Joining the lists before sorting also catches a package listed once for each purpose. Sorting
// puts equal names side by side, which adjacent_find needs.
TEST_F(BootstrapTest, EachPackageIsListedOnce) {
    std::vector<std::string> all = run;
    all.insert(all.end(), test.begin(), test.end());
    // Two empty lists would hold no duplicates and pass, so emptiness fails first.
    ASSERT_GT(run.size(), 0u);
    ASSERT_GT(test.size(), 0u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end())
        << *std::adjacent_find(all.begin(), all.end()) << " is listed twice";
}

// What the tests start or link, each by a file of its package. A few of them running may bring
// too, as a desktop has them: the command-line tools of the libraries the application links, and
// a session bus.
struct Peer {
    const char* what;
    const char* file;
    bool runningMayBringIt = false;
};
const Peer peersOfTheTests[] = {
    {"the RTMP server", "/usr/sbin/nginx"},
    {"its RTMP module", "/usr/lib/nginx/modules/ngx_rtmp_module.so"},
    {"its TLS stream module", "/usr/lib/nginx/modules/ngx_stream_module.so"},
    {"the encoder and stream sender", "/usr/bin/ffmpeg"},
    {"the test display", "/usr/bin/Xvfb"},
    {"the window reader", "/usr/bin/xwininfo"},
    {"the test keyring", "/usr/bin/gnome-keyring-daemon"},
    {"the mDNS daemon", "/usr/sbin/avahi-daemon"},
    {"the mDNS publisher", "/usr/bin/avahi-publish"},
    {"the sound server", "/usr/bin/pulseaudio"},
    {"its control", "/usr/bin/pactl"},
    {"the tracer", "/usr/bin/strace"},
    {"the phone camera peer's cryptography",
     "/usr/lib/python3/dist-packages/cryptography/__init__.py"},
    {"the benchmarks' HTTPS client", "/usr/bin/curl"},
    {"the test framework", "/usr/include/gtest/gtest.h"},
    {"its mocks", "/usr/include/gmock/gmock.h"},
    {"the benchmark framework", "/usr/include/benchmark/benchmark.h"},
    {"the HTTPS stand-ins", "/usr/include/httplib.h"},
    {"the session bus", "/usr/bin/dbus-run-session", true},
    {"the certificate authority", "/usr/bin/openssl", true},
    {"the folder rules check", "/usr/bin/python3", true},
};

TEST_F(BootstrapTest, ThePeersOfTheTestsComeWithTheTestListAndRunningBringsNoneOfItsOwn) {
    // Covers the run list and all it depends on. The check against the run list itself applies to
    // every peer below, while the check against this wider set is dropped for those with
    // runningMayBringIt.
    const std::set<std::string> running = needed(run);
    for (const Peer& peer : peersOfTheTests) {
        SCOPED_TRACE(std::string(peer.what) + " (" + peer.file + ")");
        const std::string package = packageOf(peer.file);
        EXPECT_FALSE(holds(run, package)) << package;
        if (peer.runningMayBringIt) {
            EXPECT_TRUE(holds(test, package) || running.contains(package)) << package;
        } else {
            EXPECT_TRUE(holds(test, package)) << package;
            EXPECT_FALSE(running.contains(package)) << package << " comes with running";
        }
    }
}

TEST_F(BootstrapTest, NoPackageOfTheRunListBringsAServiceOrAnAutostartEntry) {
    const std::string places[] = {"/lib/systemd/",          "/usr/lib/systemd/system/",
                                  "/usr/lib/systemd/user/", "/etc/init.d/",
                                  "/etc/xdg/autostart/",    "/usr/share/dbus-1/system-services/"};
    for (const std::string& package : run) {
        const peers::ChildOutcome files =
            peers::ChildProcess::run({"dpkg-query", "-L", package}, 30s);
        ASSERT_TRUE(files.exit.succeeded()) << package << ": " << files.standardError;
        for (const std::string& file : lines(files.standardOutput)) {
            for (const std::string& place : places) {
                // dpkg-query -L names folders as well as files. "/lib/systemd/system" begins with
                // one of the places, but being a folder it is passed over; a unit file inside it
                // is not.
                EXPECT_FALSE(file.starts_with(place) && file.size() > place.size() &&
                             !fs::is_directory(file))
                    << package << " brings " << file;
            }
        }
    }
}

// A folder of stand-ins for the commands scripts/bootstrap asks, and no others: the test never
// installs anything, and reads what the script would have asked apt to do.
class PackageToolsStandIn {
  public:
    // The fake scripts start with #!/bin/sh, an absolute path, so they run although PATH holds
    // this folder alone. No sudo is put here, which is what makes it missing for the script.
    explicit PackageToolsStandIn(const std::string& user) {
        for (const char* tool : {"bash", "grep", "basename"}) {
            fs::create_symlink(installed(tool), folder.path() / tool);
        }
        tool("id", "echo " + user);
        // Nothing is installed.
        tool("dpkg-query", "exit 1");
        // Each call adds its arguments as one line, for example "apt-get update -q". The file
        // appears with the first call, so its absence means that apt-get was never run.
        tool("apt-get", "echo \"apt-get $*\" >>" + asked().string());
    }
    // apt-cache knows every package but `unknown`.
    void aptKnowsAllBut(const std::string& unknown) {
        // Matches only when the name is the last argument, after a space; other queries fall
        // through the case and end with 0. Call this before bootstrap() when the script is to get
        // as far as asking apt-cache, as the constructor makes no such command.
        tool("apt-cache", "case \"$*\" in *' " + unknown + "') exit 100;; esac");
    }
    peers::ChildOutcome bootstrap(const std::string& purpose) const {
        // Qualified, because the method's own name hides the path constant here.
        return peers::ChildProcess::run({scripts_test::bootstrap, purpose}, 30s,
                                        {"PATH=" + folder.path().string()});
    }
    fs::path asked() const { return folder.path() / "asked"; }

  private:
    static fs::path installed(const std::string& tool) {
        for (const fs::path folder : {"/usr/bin", "/bin"}) {
            if (fs::exists(folder / tool)) return folder / tool;
        }
        throw std::runtime_error(tool + " is not installed");
    }
    void tool(const std::string& name, const std::string& body) {
        const fs::path file = folder.write(name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(file, fs::perms::owner_all);
    }

    peers::TemporaryFolder folder;
};

std::string listed(const std::vector<std::string>& packages) {
    std::string result;
    for (const std::string& package : packages) result += "  " + package + "\n";
    return result;
}

TEST_F(BootstrapTest, WithoutRootOrSudoItSaysSoAndListsWhatItWouldInstall) {
    const PackageToolsStandIn tools("1000");
    const peers::ChildOutcome outcome = tools.bootstrap("run");
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardOutput, "");
    // The whole text is compared, so the packages must appear in the order --list gave them, each
    // indented by two spaces.
    EXPECT_EQ(outcome.standardError,
              "bootstrap: installing needs root, and there is no sudo here; as root, install "
              "these, then run this again:\n" +
                  listed(run));
    EXPECT_FALSE(fs::exists(tools.asked()));
}

TEST_F(BootstrapTest, APackageAptDoesNotKnowIsNamedAndNothingIsInstalled) {
    PackageToolsStandIn tools("0");
    tools.aptKnowsAllBut("fonts-inter");
    const peers::ChildOutcome outcome = tools.bootstrap("test");
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardError,
              "bootstrap: apt knows no package by these names, which Debian 12 (bookworm) main "
              "holds; add that to /etc/apt/sources.list, then run this again:\n  fonts-inter\n");
    std::ifstream asked(tools.asked());
    // Updating is the only apt-get call allowed before the refusal; an install would add a second
    // line.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(asked), {}), "apt-get update -q\n");
}

}  // namespace
}  // namespace quelvo::scripts_test
