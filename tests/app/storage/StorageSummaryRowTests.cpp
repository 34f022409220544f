/*
 * Takes the storage row through its first text, three free-space readings and a click, all in one
 * window. Each reading is set in the harness, refreshed through the model and awaited before the
 * row is checked.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ViewHarness.hpp"
#include "app/model/ModelDoubles.hpp"
#include "storage/StorageSummaryRow.hpp"

namespace quelvo::storage_test {
namespace {

TEST(StorageSummaryRowTest, ShowsTheFreeSpaceOrangeWhenShortAndOpensStorage) {
    view::startGtk();
    model_test::ModelHarness harness;
    int opened = 0;
    Gtk::Window window;
    StorageSummaryRow row(harness.model(), [&] { ++opened; });
    window.set_child(row);
    window.present();
    view::drainEvents();
    EXPECT_TRUE(view::shows(row, "Checking recording storage…", "quelvo-secondary"));

    // The limit is exclusive: one byte under 20,000,000,000 draws attention, exactly that many
    // does not. The plain reading comes last, so the row must also drop the attention tint again.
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
        ASSERT_TRUE(harness.settleUntil(
            [&] { return !harness.model().storage().storageRefreshing.get(); }));
        // The model has settled, but the row may still have queued updates to run.
        view::drainEvents();
        EXPECT_TRUE(view::shows(row, space.label(), tint));
    }
    view::saveScreenshot(window, "storage-summary-row");

    auto* storage = dynamic_cast<Gtk::Button*>(view::find(row, "Storage"));
    ASSERT_NE(storage, nullptr);
    view::press(*storage);
    EXPECT_EQ(opened, 1);
    window.destroy();
    view::drainEvents();
}

}  // namespace
}  // namespace quelvo::storage_test
