/*
 * Exercises the editor for one team of a broadcast: its colours, name, mascot, logo and the
 * library of saved teams. The editor reads and writes the fixture's team through a binding, so
 * tests change widgets and then inspect that team, the library and the status line. File panels
 * are held open by a double until a test answers them, and the library is kept in a temporary
 * folder. Starting values for the team must be set before present(), which builds the editor.
 */
#include "views/newbroadcast/BroadcastTeamEditor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "app/model/DesktopDoubles.hpp"
#include "app/views/ViewProbe.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "model/FileChooser.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using view_test::button;
using view_test::click;
using view_test::find;
using view_test::shows;

// Channels run from 0 to 1 and the colour is always opaque.
Gdk::RGBA rgba(double red, double green, double blue) {
    Gdk::RGBA colour;
    colour.set_rgba(red, green, blue, 1);
    return colour;
}

// What a picker with 16-bit channels hands over.
double sixteenBit(int channel) {
    return channel / 65535.0;
}

// A PNG picture of `side` pixels, drawn with Cairo.
fs::path pngFile(const peers::TemporaryFolder& folder, const std::string& name, int side) {
    auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, side, side);
    auto context = Cairo::Context::create(surface);
    context->set_source_rgb(0.1, 0.5, 0.9);
    context->paint();
    const fs::path file = folder.path() / name;
    surface->write_to_png(file.string());
    return file;
}

// A dropped file list, as a drag from the file manager brings it.
struct DroppedFiles {
    explicit DroppedFiles(const std::vector<Glib::RefPtr<Gio::File>>& files) {
        GSList* list = nullptr;
        // The list borrows each file without adding a reference; the files stay alive through the
        // vector while the list is built.
        for (const auto& file : files) list = g_slist_append(list, file->gobj());
        value.init(GDK_TYPE_FILE_LIST);
        // The file list made here takes its own references, and the value takes over that file
        // list and frees it later. Freeing the GSList afterwards releases only its links.
        g_value_take_boxed(value.gobj(), gdk_file_list_new_from_list(list));
        g_slist_free(list);
    }
    Glib::ValueBase value;
};

class BroadcastTeamEditorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { view_test::startGtk(); }
    void TearDown() override {
        // The editor's binding points into this fixture, and the editor is given the library and
        // the chooser. It is therefore deleted here, before any of those members are destroyed.
        window.unset_child();
        editor.reset();
        window.destroy();
    }

    BroadcastTeamEditor& present() {
        // The binding returns a copy of the fixture's team and stores each edited copy back, so
        // `team` always holds the editor's latest result. The chooser is passed by pointer and
        // outlives the editor.
        editor = std::make_unique<BroadcastTeamEditor>(
            "Home team",
            ViewBinding<LocalTeamProfile>{[this] { return team; },
                                          [this](LocalTeamProfile edited) { team = edited; }},
            library, &chooser);
        window.add_css_class("quelvo-workspace");
        window.set_child(*editor);
        window.set_default_size(380, -1);
        window.present();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a window that never
        // maps is recorded as a failure and the test goes on.
        EXPECT_TRUE(view_test::iterateUntil([&] { return editor->get_mapped(); }));
        return *editor;
    }
    // Setting the colour from code does not emit color-set, which GTK sends only when the user
    // picks. Without the explicit signal the editor would not hear of the new colour.
    void pick(Gtk::ColorButton& well, const Gdk::RGBA& colour) {
        well.set_rgba(colour);
        g_signal_emit_by_name(well.gobj(), "color-set");
    }
    // A missing entry ends only this helper, not the calling test, though the test is still marked
    // as failed.
    void type(const std::string& name, const std::string& text) {
        auto* entry = dynamic_cast<Gtk::Entry*>(find(*editor, name));
        ASSERT_TRUE(entry) << name;
        entry->set_text(text);
    }
    // Puts a complete team into the library without going through the editor. The returned copy
    // lets a test compare identity and colours later.
    LocalTeamProfile savedTeam(const std::string& name) {
        LocalTeamProfile saved;
        saved.name = name;
        saved.mascot = "Birds";
        saved.primary = "#102030";
        saved.secondary = "#A0B0C0";
        library.save(saved);
        return saved;
    }
    std::string status() const { return editor->status().get_text(); }

    peers::TemporaryFolder folder;
    // Pictures and other input files go into a folder of their own, apart from the library's file.
    peers::TemporaryFolder files;
    // Needs `folder` to exist already, so it must stay declared after it. Each test has its own
    // fixture and so starts with no saved teams.
    LocalTeamLibrary library{folder.path() / "teams.json"};
    LocalTeamProfile team;
    model_test::HeldFileChooser chooser;
    Gtk::Window window;
    std::unique_ptr<BroadcastTeamEditor> editor;
};

