#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// GoogleTest skips every test of a suite whose set-up failed, and a skip reads as harmless under
// CTest; each of those tests fails instead. A test that skips itself still reads as skipped.
class FailedSuiteSetUp final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const ::testing::TestSuite* suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->ad_hoc_test_result().Failed()) {
            ADD_FAILURE() << "The set-up of this test's suite failed (see above).";
        }
    }
};

// Tests that grab the pointer or own the clipboard draw on the session's second display, so that
// they can run beside the windows of every other test.
void moveToTheDisplayOfItsOwn() {
    const char* own = std::getenv("QUELVO_TEST_OWN_DISPLAY");
    if (std::getenv("QUELVO_TEST_DISPLAY_OF_ITS_OWN") && own) ::setenv("DISPLAY", own, 1);
}

bool writeProcFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.flush();
    return bool(file);
}

// Tests that mount over their own folders (a folder made read-only as a remounted drive is, with
// no regard for root's bypass of permission bits) run in a user and mount namespace of their
// own, entered here while the process has one thread: their mounts never reach the machine, and
// go with the process however it ends. Each test reads how it went from
// QUELVO_TEST_MOUNT_NAMESPACE ("own", or the reason there is none).
void enterAMountNamespaceOfItsOwn() {
    if (!std::getenv("QUELVO_TEST_MOUNT_NAMESPACE_OF_ITS_OWN")) return;
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        const std::string reason =
            std::string("no user and mount namespace can be made here: ") + std::strerror(errno);
        ::setenv("QUELVO_TEST_MOUNT_NAMESPACE", reason.c_str(), 1);
        return;
    }
    // Only the process's own user and group can be mapped from inside: each to itself.
    const bool mapped = writeProcFile("/proc/self/setgroups", "deny") &&
                        writeProcFile("/proc/self/uid_map",
                                      std::to_string(user) + " " + std::to_string(user) + " 1\n") &&
                        writeProcFile("/proc/self/gid_map",
                                      std::to_string(group) + " " + std::to_string(group) + " 1\n");
    ::setenv("QUELVO_TEST_MOUNT_NAMESPACE",
             mapped ? "own" : "the namespace's user and group could not be mapped", 1);
}

}  // namespace

int main(int argc, char** argv) {
    enterAMountNamespaceOfItsOwn();
    moveToTheDisplayOfItsOwn();
    ::testing::InitGoogleTest(&argc, argv);
    // After the result printer, which must hear of the failure this listener adds.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailedSuiteSetUp);
    return RUN_ALL_TESTS();
}
