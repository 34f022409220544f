/*
 * Runs the whole application inside the test process and checks how its windows, menus, model and
 * engine behave together. A test builds an ApplicationRun, which starts from empty settings and
 * data, and hands run() a callback that gets the application once the model is ready and again at
 * each engine status change. The callback drives the real widgets and actions, copies what it sees
 * into the test's local variables and asks the application to quit. Most checks come after run()
 * returns, so the start values of those variables decide what a callback that got nowhere looks
 * like.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "../WindowDoubles.hpp"
#include "app/views/ViewProbe.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastMenuContents.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/HealthAttribution.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "peers/PrivateUserFolders.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/UserFolders.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/sheets/BroadcastSettingsView.hpp"
#include "views/shell/NativeFileChooser.hpp"
#include "views/shell/QuelvoMainWindow.hpp"
#include "views/shell/ZorvantaQuelvoApp.hpp"

namespace quelvo::shell_test {
namespace {

// The settings and data of earlier runs go, as on a computer where the application never ran.
void startFresh() {
    // Both folders must already exist, because directory_iterator throws on a missing one. Their
    // entries go and the folders themselves stay.
    for (const std::filesystem::path& home :
         {peers::privateConfigHome(), peers::privateDataHome()}) {
        for (const auto& entry : std::filesystem::directory_iterator(home)) {
            std::filesystem::remove_all(entry.path());
        }
    }
    // GLib keeps the first folders it read.
    EXPECT_EQ(UserFolders::configFolder(), peers::privateConfigHome());
    // If either path differed, the application would read and write outside the folders just
    // emptied, and one run's settings could reach the next. EXPECT records the mismatch and lets
    // the run go on.
    EXPECT_EQ(UserFolders::dataFolder(), peers::privateDataHome());
}

// Runs the application in this process with the given arguments, with settings and data of
// its own; `onChange` sees the model after each change of the engine status. A run that never
// gets there fails after a minute instead of hanging the suite.
class ApplicationRun {
  public:
    explicit ApplicationRun(std::vector<std::string> arguments, InfoDictionary info = {})
        : arguments_(std::move(arguments)) {
        // The folders are emptied before the application is created, so nothing it reads while it
        // is being built can stem from an earlier run.
        startFresh();
        application = ZorvantaQuelvoApp::create(std::move(info));
    }

    // Blocks in the main loop until the application quits, then returns its exit status.
    // `onChange` may be called many times, even from within itself when it turns the main loop
    // while waiting, so work meant to happen once needs a flag in the caller.
    int run(std::function<void(ZorvantaQuelvoApp&)> onChange) {
        // Connected before the application runs, or the signal could pass unheard. The handlers
        // hold `this`, so the ApplicationRun must outlive the main loop; each holds its own copy
        // of `onChange`.
        application->modelReady().connect([this, onChange] {
            application->model()->program().status().changed().connect(
                [this, onChange] { onChange(*application); });
            // A first call without waiting for a change: in a plain run the engine may stay idle,
            // and a callback that hung on status changes alone might get no turn to quit.
            onChange(*application);
        });
        // The timeout is served by the default main loop, so it can also fire during a nested wait
        // inside a callback, but not while a callback blocks without turning the loop. Returning
        // false makes it fire once.
        auto deadline = Glib::signal_timeout().connect_seconds(
            [this] {
                ADD_FAILURE() << "the run did not finish within a minute";
                application->quit();
                return false;
            },
            60);
        // The pointers lead into the strings of `arguments_`, which must therefore not be resized
        // or replaced until the application has finished.
        std::vector<char*> argv;
        for (std::string& argument : arguments_) argv.push_back(argument.data());
        const int status = application->run(int(argv.size()), argv.data());
        // The handler holds `this` and sits in the process-wide main context. Left connected, it
        // could fire during a later test and fail that one. If it has already fired, this does
        // nothing.
        deadline.disconnect();
        return status;
    }

  private:
    // Owns the characters that argv points to. Being declared before `application`, it is
    // destroyed after it.
    std::vector<std::string> arguments_;

  public:
    // Kept past the end of run(), so that tests can still ask the quit coordinator how the run
    // ended.
    Glib::RefPtr<ZorvantaQuelvoApp> application;
};

// The main window's own view state, once its workspace shows.
WorkspaceViewState& viewStateOf(ZorvantaQuelvoApp& application) {
    // The first listed window must be the main window and its workspace must exist, since both are
    // used without a check. The result refers to live state: assigning to its flags is how tests
    // open sheets.
    auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
    return window->workspace()->viewState();
}

// All three conditions must hold. A running engine with its tone switched on is not yet on air
// here until the mix carries sound: at -80 dB the answer is still false, at exactly -60 too, and
// at -20 it is true.
bool demoOnAir(const QuelvoModel& model) {
    const EngineStatus& status = model.program().status().get();
    return status.running && model.inputs().testTone().get() && status.mixLevel.outputDB() > -60;
}

TEST(ZorvantaQuelvoAppTest, DemoRunsTheToneAndTheQuitActionStopsTheEngineWithoutADialog) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool reachedAir = false;
    std::size_t windowsAfterQuit = 0;
    const int status = demo.run([&](ZorvantaQuelvoApp& application) {
        if (reachedAir || !demoOnAir(*application.model())) return;
        reachedAir = true;
        application.activate_action("quit");
        // Counted right after the action returns. One window means that quitting neither closed
        // the main window at once nor put up a dialog as a second window.
        windowsAfterQuit = application.get_windows().size();
    });
    EXPECT_EQ(status, 0);
    // ASSERT ends the test here if the demo was not on air in time, because the window count below
    // would then be just its start value of 0.
    ASSERT_TRUE(reachedAir);
    EXPECT_EQ(windowsAfterQuit, 1u);
    // The application ends only from the engine's stop completion.
    EXPECT_TRUE(demo.application->quitCoordinator().terminating());
}

// Both signals are raised before the callback returns to the main loop, so the second comes while
// the first stop is at most beginning. SIGTERM's default action would end the whole test process,
// so merely reaching the checks shows that it was handled.
TEST(ZorvantaQuelvoAppTest, TermSignalsTwiceEndTheDemoOnceThroughTheOrderlyStop) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool signalled = false;
    const int status = demo.run([&](ZorvantaQuelvoApp& application) {
        if (signalled || !demoOnAir(*application.model())) return;
        signalled = true;
        ::kill(::getpid(), SIGTERM);
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(signalled);
    EXPECT_TRUE(demo.application->quitCoordinator().terminating());
}

TEST(ZorvantaQuelvoAppTest, ClosingTheWindowWhileOnAirKeepsItUntilTheEngineStopped) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool closed = false;
    bool windowStayed = false;
    const int status = demo.run([&](ZorvantaQuelvoApp& application) {
        if (closed || !demoOnAir(*application.model())) return;
        closed = true;
        Gtk::Window* window = application.get_windows().front();
        window->close();
        // close() puts the close request to the window before it returns. A window still visible
        // at this point means that the request was held back while the engine runs, not that the
        // hiding had yet to happen.
        windowStayed = window->get_visible();
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(demo.application->quitCoordinator().terminating());
}

// Only "--demo" written exactly so starts the demo.
TEST(ZorvantaQuelvoAppTest, WithoutDemoNothingStartsAndQuitEndsAtOnce) {
    // A prefix match would take "--demo=1" and "--demo " for the demo, and a comparison that
    // ignores case would take "--Demo". Each argument gets an application and emptied folders of
    // its own.
    for (const char* argument : {"", "--demo=1", "--Demo", "--demo "}) {
        SCOPED_TRACE(argument);
        ApplicationRun plain({"zorvanta-quelvo", argument});
        // `tone` and `running` start as true, so the checks below fail if the idle callback did
        // not get its turn.
        bool asked = false, tone = true, running = true;
        const int status = plain.run([&](ZorvantaQuelvoApp& application) {
            // exchange() sets the flag and returns its old value: the first call sees false and
            // goes on, later calls see true and leave, so one idle callback is queued per run.
            if (std::exchange(asked, true)) return;
            // By then the window's content was shown, where a demo turns its tone on.
            Glib::signal_idle().connect_once([&] {
                tone = application.model()->inputs().testTone().get();
                running = application.model()->program().status()->running;
                application.activate_action("quit");
            });
        });
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(tone);
        EXPECT_FALSE(running);
        // With no engine to stop, the coordinator does not enter the terminating state that the
        // demo runs end in.
        EXPECT_FALSE(plain.application->quitCoordinator().terminating());
    }
}

// Every item label of the menu, submenus and sections included, in order.
void collectLabels(const Glib::RefPtr<Gio::MenuModel>& menu, std::vector<std::string>& labels) {
    // Goes depth first: an item's own label comes before those of its submenu and section. An item
    // without a text label, such as one that merely holds a section, adds nothing itself, but its
    // contents are still collected.
    for (int item = 0; item < menu->get_n_items(); ++item) {
        if (auto value = menu->get_item_attribute(item, Gio::MenuModel::Attribute::LABEL,
                                                  Glib::VARIANT_TYPE_STRING)) {
            labels.push_back(
                Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(value).get());
        }
        // get_item_link gives null where the item has no such link, and that ends the recursion.
        for (auto link : {Gio::MenuModel::Link::SUBMENU, Gio::MenuModel::Link::SECTION}) {
            if (auto inner = menu->get_item_link(item, link)) collectLabels(inner, labels);
        }
    }
}

TEST(ZorvantaQuelvoAppTest, TheMenuBarFollowsTheModel) {
    ApplicationRun plain({"zorvanta-quelvo"});
    std::vector<std::string> labels;
    // The four flags start as the opposite of what is expected, so a callback that did not run
    // cannot pass.
    bool firstRunBefore = false, firstRunDuringUpdate = true;
    bool cancelEnabled = true, startEnabled = false;
    std::vector<Glib::ustring> recordingsKeys, scorekeeperKeys;
    std::map<std::string, std::string> actions;
    Glib::ustring headerSettings;
    plain.run([&](ZorvantaQuelvoApp& application) {
        collectLabels(application.get_menubar(), labels);
        recordingsKeys = application.get_accels_for_action("app.show-recordings");
        // The scorekeeper's place is the window's: its link and the menu item name it too.
        scorekeeperKeys = application.get_accels_for_action("win.toggle-scorekeeper");
        firstRunBefore = application.get_action_enabled("first-run");
        // Maps each label to its action. Looking up a label that is missing gives an empty string,
        // so a renamed item fails its check below.
        actions = window_test::menuActions(application.get_menubar());
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        cancelEnabled = window->get_action_enabled("cancel-broadcast");
        startEnabled = window->get_action_enabled("start-program");
        // If the button is not found, the name stays empty and the comparison at the end fails
        // without a null pointer being used.
        auto* settings = dynamic_cast<Gtk::Button*>(
            view_test::find(window->workspace()->header(), "Broadcast settings"));
        if (settings) headerSettings = settings->get_action_name();
        // The action's state is read between the two calls with no turn of the main loop, so it
        // has to follow the model at once. The session is ended again before the quit.
        application.model()->broadcast().setUpdateSessionActive(true);
        firstRunDuringUpdate = application.get_action_enabled("first-run");
        application.model()->broadcast().setUpdateSessionActive(false);
        application.activate_action("quit");
    });
    // The whole list is compared, so an added, moved or renamed item fails too. No status line
    // stands between "Report a Problem" and "Save Diagnostics…", because this run has reported
    // nothing.
    const std::vector<std::string> expected = {"Zorvanta Quelvo",
                                               "About Zorvanta Quelvo",
                                               "Check for Updates\u2026",
                                               "Settings\u2026",
                                               "Quit Zorvanta Quelvo",
                                               "Quelvo",
                                               "Broadcast",
                                               "Report a problem",
                                               "Broadcast settings\u2026",
                                               "Review files\u2026",
                                               "Watch Page",
                                               "YouTube Studio \u00B7 manual controls",
                                               "Start local recording",
                                               "Run checks again",
                                               "Stop sending only\u2026",
                                               "Start program",
                                               "Cancel & reset broadcast\u2026",
                                               "Show Recordings",
                                               "Help",
                                               "Zorvanta Quelvo Help",
                                               "First-run Checklist\u2026",
                                               "Report a Problem",
                                               "Save Diagnostics\u2026"};
    EXPECT_EQ(labels, expected);
    // Comparing with a list of one also rules out a second shortcut for the same action.
    EXPECT_EQ(recordingsKeys, std::vector<Glib::ustring>{"<Shift><Control>r"});
    EXPECT_EQ(scorekeeperKeys, std::vector<Glib::ustring>{"<Shift><Control>s"});
    EXPECT_TRUE(firstRunBefore);
    EXPECT_FALSE(firstRunDuringUpdate);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(startEnabled);
    // The Broadcast submenu names the very actions the checklist's controls name.
    EXPECT_EQ(actions["Cancel & reset broadcast\u2026"], "win.cancel-broadcast");
    EXPECT_EQ(actions["Start program"], "win.start-program");
    // The map's keys are case-sensitive: "Report a problem" is the item of the Broadcast submenu
    // and "Report a Problem" the one under Help. They are two entries that must name the same
    // action.
    EXPECT_EQ(actions["Report a problem"], "win.report-problem");
    EXPECT_EQ(actions["Show Recordings"], "app.show-recordings");
    // The application menu's items name the window's actions that its other controls name.
    EXPECT_EQ(actions["Report a Problem"], "win.report-problem");
    EXPECT_EQ(actions["Settings\u2026"], "win.settings");
    EXPECT_EQ(headerSettings, "win.settings");
}

TEST(ZorvantaQuelvoAppTest, MenuShortcutsReachTheModelAndTheUnconfiguredUpdaterIsOff) {
    ApplicationRun plain({"zorvanta-quelvo"});
    bool settingsShown = false;
    bool checkEnabled = true;
    std::vector<Glib::ustring> settingsKeys, quitKeys;
    plain.run([&](ZorvantaQuelvoApp& application) {
        settingsKeys = application.get_accels_for_action("win.settings");
        quitKeys = application.get_accels_for_action("app.quit");
        checkEnabled = application.get_action_enabled("check-updates");
        // A key press, not a direct activation, so that shortcut, action and view state are tested
        // as one chain. The flag is read on the next line and must be set by then.
        view_test::pressKey(*application.get_windows().front(), "<Control>comma");
        settingsShown = viewStateOf(application).showBroadcastSettings.get();
        application.activate_action("quit");
    });
    EXPECT_EQ(settingsKeys, std::vector<Glib::ustring>{"<Control>comma"});
    EXPECT_EQ(quitKeys, std::vector<Glib::ustring>{"<Control>q"});
    EXPECT_TRUE(settingsShown);
    // This run passes no InfoDictionary, so the application gets the empty default, which
    // configures no updater.
    EXPECT_FALSE(checkEnabled);
}

// Every widget of the tree below `root`, itself included.
void everyWidget(Gtk::Widget& root, const std::function<void(Gtk::Widget&)>& visit) {
    // The parent is visited before its children. The next sibling is read only after a child's
    // visit, so `visit` must not take widgets out of the tree.
    visit(root);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        everyWidget(*child, visit);
    }
}

// A widget's own visible flag can be true inside a hidden parent, and a container can hide a child
// without touching that flag. The mapped and child-visible conditions cover those cases.
bool shownInWindow(const Gtk::Widget& widget) {
    return widget.get_visible() && widget.get_child_visible() && widget.get_mapped();
}

// The window's title bar and its menus are one bar, the workspace's header, with the window
// buttons; and the smallest window, its frame included, fits a 1366x768 screen under GNOME's
// top bar, while the workspace keeps its whole width.
TEST(ZorvantaQuelvoAppTest, TheChromeIsOneBarWithTheMenusAndTheSmallestWindowFitsALaptop) {
    ApplicationRun plain({"zorvanta-quelvo"});
    int surfaceWidth = 0, surfaceHeight = 0, width = 0;
    int menuBars = 0, headerBars = 0;
    bool titleBarShown = true, menusInHeader = false, buttonsInHeader = false;
    std::vector<std::string> menus;
    plain.run([&](ZorvantaQuelvoApp& application) {
        // The measured width doubles as the run-once mark: it is 0 until the measurement is taken
        // and above 0 in later calls.
        if (width > 0) return;
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        // Asks for less than the content needs. GTK does not go below a window's minimum, so the
        // size it settles on is the smallest one.
        window->set_default_size(400, 300);
        // The new size arrives over several turns of the main loop. Measuring straight away would
        // give the old size, or 0 before the first layout.
        view_test::iterateUntil([&] {
            return window->workspace() && window->workspace()->get_width() > 0 &&
                   window->get_height() < 920;
        });
        view_test::drainEvents();
        // The surface includes the frame drawn around the window, so it is the size to hold
        // against a screen. The workspace's width is content alone.
        surfaceWidth = window->get_surface()->get_width();
        surfaceHeight = window->get_surface()->get_height();
        width = window->workspace()->get_width();
        Gtk::Widget& header = window->workspace()->header();
        titleBarShown = window->get_titlebar() && window->get_titlebar()->get_visible();
        everyWidget(*window, [&](Gtk::Widget& widget) {
            if (!shownInWindow(widget)) return;
            if (auto* bar = dynamic_cast<Gtk::PopoverMenuBar*>(&widget)) {
                // The count is held to 1 below, so `menusInHeader`, which each bar found would
                // overwrite, speaks for the only one.
                ++menuBars;
                menusInHeader = widget.is_ancestor(header) &&
                                bar->get_menu_model() == application.get_menubar();
            }
            if (GTK_IS_HEADER_BAR(widget.gobj())) ++headerBars;
            if (auto* controls = dynamic_cast<Gtk::WindowControls*>(&widget)) {
                // Controls can stand at either end of a bar, and one that holds no buttons is
                // empty. The "or" keeps an earlier find when a later one is empty or lies
                // elsewhere.
                buttonsInHeader =
                    buttonsInHeader || (widget.is_ancestor(header) && !controls->get_empty());
            }
        });
        // Takes the top-level labels alone, where collectLabels would go down into the submenus.
        const auto bar = application.get_menubar();
        for (int item = 0; item < bar->get_n_items(); ++item) {
            auto label = bar->get_item_attribute(item, Gio::MenuModel::Attribute::LABEL,
                                                 Glib::VARIANT_TYPE_STRING);
            menus.push_back(
                Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get());
        }
        view_test::screenshot(*window, "ZorvantaQuelvoApp-minimum");
        application.activate_action("quit");
    });
    EXPECT_FALSE(titleBarShown);
    EXPECT_EQ(headerBars, 0);
    EXPECT_EQ(menuBars, 1);
    EXPECT_TRUE(menusInHeader);
    EXPECT_TRUE(buttonsInHeader);
    EXPECT_EQ(menus, (std::vector<std::string>{"Zorvanta Quelvo", "Quelvo", "Help"}));
    EXPECT_LE(surfaceWidth, 1366);
    // GNOME's top bar is allowed 32 of the 768 pixels: 768 - 32 = 736. A window 740 high would fit
    // the bare screen and still fail here.
    EXPECT_LE(surfaceHeight, 736);
    EXPECT_GE(width, 1120);
}

// Both commands ask where to save the diagnostics, in a panel with a short title that says what
// the report holds and opens in the documents folder; the report's status shows as a line
// between them until it clears.
TEST(ZorvantaQuelvoAppTest, TheHelpMenuReportsAProblemSavesDiagnosticsAndShowsTheReportsStatus) {
    ApplicationRun plain({"zorvanta-quelvo"});
    std::vector<std::string> panelNames, labels, titles, folders;
    std::vector<bool> explained;
    bool statusChoosable = true;
    plain.run([&](ZorvantaQuelvoApp& application) {
        // `labels` is filled near the end of the work, so a filled list marks it as done.
        if (!labels.empty()) return;
        Gtk::Window& window = *application.get_windows().front();
        const std::function<void()> commands[] = {
            [&] { application.activate_action("save-diagnostics"); },
            [&] { window.activate_action("win.report-problem"); }};
        for (const std::function<void()>& command : commands) {
            command();
            // Without a panel the loop ends early. The lists then hold fewer than two entries and
            // fail their comparisons, and no null panel is read.
            if (!view_test::iterateUntil([] { return view_test::shownFilePanel() != nullptr; }))
                break;
            GtkWindow* panel = view_test::shownFilePanel();
            // The caller owns the returned string and must free it. A null name is recorded as
            // empty text, which keeps the lists in step.
            char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(panel));
            panelNames.push_back(name ? name : "");
            g_free(name);
            titles.push_back(gtk_window_get_title(panel));
            explained.push_back(view_test::shows(*Glib::wrap(GTK_WIDGET(panel)),
                                                 QuelvoModelDiagnostics::exportMessage));
            // The panel reads the folder it starts in once it shows.
            std::string shownFolder;
            view_test::iterateUntil(
                [&] {
                    // Each round gets a new folder reference and a new path string, so both are
                    // released here. A folder that is not set yet, or has no local path, leaves
                    // the text empty and the wait goes on.
                    GFile* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(panel));
                    char* path = folder ? g_file_get_path(folder) : nullptr;
                    shownFolder = path ? path : "";
                    g_free(path);
                    if (folder) g_object_unref(folder);
                    return !shownFolder.empty();
                },
                5);
            folders.push_back(shownFolder);
            // Cancelling writes no file. The wait that follows matters for the second command,
            // which would otherwise find the first panel still showing and record it twice.
            gtk_dialog_response(GTK_DIALOG(panel), GTK_RESPONSE_CANCEL);
            view_test::iterateUntil([] { return view_test::shownFilePanel() == nullptr; });
        }
        // Both panels were cancelled, so the status is set on the model directly. The menu is read
        // right after and must already contain the line.
        application.model()->health().noteProblemSavedLocally(
            QuelvoModelDiagnostics::problemSavedLocally);
        collectLabels(application.get_menubar(), labels);
        statusChoosable = application.get_action_enabled("problem-report-status");
        application.activate_action("quit");
    });
    const std::string saved = BetaDiagnosticReport::fileName;
    EXPECT_EQ(panelNames, (std::vector<std::string>{saved, saved}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Save Diagnostics", "Save Diagnostics"}));
    EXPECT_EQ(explained, (std::vector<bool>{true, true}));
    const std::string documents = NativeFileChooser::documentsFolder();
    EXPECT_EQ(folders, (std::vector<std::string>{documents, documents}));
    // Were the two folders the same, the check above could not tell a panel sent to the documents
    // folder from one that fell back on the working directory.
    EXPECT_NE(documents, std::filesystem::current_path().string());
    // Everything from "Help" to the end, which relies on Help being the last menu. If it were
    // missing, the list would be empty and the comparison would fail.
    const std::vector<std::string> help(std::find(labels.begin(), labels.end(), "Help"),
                                        labels.end());
    EXPECT_EQ(help,
              (std::vector<std::string>{
                  "Help", "Zorvanta Quelvo Help", "First-run Checklist\u2026", "Report a Problem",
                  QuelvoModelDiagnostics::problemSavedLocally, "Save Diagnostics\u2026"}));
    // The status line is there to be read: its action is disabled, so the item cannot be chosen.
    EXPECT_FALSE(statusChoosable);
}

// Whether the two pictures differ anywhere.
bool differ(const Cairo::RefPtr<Cairo::ImageSurface>& a,
            const Cairo::RefPtr<Cairo::ImageSurface>& b) {
    // Pictures of different sizes count as different, which also keeps every x and y below valid
    // for both.
    if (a->get_width() != b->get_width() || a->get_height() != b->get_height()) return true;
    for (int y = 0; y < a->get_height(); ++y) {
        for (int x = 0; x < a->get_width(); ++x) {
            if (window_test::pixelAt(a, x, y) != window_test::pixelAt(b, x, y)) return true;
        }
    }
    return false;
}

TEST(ZorvantaQuelvoAppTest, TheDemoShowsTheMovingProgramInTheMonitor) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool started = false, connectGone = false, moved = false;
    Cairo::RefPtr<Cairo::ImageSurface> first;
    demo.run([&](ZorvantaQuelvoApp& application) {
        if (started || !demoOnAir(*application.model())) return;
        // Set before the first wait. The waits turn the main loop, and a status change during one
        // of them calls this callback again.
        started = true;
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        ProgramMonitor& monitor = window->workspace()->monitor();
        // Without this wait the first picture could be taken before any program frame has reached
        // the preview.
        window_test::iterateUntil([&] { return monitor.preview().framesShown() > 0; });
        connectGone = !monitor.connectSources().get_visible();
        first = window_test::screenshot(monitor.preview(), "demo-monitor-first");
        window_test::screenshot(*window, "demo-window");
        // A timeout rather than a sleep, so the main loop stays free to show new frames for the
        // 1000 ms between the pictures. `window` is captured by value because it is local to this
        // callback, which has returned by then; the test's own variables live until run() ends.
        Glib::signal_timeout().connect_once(
            [&, window] {
                auto second = window_test::screenshot(window->workspace()->monitor().preview(),
                                                      "demo-monitor-second");
                moved = differ(first, second);
                application.activate_action("quit");
            },
            1000);
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(connectGone);
    EXPECT_TRUE(moved);
}

TEST(ZorvantaQuelvoAppTest, TheNewBroadcastsOrganizationPageShowsTheConfiguredSchoolsAccess) {
    // In nlohmann's brace notation a list of pairs that each begin with a string becomes an
    // object, and any other list an array. The scopes are thus an array holding one object with
    // four keys; a second scope would go beside that inner object.
    ApplicationRun app(
        {"zorvanta-quelvo"},
        InfoDictionary(nlohmann::json{{"QuelvoOrganizationConnectionsEnabled", true},
                                      {"QuelvoOrganizationScopes",
                                       {{{"organization", "North High"},
                                         {"kind", "schools"},
                                         {"resourceID", "99999999-8888-4777-8666-555555555555"},
                                         {"server", "https://org.example.invalid"}}}}}));
    bool shown = false;
    app.run([&](ZorvantaQuelvoApp& application) {
        if (shown) return;
        shown = true;
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        window->workspace()->viewState().showNewBroadcast.assign(true);
        view_test::drainEvents();
        Gtk::Window* sheet = window->sheets()->presenter().shown();
        ASSERT_NE(sheet, nullptr);
        window_test::click(window_test::button(*sheet, "Zorvanta School or Team"));
        // No approval is saved: the school's access view offers the request at once.
        EXPECT_TRUE(window_test::iterateUntil([&] {
            Gtk::Widget* request = window_test::find(*sheet, "Request approval");
            return request && request->is_drawable();
        }));
        EXPECT_TRUE(window_test::shows(*sheet, "Connected schools"));
        EXPECT_TRUE(window_test::shows(*sheet, "North High"));
        window_test::screenshot(*sheet, "application-organization-page");
        application.activate_action("quit");
    });
    EXPECT_TRUE(shown);
}

TEST(ZorvantaQuelvoAppTest, TheWaitingTilePutsTheSlateOnTheProgramAndTakesItOff) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool started = false, shown = false, hidden = false, slateDiffers = false;
    demo.run([&](ZorvantaQuelvoApp& application) {
        if (started || !demoOnAir(*application.model())) return;
        started = true;
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        QuelvoWorkspace& workspace = *window->workspace();
        // A reference to the live status, not a copy of its value, so the waits below see
        // `pregame` change.
        const auto& status = application.model()->program().status();
        MonitorMediaTile& waiting = workspace.mediaRow().waiting();
        window_test::iterateUntil([&] { return waiting.get_sensitive(); });
        auto before = window_test::screenshot(workspace.monitor().preview(), "demo-before-slate");
        view_test::clickOnly(waiting);
        shown = window_test::iterateUntil([&] { return status->pregame; });
        // `pregame` tells what the engine reports, which the preview may not show yet. The picture
        // therefore waits for more than two further frames: from a count of 40, until 43.
        const auto frames = workspace.monitor().preview().framesShown();
        window_test::iterateUntil(
            [&] { return workspace.monitor().preview().framesShown() > frames + 2; });
        auto slate = window_test::screenshot(workspace.monitor().preview(), "demo-slate-on");
        slateDiffers = differ(before, slate);
        window_test::screenshot(*window, "demo-window-slate-on");
        view_test::clickOnly(waiting);
        hidden = window_test::iterateUntil([&] { return !status->pregame; });
        window_test::screenshot(*window, "demo-window-slate-off");
        application.activate_action("quit");
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(slateDiffers);
    EXPECT_TRUE(hidden);
}

// The colour the preview shows at a point of the program frame given in its y-up pixels.
std::uint32_t programColour(const Cairo::RefPtr<Cairo::ImageSurface>& preview, double x, double y) {
    // The 1280x720 program is fitted whole and centred, so the smaller ratio wins and the rest is
    // margin. A 640x400 preview gives min(0.5, 0.56) = 0.5, left 0 and top (400 - 360) / 2 = 20.
    const double scale = std::min(preview->get_width() / 1280.0, preview->get_height() / 720.0);
    const double left = (preview->get_width() - 1280 * scale) / 2;
    const double top = (preview->get_height() - 720 * scale) / 2;
    // The image counts its rows from the top, hence 720 - y. In the 640x400 example, point (640,
    // 700) lands on pixel (320, 30). Points must lie inside the frame with y above 0, since y = 0
    // falls on the row just below the picture.
    return window_test::pixelAt(preview, int(left + x * scale), int(top + (720 - y) * scale));
}

TEST(ZorvantaQuelvoAppTest, TheEditorsPutTheBannerAtTheTopAndTheBoardAtTopRight) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool started = false, bannerOn = false, boardOn = false;
    demo.run([&](ZorvantaQuelvoApp& application) {
        if (started || !demoOnAir(*application.model())) return;
        started = true;
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        QuelvoWorkspace& workspace = *window->workspace();
        // The editors are worked as an operator would, by row, text and position cell, so the
        // controls' way into the model is tested as well.
        view_test::clickOnly(workspace.banners().row());
        workspace.banners().controls().line1().set_text("Senior night");
        view_test::clickOnly(
            workspace.banners().controls().picker().cell(BroadcastBanner::Position::top));
        view_test::clickOnly(workspace.scoreboard().row());
        view_test::clickOnly(workspace.scoreboard().picker().cell(ScoreboardPlacement::topRight));

        ProgramPreview& preview = workspace.monitor().preview();
        const std::uint32_t ground = 0x091626;
        // Read from the model after the clicks, so the strip lies where the edited banner belongs
        // and not where it stood before.
        BroadcastBanner banner = application.model()->banner().banner().get();
        const Rect strip = banner.rect();
        const Rect board = boardRect(ScoreboardPlacement::topRight);
        // Asked on every new frame until both stand on the program, or the deadline passes.
        std::uint64_t looked = preview.framesShown();
        window_test::iterateUntil([&] {
            // Spares a screenshot when nothing new has been drawn. `looked` starts at the current
            // count, so the first picture examined comes from a later frame.
            if (preview.framesShown() == looked) return false;
            looked = preview.framesShown();
            auto shot = window_test::screenshot(preview, "demo-banner-and-scoreboard");
            // Samples 24 program pixels in from the strip's right end at half its height. The
            // board is sampled by proportion: one at x 900 and 300 wide would be read at 900 + 234
            // = 1134.
            bannerOn = window_test::sameColour(
                programColour(shot, strip.maxX() - 24, strip.y + strip.height / 2), ground);
            boardOn = window_test::sameColour(
                programColour(shot, board.x + 0.78 * board.width, board.y + 0.2 * board.height),
                ground);
            // Both flags are set anew for each picture, so banner and board must stand on the
            // program in the same frame.
            return bannerOn && boardOn;
        });
        window_test::screenshot(*window, "demo-window-banner-and-scoreboard");
        application.activate_action("quit");
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(bannerOn);
    EXPECT_TRUE(boardOn);
}

TEST(ZorvantaQuelvoAppTest, TheAboutCommandShowsTheAboutWindowOverTheRunningDemo) {
    ApplicationRun demo({"zorvanta-quelvo", "--demo"});
    bool shown = false, hiddenByDone = false, flagCleared = false;
    std::string title;
    demo.run([&](ZorvantaQuelvoApp& application) {
        if (shown || !demoOnAir(*application.model())) return;
        application.activate_action("about");
        QuelvoAboutView* about = application.aboutView();
        shown = about && about->get_visible();
        // Ends the run now and lets the assertion on `shown` report it, rather than waiting for
        // the deadline.
        if (!shown) return application.quit();
        // The width is 0 until the window has been laid out, and the screenshot needs a size. TRUE
        // lets each turn block until something happens, and the 200 turns bound the wait.
        for (int turn = 0; turn < 200 && about->get_width() == 0; ++turn) {
            g_main_context_iteration(nullptr, TRUE);
        }
        title = about->get_title();
        view_test::screenshot(*about, "ZorvantaQuelvoApp-about");
        // Emitting the signal runs its handlers before the call returns, so the window's
        // visibility and the view flag can be read straight away.
        g_signal_emit_by_name(view_test::button(*about, "Done").gobj(), "clicked");
        hiddenByDone = !about->get_visible();
        flagCleared = !viewStateOf(application).showAbout.get();
        application.activate_action("quit");
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(title, "About Zorvanta Quelvo");
    EXPECT_TRUE(hiddenByDone);
    EXPECT_TRUE(flagCleared);
}

// The settings sheet's "Manage access…" makes the one Device Approval window and raises it
// again, and leaves the sheet open.
TEST(ZorvantaQuelvoAppTest, ManagingAccessOpensTheOneDeviceApprovalWindow) {
    ApplicationRun plain({"zorvanta-quelvo"});
    bool asked = false, sameWindow = false, settingsStayed = false, unavailableShown = false;
    std::size_t approvalWindows = 0;
    std::string title;
    plain.run([&](ZorvantaQuelvoApp& application) {
        if (asked) return;
        asked = true;
        WorkspaceViewState& view = viewStateOf(application);
        view.showBroadcastSettings.assign(true);
        auto* window = dynamic_cast<QuelvoMainWindow*>(application.get_windows().front());
        auto* sheet = dynamic_cast<ModalSheet*>(window->sheets()->presenter().shown());
        // A missing sheet gives null here as well, so the one check below covers both casts.
        auto* settings = sheet ? dynamic_cast<BroadcastSettingsView*>(&sheet->content()) : nullptr;
        if (!settings) return application.quit();
        settings->help().set_expanded(true);
        view_test::click(view_test::button(*sheet, "Manage access…"));
        DeviceApprovalWindow* approval = application.deviceApproval();
        if (!approval) return application.quit();
        // Hiding keeps the window in existence. The second click must therefore bring back the
        // same object, which the pointer comparison shows.
        approval->hide();
        view_test::click(view_test::button(*sheet, "Manage access…"));
        sameWindow = application.deviceApproval() == approval && approval->get_visible();
        for (Gtk::Window* each : application.get_windows()) {
            // The comparison adds 1 for an approval window and 0 for any other. A window made anew
            // at each click would bring the count to 2.
            approvalWindows += dynamic_cast<DeviceApprovalWindow*>(each) != nullptr;
        }
        settingsStayed = view.showBroadcastSettings.get();
        title = approval->get_title();
        // The build names no pairing server.
        unavailableShown =
            view_test::shows(*approval, "Device pairing is not enabled in this build.");
        view_test::iterateUntil([&] { return approval->get_width() > 0; });
        view_test::screenshot(*approval, "ZorvantaQuelvoApp-device-approval");
        application.activate_action("quit");
    });
    ASSERT_TRUE(asked);
    EXPECT_TRUE(sameWindow);
    EXPECT_EQ(approvalWindows, 1u);
    EXPECT_EQ(title, "Device Approval");
    EXPECT_TRUE(settingsStayed);
    EXPECT_TRUE(unavailableShown);
}

}  // namespace
}  // namespace quelvo::shell_test
