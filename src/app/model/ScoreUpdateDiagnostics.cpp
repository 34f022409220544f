/*
 * Gives each score read issue its operator wording and its diagnostic name, and sorts a caught
 * exception into one of those issues. A ScoreUpdateFailure carries its issue next to the matching
 * text, so sorting it gives back the same issue; other exceptions are judged by type alone.
 */
#include "model/ScoreUpdateDiagnostics.hpp"

#include <string>

#include "base/JsonError.hpp"
#include "platform/HttpsTransport.hpp"

namespace quelvo {

std::string_view issueText(ScoreUpdateIssue issue) {
    switch (issue) {
        case ScoreUpdateIssue::network:
            return "score connection interrupted";
        case ScoreUpdateIssue::access:
            return "school service rejected the request";
        case ScoreUpdateIssue::invalidResponse:
            return "score response could not be read";
        case ScoreUpdateIssue::service:
            return "score service unavailable";
        case ScoreUpdateIssue::assignmentChanged:
            return "broadcast assignment changed; current output is unchanged";
        case ScoreUpdateIssue::wrongGame:
            return "response belongs to a different game";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new issue lacks its words.
    return "score service unavailable";
}

std::string_view caseName(ScoreUpdateIssue issue) {
    switch (issue) {
        case ScoreUpdateIssue::network:
            return "network";
        case ScoreUpdateIssue::access:
            return "access";
        case ScoreUpdateIssue::invalidResponse:
            return "invalidResponse";
        case ScoreUpdateIssue::service:
            return "service";
        case ScoreUpdateIssue::assignmentChanged:
            return "assignmentChanged";
        case ScoreUpdateIssue::wrongGame:
            return "wrongGame";
    }
    return "service";
}

ScoreUpdateFailure::ScoreUpdateFailure(ScoreUpdateIssue issue)
    : std::runtime_error(std::string(issueText(issue))), issue_(issue) {}

// Rethrows the error to learn its type, so the pointer must not be null. A failure made with
// wrongGame comes back as wrongGame, a JsonError as invalidResponse, and an unlisted type as
// service.
ScoreUpdateIssue classify(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ScoreUpdateFailure& failure) {
        return failure.issue();
    } catch (const HttpsFailure&) {
        return ScoreUpdateIssue::network;
    } catch (const JsonError&) {
        return ScoreUpdateIssue::invalidResponse;
    } catch (...) {
        return ScoreUpdateIssue::service;
    }
}

}  // namespace quelvo
