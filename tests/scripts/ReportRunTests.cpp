/*
 * Builds a small CTest project in a temporary folder, runs it, and compares what
 * scripts/report-run prints about the JUnit report with the exact text expected. CTestRun does all
 * this in its constructor, so the run is over by the time a test passes report() on. The projects'
 * tests are mostly shell scripts that imitate output and exit codes, which lets skips, failures
 * and a sanitizer's stop be made on demand. The last test does without CTestRun and hands over a
 * broken report.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

// scripts/report-run over the report of a real ctest run, of a project of the test's own whose
// tests print what Google Test prints and end as the suite's tests end.
namespace quelvo::scripts_test {
namespace {

using namespace std::chrono_literals;

const std::string reportRun = QUELVO_SOURCE_DIR "/scripts/report-run";

class CTestRun {
  public:
    // `tests` is CMake text adding tests that run the shell scripts written beside it.
    CTestRun(const std::string& tests,
             const std::vector<std::pair<std::string, std::string>>& scripts) {
        // The project names no language, so configuring needs no compiler, and nothing has to be
        // built before ctest runs. gtest_skip holds a property name and its value; expanded
        // without quotes in set_tests_properties, it gives both arguments. The backslashes are
        // halved twice, by C++ and by CMake, which leaves one before each bracket for the regular
        // expression.
        folder.write("CMakeLists.txt",
                     "cmake_minimum_required(VERSION 3.25)\nproject(skips NONE)\nenable_testing()\n"
                     "set(gtest_skip SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n" +
                         tests);
        for (const auto& [name, body] : scripts) folder.write(name, body);
        const std::string source = folder.path().string();
        const std::string build = source + "/build";
        const peers::ChildOutcome configured =
            peers::ChildProcess::run({"cmake", "-S", source, "-B", build, "-G", "Ninja"}, 60s);
        EXPECT_TRUE(configured.exit.succeeded()) << configured.standardError;
        // ctest ends with an error when a test of the project fails, which some callers want, so
        // its outcome is not checked here.
        peers::ChildProcess::run({"ctest", "--test-dir", build, "--output-junit", report()}, 60s);
    }
    std::string report() const { return folder.path().string() + "/build/last-run.xml"; }

  private:
    peers::TemporaryFolder folder;
};

// Google Test's lines for a test that skips itself with `reason` (lines of its own).
std::string gtestSkip(const std::string& reason) {
    // The reason is pasted in as shell words, quoted by the caller, and printf repeats its format
    // for each one: two words print two lines, and an empty text prints none. The script ends with
    // 0, so it is the SKIPPED line that makes ctest count a skip.
    return "printf '%s\\n' '[ RUN      ] Suite.Test' '../tests/Suite.cpp:42: Skipped' " + reason +
           " '' '[  SKIPPED ] Suite.Test (0 ms)'\n";
}

TEST(ReportRunTest, NamesEachSkippedTestWithItsReasonAndNoOtherTest) {
    // FailsSayingSkipped carries the same skip pattern as the others but never prints "[  SKIPPED
    // ]", so its exit code 1 counts as a failure. SkipsByItsExitCode is skipped through code 77
    // alone, and what it prints is not taken for a reason.
    const CTestRun run(
        "add_test(NAME Suite.Passes COMMAND sh ${CMAKE_SOURCE_DIR}/passes.sh)\n"
        "add_test(NAME Suite.SkipsForOneReason COMMAND sh ${CMAKE_SOURCE_DIR}/one.sh)\n"
        "add_test(NAME \"Stores/Suite.SkipsOverTwoLines/File  # GetParam() = File\" "
        "COMMAND sh ${CMAKE_SOURCE_DIR}/two.sh)\n"
        "add_test(NAME Suite.SkipsGivingNoReason COMMAND sh ${CMAKE_SOURCE_DIR}/none.sh)\n"
        "add_test(NAME Suite.SkipsByItsExitCode COMMAND sh ${CMAKE_SOURCE_DIR}/code.sh)\n"
        "add_test(NAME Suite.FailsSayingSkipped COMMAND sh ${CMAKE_SOURCE_DIR}/fails.sh)\n"
        "set_tests_properties(Suite.SkipsForOneReason \"Stores/Suite.SkipsOverTwoLines/File  # "
        "GetParam() = File\" Suite.SkipsGivingNoReason Suite.FailsSayingSkipped PROPERTIES "
        "${gtest_skip})\n"
        "set_tests_properties(Suite.SkipsByItsExitCode PROPERTIES SKIP_RETURN_CODE 77)\n",
        {{"passes.sh", "echo '[       OK ] Suite.Passes (0 ms)'\n"},
         {"one.sh", gtestSkip("'GL is switched off here'")},
         {"two.sh", gtestSkip("'this user may not' '  lower a nice level'")},
         {"none.sh", gtestSkip("")},
         {"code.sh", "echo 'nothing to run here'; exit 77\n"},
         {"fails.sh", "echo '../tests/Suite.cpp:7: Skipped'; echo 'not really'; exit 1\n"}});
    const peers::ChildOutcome listed = peers::ChildProcess::run({reportRun, run.report()}, 30s);
    EXPECT_TRUE(listed.exit.succeeded()) << listed.standardError;
    // The entries come out by name, not in the order they were added. The reason printed as "this
    // user may not" and "  lower a nice level" becomes one line with single spaces.
    EXPECT_EQ(listed.standardOutput,
              "\n4 tests skipped, each with the reason it gives:\n"
              "  Stores/Suite.SkipsOverTwoLines/File  # GetParam() = File: this user may not lower "
              "a nice level\n"
              "  Suite.SkipsByItsExitCode: (it gives no reason)\n"
              "  Suite.SkipsForOneReason: GL is switched off here\n"
              "  Suite.SkipsGivingNoReason: (it gives no reason)\n"
              "1 test failed, each where it first failed:\n"
              "  Suite.FailsSayingSkipped: it printed no failure; its last line: not really\n");
}

TEST(ReportRunTest, NamesEachFailedTestWithWhereItFirstFailedOnALineOfItsOwn) {
    const std::string longMessage(600, 'x');
    // FailsTwice prints two failures with a blank line between them. The account stops at the
    // blank, so it includes the trace but not the second failure. The sanitizer's SUMMARY line is
    // chosen over the ERROR line before it. TimesOut sleeps 30 seconds against a limit of 1 and
    // leaves no output to quote.
    const CTestRun run(
        "add_test(NAME Suite.Passes COMMAND sh ${CMAKE_SOURCE_DIR}/passes.sh)\n"
        "add_test(NAME Suite.FailsTwice COMMAND sh ${CMAKE_SOURCE_DIR}/twice.sh)\n"
        "add_test(NAME Suite.FailsAtLength COMMAND sh ${CMAKE_SOURCE_DIR}/long.sh)\n"
        "add_test(NAME Suite.MeetsASanitizer COMMAND sh ${CMAKE_SOURCE_DIR}/sanitizer.sh)\n"
        "add_test(NAME Suite.TimesOut COMMAND sleep 30)\n"
        "set_tests_properties(Suite.TimesOut PROPERTIES TIMEOUT 1)\n",
        {{"passes.sh", "echo '[       OK ] Suite.Passes (0 ms)'\n"},
         {"twice.sh",
          "printf '%s\\n' '[ RUN      ] Suite.FailsTwice' '../tests/Suite.cpp:193: Failure' "
          "'Expected equality of these values:' '  seen' '    Which is: \"removed\"' "
          "'  wanted' 'Google Test trace:' '../tests/Suite.cpp:176: becomes a file' '' "
          "'../tests/Suite.cpp:195: Failure' 'Value of: refused' "
          "'[  FAILED  ] Suite.FailsTwice (3 ms)'; exit 1\n"},
         {"long.sh", "echo '../tests/Suite.cpp:9: Failure'; echo " + longMessage + "; exit 1\n"},
         {"sanitizer.sh",
          "echo '==1==ERROR: AddressSanitizer: heap-use-after-free'; "
          "echo 'SUMMARY: AddressSanitizer: heap-use-after-free Writer.cpp:12 in write'; "
          "echo '==1==ABORTING'; exit 1\n"}});
    const peers::ChildOutcome listed = peers::ChildProcess::run({reportRun, run.report()}, 30s);
    EXPECT_TRUE(listed.exit.succeeded()) << listed.standardError;
    // An account is held to 500 characters. "../tests/Suite.cpp:9: " takes 22 and the ellipsis 1,
    // so 477 of the 600 x are left.
    EXPECT_EQ(listed.standardOutput,
              "\nNo test was skipped.\n"
              "4 tests failed, each where it first failed:\n"
              "  Suite.FailsAtLength: ../tests/Suite.cpp:9: " +
                  longMessage.substr(0, 500 - std::string("../tests/Suite.cpp:9: ").size() - 1) +
                  "…\n"
                  "  Suite.FailsTwice: ../tests/Suite.cpp:193: Expected equality of these "
                  "values: seen Which is: \"removed\" wanted Google Test trace: "
                  "../tests/Suite.cpp:176: becomes a file\n"
                  "  Suite.MeetsASanitizer: SUMMARY: AddressSanitizer: heap-use-after-free "
                  "Writer.cpp:12 in write\n"
                  "  Suite.TimesOut: it printed nothing (a timeout, or ended by a signal)\n");
}

TEST(ReportRunTest, SaysSoWhenNoTestWasSkipped) {
    const CTestRun run("add_test(NAME Suite.Passes COMMAND sh ${CMAKE_SOURCE_DIR}/passes.sh)\n",
                       {{"passes.sh", "echo '[       OK ] Suite.Passes (0 ms)'\n"}});
    const peers::ChildOutcome listed = peers::ChildProcess::run({reportRun, run.report()}, 30s);
    EXPECT_TRUE(listed.exit.succeeded()) << listed.standardError;
    // With no failures either, the section about failed tests is left out altogether.
    EXPECT_EQ(listed.standardOutput, "\nNo test was skipped.\n");
}

TEST(ReportRunTest, WithoutAReportItSaysThereIsNoneAndFails) {
    const peers::TemporaryFolder folder;
    // The file exists but its XML breaks off inside the first tag, which has to be treated like
    // having no report.
    const peers::ChildOutcome listed = peers::ChildProcess::run(
        {reportRun, folder.write("last-run.xml", "<testsuite").string()}, 30s);
    EXPECT_EQ(listed.exit.code, 1);
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the reason in the brackets open.
    EXPECT_EQ(listed.standardError.rfind("report-run: no report of the tests' run to read (", 0),
              0u)
        << listed.standardError;
}

}  // namespace
}  // namespace quelvo::scripts_test