TEST_F(BroadcastTeamEditorTest, APickedColourBecomesItsTextFromTheToolkitsComponents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    present();
    // For the 16-bit row, 65535 / 255 = 257. 0x1A1A is 6682 = 26 · 257, exactly 1A. 0x8000 gives
    // 127.502 and rounds up to 80, while 0x7FFF gives 127.498 and rounds down to 7F.
    const struct {
        const char* label;
        Gdk::RGBA colour;
        std::string text;
    } rows[] = {
        // 25.5 rounds up to 26, 51 stays, 76.5 rounds up to 77.
        {"tenths", rgba(0.1, 0.2, 0.3), "#1A334D"},
        {"16-bit channels", rgba(sixteenBit(0x1A1A), sixteenBit(0x8000), sixteenBit(0x7FFF)),
         "#1A807F"},
        {"extremes", rgba(1, 0, 1), "#FF00FF"},
        // A colour that cannot be converted leaves the text as it was.
        {"not a colour", rgba(nan, 0.2, 0.3), "#FF00FF"},
    };
    // The rows share one team and their order matters: the last one expects the text left by the
    // row before it.
    for (const auto& row : rows) {
        pick(editor->primary(), row.colour);
        EXPECT_EQ(team.primary, row.text) << row.label;
        EXPECT_EQ(team.secondary, LocalTeamProfile::defaultSecondary) << row.label;
    }
    // The other direction of the same check: a pick in the secondary well must not touch the
    // primary colour.
    pick(editor->secondary(), rgba(0.1, 0.2, 0.3));
    EXPECT_EQ(team.secondary, "#1A334D");
    EXPECT_EQ(team.primary, "#FF00FF");
}

TEST_F(BroadcastTeamEditorTest, TheWellsShowTheTeamsColoursAndTheDefaultForAnUnreadableOne) {
    team.primary = "#17365D";
    // A colour name is not readable as a scoreboard colour. The well shows the default instead,
    // but merely showing it must not overwrite the text in the team.
    team.secondary = "navy";
    present();
    const SrgbColor shown = ScoreboardColors::color("#17365D");
    const SrgbColor fallback = ScoreboardColors::color("#091626");
    EXPECT_EQ(editor->primary().get_rgba(), rgba(shown.red, shown.green, shown.blue));
    EXPECT_EQ(editor->secondary().get_rgba(), rgba(fallback.red, fallback.green, fallback.blue));
    EXPECT_EQ(team.secondary, "navy");
}

TEST_F(BroadcastTeamEditorTest, ABlankNameCannotBeSavedAndASurroundedOneIsSavedTrimmed) {
    present();
    Gtk::Button& save = button(*editor, "Save team on this computer");
    Gtk::Widget* forget = find(*editor, "Forget saved Home team");
    ASSERT_TRUE(forget);
    EXPECT_FALSE(forget->get_visible());
    // Spaces, a newline and a tab count as blank, not just an empty text.
    type("Home team name", " \n\t ");
    EXPECT_FALSE(save.get_sensitive());
    type("Home team name", "  North  ");
    type("Home team mascot", "Owls");
    EXPECT_TRUE(save.get_sensitive());
    click(save);
    ASSERT_EQ(library.teams().size(), 1u);
    EXPECT_EQ(library.teams()[0].name, "North");
    // The save gives the edited team the identity of its library entry. That link is what turns
    // the button into an update and makes the forget button appear.
    EXPECT_EQ(library.teams()[0].id, team.id);
    EXPECT_EQ(save.get_label(), "Update saved team");
    EXPECT_TRUE(forget->get_visible());
    EXPECT_EQ(status(), BroadcastTeamEditor::savedText);
    EXPECT_TRUE(editor->status().has_css_class("quelvo-secondary"));
    view_test::screenshot(*editor, "team-editor-saved");
}

