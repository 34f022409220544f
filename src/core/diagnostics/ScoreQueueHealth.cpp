/*
 * Checks queue reports from the scorekeeper page and keeps the last accepted one. `reset` sets the
 * game and a new document identity, `documentScript` hands that identity to the page, and
 * `receive` accepts only messages that quote both.
 */
#include "diagnostics/ScoreQueueHealth.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace quelvo {

namespace {

constexpr std::array<std::string_view, 5> messageKeys{"operation", "gameId", "documentId",
                                                      "pending", "failed"};

// Equal size plus the presence of each listed key rules out extra keys, since object keys are
// unique.
bool hasExactlyTheKeys(const nlohmann::json& body) {
    if (!body.is_object() || body.size() != messageKeys.size()) return false;
    for (std::string_view key : messageKeys) {
        if (!body.contains(key)) return false;
    }
    return true;
}

// The value must be a string, as `get_ref` throws otherwise; `receive` checks this first.
std::optional<Uuid> uuidIn(const nlohmann::json& value) {
    return Uuid::parse(value.get_ref<const std::string&>());
}

// A whole number from 0 to the largest count; Booleans are no numbers here.
std::optional<std::int64_t> countIn(const nlohmann::json& value) {
    if (value.is_boolean() || !value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // 3.0 passes as 3, while 2.5 is refused.
    if (!std::isfinite(number) || number != std::round(number)) return std::nullopt;
    if (number < 0 || number > static_cast<double>(ScoreQueueHealth::largestCount)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

}  // namespace

// After this, messages quoting the previous identity are refused, so the page needs the script
// from a new `documentScript` call.
void ScoreQueueHealth::reset(std::optional<Uuid> gameID) {
    documentID_ = Uuid::random();
    gameID_ = gameID;
    clearObservation();
}

void ScoreQueueHealth::clearObservation() {
    observedUptime_.reset();
    pending_.reset();
    failed_.reset();
}

bool ScoreQueueHealth::receive(const nlohmann::json& body, double now) {
    if (!hasExactlyTheKeys(body)) return false;
    const auto& operation = body["operation"];
    if (!operation.is_string() || operation.get_ref<const std::string&>() != "queue-status") {
        return false;
    }
    const auto& game = body["gameId"];
    // Without the `gameID_` test, an unparsable id would equal an absent game, as two empty
    // optionals compare equal.
    if (!game.is_string() || !gameID_ || uuidIn(game) != gameID_) return false;
    const auto& document = body["documentId"];
    if (!document.is_string() || uuidIn(document) != documentID_) return false;
    const auto& pending = body["pending"];
    const auto& failed = body["failed"];
    // Two nulls withdraw the observation and count as accepted; a single null fails in `countIn`.
    if (pending.is_null() && failed.is_null()) {
        clearObservation();
        return true;
    }
    // Both counts are parsed before either is stored, so a refused message leaves the old
    // observation whole.
    const auto pendingCount = countIn(pending);
    const auto failedCount = countIn(failed);
    if (!pendingCount || !failedCount) return false;
    pending_ = pendingCount;
    failed_ = failedCount;
    observedUptime_ = now;
    return true;
}

// A property defined this way is read-only by default, so later page code cannot reassign it.
std::string ScoreQueueHealth::documentScript() const {
    return "Object.defineProperty(window, 'zorvantaQuelvoHealthDocument', { value: '" +
           documentID_.lowerText() + "' });";
}

}  // namespace quelvo
