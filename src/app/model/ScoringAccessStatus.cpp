/*
 * Maps facts the caller has already gathered to the text, symbol, tone and action of the
 * scorekeeping access control. The device route decides on readiness alone, while the organization
 * route switches on the connection state and passes a connected one on to a helper that looks at
 * the game. Nothing is kept between calls, so a status must be built again whenever one of its
 * inputs changes. The icon of a built status can then give way to what the scorekeeper page
 * reports.
 */
#include "model/ScoringAccessStatus.hpp"

#include "base/LinuxPlaces.hpp"

namespace quelvo {
namespace {

using Tone = ScoringAccessStatus::Tone;
using Action = ScoringAccessStatus::Action;
using Kind = QuelvoOrganizationModel::State::Kind;

constexpr const char* manageAccess = "Manage access\u2026";
constexpr const char* connectOrganization = "Connect school/team\u2026";
constexpr const char* retryConnection = "Retry connection";
constexpr const char* viewApproval = "View approval\u2026";

// The order of the tests decides the result. With `ready` false, `scorekeeping` false and
// `checkingGame` true, the answer is the missing capability, not the running check.
ScoringAccessStatus connectedStatus(const ScoringAccessStatus::Organization& route) {
    if (route.ready) {
        return {"Connected to " + route.state.text,
                manageAccess,
                "checkmark.shield",
                Tone::success,
                Action::manage,
                false};
    }
    // A missing capability outranks a check that is still running.
    if (!route.scorekeeping) {
        return {"Scoring not included in this approval",
                manageAccess,
                "lock.shield",
                Tone::attention,
                Action::manage,
                false};
    }
    if (route.checkingGame) {
        return {"Checking this game\u2026",
                manageAccess,
                "clock",
                Tone::neutral,
                Action::manage,
                false};
    }
    // Reached when scoring is approved and no check is running, yet the game is not ready; of the
    // connected results, this one alone offers a retry.
    return {"This game\u2019s access needs attention",
            retryConnection,
            "exclamationmark.triangle",
            Tone::attention,
            Action::retry,
            false};
}

}  // namespace

ScoringAccessStatus ScoringAccessStatus::device(bool ready) {
    if (ready) {
        return {linuxPlaces::computerAtStart + " approved for scoring",
                manageAccess,
                "checkmark.shield",
                Tone::success,
                Action::manage,
                false};
    }
    return {"Scoring access not confirmed",
            connectOrganization,
            "lock.shield",
            Tone::attention,
            Action::manage,
            false};
}

ScoringAccessStatus ScoringAccessStatus::organization(const Organization& route) {
    // `denied` breaks out to the return below the switch, which also covers a value that matches
    // no case.
    switch (route.state.kind) {
        case Kind::waiting:
            return {"Awaiting approval", viewApproval,   "clock",
                    Tone::attention,     Action::manage, false};
        case Kind::connected:
            return connectedStatus(route);
        case Kind::idle:
            return {"Not connected", connectOrganization, "link",
                    Tone::neutral,   Action::manage,      false};
        case Kind::saved:
            if (route.busy) {
                return {"Checking connection\u2026",
                        "Checking\u2026",
                        "arrow.triangle.2.circlepath",
                        Tone::neutral,
                        Action::manage,
                        true};
            }
            return {"Connection not confirmed \u00b7 approval kept",
                    retryConnection,
                    "exclamationmark.triangle",
                    Tone::attention,
                    Action::retry,
                    false};
        case Kind::requesting:
            return {"Requesting approval\u2026",
                    viewApproval,
                    "clock",
                    Tone::neutral,
                    Action::manage,
                    true};
        case Kind::denied:
            break;
    }
    return {"Approval needs attention",
            manageAccess,
            "lock.shield",
            Tone::attention,
            Action::manage,
            false};
}

// The message is compared by its text, so the coordinator must use exactly
// `checkingAccessMessage`. Any other wording counts as a finished check and, on a connected route
// that is not ready, shows the retry status.
bool ScoringAccessStatus::checkingGame(const std::optional<std::string>& coordinatorMessage) {
    return !coordinatorMessage || *coordinatorMessage == checkingAccessMessage;
}

// The page's flags count only once the game is ready. A page that has a message and is still
// loading shows the message's icon.
ScoringAccessStatus::Icon ScoringAccessStatus::organizationIcon(bool ready, bool pageHasMessage,
                                                                bool pageLoading) const {
    if (ready && pageHasMessage) {
        return {"Scorekeeper needs attention", "exclamationmark.triangle", Tone::attention};
    }
    if (ready && pageLoading) return {"Loading scorekeeper\u2026", "clock", Tone::neutral};
    return icon();
}

}  // namespace quelvo
