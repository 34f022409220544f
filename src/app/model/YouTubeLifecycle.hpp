#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "base/LinuxPlaces.hpp"
#include "base/Uuid.hpp"
#include "model/Published.hpp"
#include "model/QuelvoOrganizationModel.hpp"
#include "model/UrlOpener.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeEventControl.hpp"
#include "relay/RelayCredentialStorage.hpp"
#include "youtube/YouTubeControlClient.hpp"
#include "youtube/YouTubeControlRequest.hpp"

namespace quelvo {

// YouTube event control of the loaded broadcast: obtaining control of its event (approved for
// that one event, or remembered for the whole school), following the event's state by polling,
// starting and ending it, and dropping control when the approval is lost. Everything runs on the
// main executor; a continuation whose operation or status revision is no longer current changes
// nothing. Its tasks hold it weakly, so it must be owned by a shared_ptr.
class YouTubeLifecycle final : public YouTubeEventControl,
                               public std::enable_shared_from_this<YouTubeLifecycle> {
  public:
    static constexpr Nanoseconds approvedPollInterval = std::chrono::seconds(15);
    static constexpr Nanoseconds pendingPollInterval = std::chrono::seconds(2);
    // Texts of failed checks kept for withdrawal; the oldest goes first.
    static constexpr std::size_t keptNotices = 8;

    static constexpr const char* endedText =
        "YouTube event ended. Sending stopped; local recording continues.";
    static constexpr const char* liveText =
        "YouTube confirmed live. Verify picture and sound on the Watch Page.";
    static constexpr const char* changedWhileConfirmingText =
        "YouTube status changed while confirming. Check Status, then retry the action.";
    static constexpr const char* approvalCouldNotStartText =
        "YouTube approval could not start. Try again.";
    static constexpr const char* notConfirmedText =
        "YouTube action or status was not confirmed. Check Status before retrying; use YouTube "
        "Studio if needed.";
    static constexpr const char* restoreFailedText =
        "Remembered YouTube ending access could not be loaded. Reconnect or choose manual "
        "ending.";
    static inline const std::string preparationFailedText =
        "Could not prepare " + linuxPlaces::thisComputer + "\u2019s school approval.";
    static constexpr const char* studioPage = "https://studio.youtube.com/";

    // The organization model through which a school approves this computer for ending its
    // events; throws when no organization client can be made for the binding.
    using ApprovalModels = std::function<std::shared_ptr<QuelvoOrganizationModel>(
        const QuelvoOrganizationBinding& binding)>;

    struct Dependencies {
        Executor& main;
        std::shared_ptr<UrlOpener> urls;
        YouTubeControlClient::Connection connection;
        // Where remembered school-wide approvals are read.
        std::shared_ptr<const RelayCredentialStorage> organizationStorage;
        ApprovalModels approvalModels;
        // The build lets schools end their events under a remembered approval.
        bool durableEndingEnabled = false;
        std::string computerName = standardComputerName();
    };

    // Organization models for the durable server over `transport`; everything given must
    // outlive the models.
    static ApprovalModels approvalModelsOver(QuelvoOrganizationTransport transport,
                                             const RelayCredentialStorage& storage,
                                             const WallClock& wallClock);
    // The system's name of this computer, or the fallback name when it gives none.
    static std::string standardComputerName();

    explicit YouTubeLifecycle(Dependencies dependencies);
    ~YouTubeLifecycle() override;
    YouTubeLifecycle(const YouTubeLifecycle&) = delete;
    YouTubeLifecycle& operator=(const YouTubeLifecycle&) = delete;

    bool supportsYouTubeControl() const override;
    bool schoolYouTubeEndControl() const override;
    bool hasClient() const override { return client_.has_value(); }
    Task<YouTubeControlState> status() override;
    const Published<bool>& busy() const override { return busy_; }
    const Published<bool>& statusChecking() const override { return statusChecking_; }
    void attach(YouTubeControl& control) override;
    void detach() override;
    void approvedStateAccepted() override;
    void controlReset() override;

    // Asks for control of the loaded game's event; a school whose remembered ending applies goes
    // through that instead.
    void requestYouTubeControl();
    void openYouTubeApproval();
    // Opens the pending approval's page, else asks for control.
    void connectYouTube();
    void resetYouTubeControl();
    // Only when the start or end gate holds at this moment.
    void transitionYouTube(bool start);
    void checkYouTubeStatus();
    void startYouTubePolling();
    Task<void> refreshYouTubeStatus();
    void handleYouTubeError(const std::exception_ptr& error, bool statusCheck);

    // The remembered school-wide approval of the loaded school game, when there is one.
    void restoreRememberedYouTubeControl();
    // Restores, or asks the school to approve this computer and restores once it did.
    void requestRememberedYouTubeEnding();
    void cancelYouTubeLaptopApproval();
    // The school administration's settings page that shows the waiting request `code`.
    static Url laptopApprovalPage(const Uuid& school, const std::string& code);
    // Opens that page for the laptop approval while it waits; nothing otherwise.
    void openLaptopApprovalPage();

    // The NFHS Console of the loaded production when it has one, else YouTube Studio: the event's
    // live-streaming page when the watch page names it, else the start page.
    void openProviderConsole();

    bool durableYouTubeEndingAvailable() const;
    std::string endingMethodLabel() const;
    std::string endingMethodDetail() const;
    std::string youtubeConnectionTitle() const;
    std::string youtubeLabel() const;

    const Published<std::optional<YouTubeControlRequest>>& youtubeApproval() const {
        return approval_;
    }
    const Published<std::shared_ptr<QuelvoOrganizationModel>>& youtubeLaptopApproval() const {
        return laptopApproval_;
    }
    const Published<std::optional<Uuid>>& youtubeRememberedSchoolID() const {
        return rememberedSchoolID_;
    }
    bool youtubeRememberedAccessDenied() const { return rememberedAccessDenied_; }
    const std::vector<std::string>& youtubeStatusNotices() const { return statusNotices_; }
    const std::optional<YouTubeControlClient>& youtubeClient() const { return client_; }
    const Uuid& youtubeOperation() const { return operation_; }
    bool polling() const { return pollRunning_; }

  private:
    using Weak = std::weak_ptr<YouTubeLifecycle>;

    static Task<void> requestApproval(Weak weak, Uuid operation, Uuid gameID, std::string eventID,
                                      std::optional<Uuid> schoolID);
    static Task<void> transition(Weak weak, Uuid operation, YouTubeControlClient client, bool start,
                                 std::optional<YouTubeControlState> expected);
    static Task<void> poll(Weak weak, Uuid operation);
    static Task<void> refresh(Weak weak);
    static Task<void> laptopApproval(Weak weak, Uuid operation,
                                     std::shared_ptr<QuelvoOrganizationModel> model,
                                     std::string name);

    void spawnTask(Task<void> task);
    void stopPoll();
    void watchLoading();
    bool current(const Uuid& operation) const { return control_ && operation == operation_; }
    bool currentCheck(const Uuid& operation, const Uuid& revision) const {
        return current(operation) && revision == statusRevision_;
    }
    void finishCheck(const Uuid& operation, const Uuid& revision);
    void keepNotice(const std::string& text);
    void restoreFailed();
    std::optional<Uuid> schoolID() const;
    std::optional<std::string> eventID() const;
    const std::optional<YouTubeControlState>& state() const;
    bool approved() const;

    Dependencies deps_;
    YouTubeControl* control_ = nullptr;
    std::vector<sigc::connection> connections_;

    Published<bool, YouTubeLifecycle> busy_;
    Published<bool, YouTubeLifecycle> statusChecking_;
    Published<std::optional<YouTubeControlRequest>, YouTubeLifecycle> approval_;
    Published<std::shared_ptr<QuelvoOrganizationModel>, YouTubeLifecycle> laptopApproval_;
    Published<std::optional<Uuid>, YouTubeLifecycle> rememberedSchoolID_;
    bool rememberedAccessDenied_ = false;
    std::vector<std::string> statusNotices_;
    std::optional<YouTubeControlClient> client_;
    Uuid operation_ = Uuid::random();
    Uuid statusRevision_ = Uuid::random();
    std::stop_source poll_;
    bool pollRunning_ = false;
    std::stop_source tasks_;
};

}  // namespace quelvo
