/*
 * Checks through a table of cases that messageOf returns what() for a standard exception, and the
 * fallback both for a null pointer and for a thrown value, here an int, that carries no text.
 */
#include "platform/Outcome.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace quelvo {
namespace {

TEST(Outcome, MessageOfGivesTheThrownTextOrTheFallback) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string message;
    } const cases[] = {
        {"no error", nullptr, "fallback"},
        {"a standard exception", std::make_exception_ptr(std::runtime_error("Disk full")),
         "Disk full"},
        {"something else thrown", std::make_exception_ptr(7), "fallback"},
    };
    for (const Case& c : cases) EXPECT_EQ(messageOf(c.error, "fallback"), c.message) << c.name;
}

}  // namespace
}  // namespace quelvo
