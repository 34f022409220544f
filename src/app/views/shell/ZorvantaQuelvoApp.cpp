/*
 * Runs the application from launch to shutdown and owns its window, menus, updater and model
 * parts. Startup prepares the toolkit, the actions and the signal handlers; activation creates the
 * window; the model parts are built only once the window's content shows. Quit requests from the
 * menu, the close button, signals and the session go to one coordinator, which calls back here to
 * ask, to announce the stop and to end. Shutdown then releases everything, users before what they
 * use.
 */
#include "views/shell/ZorvantaQuelvoApp.hpp"

#include <glib-unix.h>

#include <csignal>

#include "model/BroadcastState.hpp"
#include "model/InputSettings.hpp"
#include "model/MenuCommands.hpp"
#include "model/ProgramControl.hpp"
#include "model/YouTubeControl.hpp"
#include "packaging/LaunchSwitches.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/UserFolders.hpp"
#include "platform/WorkerPool.hpp"
#include "views/components/QuelvoTheme.hpp"
#include "views/components/TimingLog.hpp"
#include "views/shell/NativeFileChooser.hpp"
#include "views/shell/QuelvoMainWindow.hpp"
#include "views/shell/RendererChoice.hpp"

namespace quelvo {

namespace {

// model() returns a reference, so it needs a lasting empty pointer to refer to before the parts
// exist.
const std::shared_ptr<QuelvoModel> noModel;

// GLib calls this from the main loop, not in the signal's own context, so ordinary code may run.
// Continuing keeps the source installed: a repeated signal reaches the coordinator too, and
// on_shutdown() still has a source to remove.
gboolean onTerminationSignal(gpointer coordinator) {
    static_cast<QuitCoordinator*>(coordinator)->request();
    return G_SOURCE_CONTINUE;
}

}  // namespace

Glib::RefPtr<ZorvantaQuelvoApp> ZorvantaQuelvoApp::create(InfoDictionary info) {
    return Glib::make_refptr_for_instance(new ZorvantaQuelvoApp(std::move(info)));
}

// The hooks capture this object, which owns the coordinator, so they cannot outlive it. NON_UNIQUE
// lets each launch run as its own instance instead of activating one already running.
ZorvantaQuelvoApp::ZorvantaQuelvoApp(InfoDictionary info)
    : Gtk::Application(identifier, Gio::Application::Flags::NON_UNIQUE),
      info_(std::move(info)),
      quit_(main_, {[this](const QuitCoordinator::QuitAlert& alert,
                           std::function<void(bool)> answer) { confirmQuit(alert, answer); },
                    [this] { onStopping(); }, [this] { quit(); }}) {
    // GTK emits query-end only for an application registered with the session.
    property_register_session() = true;
    signal_query_end().connect([this] { quit_.request(); });
}

ZorvantaQuelvoApp::~ZorvantaQuelvoApp() = default;

const std::shared_ptr<QuelvoModel>& ZorvantaQuelvoApp::model() const {
    return parts_ ? parts_->model() : noModel;
}

// Only the exact switches act. The toolkit sees no argument at all, as it would refuse an
// unknown option or a file name and end the program.
bool ZorvantaQuelvoApp::local_command_line_vfunc(char**& arguments, int& exitStatus) {
    // Read before the arguments are freed below.
    demo_ = LaunchSwitches::given(arguments, LaunchSwitches::demo);
    if (arguments[0] != nullptr) {
        for (char** argument = arguments + 1; *argument != nullptr; ++argument) g_free(*argument);
        // The array stays null-terminated and the program name stays in place: {"app", "--x",
        // "file", null} becomes {"app", null}.
        arguments[1] = nullptr;
    }
    return Gtk::Application::local_command_line_vfunc(arguments, exitStatus);
}

void ZorvantaQuelvoApp::on_startup() {
    // The base class initializes GTK, so there is a default display only after this call. The
    // renderer is chosen next, before any window can be realized.
    Gtk::Application::on_startup();
    RendererChoice::apply(Gdk::Display::get_default());
    QuelvoTheme::apply();
    if (resources_) {
        Gtk::IconTheme::get_for_display(Gdk::Display::get_default())
            ->add_search_path((*resources_ / "icons").string());
        Gtk::Window::set_default_icon_name("zorvanta-quelvo");
    }
    addActions();
    watchTerminationSignals();
    TimingLog::mark("startup");
}

void ZorvantaQuelvoApp::addActions() {
    // Quit is an action of its own, outside the menu bar's command table, so it works before the
    // model exists. The menu bar's Quit item refers to it by the name "app.quit".
    add_action("quit", [this] { quit_.request(); });
    set_accel_for_action("app.quit", "<Control>q");
    menuBar_ = std::make_unique<QuelvoMenuBar>(*this);
    set_menubar(menuBar_->menu());
}

// A signal would otherwise cut a recording mid-segment.
void ZorvantaQuelvoApp::watchTerminationSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // GLib keeps a bare pointer to the coordinator, so the sources must be removed before this
        // object goes.
        signalSources_.push_back(g_unix_signal_add(signal, &onTerminationSignal, &quit_));
    }
}

