/*
 * Takes one storage row through several free-space readings, then clicks it. Each reading goes
 * into the harness, is picked up by a refresh of the model's storage state and is checked in the
 * row's own text and tint.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/model/ModelHarness.hpp"
#include "app/views/ViewProbe.hpp"
#include "model/RecordingStorageState.hpp"
#include "views/components/StorageSummaryRow.hpp"

namespace quelvo::storage_test {
namespace {

TEST(StorageSummaryRowTest, ShowsTheFreeSpaceOrangeWhenShortAndOpensStorage) {
    view_test::startGtk();
    model_test::ModelHarness harness;
    int opened = 0;
    Gtk::Window window;
    StorageSummaryRow row(harness.model().storage(), [&] { ++opened; });
    window.set_child(row);
    window.present();
    view_test::drainEvents();
    EXPECT_TRUE(view_test::shows(row, "Checking recording storage…", "quelvo-secondary"));

    // The tint turns at an exact byte count: 19,999,999,999 asks for attention, 20,000,000,000
    // does not. A missing reading is tinted like a short one.
    const std::pair<std::optional<std::int64_t>, const char*> readings[] = {
        {19'999'999'999, "quelvo-attention"},
        {std::nullopt, "quelvo-attention"},
        {20'000'000'000, "quelvo-secondary"},
    };
    for (const auto& [bytes, tint] : readings) {
        const RecordingStorageSpace space(bytes);
        SCOPED_TRACE(space.label());
        harness.freeBytes = bytes;
        harness.model().storage().refreshStorage();
        // The refresh may end after the call returns, so the row is read only once the refreshing
        // flag has fallen.
        ASSERT_TRUE(harness.settleUntil(
            [&] { return !harness.model().storage().storageRefreshing().get(); }));
        view_test::drainEvents();
        EXPECT_TRUE(view_test::shows(row, space.label(), tint));
    }
    view_test::screenshot(window, "storage-summary-row");

    auto* storage = dynamic_cast<Gtk::Button*>(view_test::find(row, "Storage"));
    ASSERT_NE(storage, nullptr);
    view_test::click(*storage);
    EXPECT_EQ(opened, 1);
    window.destroy();
    view_test::drainEvents();
}

}  // namespace
}  // namespace quelvo::storage_test
