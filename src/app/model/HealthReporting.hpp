#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "organization/QuelvoOrganizationScope.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// Sends health reports for a school or team from an outbox folder. Lives on the main executor
// and calls its callbacks there.
class SchoolHealthReporter {
  public:
    using Issue = std::function<void(std::optional<std::string>)>;
    using IncidentStatus = std::function<void(std::string)>;

    virtual ~SchoolHealthReporter() = default;

    virtual void setEnabled(bool enabled) = 0;
    virtual void setScopes(std::vector<QuelvoOrganizationScope> scopes) = 0;
    virtual void setIssue(Issue issue) = 0;
    virtual void setIncidentStatus(IncidentStatus status) = 0;
    // Brings the reports up to `now`.
    virtual void update(WallTime now) = 0;
};

// Keeps the health history of a recording in its folder, writing behind the caller.
class BroadcastHealthJournal {
  public:
    struct Callbacks {
        // The history could not be written; on the journal's own queue.
        std::function<void()> onFailure;
        // Whether an entry waits to be written or a flush runs, on each change; on the
        // journal's own queue.
        std::function<void(bool saving)> onSavingChanged;
    };

    virtual ~BroadcastHealthJournal() = default;

    // Adds the state at `now` to the history.
    virtual void update(WallTime now) = 0;
};

using SchoolHealthReporterFactory =
    std::function<std::shared_ptr<SchoolHealthReporter>(std::filesystem::path outbox)>;
using BroadcastHealthJournalFactory =
    std::function<std::shared_ptr<BroadcastHealthJournal>(BroadcastHealthJournal::Callbacks)>;

}  // namespace quelvo
