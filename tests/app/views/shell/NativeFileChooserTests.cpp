/*
 * Drives the GTK file dialog through NativeFileChooser and checks what its callback receives when
 * the panel is confirmed, cancelled or refused. The fixture opens a panel, turns the main loop
 * until it is on screen, sends it a dialog response and gathers the answers in one vector. The
 * loop is turned by hand because the panel, its folder reading and its answer arrive through it.
 * The mapping from response and file to answer is also checked directly, without a panel. The save
 * tests follow the proposed name and the folder a later save starts in.
 */
#include "views/shell/NativeFileChooser.hpp"

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <chrono>
#include <optional>
#include <vector>

#include "app/views/ViewProbe.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::shell_test {
namespace {

using Chosen = FileChoice;

// The real panel under the test display: GTK's own dialog, since no portal runs here.
class NativeFileChooserTest : public ::testing::Test {
  protected:
    // GTK must be ready before the fixture builds its Gtk::Window member, so this runs once for
    // the suite and not in a test body. The second call fills gtkmm's wrapper tables, which no
    // Gtk::Application does here and which Glib::wrap relies on.
    static void SetUpTestSuite() {
        gtk_init();
        Gtk::init_gtkmm_internals();
    }
    // Runs the main loop until `done` holds, at most `limit` of real time.
    static bool spin(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // A steady clock keeps the limit in force even if the system time is changed during the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tried before the deadline, so one that already holds succeeds without
        // turning the loop.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The turn must not block. With nothing pending it returns at once and the deadline is
            // looked at again, where a blocking turn could sleep past the limit.
            g_main_context_iteration(nullptr, FALSE);
        }
        return true;
    }
    // A failed assertion here leaves this helper but not the calling test, which goes on with a
    // fatal failure recorded.
    void open() {
        chooser.chooseFile({"Choose a still", {"video/*", "image/png"}, false, ""},
                           [this](Chosen file) { answers.push_back(std::move(file)); });
        ASSERT_TRUE(spin([] { return view_test::shownFilePanel() != nullptr; }))
            << "no panel opened";
    }
    // Stands for pressing a dialog button. The answers must be empty beforehand, or the wait ends
    // at once on an older answer.
    void respond(int response) {
        gtk_dialog_response(GTK_DIALOG(view_test::shownFilePanel()), response);
        ASSERT_TRUE(spin([this] { return !answers.empty(); })) << "the panel gave no answer";
    }

    // Declared before the chooser and so destroyed after it, because the chooser's callback hands
    // out this window's address as the parent.
    Gtk::Window window;
    NativeFileChooser chooser{[this] { return &window; }};
    std::vector<Chosen> answers;
};

TEST_F(NativeFileChooserTest, TheConfirmedFileIsTheChoice) {
    peers::TemporaryFolder folder;
    const std::filesystem::path still = folder.write("Still.png", "picture");
    open();
    GtkWindow* dialog = view_test::shownFilePanel();
    EXPECT_STREQ(gtk_window_get_title(dialog), "Choose a still");
    EXPECT_EQ(gtk_window_get_transient_for(dialog), window.gobj());
    EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog)));
    GtkFileFilter* offered = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    ASSERT_TRUE(offered);
    // Written out with a name only; the name changes nothing of what it matches.
    gtk_file_filter_set_name(offered, "offered");
    // A GTK filter has no getter for its rules, so they are read from its serialised form. The
    // print leaves out type annotations but puts strings in single quotes, which is why the
    // searches below include the quotes.
    GVariant* filter = gtk_file_filter_to_gvariant(offered);
    gchar* text = g_variant_print(filter, FALSE);
    EXPECT_NE(std::string(text).find("'video/*'"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("'image/png'"), std::string::npos) << text;
    g_free(text);
    g_variant_unref(filter);

    GFile* file = g_file_new_for_path(still.c_str());
    ASSERT_TRUE(gtk_file_chooser_set_file(GTK_FILE_CHOOSER(dialog), file, nullptr));
    g_object_unref(file);
    // The dialog selects the file once it has read its folder.
    ASSERT_TRUE(spin([&] {
        // This hands over a new reference on each turn, or null while nothing is selected, so it
        // is released before the condition returns.
        GFile* selected = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
        if (!selected) return false;
        gchar* path = g_file_get_path(selected);
        const bool chosen = path && still == path;
        g_free(path);
        g_object_unref(selected);
        return chosen;
    })) << "the file was never selected";
    respond(GTK_RESPONSE_ACCEPT);
    // Comparing the whole vector also shows that the callback ran once.
    EXPECT_EQ(answers, std::vector<Chosen>{still});
}

// Calls the mapping directly, since a response without a file or with a remote one is hard to
// bring about in a real dialog. The cancelled row carries a local file on purpose: the response
// decides, and the file must not turn a cancel into a choice.
TEST_F(NativeFileChooserTest, AConfirmedAnswerWithoutALocalFileIsAFailureAndOthersCancel) {
    const Glib::RefPtr<Gio::File> local = Gio::File::create_for_path("/tmp/Still.png");
    // Making a file from a URI does no input or output, so nothing is contacted.
    const Glib::RefPtr<Gio::File> remote = Gio::File::create_for_uri("sftp://gym/Still.png");
    const struct {
        const char* label;
        int response;
        Glib::RefPtr<Gio::File> file;
        Chosen choice;
    } rows[] = {
        {"confirmed", GTK_RESPONSE_ACCEPT, local, std::filesystem::path("/tmp/Still.png")},
        {"confirmed without a file", GTK_RESPONSE_ACCEPT, nullptr, FileChoice::failure()},
        {"confirmed on another place", GTK_RESPONSE_ACCEPT, remote, FileChoice::failure()},
        {"cancelled", GTK_RESPONSE_CANCEL, local, std::nullopt},
        {"closed", GTK_RESPONSE_DELETE_EVENT, nullptr, std::nullopt},
    };
    for (const auto& row : rows) {
        const FileChoice choice = NativeFileChooser::answerOf(row.response, row.file);
        EXPECT_EQ(choice, row.choice) << row.label;
        // Compared on its own so that a failure and a plain cancel are told apart whatever the
        // equality above covers.
        EXPECT_EQ(choice.failed(), row.choice.failed()) << row.label;
    }
}

