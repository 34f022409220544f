/*
 * Tests the monitor's media row, four layers deep: drops, clicks and menu actions on the tiles go
 * into a real model, which calls a scripted engine. The engine holds each clip import until the
 * test completes it, so the loading state can be inspected for as long as needed. Playing,
 * preparing and waiting-screen states come in the other way, as engine statuses the test reports.
 * The last tests turn to layout, checking that words, symbols and captions still fit when the row
 * is narrow.
 */
#include <gtest/gtest.h>

#include <cairomm/cairomm.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "../WindowDoubles.hpp"
#include "model/ClipSlots.hpp"
#include "model/OperatorNotices.hpp"
#include "replays/BroadcastClipImporter.hpp"
#include "views/monitor/MonitorMediaRow.hpp"
#include "views/monitor/WaitingSourceControls.hpp"

namespace quelvo::window_test {
namespace {

namespace fs = std::filesystem;
using model_test::ModelHarness;

// The media row over a real model on the scripted engine, in a window of its own; clip imports
// the engine is handed are carried out by the real importer into a scratch folder.
class MonitorMediaRowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        // The process id and the test's name keep runs side by side, and tests within a run, out
        // of each other's folders.
        scratch = fs::temp_directory_path() /
                  ("quelvo-media-row-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would bring old files into this
        // test.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        QuelvoModel& model = harness.model();
        // The row works on parts of the harness's model, so it has to be destroyed before the
        // harness.
        row = std::make_unique<MonitorMediaRow>(model.program(), model.broadcast(), model.content(),
                                                model.clips());
        window.set_child(*row);
        window.set_default_size(700, 160);
        window.present();
        // Mapped is not enough: the tests read positions and sizes, so the row must also have been
        // given a width.
        ASSERT_TRUE(iterateUntil([&] { return row->get_mapped() && row->get_width() > 0; }));
    }
    void TearDown() override {
        // The child leaves the window before it is destroyed. The scratch folder goes last, when
        // no tile is left that could still ask for a thumbnail from it.
        window.unset_child();
        row.reset();
        window.destroy();
        fs::remove_all(scratch);
    }

    // A 64x36 PNG of one colour.
    fs::path png(const std::string& name) {
        auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, 64, 36);
        auto cairo = Cairo::Context::create(surface);
        cairo->set_source_rgb(0.9, 0.2, 0.1);
        cairo->paint();
        const fs::path file = scratch / name;
        surface->write_to_png(file.string());
        return file;
    }
    std::string uri(const fs::path& file) { return "file://" + file.string(); }

    // Carries out the engine's oldest held import with the real importer.
    void importHeld(const fs::path& source) {
        // The drop or the chooser only starts things off; the import reaches the engine later,
        // while the model's main loop is run.
        ASSERT_TRUE(settleWith(harness.main, [&] { return !harness.engine->clipImports.empty(); }));
        // Taken off the list before it is called, so the list no longer holds it when the model
        // reacts, and no import is completed twice.
        auto completion = std::move(harness.engine->clipImports.front());
        harness.engine->clipImports.erase(harness.engine->clipImports.begin());
        // A conversion that fails travels through the same completion as one that succeeds, which
        // is how the empty and oversized files below reach the model as failures.
        completion(Outcome<BroadcastClip>::of(
            [&] { return BroadcastClipImporter::convert(source, scratch / "Clips"); }));
    }
    bool importing(int slot) { return harness.model().clips().clipImports()->contains(slot); }
    std::string value(Gtk::Widget& widget) {
        std::string shown;
        // The accessible value can only be compared, not read, so each known text is tried in
        // turn. The result is empty when none fits, as when the tile gives a loaded clip's title
        // as its value.
        for (const char* text : {"Empty", "Loading", "Preparing", "Playing"}) {
            if (accessibleMismatch(widget, Gtk::Accessible::Property::VALUE_TEXT, text).empty()) {
                shown = text;
            }
        }
        return shown;
    }

    // Declared first and so destroyed last, after the row that uses its model.
    ModelHarness harness;
    fs::path scratch;
    Gtk::Window window;
    std::unique_ptr<MonitorMediaRow> row;
};

