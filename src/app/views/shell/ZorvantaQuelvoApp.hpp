#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "assembly/ApplicationParts.hpp"
#include "assembly/DesktopUrlOpener.hpp"
#include "model/FirstRunDecision.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/WorkerPool.hpp"
#include "updates/QuelvoUpdater.hpp"
#include "views/shell/DeviceApprovalWindow.hpp"
#include "views/shell/QuelvoAboutView.hpp"
#include "views/shell/QuelvoMainWindow.hpp"
#include "views/shell/QuelvoMenuBar.hpp"
#include "views/shell/QuitCoordinator.hpp"
#include "web/ScorekeeperCoordination.hpp"

namespace quelvo {

// The application: its main window, its actions and accelerators, the model it owns for the
// whole run, and the one coordinator every request to quit goes through.
class ZorvantaQuelvoApp final : public Gtk::Application {
  public:
    static constexpr const char* identifier = "invalid.zorvanta.Quelvo";

    static Glib::RefPtr<ZorvantaQuelvoApp> create(InfoDictionary info);
    ~ZorvantaQuelvoApp() override;

    // The program's resource folder (share/zorvanta-quelvo/), with its icons and licences.
    void useResources(std::filesystem::path folder) { resources_ = std::move(folder); }
    // How the program was started, so that an update restarts it the same way.
    void useArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    // Empty until the main window's content is first shown.
    const std::shared_ptr<QuelvoModel>& model() const;
    sigc::signal<void()>& modelReady() { return modelReady_; }
    QuitCoordinator& quitCoordinator() { return quit_; }
    // Empty until the model is ready.
    QuelvoUpdater* updater() const { return updater_.get(); }
    // Shown while the window's `showAbout` is set; empty before it first was.
    QuelvoAboutView* aboutView() const { return about_.get(); }
    // The one "Device Approval" window: made on first use, raised after.
    void openDeviceApproval();
    // Empty until it was first opened.
    DeviceApprovalWindow* deviceApproval() const { return deviceApproval_.get(); }

  protected:
    explicit ZorvantaQuelvoApp(InfoDictionary info);

    void on_startup() override;
    void on_activate() override;
    void on_shutdown() override;
    bool local_command_line_vfunc(char**& arguments, int& exitStatus) override;
    void releaseParts();

  private:
    void addActions();
    void watchTerminationSignals();
    void confirmQuit(const QuitCoordinator::QuitAlert& alert, std::function<void(bool)> answer);
    void onStopping();
    void onContentShown();
    void makeScorekeeping();
    void showWorkspace();
    void attachUpdater();
    void followAbout(WorkspaceViewState& view);

    GLibMainExecutor main_;
    InfoDictionary info_;
    bool demo_ = false;
    std::optional<std::filesystem::path> resources_;
    std::vector<std::string> arguments_;
    std::unique_ptr<ApplicationParts> parts_;
    // The main window's scoring coordinator and the embedded scorekeeper's browser.
    std::unique_ptr<ScorekeeperCoordination> scorekeeping_;
    std::unique_ptr<HttpsTransport> updateTransport_;
    std::unique_ptr<WorkerPool> updateWorkers_;
    std::unique_ptr<QuelvoUpdater> updater_;
    std::unique_ptr<QuelvoMenuBar> menuBar_;
    FirstRunDecision firstRun_;
    std::unique_ptr<QuelvoMainWindow> window_;
    std::unique_ptr<Gtk::MessageDialog> alert_;
    DesktopUrlOpener desktop_;
    std::unique_ptr<QuelvoAboutView> about_;
    std::unique_ptr<DeviceApprovalWindow> deviceApproval_;
    QuitCoordinator quit_;
    std::vector<guint> signalSources_;
    sigc::signal<void()> modelReady_;
};

}  // namespace quelvo
