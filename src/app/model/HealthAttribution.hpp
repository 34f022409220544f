#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/Uuid.hpp"
#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthReporting.hpp"
#include "model/LiveScoreLoop.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ScoringRehearsals.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/Executor.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// Which organization and game the health reports belong to, and the two health objects, each
// made on first use and kept: the school health reporter with its outbox, and the broadcast
// health journal.
class HealthAttribution {
  public:
    static constexpr const char* historyNotSaved =
        "Health history could not be saved. Video output is unchanged. Check recording storage "
        "and save a support report.";

    struct Dependencies {
        Executor& main;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const LiveScoreLoop& scores;
        const GameLoading& loading;
        const ScoringRehearsals& rehearsals;
        const InfoDictionary& info;
        // Unset, there is no such object.
        SchoolHealthReporterFactory makeReporter;
        BroadcastHealthJournalFactory makeJournal;
    };

    explicit HealthAttribution(Dependencies dependencies);
    ~HealthAttribution();
    HealthAttribution(const HealthAttribution&) = delete;
    HealthAttribution& operator=(const HealthAttribution&) = delete;

    // The problem report's line in the Help menu: sent, or saved on this computer.
    const Published<std::optional<std::string>>& problemReportStatus() const {
        return problemReportStatus_;
    }
    void noteProblemSavedLocally(std::string text) { problemReportStatus_.assign(std::move(text)); }
    const Published<std::optional<std::string>>& remoteHealthIssue() const {
        return remoteHealthIssue_;
    }
    const Published<std::optional<std::string>>& healthHistoryIssue() const {
        return healthHistoryIssue_;
    }
    // A new broadcast health history begins: no issue, no problem report, incidents from zero.
    void beginHistory();
    // Problem reports made in the current broadcast health history.
    std::int64_t healthIncidentSequence() const { return healthIncidentSequence_; }
    // Counts a problem report; its number in the history.
    std::int64_t countIncident() { return ++healthIncidentSequence_; }

    std::optional<QuelvoOrganizationScope> healthReportScope() const;
    std::optional<Uuid> healthReportGameID() const;

    // "Zorvanta Quelvo/HealthOutbox" in the user's application data folder.
    static std::filesystem::path standardOutbox();
    SchoolHealthReporter* schoolHealthReporter();
    // The reporter's outbox writes not yet ended; 0 without a reporter.
    std::int64_t reportsPendingWrites() const;
    BroadcastHealthJournal* healthJournal();

  private:
    std::int64_t healthIncidentSequence_ = 0;
    Published<std::optional<std::string>, HealthAttribution> problemReportStatus_;
    Published<std::optional<std::string>, HealthAttribution> healthHistoryIssue_;
    std::optional<QuelvoOrganizationScope> rehearsalScope() const;
    std::vector<QuelvoOrganizationScope> configuredScopes() const;

    Published<std::optional<std::string>, HealthAttribution> remoteHealthIssue_;
    Dependencies deps_;
    std::shared_ptr<SchoolHealthReporter> reporter_;
    std::shared_ptr<BroadcastHealthJournal> journal_;
    // Held weakly by the health objects' callbacks.
    std::shared_ptr<HealthAttribution> self_;
};

}  // namespace quelvo