TEST_F(MonitorMediaRowTest, OneLocalPictureDroppedLoadsAndShowsItsThumbnail) {
    harness.runWithAppliedInputs();
    // Slots count from zero and captions from one, so slot 1 is "Clip 2".
    MonitorClipTile& tile = row->clip(1);
    EXPECT_EQ(tile.caption().get_text(), "Clip 2");
    EXPECT_EQ(value(tile), "Empty");
    const fs::path picture = png("Team Logo.png");
    ASSERT_TRUE(dropFiles(*tile.dropTarget(), {uri(picture)}));
    // From here the import is held by the engine, and the tile stays in its loading state until
    // `importHeld` below.
    ASSERT_TRUE(settleWith(harness.main, [&] { return !harness.engine->clipImports.empty(); }));
    EXPECT_EQ(tile.subtitle().get_text(), "Loading…");
    EXPECT_EQ(value(tile), "Loading");
    EXPECT_FALSE(tile.get_sensitive());
    screenshot(*row, "media-row-loading");
    importHeld(picture);
    ASSERT_TRUE(settleWith(harness.main, [&] { return !importing(1); }));
    const auto& clip = harness.model().clips().clipSlots()->at(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->title, "Team Logo");
    EXPECT_EQ(accessibleMismatch(tile, Gtk::Accessible::Property::VALUE_TEXT, "Team Logo"), "");
    EXPECT_EQ(tile.get_tooltip_text(),
              "Team Logo. Click to play. Right-click to replace or clear.");
    // The thumbnail arrives after the clip itself, so the picture replaces the symbol only some
    // turns of the main loop later.
    ASSERT_TRUE(iterateUntil([&] { return tile.image().get_visible(); }));
    EXPECT_FALSE(tile.symbol().is_visible());
    const auto shot = screenshot(*row, "media-row-loaded");
    // The thumbnail's red shows in the tile's picture area.
    const auto area = tile.image().get_allocation();
    double x = 0, y = 0;
    // The screenshot is of the whole row, so the centre of the picture is converted from the
    // image's coordinates to the row's.
    tile.image().translate_coordinates(*row, area.get_width() / 2.0, area.get_height() / 2.0, x, y);
    // The colour `png` paints, in eight bits: 0.9 × 255 = 229.5 becomes e6, 0.2 × 255 = 51 is 33,
    // and 0.1 × 255 = 25.5 becomes 1a.
    EXPECT_TRUE(sameColour(pixelAt(shot, int(x), int(y)), 0xe6331a))
        << std::hex << pixelAt(shot, int(x), int(y));
    // Drawn again, the picture comes from the cache.
    const int reads = row->thumbnails().reads();
    // Both counters are taken before the refresh. A further answer with no further read shows that
    // the file was not opened again.
    const int answered = row->thumbnails().answered();
    tile.refresh();
    ASSERT_TRUE(iterateUntil([&] { return row->thumbnails().answered() > answered; }));
    EXPECT_EQ(row->thumbnails().reads(), reads);
    EXPECT_TRUE(tile.image().get_visible());
    // A click plays it.
    click(tile);
    // The engine is given the zero-based slot and the URL of the converted clip, not the path of
    // the dropped picture.
    EXPECT_EQ(harness.engine->callsStartingWith("toggleClip"),
              std::vector<std::string>{"toggleClip 1 " + clip->url.string()});
}

TEST_F(MonitorMediaRowTest, DropsOtherThanOneLocalFileOnAFreeSlotAreRefused) {
    harness.runWithAppliedInputs();
    const fs::path a = png("a.png"), b = png("b.png");
    MonitorClipTile& tile = row->clip(0);
    // Refused in turn: two files at once, an address that is not a local file, and an empty list.
    EXPECT_FALSE(dropFiles(*tile.dropTarget(), {uri(a), uri(b)}));
    EXPECT_FALSE(dropFiles(*tile.dropTarget(), {"https://example.invalid/clip.png"}));
    EXPECT_FALSE(dropFiles(*tile.dropTarget(), {}));
    // A slot whose import still runs takes nothing more.
    ASSERT_TRUE(dropFiles(*tile.dropTarget(), {uri(a)}));
    ASSERT_TRUE(settleWith(harness.main, [&] { return !harness.engine->clipImports.empty(); }));
    EXPECT_FALSE(dropFiles(*tile.dropTarget(), {uri(b)}));
    // Still one import, so the refused drops never got as far as the engine.
    EXPECT_EQ(harness.engine->callsStartingWith("importBroadcastClip").size(), 1u);
    // A playing slot takes nothing either.
    importHeld(a);
    ASSERT_TRUE(settleWith(harness.main, [&] { return !importing(0); }));
    EngineStatus status = harness.healthyStatus();
    // The slot is optional, so 0 means the first slot is on the picture, not that none is.
    status.clips.visualSlot = 0;
    harness.report(status);
    EXPECT_EQ(value(tile), "Playing");
    EXPECT_TRUE(tile.has_css_class("on-program"));
    screenshot(*row, "media-row-playing");
    EXPECT_FALSE(dropFiles(*tile.dropTarget(), {uri(b)}));
    EXPECT_EQ(harness.engine->callsStartingWith("importBroadcastClip").size(), 1u);
}

