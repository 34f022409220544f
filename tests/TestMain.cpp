#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
    moveToTheDisplayOfItsOwn();
    ::testing::InitGoogleTest(&argc, argv);
    // After the result printer, which must hear of the failure this listener adds.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailedSuiteSetUp);
    return RUN_ALL_TESTS();
}