TEST_F(BroadcastTeamEditorTest, PickingASavedTeamTakesItsIdentitySoASaveReplacesIt) {
    const LocalTeamProfile eagles = savedTeam("Eagles");
    savedTeam("Bears");
    // The draft has no saved counterpart, so nothing can be forgotten until a saved team is
    // picked.
    team.name = "Draft";
    present();
    EXPECT_FALSE(find(*editor, "Forget saved Home team")->get_visible());
    click(button(editor->savedTeams(), "Eagles"));
    // The whole profile is compared, identity included, so picking has to replace the draft and
    // not just copy its name and colours.
    EXPECT_EQ(team, eagles);
    EXPECT_EQ(editor->saveButton().get_label(), "Update saved team");
    EXPECT_TRUE(find(*editor, "Forget saved Home team")->get_visible());
    EXPECT_EQ(dynamic_cast<Gtk::Entry*>(find(*editor, "Home team name"))->get_text(), "Eagles");
    type("Home team name", "Eagles II");
    click(editor->saveButton());
    // Still two teams: the renamed one replaced its entry because the match goes by id and not by
    // name. Bears comes first although it was saved second, so the indices follow the library's
    // order and not the order of saving.
    ASSERT_EQ(library.teams().size(), 2u);
    EXPECT_EQ(library.teams()[0].name, "Bears");
    EXPECT_EQ(library.teams()[1].name, "Eagles II");
    EXPECT_EQ(library.teams()[1].id, eagles.id);
}

TEST_F(BroadcastTeamEditorTest, AnEmptyLibrarySaysSoInTheMenu) {
    present();
    EXPECT_TRUE(shows(editor->savedTeams(), "No saved teams yet"));
    // Saved behind the editor's back, so the menu must pick up the change without the editor being
    // built again.
    savedTeam("Eagles");
    EXPECT_FALSE(shows(editor->savedTeams(), "No saved teams yet"));
    EXPECT_TRUE(find(editor->savedTeams(), "Eagles"));
}

TEST_F(BroadcastTeamEditorTest, ForgettingIsConfirmedAndKeepsTheTeamInTheBroadcast) {
    // The team carries the id of a saved entry, so the save that follows updates it, and the list
    // holds one team after the cancel.
    team = savedTeam("Eagles");
    present();
    click(editor->saveButton());
    ASSERT_EQ(status(), BroadcastTeamEditor::savedText);

    click(button(*editor, "Forget saved Home team"));
    ASSERT_TRUE(editor->removal());
    EXPECT_EQ(editor->removal()->heading().get_text(), "Remove this team from saved teams?");
    EXPECT_EQ(editor->removal()->message().get_text(),
              "This broadcast's current branding will be kept.");
    view_test::screenshot(*editor->removal(), "team-editor-forget");
    // Cancelling leaves both the library and the earlier confirmation text as they were.
    click(editor->removal()->cancelButton());
    EXPECT_EQ(library.teams().size(), 1u);
    EXPECT_EQ(status(), BroadcastTeamEditor::savedText);

    click(button(*editor, "Forget saved Home team"));
    EXPECT_EQ(editor->removal()->confirmButton().get_label(), "Remove saved team");
    // Confirming deletes only the library entry. The broadcast keeps name and colours, but the
    // editor now treats the team as unsaved and clears the old confirmation, which would no longer
    // be true.
    click(editor->removal()->confirmButton());
    EXPECT_TRUE(library.teams().empty());
    EXPECT_EQ(team.name, "Eagles");
    EXPECT_EQ(team.primary, "#102030");
    EXPECT_EQ(editor->saveButton().get_label(), "Save team on this computer");
    EXPECT_FALSE(find(*editor, "Forget saved Home team")->get_visible());
    EXPECT_FALSE(editor->message());
    EXPECT_FALSE(editor->status().get_visible());
}

