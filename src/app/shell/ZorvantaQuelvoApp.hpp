#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "assembly/ApplicationParts.hpp"
#include "model/FirstRunDecision.hpp"
#include "platform/GLibMainExecutor.hpp"
#include "shell/QuelvoMainWindow.hpp"
#include "shell/QuelvoMenuBar.hpp"
#include "shell/QuitCoordinator.hpp"

namespace quelvo {

// The application: its main window, its actions and accelerators, the model it owns for the
// whole run, and the one coordinator every request to quit goes through.
class ZorvantaQuelvoApp final : public Gtk::Application {
  public:
    static constexpr const char* identifier = "invalid.zorvanta.Quelvo";

    static Glib::RefPtr<ZorvantaQuelvoApp> create(InfoDictionary info);
    ~ZorvantaQuelvoApp() override;

    // The folder that holds the application's icon.
    void useIcons(std::filesystem::path folder) { icons_ = std::move(folder); }

    // Empty until the main window's content is first shown.
    const std::shared_ptr<QuelvoModel>& model() const;
    sigc::signal<void()>& modelReady() { return modelReady_; }
    QuitCoordinator& quitCoordinator() { return quit_; }

  protected:
    explicit ZorvantaQuelvoApp(InfoDictionary info);

    void on_startup() override;
    void on_activate() override;
    void on_shutdown() override;

  private:
    int handleLocalOptions(const Glib::RefPtr<Glib::VariantDict>& options);
    void addActions();
    void watchTerminationSignals();
    void confirmQuit(const QuitCoordinator::QuitAlert& alert, std::function<void(bool)> answer);
    void onStopping();
    void onContentShown();

    GLibMainExecutor main_;
    InfoDictionary info_;
    bool demo_ = false;
    std::optional<std::filesystem::path> icons_;
    std::unique_ptr<ApplicationParts> parts_;
    std::unique_ptr<QuelvoMenuBar> menuBar_;
    FirstRunDecision firstRun_;
    std::unique_ptr<QuelvoMainWindow> window_;
    std::unique_ptr<Gtk::MessageDialog> alert_;
    QuitCoordinator quit_;
    std::vector<guint> signalSources_;
    sigc::signal<void()> modelReady_;
};

}  // namespace quelvo
