#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/Clock.hpp"

namespace quelvo {

// Why a score read failed, as the operator and the health reports see it.
enum class ScoreUpdateIssue {
    network,
    access,
    invalidResponse,
    service,
    assignmentChanged,
    wrongGame
};

// The words of the delayed score line for the issue.
std::string_view issueText(ScoreUpdateIssue issue);
// The case's own name ("invalidResponse"), as diagnostics show it.
std::string_view caseName(ScoreUpdateIssue issue);

// A read that failed for a reason the model itself found.
class ScoreUpdateFailure : public std::runtime_error {
  public:
    explicit ScoreUpdateFailure(ScoreUpdateIssue issue);
    ScoreUpdateIssue issue() const { return issue_; }

  private:
    ScoreUpdateIssue issue_;
};

// A transport failure is the network, a reply that does not decode an invalid response, and
// everything else the service.
ScoreUpdateIssue classify(const std::exception_ptr& error);

// Counters of the score reads of the loaded broadcast.
struct ScoreUpdateDiagnostics {
    enum class Route { none, publicScore, approvedSchool };

    Route route = Route::none;
    std::int64_t attempts = 0;
    std::int64_t successes = 0;
    std::int64_t failures = 0;
    std::int64_t consecutiveFailures = 0;
    bool delayed = false;
    std::optional<ScoreUpdateIssue> lastFailure;
    std::optional<WallTime> lastSuccessAt;
    std::optional<std::int64_t> lastRequestMS;

    bool operator==(const ScoreUpdateDiagnostics&) const = default;
};

}  // namespace quelvo