TEST_F(MonitorMediaRowTest, AFolderOrAFileOfNoOrTooManyBytesLeavesThePreviousClip) {
    harness.runWithAppliedInputs();
    const fs::path kept = png("kept.png");
    MonitorClipTile& tile = row->clip(2);
    ASSERT_TRUE(dropFiles(*tile.dropTarget(), {uri(kept)}));
    importHeld(kept);
    ASSERT_TRUE(settleWith(harness.main, [&] { return !importing(2); }));
    // Kept by value to compare with the slot after each failed import.
    const auto before = harness.model().clips().clipSlots()->at(2);
    ASSERT_TRUE(before);

    const fs::path empty = scratch / "empty.png";
    std::ofstream(empty).close();
    const fs::path huge = scratch / "huge.mov";
    { std::ofstream(huge).close(); }
    // Extends the file to one byte over the limit, the smallest size that must fail, without
    // writing its contents from here.
    fs::resize_file(huge, BroadcastClipImporter::maximumBytes + 1);
    const std::string failure =
        "Clip 3 could not load. Use a local JPG/PNG, or video/audio up to 30 seconds and 150 MB. "
        "The previous clip is unchanged.";
    for (const fs::path& file : {empty, huge}) {
        // Without this, the notice left by the empty file would satisfy the check for the huge
        // one, as both give the same text.
        harness.model().notices().clear(NoticeSource::clips);
        // The drop itself is accepted; size is judged only in the import.
        ASSERT_TRUE(dropFiles(*tile.dropTarget(), {uri(file)})) << file;
        importHeld(file);
        ASSERT_TRUE(settleWith(harness.main, [&] { return !importing(2); }));
        EXPECT_EQ(harness.model().notices().of(NoticeSource::clips), failure) << file;
        EXPECT_EQ(harness.model().clips().clipSlots()->at(2), before) << file;
    }
    // A folder is looked at before any import starts.
    harness.model().notices().clear(NoticeSource::clips);
    // Counted beforehand, because the three imports above are already among the engine's calls.
    const std::size_t imports = harness.engine->callsStartingWith("importBroadcastClip").size();
    ASSERT_TRUE(dropFiles(*tile.dropTarget(), {uri(scratch)}));
    // Waits for the notice and not for a held import, since a folder never gives one.
    ASSERT_TRUE(settleWith(harness.main, [&] {
        return harness.model().notices().of(NoticeSource::clips).has_value();
    }));
    EXPECT_EQ(harness.model().notices().of(NoticeSource::clips), failure);
    EXPECT_EQ(harness.engine->callsStartingWith("importBroadcastClip").size(), imports);
    EXPECT_EQ(harness.model().clips().clipSlots()->at(2), before);
}

TEST_F(MonitorMediaRowTest, TheContextMenuFollowsTheSlotAndAnUpdateSession) {
    MonitorClipTile& tile = row->clip(3);
    // Stopped: an empty slot still opens the panel; nothing to remove.
    EXPECT_TRUE(tile.get_sensitive());
    EXPECT_TRUE(tile.loadAction()->get_enabled());
    EXPECT_FALSE(tile.removeAction()->get_enabled());
    click(tile);
    // A click on an empty slot asks for a file instead of playing; the request is held until the
    // test answers it.
    ASSERT_EQ(harness.chooser->requests.size(), 1u);
    EXPECT_EQ(harness.chooser->requests[0].mediaTypes,
              (std::vector<std::string>{"image/png", "image/jpeg", "video/*", "audio/*"}));
    const fs::path picture = png("menu.png");
    // Answers the held request with a path, after which the import runs as it does for a drop.
    harness.chooser->choices[0](picture);
    importHeld(picture);
    ASSERT_TRUE(settleWith(harness.main, [&] { return !importing(3); }));
    // Loaded while stopped: the tile cannot play it, the menu can replace and remove it.
    EXPECT_FALSE(tile.get_sensitive());
    EXPECT_TRUE(tile.loadAction()->get_enabled());
    EXPECT_TRUE(tile.removeAction()->get_enabled());
    // During an update session, removing stays and loading goes.
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(tile.loadAction()->get_enabled());
    EXPECT_TRUE(tile.removeAction()->get_enabled());
    // Ended before the next step, so that the disabled actions there can be put down to preparing
    // alone.
    harness.model().broadcast().setUpdateSessionActive(false);
    // Preparing: neither.
    harness.runWithAppliedInputs();
    EngineStatus status = harness.healthyStatus();
    // The same slot as `tile`, which is `clip(3)`.
    status.clips.preparingVisual = 3;
    harness.report(status);
    EXPECT_EQ(value(tile), "Preparing");
    EXPECT_EQ(tile.subtitle().get_text(), "Preparing…");
    EXPECT_FALSE(tile.loadAction()->get_enabled());
    EXPECT_FALSE(tile.removeAction()->get_enabled());
    screenshot(*row, "media-row-preparing");
    // A status without the preparing slot enables removal again, which the next line needs.
    harness.report(harness.healthyStatus());
    tile.removeAction()->activate();
    EXPECT_FALSE(harness.model().clips().clipSlots()->at(3));
    EXPECT_EQ(value(tile), "Empty");
    screenshot(*row, "media-row-empty");
}

