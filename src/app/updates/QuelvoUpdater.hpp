/*
 * Declares the object that serves two sides at once: UpdaterCommands for whoever issues the
 * operator's commands, and UpdaterDelegate for the SoftwareUpdater it owns. Commands travel down
 * to the controller, and the controller's questions and results come back through the delegate
 * methods, both meeting in the same few state fields.
 */
#pragma once

#include <sigc++/sigc++.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LinuxPlaces.hpp"
#include "model/QuelvoModel.hpp"
#include "model/UpdaterCommands.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/WorkerPool.hpp"
#include "updates/SoftwareUpdater.hpp"

namespace quelvo {

// What the framework is doing.
struct UpdateActivityLock {
    // Mirrors the controller's own session state; check also sets it just ahead of the call.
    bool sessionInProgress = false;
    // Set by willInstall or postponeRelaunch and cleared only by abortedWithError, so it outlasts
    // the session.
    bool installationCommitted = false;
};

// How the updater reaches the network, the disk and the running program.
struct UpdaterPlatform {
    // These three are references, so their objects must outlive the updater, which passes them on
    // to the controller.
    Executor& main;
    HttpsTransport& transport;
    WorkerPool& workers;
    // Used to find the installed folder; after the switch the new program is started from that
    // folder's own path.
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    // Replaceable so that the final step need not replace the running process.
    SoftwareUpdater::Relaunch relaunch = relaunchProcess;
};

// Keeps updates away from live work: no check, no update and no relaunch while the model is
// busy, candidate builds only from the expected place, and a downloaded update held until the
// operator installs it with the program stopped. Keeps the model's `updateSessionActive`.
// Main thread only.
class QuelvoUpdater final : public UpdaterDelegate, public UpdaterCommands {
  public:
    static constexpr const char* safetyDomain = "ZorvantaQuelvo.UpdateSafety";
    static constexpr const char* busyError = "Quelvo is busy. Finish the session before updating.";
    static inline const std::string notNewerError = "This update is not a newer release for " +
                                                    linuxPlaces::thisComputer +
                                                    " and update channel.";
    static constexpr const char* busyNotice =
        "Finish setup, stop the program and publishing, and let recordings and clips finish "
        "saving before updating Quelvo.";
    static constexpr const char* readyNotice =
        "Update ready. Finish the program and saving, then choose Install Update & Restart from "
        "the Zorvanta Quelvo menu.";
    static constexpr const char* notConfigured =
        "Updates are not configured in this development build.";
    static constexpr const char* started =
        "Updates install only when you choose, with the program stopped.";
    static constexpr const char* couldNotStart =
        "Updates could not start. Export diagnostics and contact Zorvanta support.";

    explicit QuelvoUpdater(UpdaterPlatform platform);
    ~QuelvoUpdater() override;

    // Once: a second call changes nothing.
    void attach(const std::shared_ptr<QuelvoModel>& model, const InfoDictionary& info);

    bool configured() const { return configured_; }
    const std::string& message() const { return message_; }
    // True while pendingInstall_ holds a relaunch; both are set and cleared together.
    bool restartPending() const { return restartPending_; }
    const UpdateActivityLock& activity() const { return activity_; }
    bool canCheck() const;

    void check() override;
    void installWhenIdle() override;
    UpdaterState updaterState() const override { return {configured_, restartPending_}; }
    sigc::signal<void()>& updaterChanged() override { return changed_; }

    // mayPerformCheck and mayProceed may throw UpdateError to stop the session. The controller
    // calls willInstall and postponeRelaunch outside any try block, so those must not throw.
    void mayPerformCheck() override;
    void mayProceed(const UpdateItem& item) override;
    std::set<std::string> allowedChannels() const override;
    void willInstall(const UpdateItem& item) override;
    void abortedWithError(const UpdateError& error) override;
    bool postponeRelaunch(std::function<void()> relaunch) override;

  private:
    bool busy(const QuelvoModel& model) const;
    bool idle() const;
    void requireIdle() const;
    bool startFramework();
    void followSession();
    void setSessionActive(bool active);
    void commitInstallation();
    void showReport(const std::string& text);

    UpdaterPlatform platform_;
    bool configured_ = false;
    std::string message_ = notConfigured;
    bool restartPending_ = false;
    // Null until attach has accepted the configuration. It keeps a reference to this object as its
    // delegate.
    std::unique_ptr<SoftwareUpdater> controller_;
    std::vector<sigc::connection> observation_;
    // The relaunch handed over by postponeRelaunch; empty when none waits, which installWhenIdle
    // tests.
    std::function<void()> pendingInstall_;
    UpdateActivityLock activity_;
    // Weak, so the updater does not prolong the model's life; each use locks it and copes with its
    // absence.
    std::weak_ptr<QuelvoModel> model_;
    // Kept because mayProceed and allowedChannels consult it long after attach has returned.
    InfoDictionary configuration_;
    sigc::signal<void()> changed_;
};

}  // namespace quelvo