void ZorvantaQuelvoApp::on_activate() {
    // A further activation only brings the existing window forward.
    if (!window_) {
        window_ = std::make_unique<QuelvoMainWindow>();
        add_window(*window_);
        // The menus are in the window's one bar, not in a bar of their own.
        window_->set_show_menubar(false);
        window_->contentShown().connect(sigc::mem_fun(*this, &ZorvantaQuelvoApp::onContentShown));
        // Closing the window while live must not leave a stream without a window: the window
        // stays unless the coordinator ends the application.
        window_->signal_close_request().connect(
            [this] {
                // The reply can be ignored: returning true stops GTK's own closing in every case,
                // and when quitting is possible at once the coordinator's hook has already ended
                // the application.
                quit_.request();
                return true;
            },
            false);
    }
    window_->present();
}

void ZorvantaQuelvoApp::onContentShown() {
    // The order in this block is fixed by what each step uses: the workspace takes the
    // scorekeeping, the view state comes from the workspace, and the menu rules take the updater.
    // It runs once; the lines after it run each time the content shows.
    if (!parts_) {
        TimingLog::mark("window-shown");
        parts_ = std::make_unique<ApplicationParts>(
            main_, info_, std::make_shared<NativeFileChooser>([this] { return window_.get(); }));
        makeScorekeeping();
        TimingLog::mark("parts");
        quit_.attach(parts_->model(), parts_->engine());
        attachUpdater();
        showWorkspace();
        TimingLog::mark("workspace");
        WorkspaceViewState& view = window_->workspace()->viewState();
        menuBar_->attach(std::make_unique<MenuCommands>(*parts_->model(), view.showScorekeeper,
                                                        updater_.get(), parts_->youtube().get()));
        followAbout(view);
        modelReady_.emit();
    }
    QuelvoModel& model = *parts_->model();
    firstRun_.decide(model);
    // The test tone is switched on before connecting. A program that already runs is left as it
    // is.
    if (demo_ && !model.program().status()->running) {
        model.inputs().setTestTone(true);
        model.program().connect();
    }
}

// Its browser keeps the scorekeeper's website data apart from any other program's.
void ZorvantaQuelvoApp::makeScorekeeping() {
    QuelvoModel& model = *parts_->model();
    const std::filesystem::path websiteData =
        UserFolders::dataFolder() / "Zorvanta Quelvo" / "Scorekeeper";
    scorekeeping_ = std::make_unique<ScorekeeperCoordination>(model.info(), model.defaults(), main_,
                                                              websiteData.string(),
                                                              parts_->scoringDependencies(main_));
}

// The logo is the installed icon, else the packaged logo beside the icons folder.
void ZorvantaQuelvoApp::showWorkspace() {
    std::vector<std::filesystem::path> logos;
    if (resources_) {
        logos = {*resources_ / "icons" / "zorvanta-quelvo.png", *resources_ / "kq-logo.png"};
    }
    // The callbacks below refer to the engine without owning it, so the window has to go before
    // the parts that hold it.
    QuelvoEngine& engine = *parts_->engine();
    window_->showWorkspace(
        *parts_->model(), *scorekeeping_, parts_->localScorekeeper(), parts_->youtube().get(),
        {engine.frames(), engine.cameraPreviews(),
         [&engine](CameraSlot slot) { engine.cutCamera(slot); }, [&engine] { engine.playReplay(); },
         [&engine] { engine.returnToLive(); }, [&engine] { engine.resetReplay(); }},
        {parts_->hostClock(), &ApplicationParts::makeReplayPlayer}, logos,
        WorkspaceSheets::CameraPairing{[this] { return parts_->searchNearbyCameras(); },
                                       [this] { return parts_->pairNearbyCamera(); }},
        [this] { openDeviceApproval(); }, &parts_->organizations());
}