TEST_F(BroadcastTeamEditorTest, AFailureShowsInPlaceOfTheConfirmationAndAPickClearsBoth) {
    savedTeam("Eagles");
    team.name = "North";
    present();
    click(editor->saveButton());
    ASSERT_EQ(status(), BroadcastTeamEditor::savedText);

    // The error takes over the status line while the earlier message is kept underneath. This is
    // why status() and message() differ here.
    editor->load(files.write("notes.png", "not a picture"));
    EXPECT_EQ(status(), LocalTeamLibrary::logoUnreadable);
    EXPECT_TRUE(editor->status().has_css_class("quelvo-attention"));
    EXPECT_EQ(editor->message(), BroadcastTeamEditor::savedText);
    EXPECT_FALSE(team.logo);

    // One character over the limit. The name itself is fine, yet the save is refused with the same
    // text as for a missing name.
    type("Home team mascot", std::string(LocalTeamLibrary::maxCharacters + 1, 'm'));
    click(editor->saveButton());
    EXPECT_EQ(status(), LocalTeamLibrary::nameNeeded);
    view_test::screenshot(*editor, "team-editor-failed");

    click(button(editor->savedTeams(), "Eagles"));
    EXPECT_FALSE(editor->error());
    EXPECT_FALSE(editor->message());
    EXPECT_FALSE(editor->status().get_visible());
}

TEST_F(BroadcastTeamEditorTest, TheChosenLogoIsLoadedACancelChangesNothingAndAFailureSaysSo) {
    savedTeam("Eagles");
    team.name = "North";
    present();
    click(editor->saveButton());
    // Answers the panel the button opens.
    auto choose = [&](FileChoice answer) {
        // Counting the panels first makes sure the answer goes to the one this click opened and
        // not to one from an earlier call.
        const std::size_t opened = chooser.choices.size();
        click(button(*editor, "Choose logo\u2026"));
        ASSERT_EQ(chooser.choices.size(), opened + 1) << "no panel opened";
        EXPECT_EQ(chooser.requests.back().mediaTypes,
                  (std::vector<std::string>{"image/png", "image/jpeg"}));
        EXPECT_FALSE(chooser.requests.back().save);
        // The double keeps the callback until now, so the panel is answered after the click has
        // returned, as with a real dialog.
        chooser.choices.back()(std::move(answer));
    };

    choose(FileChoice::failure());
    EXPECT_EQ(status(), "Couldn't open that logo.");
    EXPECT_TRUE(editor->status().has_css_class("quelvo-attention"));
    EXPECT_EQ(editor->message(), BroadcastTeamEditor::savedText);
    EXPECT_FALSE(team.logo);
    view_test::screenshot(*editor, "team-editor-chooser-failed");

    // An empty choice stands for a cancelled panel. The error from the previous attempt must stay,
    // since nothing new has happened.
    choose(std::nullopt);
    EXPECT_EQ(status(), "Couldn't open that logo.");
    EXPECT_FALSE(team.logo);

    // A logo that loads clears both the error and the older save message.
    choose(pngFile(files, "crest.png", 64));
    EXPECT_TRUE(team.logo);
    EXPECT_FALSE(editor->error());
    EXPECT_FALSE(editor->message());
}

