#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/HealthReporting.hpp"

namespace quelvo::model_test {

// A journal whose failures and saving state the test reports, as from the journal's queue.
class ScriptedJournal final : public BroadcastHealthJournal {
  public:
    explicit ScriptedJournal(Callbacks callbacks) : callbacks(std::move(callbacks)) {}
    void update(WallTime now) override { updates.push_back(now); }

    Callbacks callbacks;
    std::vector<WallTime> updates;
};

// A reporter that keeps what the model set on it.
class ScriptedReporter final : public SchoolHealthReporter {
  public:
    explicit ScriptedReporter(std::filesystem::path outbox) : outbox(std::move(outbox)) {}
    void setEnabled(bool on) override { enabled = on; }
    void setScopes(std::vector<QuelvoOrganizationScope> configured) override {
        scopes = std::move(configured);
    }
    void setIssue(Issue callback) override { issue = std::move(callback); }
    void setIncidentStatus(IncidentStatus callback) override { incident = std::move(callback); }
    void update(WallTime now) override { updates.push_back(now); }

    std::filesystem::path outbox;
    std::optional<bool> enabled;
    std::vector<QuelvoOrganizationScope> scopes;
    Issue issue;
    IncidentStatus incident;
    std::vector<WallTime> updates;
};

// Factories that keep the objects they made, and count them.
struct HealthObjects {
    SchoolHealthReporterFactory reporterFactory() {
        return [this](std::filesystem::path outbox) {
            ++reportersMade;
            reporter = std::make_shared<ScriptedReporter>(std::move(outbox));
            return reporter;
        };
    }
    BroadcastHealthJournalFactory journalFactory() {
        return [this](BroadcastHealthJournal::Callbacks callbacks) {
            ++journalsMade;
            journal = std::make_shared<ScriptedJournal>(std::move(callbacks));
            return journal;
        };
    }

    std::shared_ptr<ScriptedReporter> reporter;
    std::shared_ptr<ScriptedJournal> journal;
    int reportersMade = 0;
    int journalsMade = 0;
};

}  // namespace quelvo::model_test