TEST_F(NativeFileChooserTest, ASavePanelProposesTheNameItWasGiven) {
    chooser.chooseFile({"Export the scoring record",
                        {"application/json"},
                        true,
                        "5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b-scoring.json"},
                       [this](Chosen file) { answers.push_back(std::move(file)); });
    ASSERT_TRUE(spin([] { return view_test::shownFilePanel() != nullptr; })) << "no panel opened";
    auto* dialog = GTK_FILE_CHOOSER(view_test::shownFilePanel());
    EXPECT_EQ(gtk_file_chooser_get_action(dialog), GTK_FILE_CHOOSER_ACTION_SAVE);
    // The name is what stands in the panel's entry; no such file has to exist. The string belongs
    // to the caller.
    gchar* name = gtk_file_chooser_get_current_name(dialog);
    EXPECT_STREQ(name, "5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b-scoring.json");
    g_free(name);
    respond(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(answers, std::vector<Chosen>{std::nullopt});
}

TEST_F(NativeFileChooserTest, CancellingChoosesNothingAndASecondPanelWaitsForTheFirst) {
    open();
    chooser.chooseFile({"Another", {"image/png"}, false, ""},
                       [this](Chosen file) { answers.push_back(std::move(file)); });
    // The main loop is not turned between the request and this check, so the refusal arrives
    // inside the call itself.
    EXPECT_EQ(answers, std::vector<Chosen>{std::nullopt}) << "refused while one is open";
    EXPECT_STREQ(gtk_window_get_title(view_test::shownFilePanel()), "Choose a still");
    // Without this the refusal's answer would satisfy the wait in respond before the first panel
    // had answered.
    answers.clear();
    respond(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(answers, std::vector<Chosen>{std::nullopt});
    // Answered, the next panel opens.
    open();
    EXPECT_FALSE(HasFatalFailure());
}

// The folder a panel shows now, as a path.
std::string currentFolder(GtkWindow* panel) {
    // Both the folder and its path can be null, and the result is then an empty string. g_free
    // accepts null but g_object_unref does not, hence the single test further down.
    GFile* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(panel));
    char* path = folder ? g_file_get_path(folder) : nullptr;
    std::string shown = path ? path : "";
    g_free(path);
    if (folder) g_object_unref(folder);
    return shown;
}

// A titled save panel says why it asks above its files, and starts in the documents folder,
// then in the folder the last save went to.
TEST_F(NativeFileChooserTest, ATitledSavePanelExplainsItselfAndStartsWhereTheLastSaveWent) {
    peers::TemporaryFolder folder;
    // With a fifth field the window takes that as its title, and the first field becomes the
    // explaining text inside the panel. Without one, as in open, the first field is the title.
    const FileChooser::Request request{
        "Save a report to share.", {"application/json"}, true, "Report.json", "Save Report"};
    chooser.chooseFile(request, [this](Chosen file) { answers.push_back(std::move(file)); });
    ASSERT_TRUE(spin([] { return view_test::shownFilePanel() != nullptr; })) << "no panel opened";
    GtkWindow* panel = view_test::shownFilePanel();
    EXPECT_STREQ(gtk_window_get_title(panel), "Save Report");
    EXPECT_TRUE(view_test::shows(*Glib::wrap(GTK_WIDGET(panel)), "Save a report to share."));
    // The panel reads the folder it starts in once it shows.
    const auto shownIn = [](const std::filesystem::path& expected) {
        return spin([&] { return currentFolder(view_test::shownFilePanel()) == expected; });
    };
    EXPECT_TRUE(shownIn(NativeFileChooser::documentsFolder()));
    GFile* chosen = g_file_new_for_path(folder.path().c_str());
    // Plays the user moving to another folder before saving.
    ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(panel), chosen, nullptr));
    g_object_unref(chosen);
    // The accept has to wait for the move, because the expected answer is this folder joined with
    // the proposed name.
    ASSERT_TRUE(shownIn(folder.path()));
    respond(GTK_RESPONSE_ACCEPT);
    EXPECT_EQ(answers, std::vector<Chosen>{folder.path() / "Report.json"});

    answers.clear();
    chooser.chooseFile(request, [this](Chosen file) { answers.push_back(std::move(file)); });
    ASSERT_TRUE(spin([] { return view_test::shownFilePanel() != nullptr; })) << "no panel opened";
    // The request is the same as the first, so the new starting folder comes from the save
    // confirmed in between.
    EXPECT_TRUE(shownIn(folder.path())) << currentFolder(view_test::shownFilePanel());
    respond(GTK_RESPONSE_CANCEL);
}

}  // namespace
}  // namespace quelvo::shell_test
