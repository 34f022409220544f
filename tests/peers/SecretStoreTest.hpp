#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "peers/SecretStoreSession.hpp"

namespace quelvo::peers {

// A suite whose tests share one secret service session.
class SecretStoreTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = new SecretStoreSession(); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    // A service name of the running test and process, so parallel runs never share an item.
    static std::string serviceName(const std::string& area) {
        return "org.zorvanta.Quelvo.test." + area + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
               std::to_string(::getpid());
    }

  private:
    static inline SecretStoreSession* session_ = nullptr;
};

// Runs `check` in a fresh copy of this test program, so that GLib has not connected to a session
// bus yet and a keyring it starts and locks disturbs no test beside it. `check` returns what went
// wrong, or the empty text.
inline void expectInFreshProcess(const std::function<std::string()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failure = check();
            std::fprintf(stderr, "%s\n", failure.empty() ? "checks passed" : failure.c_str());
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "checks passed");
}

}  // namespace quelvo::peers
