/*
 * Checks the chip flow layout on two levels: the arithmetic that turns item sizes and a width into
 * frames, and the layout manager built on it, driven by real GTK children. The first widget test
 * reuses the sizes of the first table case, so a failure there alone points at measuring or
 * placing and not at the arithmetic. The gap is 8 throughout, both between neighbours in a row and
 * between rows.
 */
#include <gtest/gtest.h>

#include "../WindowDoubles.hpp"
#include "views/components/ChipFlowLayout.hpp"

namespace quelvo::window_test {
namespace {

using Size = ChipFlowLayout::Size;
using Frame = ChipFlowLayout::Frame;

// One row of the table: `size` is the extent the arrangement reports, and `frames` holds x, y,
// width and height in the order of `items`.
struct ArrangeCase {
    const char* name;
    std::vector<Size> items;
    double width;
    Size size;
    std::vector<Frame> frames;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `ArrangeCase`; otherwise a failing case prints as raw bytes.
void PrintTo(const ArrangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrangeTest : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(ArrangeTest, PlacesEachItemInRowsThatBreakAtTheWidth) {
    const ArrangeCase& c = GetParam();
    // In the first case 90 + 8 + 90 = 188 fits into 200, but the third item would end at 226, so
    // it starts a row at y = 20 + 8 = 28 and the total height is 48.
    const auto arrangement = ChipFlowLayout::arrange(c.items, c.width, 8);
    EXPECT_EQ(arrangement.size, c.size);
    EXPECT_EQ(arrangement.frames, c.frames);
}

// The limit is inclusive: 96 + 8 + 96 is exactly 200 and stays on one row. An item wider than the
// limit is not shrunk, so the reported width can exceed the one asked for, as 500 does against
// 200. The case names become test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangeTest,
    ::testing::Values(ArrangeCase{"twoFitTheThirdWraps",
                                  {{90, 20}, {90, 20}, {30, 20}},
                                  200,
                                  {188, 48},
                                  {{0, 0, 90, 20}, {98, 0, 90, 20}, {0, 28, 30, 20}}},
                      ArrangeCase{"anEdgeExactlyOnTheWidthStays",
                                  {{96, 20}, {96, 30}},
                                  200,
                                  {200, 30},
                                  {{0, 0, 96, 20}, {104, 0, 96, 30}}},
                      ArrangeCase{"aRowIsAsTallAsItsTallestItem",
                                  {{50, 10}, {50, 40}, {150, 20}},
                                  200,
                                  {150, 68},
                                  {{0, 0, 50, 10}, {58, 0, 50, 40}, {0, 48, 150, 20}}},
                      ArrangeCase{"aWideItemHasARowToItself",
                                  {{30, 20}, {500, 20}, {30, 20}},
                                  200,
                                  {500, 76},
                                  {{0, 0, 30, 20}, {0, 28, 500, 20}, {0, 56, 30, 20}}},
                      ArrangeCase{"belowOnePointEveryItemWraps",
                                  {{30, 20}, {30, 20}},
                                  0.25,
                                  {30, 48},
                                  {{0, 0, 30, 20}, {0, 28, 30, 20}}},
                      ArrangeCase{"nothingCoversNothing", {}, 200, {0, 0}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChipFlowLayoutWidth, WithoutAWidthRowsBreakAt600) {
    EXPECT_EQ(ChipFlowLayout::availableWidth(-1), 600);
    EXPECT_EQ(ChipFlowLayout::availableWidth(0), 1);
    EXPECT_EQ(ChipFlowLayout::availableWidth(240), 240);
    // 296 + 8 + 296 fills 600 exactly. A smaller default would push the second item down, and one
    // of 618 or more would keep the third on the first row, so the two checks pin the default from
    // both sides.
    const auto arrangement = ChipFlowLayout::arrange({{296, 20}, {296, 20}, {10, 20}},
                                                     ChipFlowLayout::availableWidth(-1), 8);
    EXPECT_EQ(arrangement.frames[1].y, 0);
    EXPECT_EQ(arrangement.frames[2].y, 28);
}

// A container of fixed-size boxes laid out by the layout manager, as GTK measures and places.
class FlowOfBoxes : public Gtk::Widget {
  public:
    // Naming the type registers a GType of its own for this class, so it is not treated as a plain
    // GtkWidget.
    explicit FlowOfBoxes(const std::vector<Size>& sizes) : Glib::ObjectBase("QuelvoTestFlow") {
        set_layout_manager(ChipFlowLayout::create(8));
        for (const Size& size : sizes) {
            auto box = std::make_unique<Gtk::Box>();
            box->set_size_request(int(size.width), int(size.height));
            box->set_parent(*this);
            boxes.push_back(std::move(box));
        }
    }
    // The vector owns the boxes while GTK holds them as children, so each is detached before the
    // vector frees it and before the parent is finalized.
    ~FlowOfBoxes() override {
        for (auto& box : boxes) box->unparent();
    }
    std::vector<std::unique_ptr<Gtk::Box>> boxes;
};

class ChipFlowLayoutWidgetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
};

TEST_F(ChipFlowLayoutWidgetTest, MeasuresAndPlacesChildrenAsArranged) {
    FlowOfBoxes flow({{90, 20}, {90, 20}, {30, 20}});
    int minimum = 0, natural = 0, ignored = 0;
    // For a vertical measure the 200 is the width on offer. The baselines do not matter here, so
    // both go to the same variable.
    flow.measure(Gtk::Orientation::VERTICAL, 200, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 48);
    flow.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // It may narrow to its widest child; at ease its one row of 600 holds all three.
    EXPECT_EQ(minimum, 90);
    // 90 + 8 + 90 + 8 + 30 = 226.
    EXPECT_EQ(natural, 226);

    Gtk::Window window;
    auto& holder = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    flow.set_size_request(200, -1);
    // Start alignment keeps the flow at its requested 200 even if the window turns out wider, so
    // the third box still has to wrap.
    flow.set_halign(Gtk::Align::START);
    holder.append(flow);
    window.set_child(holder);
    window.set_default_size(200, 100);
    window.present();
    ASSERT_TRUE(iterateUntil([&] { return flow.get_width() == 200; }));
    double x = 0, y = 0;
    ASSERT_TRUE(flow.boxes[1]->translate_coordinates(flow, 0, 0, x, y));
    EXPECT_EQ(x, 98);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(flow.boxes[2]->translate_coordinates(flow, 0, 0, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 28);
    EXPECT_EQ(flow.get_height(), 48);
    window.unset_child();
    window.destroy();
}

TEST_F(ChipFlowLayoutWidgetTest, ATinyOrZeroAllocationStillPlacesEveryChild) {
    FlowOfBoxes flow({{30, 20}, {30, 20}});
    int minimum = 0, natural = 0, ignored = 0;
    // A width of 0 counts as 1, so each box takes a row: 20 + 8 + 20 = 48.
    flow.measure(Gtk::Orientation::VERTICAL, 0, minimum, natural, ignored, ignored);
    EXPECT_EQ(natural, 48);
    flow.size_allocate(Gtk::Allocation(0, 0, 0, 0), -1);
    EXPECT_EQ(flow.boxes[1]->get_height(), 20);
}

}  // namespace
}  // namespace quelvo::window_test
