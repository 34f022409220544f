/*
 * Sorts score read errors into a small set of issues, gives each its wording, and carries the read
 * counters to JSON and back. `classify` reduces an exception to an issue, whose phrase is for
 * display and whose raw name goes into the JSON.
 */
#include "diagnostics/ScoreUpdateDiagnostics.hpp"

#include <string>

#include "base/JsonError.hpp"
#include "health/HealthJson.hpp"
#include "platform/BoundedHTTPTransfer.hpp"
#include "platform/HttpsTransport.hpp"
#include "relay/RelayPairingError.hpp"

namespace quelvo {

// Looks the phrase up in the enum's table, so a new issue needs a row there as well.
std::string_view issueText(ScoreUpdateIssue issue) {
    return EnumRows<ScoreUpdateIssue>::table[issue].phrase;
}

// The phrase is copied into the base class, so `what()` returns the same words as `issueText`.
ScoreUpdateFailure::ScoreUpdateFailure(ScoreUpdateIssue issue)
    : std::runtime_error(std::string(issueText(issue))), issue_(issue) {}

namespace {

ScoreUpdateIssue issueOf(RelayPairingError error) {
    switch (error) {
        case RelayPairingError::unavailable:
            return ScoreUpdateIssue::service;
        case RelayPairingError::invalidResponse:
            return ScoreUpdateIssue::invalidResponse;
        case RelayPairingError::unauthorized:
            return ScoreUpdateIssue::access;
    }
    // Reached only by a value outside the named cases; it counts as service, like other
    // unrecognised errors.
    return ScoreUpdateIssue::service;
}

}  // namespace

// Rethrows the stored exception so that the handlers can select by type; none of them lets it
// escape. The first matching handler wins, so a more specific type has to stand before its base.
ScoreUpdateIssue classify(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so an absent error is answered here.
    if (!error) return ScoreUpdateIssue::service;
    try {
        std::rethrow_exception(error);
    } catch (const ScoreUpdateFailure& failure) {
        return failure.issue();
    } catch (const HttpsFailure&) {
        return ScoreUpdateIssue::network;
    } catch (const BoundedTransferFailure&) {
        return ScoreUpdateIssue::network;
    } catch (const JsonError&) {
        return ScoreUpdateIssue::invalidResponse;
    } catch (const RelayPairingFailure& failure) {
        return issueOf(failure.code());
    } catch (...) {
        return ScoreUpdateIssue::service;
    }
}

nlohmann::ordered_json toJson(const ScoreUpdateDiagnostics& diagnostics) {
    nlohmann::ordered_json json;
    json["route"] = std::string(rawValue(diagnostics.route));
    json["attempts"] = diagnostics.attempts;
    json["successes"] = diagnostics.successes;
    json["failures"] = diagnostics.failures;
    json["consecutiveFailures"] = diagnostics.consecutiveFailures;
    json["delayed"] = diagnostics.delayed;
    // Writes the raw name, not the phrase, because `decode` reads the issue back from it.
    if (diagnostics.lastFailure)
        json["lastFailure"] = std::string(rawValue(*diagnostics.lastFailure));
    if (diagnostics.lastSuccessAt)
        json["lastSuccessAt"] = healthjson::date(*diagnostics.lastSuccessAt);
    if (diagnostics.lastRequestMS) json["lastRequestMS"] = *diagnostics.lastRequestMS;
    return json;
}

// The counters are read independently; nothing here checks that successes and failures add up to
// attempts. The three optional fields may be missing, as they are before the first success or
// failure.
ScoreUpdateDiagnostics JsonDecode<ScoreUpdateDiagnostics>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    ScoreUpdateDiagnostics diagnostics;
    diagnostics.route = object.required<ScoreUpdateDiagnostics::Route>("route");
    diagnostics.attempts = object.required<std::int64_t>("attempts");
    diagnostics.successes = object.required<std::int64_t>("successes");
    diagnostics.failures = object.required<std::int64_t>("failures");
    diagnostics.consecutiveFailures = object.required<std::int64_t>("consecutiveFailures");
    diagnostics.delayed = object.required<bool>("delayed");
    diagnostics.lastFailure = object.optional<ScoreUpdateIssue>("lastFailure");
    diagnostics.lastSuccessAt = object.optional<SystemTime>("lastSuccessAt");
    diagnostics.lastRequestMS = object.optional<std::int64_t>("lastRequestMS");
    return diagnostics;
}

}  // namespace quelvo