TEST_F(MonitorMediaRowTest, TheWaitingTileShowsTheScreenOnlyWhileNoClipHoldsThePicture) {
    MonitorMediaTile& waiting = row->waiting();
    EXPECT_FALSE(waiting.get_sensitive());
    EXPECT_EQ(waiting.subtitle().get_text(), "Starting soon");
    harness.runWithAppliedInputs();
    EXPECT_TRUE(waiting.get_sensitive());
    EXPECT_EQ(accessibleMismatch(waiting, Gtk::Accessible::Property::VALUE_TEXT, "Hidden"), "");
    click(waiting);
    // The click only sends a request. What the tile displays is then tested through the statuses
    // reported below.
    EXPECT_EQ(harness.engine->callsStartingWith("setPregame").size(), 1u);
    EngineStatus status = harness.healthyStatus();
    status.pregame = true;
    harness.report(status);
    EXPECT_EQ(accessibleMismatch(waiting, Gtk::Accessible::Property::VALUE_TEXT, "Displayed"), "");
    EXPECT_TRUE(waiting.has_css_class("on-program"));
    screenshot(*row, "media-row-waiting-displayed");
    // `pregame` stays true here: a clip that holds the picture outranks the waiting screen, and
    // the tile reads "Hidden" although the screen is still on.
    status.clips.visualSlot = 0;
    harness.report(status);
    EXPECT_EQ(accessibleMismatch(waiting, Gtk::Accessible::Property::VALUE_TEXT, "Hidden"), "");
    EXPECT_FALSE(waiting.has_css_class("on-program"));
    // A replay being captured disables it.
    status.clips.visualSlot.reset();
    // The clip is gone again by now, so the capture alone accounts for the disabled tile.
    status.replay.capturing = true;
    harness.report(status);
    EXPECT_FALSE(waiting.get_sensitive());
}

// Waits until `widget` has been laid out `frames` more frames.
void framesPass(Gtk::Widget& widget, int frames) {
    int ticks = 0;
    // Returning true keeps the callback for the next frame. It counts into a local variable, so it
    // has to be removed before this function returns.
    const guint tick = widget.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
        ++ticks;
        return true;
    });
    // The result is dropped, so frames that fail to come are noticed only by the caller's own
    // checks.
    iterateUntil([&] { return ticks >= frames; });
    widget.remove_tick_callback(tick);
}