TEST_F(BroadcastTeamEditorTest, ADropTakesTheFirstFileAndRefusesAWebLink) {
    present();
    const fs::path logo = pngFile(files, "logo.png", 900);
    const fs::path notes = files.write("notes.png", "not a picture");

    // A web address has no local path to read, and an empty list has no first file. Both are
    // refused through the return value alone, without setting an error.
    EXPECT_FALSE(editor->drop(
        DroppedFiles({Gio::File::create_for_uri("https://example.invalid/logo.png")}).value));
    EXPECT_FALSE(editor->drop(DroppedFiles({}).value));
    EXPECT_FALSE(team.logo);
    EXPECT_FALSE(editor->error());

    // The second file is not a picture, so any attempt to read it would leave an error. The
    // absence of one shows that only the first file was used.
    EXPECT_TRUE(editor->drop(
        DroppedFiles({Gio::File::create_for_path(logo), Gio::File::create_for_path(notes)}).value));
    ASSERT_TRUE(team.logo);
    EXPECT_FALSE(editor->error());
    // Decodes the bytes kept in the team, so the width checked is that of the stored logo and not
    // of the 900-pixel file that was dropped.
    auto picture =
        Gdk::Texture::create_from_bytes(Glib::Bytes::create(team.logo->data(), team.logo->size()));
    EXPECT_EQ(picture->get_width(), LocalTeamLibrary::logoSide);
    EXPECT_FALSE(editor->logoPlaceholder().get_visible());
    EXPECT_TRUE(button(*editor, "Remove logo").get_visible());
    view_test::screenshot(*editor, "team-editor-logo");
}

TEST_F(BroadcastTeamEditorTest, LogoDataThatIsNoPictureShowsThePlaceholderAndCanBeRemoved) {
    const std::string junk = "not a picture";
    // Set directly on the team, past the checks a loaded file goes through. The placeholder
    // depends on whether the data can be shown, the remove button on whether there is data at all;
    // otherwise such a logo could not be got rid of.
    team.logo = Bytes(junk.begin(), junk.end());
    present();
    EXPECT_TRUE(editor->logoPlaceholder().get_visible());
    EXPECT_TRUE(shows(*editor, "Drop logo"));
    Gtk::Button& remove = button(*editor, "Remove logo");
    EXPECT_TRUE(remove.get_visible());
    click(remove);
    EXPECT_FALSE(team.logo);
    EXPECT_FALSE(remove.get_visible());
    EXPECT_TRUE(editor->logoPlaceholder().get_visible());
    view_test::screenshot(*editor, "team-editor-empty");
}

// However narrow its column gets, the size hint never starts a line with its dot; what it reads,
// with no-break spaces as spaces, is the hint itself.
TEST_F(BroadcastTeamEditorTest, TheLogoHintKeepsItsDotWithTheWordsBefore) {
    present();
    // A copy, so that trying out widths does not disturb the label on screen.
    const auto layout = editor->logoHint().get_layout()->copy();
    std::string read = layout->get_text();
    // A no-break space takes two bytes in UTF-8, hence the length of 2. Each pass replaces one,
    // and the loop ends when none is left.
    for (std::size_t at; (at = read.find("\u00A0")) != std::string::npos;) read.replace(at, 2, " ");
    EXPECT_EQ(read, "PNG or JPEG \u00B7 10 MB max");
    // From one line down to its widest word, below which any text breaks inside words.
    int full = 0, narrowest = 0, ignored = 0;
    layout->get_pixel_size(full, ignored);
    const auto word = layout->copy();
    // Stream extraction splits at ordinary spaces but not at no-break ones, so words joined by
    // those are measured as one piece. The widest such piece is the narrowest width at which no
    // word has to be broken.
    std::istringstream words(layout->get_text());
    for (std::string each; words >> each;) {
        int width = 0;
        word->set_text(each);
        word->get_pixel_size(width, ignored);
        narrowest = std::max(narrowest, width);
    }
    for (int width = full; width >= narrowest; --width) {
        // Pango measures in units of 1/PANGO_SCALE pixel, so the pixel width has to be multiplied.
        // Every width in the range is tried, since a bad break may show at just a few of them.
        layout->set_width(width * PANGO_SCALE);
        for (const auto& line : layout->get_const_lines()) {
            const std::string shown = layout->get_text().substr(
                std::size_t(line->get_start_index()), std::size_t(line->get_length()));
            EXPECT_NE(shown.rfind("\u00B7", 0), 0u) << width << " px: \"" << shown << '"';
        }
    }
}

}  // namespace
}  // namespace quelvo