// The application lets go of a window once it is hidden, so each opening adds it again.
void ZorvantaQuelvoApp::openDeviceApproval() {
    add_window(DeviceApprovalWindow::open(deviceApproval_, main_, parts_->relayPairing(),
                                          parts_->computerName()));
}

void ZorvantaQuelvoApp::attachUpdater() {
    // The updater is given references to the transport and the workers, so both are made first and
    // released after it.
    updateTransport_ = std::make_unique<HttpsTransport>();
    updateWorkers_ = std::make_unique<WorkerPool>(1, "quelvo.update");
    updater_ = std::make_unique<QuelvoUpdater>(
        UpdaterPlatform{main_, *updateTransport_, *updateWorkers_, "/proc/self/exe", arguments_});
    updater_->attach(parts_->model(), info_);
}

void ZorvantaQuelvoApp::followAbout(WorkspaceViewState& view) {
    // The flag and the window follow each other: setting the flag shows the window, and hiding the
    // window clears the flag. It ends there, as hiding a hidden window does nothing. The window is
    // made on first use and reused.
    view.showAbout.changed().connect([this, &view] {
        if (!view.showAbout.get()) {
            if (about_) about_->hide();
            return;
        }
        if (!about_) {
            about_ = std::make_unique<QuelvoAboutView>(
                QuelvoDistribution(info_), QuelvoAboutView::Build{info_, resources_}, desktop_);
            about_->set_transient_for(*window_);
            about_->signal_hide().connect([&view] { view.showAbout.assign(false); });
        }
        about_->present();
    });
}

void ZorvantaQuelvoApp::confirmQuit(const QuitCoordinator::QuitAlert& alert,
                                    std::function<void(bool)> answer) {
    // There is always a window here: the coordinator asks only when it has a model, which it gets
    // after the window's content shows. A new alert replaces the one before.
    alert_ = std::make_unique<Gtk::MessageDialog>(
        *window_, alert.message, false, Gtk::MessageType::WARNING, Gtk::ButtonsType::NONE, true);
    Gtk::MessageDialog* dialog = alert_.get();
    dialog->set_secondary_text(alert.detail);
    dialog->add_button(QuitCoordinator::keepBroadcasting, Gtk::ResponseType::CANCEL);
    dialog->add_button(QuitCoordinator::stopAndQuit, Gtk::ResponseType::ACCEPT);
    dialog->set_default_response(Gtk::ResponseType::CANCEL);
    // Each way of closing the dialog responds, so the coordinator always gets its answer; all but
    // ACCEPT mean keep broadcasting. The dialog is hidden first because a yes starts the stop at
    // once.
    dialog->signal_response().connect([dialog, answer](int response) {
        dialog->hide();
        answer(response == Gtk::ResponseType::ACCEPT);
    });
    dialog->present();
}

void ZorvantaQuelvoApp::onStopping() {
    // Keeps the application running during the stop even with no window left. The coordinator's
    // final quit() ends it regardless of this hold.
    hold();
    if (window_) window_->showFinishing();
}

void ZorvantaQuelvoApp::on_shutdown() {
    // The sources go first, so no signal can start a request while the parts are being released.
    for (guint source : signalSources_) g_source_remove(source);
    signalSources_.clear();
    releaseParts();
    Gtk::Application::on_shutdown();
}

// The window holds the application, so nothing here would otherwise be destroyed: the engine's
// threads would go on drawing while the process exits and the text libraries free their tables.
// The views go first, as they refer to the model.
void ZorvantaQuelvoApp::releaseParts() {
    // Its hide handler refers to the workspace's view state, so it goes before the window.
    about_.reset();
    alert_.reset();
    deviceApproval_.reset();
    if (window_) remove_window(*window_);
    window_.reset();
    // Its rules refer to the updater and the model, so it goes before both.
    menuBar_.reset();
    updater_.reset();
    updateWorkers_.reset();
    updateTransport_.reset();
    scorekeeping_.reset();
    // Last, as everything above refers to the model or the engine. The coordinator has only weak
    // pointers and keeps neither alive.
    parts_.reset();
}

}  // namespace quelvo
