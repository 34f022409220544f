#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "health/QuelvoHealthReport.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"
#include "relay/RelayCredentialStorage.hpp"
#include "schoolhealth/QuelvoHealthOutbox.hpp"

namespace quelvo {

// Sends the health of a running broadcast to its school: gathers the points of a reporting
// session into reports about once a minute, queues each in the outbox, and delivers queued
// reports through the organization service's health policy and upload. Lives on the main
// executor; only the outbox, the credential store and the requests leave it.
class SchoolHealthReporter {
  public:
    static constexpr std::int64_t outboxBudget = 8'000'000;
    static constexpr std::chrono::seconds reportInterval{60};
    static constexpr std::size_t pointsPerReport = 12;
    static constexpr std::chrono::seconds deliveryInterval{60};
    static constexpr std::size_t oldestPerRun = 9;

    static constexpr const char* savingMarker = "Saving problem marker\u2026";
    static constexpr const char* savedLocally = "Saved locally \u00B7 waiting to send";
    static constexpr const char* notQueued = "Could not queue report \u00B7 use Save Diagnostics";
    static constexpr const char* markerSent = "Problem report sent";
    static constexpr const char* reportingOffText =
        "Saved with recording \u00B7 school reporting is off";
    static constexpr const char* queueIssue =
        "Remote health report could not be queued. Full health history remains with the "
        "recording.";
    static constexpr const char* waitingIssue =
        "Remote health reports are waiting for a connection or school approval. Local "
        "recording and diagnostics continue.";

    // Replaces the organization service in delivery: true when the report was taken.
    using Delivery = std::function<Task<bool>(QuelvoHealthOutbox::Item)>;

    struct Dependencies {
        Executor& main;
        // Where the credential store is read.
        WorkerPool& workers;
        const WallClock& wallClock;
        std::filesystem::path root;
        // The device credentials' store; unused with a delivery.
        std::shared_ptr<const RelayCredentialStorage> credentials = nullptr;
        QuelvoOrganizationTransport transport = nullptr;
        std::string build = "0";
        std::string architecture = hostArchitecture();
        Delivery delivery = nullptr;
    };

    // "x86_64" in an Intel build.
    static std::string hostArchitecture();
    // "zorvanta-quelvo/HealthOutbox" in the user's XDG data folder.
    static std::filesystem::path standardRoot();
    // "CFBundleVersion" when it is text, else "0".
    static std::string buildOf(const InfoDictionary& info);
    // Switches reporting and names the organizations from the build's settings: off, and no
    // organization, where they are missing or unusable.
    void configure(const InfoDictionary& info);

    explicit SchoolHealthReporter(Dependencies dependencies);
    ~SchoolHealthReporter();
    SchoolHealthReporter(const SchoolHealthReporter&) = delete;
    SchoolHealthReporter& operator=(const SchoolHealthReporter&) = delete;

    // Set once after creation.
    bool enabled = false;
    std::vector<QuelvoOrganizationScope> scopes;
    std::function<void(std::optional<std::string>)> issue;
    std::function<void(std::string)> incidentStatus;

    QuelvoHealthOutbox& outbox() { return outbox_; }
    // Reports made whose outbox write has not ended yet.
    std::int64_t pendingWrites() const { return pendingWrites_; }
    // Runs `done` on the main executor once every report made so far has been written or has
    // failed to be.
    void afterWrites(Work done);
    bool draining() const { return draining_; }
    bool hasSession() const { return session_.has_value(); }

    void begin(const std::optional<QuelvoOrganizationScope>& scope, std::optional<Uuid> gameID,
               SystemTime now);
    void append(QuelvoHealthPoint point);
    void finish(SystemTime now, const std::string& state);
    bool reportIncident(SystemTime now);
    void tick(SystemTime now, bool force);

  private:
    enum class Outcome { sent, reportingOff, keep };

    struct Session {
        Uuid id;
        QuelvoOrganizationScope scope;
        std::optional<Uuid> gameID;
        SystemTime startedAt;
        std::int64_t sequence = 0;
        std::vector<QuelvoHealthPoint> samples;
        std::optional<QuelvoHealthPoint> lastPoint;
        SystemTime lastFlush;
    };

    struct Write {
        QuelvoHealthOutbox::Item item;
        SystemTime now;
        bool forceTick = false;
    };

    void flush(const std::string& state, SystemTime now, bool force);
    Task<void> writeChain(std::stop_token stop);
    void written(const Write& write, bool queued);
    Task<void> deliveryRun(SystemTime now, std::stop_token stop);
    void endRun(SystemTime now, bool failed);
    bool inScope(const QuelvoHealthOutbox::Item& item) const;
    Task<Outcome> deliver(QuelvoHealthOutbox::Item item);
    Task<Outcome> deliverToService(QuelvoHealthOutbox::Item item);
    void tellIncident(const char* text);
    void tellIssue(std::optional<std::string> text);

    Dependencies deps_;
    QuelvoHealthOutbox outbox_;
    std::optional<Session> session_;
    bool draining_ = false;
    std::optional<SystemTime> drainRequestedAt_;
    // None: the distant past.
    std::optional<SystemTime> lastDrain_;
    std::deque<Write> writes_;
    bool writing_ = false;
    std::int64_t pendingWrites_ = 0;
    std::vector<Work> afterWrites_;
    std::optional<Uuid> markedItemID_;
    std::stop_source tasks_;
};

}  // namespace quelvo