// In a tile too short for the symbol above two lines of words, as at the window's minimum size,
// the tile keeps its "tv" symbol and shows its words whole on one line, both inside the picture.
TEST_F(MonitorMediaRowTest, TheWaitingTileKeepsItsSymbolAndWholeWordsInASmallPicture) {
    MonitorMediaTile& waiting = row->waiting();
    const auto inside = [&](const Gtk::Widget& part) {
        graphene_rect_t bounds, picture;
        auto* tile = GTK_WIDGET(waiting.gobj());
        // Both rectangles are taken relative to the tile, so their edges can be compared directly.
        // If either can't be computed, the part counts as not inside.
        if (!gtk_widget_compute_bounds(const_cast<GtkWidget*>(part.gobj()), tile, &bounds) ||
            !gtk_widget_compute_bounds(const_cast<GtkWidget*>(waiting.picture().gobj()), tile,
                                       &picture)) {
            return false;
        }
        // Only top and bottom are compared; whether the words fit across is covered by the
        // ellipsis check below.
        return bounds.origin.y >= picture.origin.y &&
               bounds.origin.y + bounds.size.height <= picture.origin.y + picture.size.height;
    };
    // The roomy width comes first, so the second pass also tests shrinking a row that has already
    // been laid out.
    for (int width : {700, 420}) {
        SCOPED_TRACE(width);
        window.set_default_size(width, 160);
        // The picture is 16:9 from the first layout at a width; the words fit themselves after.
        ASSERT_TRUE(iterateUntil([&] {
            const Gtk::Widget& picture = waiting.picture();
            // An idle main context shows that no layout work is waiting to run; the width alone
            // could be met while the tile is still settling.
            return row->get_width() <= width && picture.get_width() > 0 &&
                   !g_main_context_pending(nullptr);
        }));
        const Gtk::Widget& picture = waiting.picture();
        // Whole-number division rounds down, so one pixel either way is allowed: a width of 100
        // gives 900 / 16 = 56, and heights from 55 to 57 pass.
        EXPECT_LE(std::abs(picture.get_height() - picture.get_width() * 9 / 16), 1);
        // The words and the captions fit themselves a frame or two after their allocation.
        framesPass(*row, 5);
        view_test::screenshot(*row, "media-row-" + std::to_string(width));
        const Gtk::Label& words = waiting.subtitle();
        EXPECT_EQ(words.get_text(), "Starting soon");
        EXPECT_TRUE(words.get_visible());
        EXPECT_TRUE(inside(words));
        EXPECT_FALSE(words.get_layout()->is_ellipsized());
        EXPECT_TRUE(waiting.symbol().get_visible());
        EXPECT_TRUE(inside(waiting.symbol()));
        // "Starting soon" never breaks into "Starting" over "soon".
        EXPECT_EQ(words.get_layout()->get_line_count(), 1);
    }
}

// Below the minimum window's row the captions shrink rather than lose their slot number.
TEST_F(MonitorMediaRowTest, EveryCaptionShowsWholeInANarrowRow) {
    window.set_default_size(420, 160);
    // The row's captions are the waiting tile's and one for each clip slot, numbered from 0 to
    // `slotCount` - 1.
    std::vector<const Gtk::Label*> captions{&row->waiting().caption()};
    for (int slot = 0; slot < ClipSlots::slotCount; ++slot) {
        captions.push_back(&row->clip(slot).caption());
    }
    const auto whole = [&] {
        for (const Gtk::Label* caption : captions) {
            if (caption->get_layout()->is_ellipsized()) return false;
        }
        return true;
    };
    // The fixture opened the row at 700, so this waits for the narrower layout to arrive before
    // any caption is judged.
    ASSERT_TRUE(iterateUntil([&] { return row->get_width() <= 420; }));
    // A caption takes its size a frame or two after its allocation.
    framesPass(*row, 5);
    EXPECT_TRUE(whole());
}

TEST_F(MonitorMediaRowTest, ChoosingTheSelectedBreakMessageChangesNothing) {
    WaitingSourceControls controls(harness.model().broadcast(), harness.model().content());
    // The window holds one child, so the fixture's row makes way for the controls.
    window.unset_child();
    window.set_child(controls);
    ASSERT_TRUE(iterateUntil([&] { return controls.get_width() > 0; }));
    const std::size_t before = harness.engine->callsStartingWith("setBreakMessage").size();
    // This message is already the selected one, so the click must not send the engine another
    // call. Choosing a different one must send exactly one.
    click(controls.chip(BreakMessage::startingSoon));
    EXPECT_EQ(harness.engine->callsStartingWith("setBreakMessage").size(), before);
    click(controls.chip(BreakMessage::intermission));
    EXPECT_EQ(harness.model().content().breakMessage().get(), BreakMessage::intermission);
    EXPECT_EQ(harness.engine->callsStartingWith("setBreakMessage").size(), before + 1);
    EXPECT_TRUE(controls.chip(BreakMessage::intermission).look().selected);
    EXPECT_FALSE(controls.chip(BreakMessage::startingSoon).look().selected);
    screenshot(controls, "waiting-source-controls");
    harness.model().broadcast().setUpdateSessionActive(true);
    EXPECT_FALSE(controls.chips().get_sensitive());
    // The controls are a local of this test, so the window has to release them before they go out
    // of scope.
    window.unset_child();
}

}  // namespace
}  // namespace quelvo::window_test
