/*
 * Runs the built program as a child process against a throwaway installed tree and compares its
 * exit code and output with exact text. A test makes an InstalledTree, may damage its Info.json or
 * resource files, then starts the program with a self-check switch. The trees are separate
 * temporary folders, so damage never reaches the source folder or another case. A passing check
 * prints to standard output and exits with 0; a failing one prints a single line to standard error
 * and exits with 1.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::packaging_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* passLine = "Quelvo bundle self-check passed; no media or network started.\n";

// The one line of a failed check: the sentence that says so, then the step and why.
std::string failLine(const std::string& stepAndReason) {
    // The full stop and line break are added here, so callers pass the step and reason without
    // them: "Info.json: it holds no settings" becomes a sentence ending in "settings." and a new
    // line.
    return "Quelvo bundle self-check failed. " + stepAndReason + ".\n";
}

// The program laid out as `cmake --install` lays it out, with no display to reach.
class InstalledTree {
  public:
    InstalledTree() {
        // Both parent folders must exist first: copy_file creates no folders, and the recursive
        // copy creates its target folder but not the one above it.
        fs::create_directories(root.path() / "bin");
        fs::create_directories(root.path() / "share");
        fs::copy_file(QUELVO_APP_EXECUTABLE, executable());
        fs::copy(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo", resources(),
                 fs::copy_options::recursive);
    }
    fs::path executable() const { return root.path() / "bin" / "zorvanta-quelvo"; }
    fs::path resources() const { return root.path() / "share" / "zorvanta-quelvo"; }
    fs::path info() const { return resources() / "Info.json"; }

    // Info.json with `changes` written over it; a null value removes its key.
    void changeInfo(const nlohmann::json& changes) const {
        // Parsing throws when the file is gone or is not JSON, so call this before any damage to
        // Info.json itself. The input stream is a temporary that closes at the end of this
        // statement, before the same path is opened for writing and emptied.
        nlohmann::json settings = nlohmann::json::parse(std::ifstream(info()));
        // A merge patch replaces an array as a whole and leaves keys it does not name alone, so
        // two calls in a row add up, with the later one winning.
        settings.merge_patch(changes);
        std::ofstream(info()) << settings.dump(2);
    }

    peers::ChildOutcome run(std::vector<std::string> arguments) const {
        // The program's own path goes in front because the child's argument list starts with the
        // executable; callers pass just the switches.
        arguments.insert(arguments.begin(), executable().string());
        return peers::ChildProcess::run(arguments, 30s, {"DISPLAY", "WAYLAND_DISPLAY"});
    }

  private:
    peers::TemporaryFolder root;
};

// What a private pilot build adds to the beta build's Info.json.
const nlohmann::json privatePilot = {
    {"QuelvoReleaseChannel", "private-next-pilot"},
    {"QuelvoEmbeddedScoringEnabled", true},
    {"QuelvoOrganizationConnectionsEnabled", true},
    {"QuelvoPrivateScoringPreviewHost", "quelvo-score-pilot1.preview.zorvanta.invalid"},
};

// Compares both streams whole, so an extra warning on standard error or a stray line on standard
// output fails the test too.
void expectFailed(const peers::ChildOutcome& outcome, const std::string& stepAndReason) {
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardError, failLine(stepAndReason));
    EXPECT_EQ(outcome.standardOutput, "");
}

TEST(SelfCheckLaunchTest, TheBetaBuildPassesItsOwnCheckAndNotThePrivateOne) {
    const InstalledTree tree;
    const peers::ChildOutcome beta = tree.run({"--beta-self-check"});
    EXPECT_EQ(beta.exit.code, 0);
    EXPECT_EQ(beta.standardOutput, passLine);
    EXPECT_EQ(beta.standardError, "");
    // The beta Info.json carries no channel key, which is why the private check says "missing" and
    // not that the channel is another one.
    const std::string noPrivateChannel =
        "Release channel: QuelvoReleaseChannel is missing, not \"private-next-pilot\"";
    expectFailed(tree.run({"--private-self-check"}), noPrivateChannel);
    // With both switches the private rules apply.
    expectFailed(tree.run({"--beta-self-check", "--private-self-check"}), noPrivateChannel);
}

TEST(SelfCheckLaunchTest, APrivatePilotBuildPassesItsOwnCheckAndNotTheBetaOne) {
    const InstalledTree tree;
    tree.changeInfo(privatePilot);
    const peers::ChildOutcome pilot = tree.run({"--private-self-check"});
    EXPECT_EQ(pilot.exit.code, 0);
    EXPECT_EQ(pilot.standardOutput, passLine);
    EXPECT_EQ(pilot.standardError, "");
    // The pilot settings differ from a beta build in several keys, yet one line comes out: the
    // check stops at its first failing step, here the scoring switch.
    expectFailed(tree.run({"--beta-self-check"}),
                 "Embedded scoring: QuelvoEmbeddedScoringEnabled is true, not false");
}

TEST(SelfCheckLaunchTest, AFailedCheckNamesItsStepAndWhy) {
    struct Case {
        const char* name;
        // Chooses the command-line switch and nothing else. The pilot settings get into Info.json
        // through the damage function, so a case may run the private check on a beta tree.
        bool privatePilot;
        std::function<void(const InstalledTree&)> damage;
        // The tree's own paths are filled in for "{info}".
        std::string stepAndReason;
    };
    // The returned function keeps its own copy of the patch, because it runs in the loop below,
    // long after this call's argument is gone.
    const auto changed = [](nlohmann::json changes) {
        return [changes](const InstalledTree& t) { t.changeInfo(changes); };
    };
    // Holds the bare pointer, which is enough for the string literals passed here; a temporary
    // string's text would be gone by the time the case runs.
    const auto removed = [](const char* resource) {
        return [resource](const InstalledTree& t) { fs::remove(t.resources() / resource); };
    };
    const auto pilotWith = [](nlohmann::json changes) {
        return [changes](const InstalledTree& t) {
            // Order matters: the pilot settings go in first so that the case's change overrides
            // them. With {"QuelvoReleaseChannel": "beta"} the file ends up a full pilot build on
            // the wrong channel, and the check gets as far as that one difference.
            t.changeInfo(privatePilot);
            t.changeInfo(changes);
        };
    };
    // The expected lines also pin the order of the steps. "licence removed" runs the private check
    // on a beta Info.json, which would fail on its channel too, but the missing file is reported,
    // so resources come before the channel. Types are strict: 1 does not count as true, and a
    // removed switch does not count as false.
    const Case cases[] = {
        {"no Info.json", false, removed("Info.json"), "Info.json: {info} is missing"},
        {"no resource folder", false, [](const InstalledTree& t) { fs::remove_all(t.resources()); },
         "Info.json: {info} is missing"},
        {"Info.json not JSON", false,
         [](const InstalledTree& t) { std::ofstream(t.info()) << "{"; },
         "Info.json: Could not read {info}: it is not a JSON object"},
        {"Info.json empty", false, [](const InstalledTree& t) { std::ofstream(t.info()) << "{}"; },
         "Info.json: it holds no settings"},
        {"another identifier", false, changed({{"CFBundleIdentifier", "invalid.zorvanta.Quelvo"}}),
         "Bundle identifier: CFBundleIdentifier is \"invalid.zorvanta.Quelvo\", not "
         "\"invalid.zorvanta.Quelvo.preview\""},
        {"logo removed", false, removed("kq-logo.png"),
         "Resources: kq-logo.png is missing from the resource folder"},
        {"licence removed", true, removed("Licenses/x264-LICENSE.txt"),
         "Resources: Licenses/x264-LICENSE.txt is missing from the resource folder"},
        {"beta without the scorekeeper switch", false,
         changed({{"QuelvoEmbeddedScoringEnabled", nullptr}}),
         "Embedded scoring: QuelvoEmbeddedScoringEnabled is missing, not false"},
        {"pilot on another channel", true, pilotWith({{"QuelvoReleaseChannel", "beta"}}),
         "Release channel: QuelvoReleaseChannel is \"beta\", not \"private-next-pilot\""},
        {"pilot without the scorekeeper", true, pilotWith({{"QuelvoEmbeddedScoringEnabled", 1}}),
         "Embedded scoring: QuelvoEmbeddedScoringEnabled is neither text nor true or false, not "
         "true"},
        {"pilot without organizations", true,
         pilotWith({{"QuelvoOrganizationConnectionsEnabled", false}}),
         "Organization connections: QuelvoOrganizationConnectionsEnabled is false, not true"},
        {"pilot with a feed of no candidate", true,
         pilotWith({{"QuelvoUpdateFeedURL", "https://updates.example.com/a.xml"}}),
         "Update feed: QuelvoCandidateArchitecture is missing, not \"arm64\" or \"x86_64\""},
        {"pilot without its preview host", true,
         pilotWith({{"QuelvoPrivateScoringPreviewHost", "scores.zorvanta.invalid"}}),
         "Scoring preview host: QuelvoPrivateScoringPreviewHost is \"scores.zorvanta.invalid\", "
         "not a private preview host"},
        {"pilot with a scope of no server", true,
         pilotWith({{"QuelvoOrganizationScopes", nlohmann::json::array({{{"kind", "schools"}}})}}),
         "Organization scopes: QuelvoOrganizationScopes is no list of usable scopes, each with "
         "exactly kind, organization, resourceID and server, no organization twice"},
        {"pilot without its scorekeeper page", true,
         [](const InstalledTree& t) {
             // The settings must be complete here, or an earlier step would fail and the missing
             // page file would never be reported.
             t.changeInfo(privatePilot);
             fs::remove(t.resources() / "LocalScorekeeper/rules.js");
         },
         "Local scorekeeper: LocalScorekeeper/rules.js is missing from the resource folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so that one case's damage cannot hide or cause the next one's
        // failure.
        const InstalledTree tree;
        c.damage(tree);
        std::string expected = c.stepAndReason;
        // The tree's path is known only now, since its temporary folder has just been made. The 6
        // is the length of "{info}", and one replacement is enough because no expected text holds
        // it twice.
        if (const auto at = expected.find("{info}"); at != std::string::npos) {
            expected.replace(at, 6, tree.info().string());
        }
        expectFailed(tree.run({c.privatePilot ? "--private-self-check" : "--beta-self-check"}),
                     expected);
    }
}

TEST(SelfCheckLaunchTest, WithoutItsResourcesTheProgramStopsBeforeAnyWindow) {
    const InstalledTree tree;
    fs::remove_all(tree.resources());
    // An ordinary start, not a self-check, so the message has no self-check sentence in front and
    // expectFailed does not fit.
    const peers::ChildOutcome outcome = tree.run({"--demo"});
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.standardError, "unable to find bundle named ZorvantaQuelvo_QuelvoApp\n");
}

TEST(SelfCheckLaunchTest, TheCheckOpensNoSocketAndNoCamera) {
    const InstalledTree tree;
    // InstalledTree::run would put the program first, but here strace has to lead the command.
    // With -f it follows threads and child processes too, so a socket opened by a helper would
    // also show up.
    const peers::ChildOutcome traced = peers::ChildProcess::run(
        {"strace", "-f", "-e", "trace=socket,connect,openat", tree.executable().string(),
         "--beta-self-check"},
        // LeakSanitizer, where the build has it, cannot run traced.
        30s, {"DISPLAY", "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0"});
    // strace passes on the exit code of the program it ran, and writes its trace to standard
    // error. That stream is therefore searched below and not expected to be empty.
    ASSERT_EQ(traced.exit.code, 0) << traced.standardError;
    EXPECT_EQ(traced.standardOutput, passLine);
    // Proof that tracing worked: any start opens files, so a trace without openat would make the
    // three absence checks below pass for nothing.
    EXPECT_NE(traced.standardError.find("openat("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("socket("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("connect("), std::string::npos);
    EXPECT_EQ(traced.standardError.find("/dev/video"), std::string::npos);
}

}  // namespace
}  // namespace quelvo::packaging_test
