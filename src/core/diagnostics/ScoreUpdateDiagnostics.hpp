#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/EnumTable.hpp"
#include "base/JsonReader.hpp"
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

struct ScoreUpdateIssueRow {
    ScoreUpdateIssue value;
    std::string_view raw;
    // The words of the delayed score line.
    std::string_view phrase;
};

template <>
struct EnumRows<ScoreUpdateIssue> {
    using E = ScoreUpdateIssue;
    static constexpr EnumTable table{std::array<ScoreUpdateIssueRow, 6>{{
        {E::network, "network", "score connection interrupted"},
        {E::access, "access", "school service rejected the request"},
        {E::invalidResponse, "invalidResponse", "score response could not be read"},
        {E::service, "service", "score service unavailable"},
        {E::assignmentChanged, "assignmentChanged",
         "broadcast assignment changed; current output is unchanged"},
        {E::wrongGame, "wrongGame", "response belongs to a different game"},
    }}};
    static constexpr std::string_view refusal = "is not a score update issue";
};

// The words of the delayed score line for the issue.
std::string_view issueText(ScoreUpdateIssue issue);

// A read that failed for a reason the model itself found.
class ScoreUpdateFailure : public std::runtime_error {
  public:
    explicit ScoreUpdateFailure(ScoreUpdateIssue issue);
    ScoreUpdateIssue issue() const { return issue_; }

  private:
    ScoreUpdateIssue issue_;
};

// By the error's type: our own failure as it is; a transport failure (the HTTPS layer's or the
// bounded transfer's) the network; a reply that does not decode an invalid response; the
// device services' pairing error by its case; everything else the service.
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

template <>
struct EnumRows<ScoreUpdateDiagnostics::Route> {
    using E = ScoreUpdateDiagnostics::Route;
    struct Row {
        E value;
        std::string_view raw;
    };
    static constexpr EnumTable table{std::array<Row, 3>{{{E::none, "none"},
                                                         {E::publicScore, "publicScore"},
                                                         {E::approvedSchool, "approvedSchool"}}}};
    static constexpr std::string_view refusal = "is not a score route";
};

// Keys in declaration order, absent optionals left out, the date in whole seconds.
nlohmann::ordered_json toJson(const ScoreUpdateDiagnostics& diagnostics);

template <>
struct JsonDecode<ScoreUpdateDiagnostics> {
    static ScoreUpdateDiagnostics decode(const JsonNode& node);
};

}  // namespace quelvo
