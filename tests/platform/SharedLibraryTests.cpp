/*
 * Checks run-time library loading against the C maths library: a function looked up by name must
 * work when called through a table, and a failed load or lookup must throw an error naming what
 * was absent.
 */
#include "platform/SharedLibrary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quelvo {
namespace {

TEST(SharedLibraryTest, AFunctionFoundByNameIsTheLibrarysOwn) {
    struct Table {
        QUELVO_LIBRARY_MEMBER(, ceil)
    };
    // The callback fills the table by name, so the call below goes through a found pointer; 2.25
    // rounds up to exactly 3.0, so plain equality is enough.
    const Table& table = SharedLibrary::tableOf<Table>(
        "libm.so.6",
        [](const SharedLibrary& library, Table& found) { QUELVO_LIBRARY_FIND(, ceil) });
    EXPECT_EQ(table.ceil(2.25), 3.0);
}

TEST(SharedLibraryTest, WhatCannotBeLoadedOrFoundIsNamedInTheError) {
    try {
        SharedLibrary("libquelvo-absent.so.1");
        FAIL() << "an absent library opened";
    } catch (const QuelvoError& error) {
        EXPECT_NE(error.message().find("Quelvo could not load its library libquelvo-absent.so.1 ("),
                  std::string::npos)
            << error.message();
        EXPECT_NE(error.message().find("Reinstall Quelvo."), std::string::npos) << error.message();
    }
    const SharedLibrary library("libm.so.6");
    try {
        library.address("quelvo_absent_function");
        FAIL() << "an absent function was found";
    } catch (const QuelvoError& error) {
        EXPECT_NE(error.message().find("libm.so.6 lacks quelvo_absent_function"), std::string::npos)
            << error.message();
    }
}

}  // namespace
}  // namespace quelvo
