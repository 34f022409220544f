/*
 * Drives a FlagSheet through its flag: setting the flag opens a modal window over the parent, and
 * clearing it, or closing that window, brings both back to the closed state. The fixture presents
 * a real parent window first, so each test starts with a mapped anchor.
 */
#include <gtest/gtest.h>

#include "WindowDoubles.hpp"
#include "window/FlagSheet.hpp"

namespace quelvo::window_test {
namespace {

class FlagSheetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        parent.set_child(anchor);
        parent.present();
        ASSERT_TRUE(iterateUntil([&] { return anchor.get_mapped(); }));
    }
    void TearDown() override {
        // The sheet goes first, as it was built on the anchor and the flag.
        sheet.reset();
        parent.unset_child();
        parent.destroy();
    }

    Published<bool> flag;
    int made = 0;
    Gtk::Window parent;
    Gtk::Label anchor{"window"};
    std::unique_ptr<FlagSheet> sheet = std::make_unique<FlagSheet>(anchor, flag, "Sheet", [this] {
        ++made;
        return std::make_unique<Gtk::Label>("content " + std::to_string(made));
    });
};

TEST_F(FlagSheetTest, OpensOverTheWindowWhileTheFlagHoldsWithFreshContentEachTime) {
    EXPECT_FALSE(sheet->window());
    flag.assign(true);
    ASSERT_TRUE(sheet->window());
    EXPECT_TRUE(sheet->window()->get_modal());
    EXPECT_EQ(sheet->window()->get_transient_for(), &parent);
    EXPECT_TRUE(iterateUntil([&] { return sheet->content()->get_mapped(); }));
    flag.assign(false);
    EXPECT_FALSE(sheet->window());
    flag.assign(true);
    ASSERT_TRUE(sheet->content());
    // The builder raises made on each call, so "content 2" shows that the second opening built new
    // content and did not reuse the label from the first.
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(sheet->content())->get_text(), "content 2");
}

TEST_F(FlagSheetTest, ClosingTheWindowClearsTheFlag) {
    flag.assign(true);
    ASSERT_TRUE(sheet->window());
    sheet->window()->close();
    EXPECT_FALSE(flag.get());
    EXPECT_FALSE(sheet->window());
}

}  // namespace
}  // namespace quelvo::window_test
